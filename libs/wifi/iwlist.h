// The Wi-Fi scan: main_scan asks the wireless interface to scan and stores
// one _ssid_n record per cell the driver reports; sort_and_filter turns
// such a raw table into the list the operator sees (unnamed cells dropped,
// one record per name, strongest first). The wireless library does the
// socket, the event-stream parsing and the name escaping; the requests go
// through one seam (iw_scan_seam.h): the kernel on the panel, the
// stand-in off it.
//
// The scan's parameters live in module-wide variables for the length of a
// call, so main_scan is not reentrant: callers serialise every call (the
// Wi-Fi control object holds its connection lock around each).
// Diagnostics go to standard error.
//
// Threads: the calling thread (the Wi-Fi scan and connection threads);
// one main_scan at a time. sort_and_filter touches only its arguments.
#pragma once

#include <cstdint>
#include <map>

// One scanned network; tables of it are copied as whole records.
struct _ssid_n {
    char ssid[65];  // escaped name, NUL-terminated; empty for a hidden cell or an unfilled entry
    uint8_t level;  // signal level as the driver gives it
    uint8_t qual;   // link quality
    char lock;      // 1 when the network needs a key
    char connect;   // unused, 0
};
typedef _ssid_n ssid_n;
static_assert(sizeof(_ssid_n) == 69, "a scan record is 69 bytes");

constexpr int SSID_TEXT_MAX = 64;  // characters of an escaped name kept

// The scan of interface wlan with action cmd ("scan"): the first wait of
// ms milliseconds, at most max_num records into out; the number stored.
int main_scan(const char* wlan, const char* cmd, int ms, void* out, int max_num);
// The scanning action on an open control socket: 0 after a completed
// read, -1 when the interface cannot scan, the wait fails or no buffer,
// -2 when the results cannot be read.
int print_scanning_info(int skfd, char* ifname, char* args[], int count);

// The cells of a scan's event stream, as a driver built with extensions
// version we_version delivers it, into at most max_num records of out (the
// scan's module-wide parameters set as main_scan sets them); the number of
// records stored.
int store_scan_results(char* buffer, int length, int we_version, _ssid_n* out, int max_num);

// The order of the working map: stronger level first, then better
// quality, then the name descending (byte comparison).
struct ssid_cmp {
    bool operator()(const _ssid_n* p1, const _ssid_n* p2) const;
};
typedef std::map<const _ssid_n*, int, ssid_cmp> ssid_map;

// Whether the map holds a record of p_cmp's name; it_same is set to it.
bool b_have_ssid(ssid_map& p_v, const _ssid_n* p_cmp, ssid_map::iterator& it_same);
// The first in_num records of in, filtered and sorted into out (which holds
// at least in_num records and does not overlap in); the number written.
char sort_and_filter(const _ssid_n* in, char in_num, _ssid_n* out, char out_num);

// The module-wide parameters of the scan under way.
extern int extern_ms;
extern int extern_max_num;
extern _ssid_n* extern_ssid;
extern int ret_ssid_num;
