// CEthernet: the wired port "eth0": a static address with mask, gateway and
// DNS server through the ip tool and "/etc/resolv.conf", or an address from
// the busybox DHCP client, and the link up or down. Every command runs as
// an argument vector without a shell; its addresses are formatted from four
// octets. While the debug marker "/opt/qv_debug_net" exists the link is
// never taken down (a remote debugging connection over the cable stays).
//
// Threads: main-loop thread; s_lock_ethernet serialises the static set-up
// and the DHCP procedure.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

extern pthread_mutex_t s_lock_ethernet;

extern const char* const ETHERNET_DEBUG_MARKER;

// Address, mask, gateway, DNS and interface: true when saved.
typedef bool (*SaveConfigCallback)(const std::string&, const std::string&, const std::string&,
                                   const std::string&, const std::string&);

class CEthernet
{
public:
    CEthernet();

    // Applies the four stored addresses; false for an invalid address or
    // mask, or when the address cannot be added.
    bool set_static_ip();
    // DHCP on eth0 for up to 8 s; the address it left into result and the
    // four octet sets read back from the interface, the routes and the
    // resolver file. False, with the error popup, when the client cannot
    // start or no address came.
    bool dhcp(std::string& result);
    // "/etc/resolv.conf" holding "nameserver <dns>".
    void set_dns(const std::string& dns);
    void set_interface_on(const std::string& name);
    // Nothing under the debug marker.
    void set_interface_off(const std::string& name);

    static bool is_valid_ip(const std::string& ip);
    static bool is_valid_subnet_mask(const std::string& mask);
    static int get_prefix_length(const std::string& mask);
    // "a.b.c.d" of four octets.
    static std::string dotted(const uint8_t octet[4]);
    // The default gateway of "/proc/net/route" for the interface (the first
    // line with destination 0 and the gateway flag); false when none.
    static bool route_gateway(const std::string& ifname, uint8_t out[4]);
    // The first "nameserver" of "/etc/resolv.conf"; false when none.
    static bool resolver_dns(uint8_t out[4]);
    static bool debug_marker();

    void set_save_config_callback(SaveConfigCallback fn) { m_save_callback = fn; }

    uint8_t m_ip_octet[4] = {};
    uint8_t m_smask_octet[4] = {};
    uint8_t m_gateway_octet[4] = {};
    uint8_t m_dns_octet[4] = {};
    const std::string m_interface;
    SaveConfigCallback m_save_callback = nullptr;

    // The DHCP wait: this many polls this far apart (the panel's 80 x 100 ms).
    static int s_dhcp_polls;
    static unsigned s_dhcp_poll_ms;

private:
    void kill_dhcp_clients(pid_t own);
};
