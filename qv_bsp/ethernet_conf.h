// The wired network's stored set-up, "/opt/qv_Ethernet.conf": one KEY=VALUE
// a line ("# Network configuration", then ENABLE, MODE, IP, NETMASK,
// GATEWAY, DNS and INTERFACE), replaced whole and synced on every save
// (written beside, then renamed over it), read line by line (lines of up to
// 256 bytes). A line counts for the first key of ENABLE=, MODE=, IP=,
// NETMASK=, GATEWAY=, DNS= that it contains; INTERFACE is not read back.
//
// Threads: the main-loop thread, and the first start-up thread before any
// window exists.
#pragma once

#include <cstdint>
#include <string>

extern const char* const ETHERNET_CONF_FILE;

struct ethernet_conf {
    bool enable = false;
    uint16_t mode = 0;  // 0 none chosen, 1 DHCP, 2 static
    uint8_t ip[4] = {};
    uint8_t mask[4] = {};
    uint8_t gateway[4] = {};
    uint8_t dns[4] = {};
    std::string interface = "eth0";
};

// The file's text.
std::string ethernet_conf_text(const ethernet_conf& c);
// Writes the file; false, logged, when it cannot be written (the file is
// then as it was).
bool ethernet_conf_save(const ethernet_conf& c);
// Reads the file into c: every value a line holds replaces c's, the others
// stay. False when the file cannot be opened (c untouched). *whole, when
// given, tells whether the six values that are read back were all found.
bool ethernet_conf_load(ethernet_conf* c, bool* whole = nullptr);
