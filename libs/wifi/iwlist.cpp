#include "libs/wifi/iwlist.h"

#include <sys/select.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/wifi/iw_scan_seam.h"

int extern_ms = 0;
int extern_max_num = 0;
_ssid_n* extern_ssid = nullptr;
int ret_ssid_num = 0;

namespace
{

const long k_budget_us = 150000000;  // waiting for the results, at most
const long k_retry_us = 100000;      // between reads while the driver scans
const int k_buffer_first = 4096;
const int k_buffer_max = 0xFFFF;

// The event of the current cell into its entry (cell numbers from 1).
void store_event(const iw_event& iwe, int cell)
{
    if (cell < 1 || cell > extern_max_num)
        return;
    _ssid_n& e = extern_ssid[cell - 1];
    switch (iwe.cmd) {
    case SIOCGIWESSID: {
        if (!iwe.u.essid.flags)
            break;  // a hidden name leaves the entry's name as it was
        char escaped[4 * IW_ESSID_MAX_SIZE + 1] = {};
        int len = iwe.u.essid.length;
        if (len > IW_ESSID_MAX_SIZE)
            len = IW_ESSID_MAX_SIZE;
        if (iwe.u.essid.pointer && len > 0)
            iw_essid_escape(escaped, static_cast<const char*>(iwe.u.essid.pointer), len);
        memset(e.ssid, 0, sizeof(e.ssid));
        strncpy(e.ssid, escaped, SSID_TEXT_MAX);
        break;
    }
    case SIOCGIWENCODE: e.lock = (iwe.u.data.flags & IW_ENCODE_DISABLED) ? 0 : 1; break;
    case IWEVQUAL:
        e.level = iwe.u.qual.level;
        e.qual = iwe.u.qual.qual;
        break;
    default: break;  // frequency, mode, rates and the rest change nothing
    }
}

// The bytes of the stream's leading whole events: the wireless library
// trusts each event's length and reads past the end of the buffer after an
// event that claims more bytes than are left.
int whole_events(const char* buffer, int length)
{
    int at = 0;
    while (length - at >= IW_EV_LCP_PK_LEN) {
        uint16_t len;
        memcpy(&len, buffer + at, sizeof(len));
        if (len < IW_EV_LCP_PK_LEN || len > length - at)
            break;
        at += len;
    }
    return at;
}

// Zero bytes behind the events handed to the library: it reads an event's
// fixed part by the event's kind, not by its length, so a short last event
// would be read past its end.
constexpr size_t k_stream_slack = 64;

// The event record with room behind it: on 64-bit hosts the wireless
// library's fix-up of point events from drivers older than extensions
// version 19 writes up to 8 bytes past the record.
struct event_room {
    iw_event iwe;
    char slack[16];
};

void store_cells(char* buffer, int length, const iwrange& range)
{
    stream_descr stream;
    event_room room;
    iw_event& iwe = room.iwe;
    int cell = 0;
    const int whole = whole_events(buffer, length);
    std::vector<char> events(buffer, buffer + whole);
    events.resize(events.size() + k_stream_slack, 0);
    iw_init_event_stream(&stream, events.data(), whole);
    while (iw_extract_event_stream(&stream, &iwe, range.we_version_compiled) > 0) {
        if (iwe.cmd == SIOCGIWAP) {
            cell++;
            if (cell <= extern_max_num)
                ret_ssid_num = cell;
            continue;
        }
        store_event(iwe, cell);
    }
}

// A select on no descriptors for tv; false on a failure other than an
// interruption.
bool wait_for(timeval tv)
{
    for (;;) {
        const int r = select(0, nullptr, nullptr, nullptr, &tv);
        if (r >= 0)
            return true;
        if (errno != EAGAIN && errno != EINTR) {
            fprintf(stderr, "Unhandled signal - exiting...\n");
            return false;
        }
    }
}

// The results into a buffer that grows as the driver asks; 0 with *out and
// *len set, -1 or -2 as print_scanning_info returns them.
int read_results(int skfd, const char* ifname, const iwrange& range, long budget_us, char** out, int* len)
{
    const iw_scan_ops& ops = iw_scan_ops_in_use();
    char* buffer = nullptr;
    int buflen = k_buffer_first;
    for (;;) {
        char* grown = static_cast<char*>(realloc(buffer, static_cast<size_t>(buflen)));
        if (!grown) {
            free(buffer);
            fprintf(stderr, "%s: Allocation failed\n", "print_scanning_info");
            return -1;
        }
        buffer = grown;
        iwreq wrq;
        memset(&wrq, 0, sizeof(wrq));
        wrq.u.data.pointer = buffer;
        wrq.u.data.flags = 0;
        wrq.u.data.length = static_cast<__u16>(buflen);
        if (ops.read(skfd, ifname, &wrq) == 0) {
            *out = buffer;
            *len = wrq.u.data.length;
            return 0;
        }
        const int err = errno;
        if (err == E2BIG && range.we_version_compiled > 16 && buflen < k_buffer_max) {
            buflen = wrq.u.data.length > buflen ? wrq.u.data.length : buflen * 2;
            if (buflen > k_buffer_max)
                buflen = k_buffer_max;
            continue;
        }
        if (err == EAGAIN) {
            budget_us -= k_retry_us;
            if (budget_us > 0) {
                if (!wait_for(timeval{0, k_retry_us})) {
                    free(buffer);
                    return -1;
                }
                continue;
            }
        }
        free(buffer);
        fprintf(stderr, "%-8.16s  Failed to read scan data : %s\n\n", ifname, strerror(err));
        return -2;
    }
}

}  // namespace

