// The Wi-Fi network last connected: its name in "/opt/qv_wifi_name.dat" and
// its key in "/opt/qv_wifi_key.dat" (readable and writable by the owner
// only), each the bare text without a terminator, at most 255 bytes used.
// Older programs kept both in the element "已连wifi" of the configuration
// parameter file; clear_wifi_name and clear_wifi_key take them out of it
// once at start-up. The key is never written to the log.
//
// Threads: start-up threads and the main-loop thread; the getters also on
// the Wi-Fi worker threads. Each file is written whole in one call.
#pragma once

#include <string>

extern const char* const WIFI_NAME_FILE;
extern const char* const WIFI_KEY_FILE;
// at most this many bytes of either file are used
constexpr size_t WIFI_DAT_MAX = 255;
// the key file's permission bits: its owner's only
constexpr unsigned WIFI_KEY_MODE = 0600;

// Writes the name, then the key file (emptied when the key is empty), each
// replaced whole and synced; the key file is written even when the name
// file could not be. False, logged, when either write failed.
bool set_wifi(const std::string& name, const std::string& key);
// The stored texts; empty when the file is missing.
std::string get_wifi_name();
std::string get_wifi_key();
// The name ("ssid") or key ("val") left in the configuration file's
// element "已连wifi": emptied there (the file saved) and returned; empty when
// there is none or the file cannot be opened.
std::string clear_wifi_name();
std::string clear_wifi_key();
