// The IPv4 address of a network interface: on the panel the kernel's
// (SIOCGIFADDR and SIOCSIFADDR on a temporary socket); off the panel a
// stand-in that keeps one address text per interface in the root
// ("/.standin/ifaddr/<name>", its mask in "<name>.mask"), so the host's
// interfaces are never read or changed.
//
// Threads: any.
#pragma once

#include <string>

// An interface name the calls accept: 1 to 15 characters, none of them "/",
// and not "." or "..".
bool qv_ifname_ok(const std::string& dev);
// The dotted address; false when the interface has none (or no socket).
bool qv_if_get_addr(const std::string& dev, std::string* dotted);
// Sets the dotted address; false when it is no IPv4 text or the request fails.
bool qv_if_set_addr(const std::string& dev, const std::string& dotted);
// The dotted network mask (SIOCGIFNETMASK on a datagram socket); false
// when the interface has none.
bool qv_if_get_netmask(const std::string& dev, std::string* dotted);