int print_scanning_info(int skfd, char* ifname, char* args[], int count)
{
    (void)args;
    (void)count;
    const iw_scan_ops& ops = iw_scan_ops_in_use();
    iwrange range;
    memset(&range, 0, sizeof(range));
    if (ops.get_range(skfd, ifname, &range) < 0 || range.we_version_compiled < 14) {
        fprintf(stderr, "%-8.16s  Interface doesn't support scanning.\n\n", ifname);
        return -1;
    }
    timeval tv{extern_ms / 1000, (extern_ms % 1000) * 1000};
    long budget_us = k_budget_us - tv.tv_usec;

    iwreq wrq;
    memset(&wrq, 0, sizeof(wrq));
    wrq.u.data.pointer = nullptr;
    wrq.u.data.flags = 0;
    wrq.u.data.length = 0;
    if (ops.trigger(skfd, ifname, &wrq) < 0) {
        const int err = errno;
        fprintf(stderr, "pmas() --> %s\n\n", strerror(err));
        if (err != EPERM) {
            fprintf(stderr, "%-8.16s  Interface doesn't support scanning : %s\n\n", ifname, strerror(err));
            return -1;
        }
        fprintf(stderr, "%-8.16s  (Could not trigger scanning, just reading left-over results)\n", ifname);
        tv.tv_usec = 0;
    }
    if (!wait_for(tv))
        return -1;

    char* buffer = nullptr;
    int length = 0;
    const int r = read_results(skfd, ifname, range, budget_us, &buffer, &length);
    if (r != 0)
        return r;
    if (length <= 0) {
        free(buffer);
        fprintf(stderr, "%-8.16s  No scan results\n\n", ifname);
        return 0;
    }
    store_cells(buffer, length, range);
    free(buffer);
    return 0;
}

int store_scan_results(char* buffer, int length, int we_version, _ssid_n* out, int max_num)
{
    extern_max_num = max_num < 0 ? 0 : max_num;
    extern_ssid = out;
    ret_ssid_num = 0;
    iwrange range;
    memset(&range, 0, sizeof(range));
    range.we_version_compiled = static_cast<__u8>(we_version);
    store_cells(buffer, length, range);
    return ret_ssid_num;
}

int main_scan(const char* wlan, const char* cmd, int ms, void* out, int max_num)
{
    (void)cmd;
    extern_ms = ms < 0 ? 0 : ms;
    extern_max_num = max_num < 0 ? 0 : max_num;
    extern_ssid = static_cast<_ssid_n*>(out);
    ret_ssid_num = 0;
    const int skfd = iw_sockets_open();
    if (skfd < 0) {
        perror("socket");
        return 0;
    }
    char ifname[IFNAMSIZ + 1] = {};
    strncpy(ifname, wlan ? wlan : "", IFNAMSIZ);
    print_scanning_info(skfd, ifname, nullptr, 0);
    iw_sockets_close(skfd);
    return ret_ssid_num;
}

// ---- sort and filter ---------------------------------------------------------------

bool ssid_cmp::operator()(const _ssid_n* p1, const _ssid_n* p2) const
{
    if (p1->level != p2->level)
        return p1->level > p2->level;
    if (p1->qual != p2->qual)
        return p1->qual > p2->qual;
    return strcmp(p1->ssid, p2->ssid) >= 0;
}

bool b_have_ssid(ssid_map& p_v, const _ssid_n* p_cmp, ssid_map::iterator& it_same)
{
    for (auto it = p_v.begin(); it != p_v.end(); ++it) {
        if (strcmp(it->first->ssid, p_cmp->ssid) == 0) {
            it_same = it;
            return true;
        }
    }
    return false;
}

char sort_and_filter(const _ssid_n* in, char in_num, _ssid_n* out, char out_num)
{
    (void)out_num;
    ssid_map kept;
    const int n = static_cast<unsigned char>(in_num);
    for (int i = 0; i < n; i++) {
        const _ssid_n* r = &in[i];
        if (r->ssid[0] == '\0')
            continue;
        ssid_map::iterator same;
        if (!b_have_ssid(kept, r, same)) {
            kept.emplace(r, i);
        } else if (r->level > same->first->level) {
            // the record's place in the order changes with it: out and in again
            kept.erase(same);
            kept.emplace(r, i);
        }
    }
    int count = 0;
    for (const auto& k : kept)
        out[count++] = *k.first;
    return static_cast<char>(count);
}
