// The wired network's configuration file "/opt/qv_Ethernet.conf" as the
// wired network window keeps it: lines "NAME=value" for ENABLE (1 on),
// MODE (1 DHCP, 2 static), IP, NETMASK, GATEWAY and DNS (dotted quads),
// and INTERFACE, which is written but not read back.
//
// Threads: the caller's (the window's, on the main loop).
#pragma once

#include <cstdint>

extern const char* const ETHERNET_CONF_FILE;

struct ethernet_conf {
    bool enable = false;
    uint16_t mode = 0;
    uint8_t ip[4] = {};
    uint8_t mask[4] = {};
    uint8_t gateway[4] = {};
    uint8_t dns[4] = {};
};

// Reads the file at the system path into c: each value found replaces its
// field, the others keep theirs. False when the file cannot be opened.
bool ethernet_conf_read(const char* sys_path, ethernet_conf* c);
