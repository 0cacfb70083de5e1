/*
 * Answers scan requests from a scenario file that is read afresh on each call, so an edit shows at
 * the next one. A trigger logs the request and, unless the scenario makes it fail, arms a count of
 * busy reads for that interface. Reads use up this count first, and then the cells are turned into
 * the packed event stream and copied out. The busy counts are the only state kept between calls,
 * under s_lock.
 */
#include "platform/qv_wifi_standin.h"

#include <fcntl.h>
#include <linux/if_arp.h>
#include <linux/wireless.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/qv_files.h"
#include "platform/qv_root.h"

namespace
{

const int k_we_default = 22;
const size_t k_essid_max = 32;

struct cell {
    bool hidden = false;
    unsigned level = 0, qual = 0, lock = 0;
    std::string name;
};

struct scenario {
    int we = k_we_default;
    int trigger_errno = 0;
    int busy = 0;
    std::vector<cell> cells;
};

std::mutex s_lock;
std::map<std::string, int> s_busy_left;  // reads still answered "try again", per interface

std::string scenario_path(const std::string& ifname)
{
    return qv_path("/.standin/scan." + ifname);
}

int errno_of(const std::string& name)
{
    if (name == "EPERM")
        return EPERM;
    if (name == "EBUSY")
        return EBUSY;
    // Any other word, a misspelt one included, ends up here.
    return EOPNOTSUPP;
}

// "\xHH" decoded, everything else as it stands.
std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // Both digits must be inside the text: "a\x41" gives "aA", while a cut-off "\x4" stays as
        // written.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += static_cast<char>(strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            // With the loop's own step this passes the four characters of the escape.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Fills sc over its defaults; false only when the file cannot be read. Cells keep the order of
// their lines.
bool load(const std::string& ifname, scenario* sc)
{
    std::string text;
    if (!qv_read_small_file(scenario_path(ifname), &text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        // A line whose first word matches no branch, such as a comment or an empty line, is
        // skipped.
        if (key == "we") {
            words >> sc->we;
        } else if (key == "trigger") {
            std::string e;
            words >> e;
            sc->trigger_errno = errno_of(e);
        } else if (key == "busy") {
            words >> sc->busy;
        } else if (key == "cell" || key == "hidden") {
            cell c;
            c.hidden = key == "hidden";
            words >> c.level >> c.qual >> c.lock;
            std::string rest;
            std::getline(words, rest);
            // Only the separating space goes; further spaces belong to the name, so "cell 60 50 1
            // Net" is named " Net".
            if (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
            // Decoded before the cut, so the limit counts the bytes delivered: 32 escapes are 128
            // characters of text but still fit.
            c.name = unescape(rest).substr(0, k_essid_max);
            sc->cells.push_back(c);
        }
    }
    return true;
}

// ---- the event stream, as a driver of extensions version 19 and later
// delivers it: a 4-byte header (length, command) and the packed payload;
// the payload of a "point" event is its length and flags, then its bytes.

void put16(std::string* s, uint16_t v)
{
    // In the host's byte order, as a reader of kernel structures expects.
    s->append(reinterpret_cast<const char*>(&v), sizeof(v));
}

void put_event(std::string* s, uint16_t cmd, const std::string& payload)
{
    // The length counts its own 4-byte header. The name "home" has a payload of 2 + 2 + 4 = 8
    // bytes, so its event says 12.
    put16(s, static_cast<uint16_t>(4 + payload.size()));
    put16(s, cmd);
    *s += payload;
}

void put_point(std::string* s, uint16_t cmd, uint16_t flags, const std::string& bytes)
{
    std::string p;
    put16(&p, static_cast<uint16_t>(bytes.size()));
    put16(&p, flags);
    put_event(s, cmd, p + bytes);
}

// Each cell must begin with its address event, because that is where a reader of the stream starts
// a new cell.
std::string stream_of(const scenario& sc)
{
    std::string s;
    for (size_t i = 0; i < sc.cells.size(); i++) {
        const cell& c = sc.cells[i];
        sockaddr ap = {};
        ap.sa_family = ARPHRD_ETHER;
        // The cell's index fills the last two bytes, giving each cell its own address: cell 258
        // ends in 01:02. The same scenario yields the same addresses on every read.
        const unsigned char mac[6] = {
            0x02, 0x51, 0x56, 0x00, static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)};
        memcpy(ap.sa_data, mac, sizeof(mac));
        put_event(&s, SIOCGIWAP, std::string(reinterpret_cast<const char*>(&ap), sizeof(ap)));
        // The flags tell the two apart: 1 with a name, 0 with no bytes for a hidden cell.
        put_point(&s, SIOCGIWESSID, c.hidden ? 0 : 1, c.hidden ? std::string() : c.name);
        // NOKEY says that a key is in use but not shown, which fits the empty payload.
        put_point(&s, SIOCGIWENCODE, c.lock ? (IW_ENCODE_ENABLED | IW_ENCODE_NOKEY) : IW_ENCODE_DISABLED, "");
        iw_quality q = {};
        // The fields are one byte wide, so scenario values above 255 lose their upper bits: 256 is
        // sent as 0.
        q.qual = static_cast<uint8_t>(c.qual);
        q.level = static_cast<uint8_t>(c.level);
        // Marks quality, level and noise as updated, without which a reader may ignore them.
        q.updated = IW_QUAL_ALL_UPDATED;
        put_event(&s, IWEVQUAL, std::string(reinterpret_cast<const char*>(&q), sizeof(q)));
    }
    return s;
}

void log_call(const std::string& line)
{
    const std::string dir = qv_path("/.standin");
    qv_make_dirs(dir);
    // O_APPEND puts each line at the end even when other processes write to the log too.
    const int fd = open((dir + "/calls.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string l = line + "\n";
    // A failed write is ignored: the log must not change the outcome of a scan.
    ssize_t w = write(fd, l.data(), l.size());
    (void)w;
    close(fd);
}

}  // namespace

int qv_wifi_standin_version(const std::string& ifname)
{
    scenario sc;
    return load(ifname, &sc) ? sc.we : -1;
}

int qv_wifi_standin_trigger(const std::string& ifname)
{
    scenario sc;
    if (!load(ifname, &sc))
        return ENODEV;
    // Logged before the error check, so refused requests show up as well; an interface without a
    // scenario leaves no line.
    log_call("SIOCSIWSCAN " + ifname);
    if (sc.trigger_errno)
        return sc.trigger_errno;
    std::lock_guard<std::mutex> g(s_lock);
    // Each accepted request starts the count anew. With "busy 2" the next two reads answer EAGAIN
    // and the third delivers.
    s_busy_left[ifname] = sc.busy;
    return 0;
}

int qv_wifi_standin_read(const std::string& ifname, void* buf, size_t size, size_t* len)
{
    scenario sc;
    if (!load(ifname, &sc))
        return ENODEV;
    {
        std::lock_guard<std::mutex> g(s_lock);
        // An interface never triggered gets a new entry of 0 here, so its first read delivers at
        // once.
        int& left = s_busy_left[ifname];
        if (left > 0) {
            left--;
            return EAGAIN;
        }
    }
    const std::string s = stream_of(sc);
    *len = s.size();
    // Nothing is copied in part. One open cell named "home" takes 20 + 12 + 8 + 8 = 48 bytes, so a
    // 40-byte buffer fails with *len at 48 and the caller can retry with enough room.
    if (s.size() > size)
        return E2BIG;
    memcpy(buf, s.data(), s.size());
    return 0;
}
