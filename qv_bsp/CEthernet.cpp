/*
 * Configures the wired port, either from four stored octet sets or by running the udhcpc client,
 * and reads the outcome back. The static path formats the octets, checks them, sets link, address,
 * route and resolver file in that order, then hands the values to a save callback. The DHCP path
 * starts a client, polls the interface until an address shows, kills the clients and refills the
 * same octet members from the system. Both paths hold s_lock_ethernet, which is not recursive,
 * while they change the port.
 */
#include "qv_bsp/CEthernet.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/qv_files.h"
#include "platform/qv_ifaddr_seam.h"
#include "platform/qv_root.h"
#include "qv_zpp/qv_app.h"
#include "uilt/busy_hook.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/shell.h"

pthread_mutex_t s_lock_ethernet = PTHREAD_MUTEX_INITIALIZER;

const char* const ETHERNET_DEBUG_MARKER = "/opt/qv_debug_net";

int CEthernet::s_dhcp_polls = 80;
unsigned CEthernet::s_dhcp_poll_ms = 100;

namespace
{

const char* const k_resolv = "/etc/resolv.conf";
const char* const k_routes = "/proc/net/route";
const int TEXT_DHCP_NOT_STARTED = 60551;
const int TEXT_DHCP_NO_ADDRESS = 63500;
// The RTF_GATEWAY bit of the kernel's route flags: set on a route through a gateway, clear on a
// directly attached network.
const unsigned long k_route_gateway_flag = 2;

class ethernet_lock
{
public:
    ethernet_lock() { pthread_mutex_lock(&s_lock_ethernet); }
    ~ethernet_lock() { pthread_mutex_unlock(&s_lock_ethernet); }
    ethernet_lock(const ethernet_lock&) = delete;
    ethernet_lock& operator=(const ethernet_lock&) = delete;
};

bool parse_octets(const std::string& s, uint8_t out[4])
{
    int v[4];
    int used = 0;
    if (sscanf(s.c_str(), "%d.%d.%d.%d%n", &v[0], &v[1], &v[2], &v[3], &used) != 4 ||
        used != static_cast<int>(s.size()))
        return false;
    // The values were read as int so that 256 is seen as out of range here and not wrapped to 0 by
    // the narrowing below.
    for (int i = 0; i < 4; i++) {
        if (v[i] < 0 || v[i] > 255)
            return false;
    }
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<uint8_t>(v[i]);
    return true;
}

uint32_t value_of(const uint8_t o[4])
{
    // The octets are widened before they are shifted: as a promoted int, 192 << 24 would overflow
    // into the sign bit.
    return static_cast<uint32_t>(o[0]) << 24 | static_cast<uint32_t>(o[1]) << 16 |
           static_cast<uint32_t>(o[2]) << 8 | o[3];
}

std::string eth_address(const std::string& ifname)
{
    std::string a;
    return qv_if_get_addr(ifname, &a) ? a : std::string();
}

// Replaced whole: a cut never leaves the resolver file empty or half written.
bool write_resolv(const std::string& text)
{
    qv_make_dirs(qv_dir_of(qv_path(k_resolv)));
    return durable_replace(k_resolv, text);
}

void popup(e_pop_type kind, int text_id)
{
    if (app)
        app->show_pop(kind, text_id);
}

}  // namespace

CEthernet::CEthernet() : m_interface("eth0") {}

bool CEthernet::debug_marker()
{
    // Looked up afresh on each call, so creating or deleting the marker takes effect without a
    // restart.
    struct stat st;
    return stat(qv_path(ETHERNET_DEBUG_MARKER).c_str(), &st) == 0;
}

std::string CEthernet::dotted(const uint8_t o[4])
{
    char s[16];
    snprintf(s, sizeof(s), "%hhu.%hhu.%hhu.%hhu", o[0], o[1], o[2], o[3]);
    return s;
}

bool CEthernet::is_valid_ip(const std::string& ip)
{
    uint8_t o[4];
    return parse_octets(ip, o);
}

bool CEthernet::is_valid_subnet_mask(const std::string& mask)
{
    uint8_t o[4];
    if (!parse_octets(mask, o))
        return false;
    const uint32_t v = value_of(o);
    const uint32_t inverted = ~v;
    return (inverted & (inverted + 1)) == 0;  // the ones contiguous from the top
}

int CEthernet::get_prefix_length(const std::string& mask)
{
    uint8_t o[4];
    if (!parse_octets(mask, o))
        return 0;
    uint32_t v = value_of(o);
    int n = 0;
    while (v & 0x80000000u) {
        n++;
        v <<= 1;
    }
    return n;
}

void CEthernet::set_interface_on(const std::string& name)
{
    shell::run({"ip", "link", "set", name, "up"});
}

void CEthernet::set_interface_off(const std::string& name)
{
    if (debug_marker()) {
        log::d("【DEBUG】检测到调试文件，跳过关闭 eth0，防止 gbd 断开！");
        return;
    }
    log::d("关闭网卡! set_interface_off: %s", name.c_str());
    shell::run({"ip", "link", "set", name, "down"});
}

void CEthernet::set_dns(const std::string& dns)
{
    if (!write_resolv("nameserver " + dns + "\n"))
        log::d("set_dns: %s cannot be written", k_resolv);
}

// A bad address or mask, or a failed "ip addr add", makes the result false; a route, resolver or
// save failure is only logged.
bool CEthernet::set_static_ip()
{
    ethernet_lock lock;
    const std::string ip = dotted(m_ip_octet), mask = dotted(m_smask_octet), gw = dotted(m_gateway_octet),
                      dns = dotted(m_dns_octet);
    log::d("Setting static IP: IP=%s, Mask=%s, Gateway=%s, DNS=%s", ip.c_str(), mask.c_str(), gw.c_str(),
           dns.c_str());
    if (!is_valid_ip(ip) || !is_valid_subnet_mask(mask)) {
        log::d("Invalid IP address or subnet mask format");
        return false;
    }
    set_interface_on(m_interface);
    // Addresses add up on a Linux interface, so the old ones go first; otherwise the port would
    // keep them beside the new one.
    shell::run({"ip", "addr", "flush", "dev", m_interface});
    const std::string cidr = ip + "/" + std::to_string(get_prefix_length(mask));
    log::d("ip_cmd: ip addr add %s dev %s", cidr.c_str(), m_interface.c_str());
    if (shell::run({"ip", "addr", "add", cidr, "dev", m_interface}) != 0) {
        log::d("Failed to set static IP address");
        return false;
    }
    log::d("IP address set successfully");
    if (is_valid_ip(gw) && gw != "0.0.0.0") {
        log::d("route_cmd ip route replace default via %s dev %s", gw.c_str(), m_interface.c_str());
        // Comes after the address, because the kernel normally refuses a gateway it has no route
        // to; "replace" works with or without an earlier default route.
        if (shell::run({"ip", "route", "replace", "default", "via", gw, "dev", m_interface}) == 0)
            log::d("Default gateway set successfully");
    } else {
        log::d("Gateway is 0.0.0.0 or invalid, skipping default route.");
    }
    if (is_valid_ip(dns) && dns != "0.0.0.0") {
        log::d("set_dns");
        set_dns(dns);
    } else {
        log::d("DNS is 0.0.0.0, skipping/clearing DNS config.");
        // A blank line replaces the old contents, so a name server from an earlier set-up does not
        // linger.
        if (!write_resolv("\n"))
            log::d("set_dns: %s cannot be written", k_resolv);
    }
    if (m_save_callback) {
        // Runs with s_lock_ethernet still held: a callback that called set_static_ip or dhcp would
        // wait on its own thread for ever.
        if (m_save_callback(ip, mask, gw, dns, m_interface))
            log::d("Network configuration saved via callback");
        else
            log::d("Failed to save configuration via callback");
    } else {
        log::d("No save callback set, configuration not persisted");
    }
    return true;
}

// Our own client, and every other DHCP client whose command line names the
// interface (the one started in the background at start-up, say).
void CEthernet::kill_dhcp_clients(pid_t own)
{
    // An own of -1 means the client has already been reaped. The test matters because kill with
    // pid -1 signals every process the caller may signal. The waitpid clears the killed child's
    // zombie entry.
    if (own > 0) {
        kill(own, SIGKILL);
        waitpid(own, nullptr, 0);
    }
    std::string pids;
    if (shell::run_output({"pidof", "udhcpc"}, nullptr, &pids) != 0)
        return;
    std::istringstream in(pids);
    long pid;
    while (in >> pid) {
        std::string cmdline;
        if (pid <= 0 || pid == own ||
            !qv_read_small_file(qv_path("/proc/" + std::to_string(pid) + "/cmdline"), &cmdline))
            continue;
        // Arguments in /proc/<pid>/cmdline are separated by zero bytes, so the pattern is "-i", 0,
        // "eth0", 0. The explicit lengths keep those zeros in the strings, and the closing one
        // stops "eth0" from matching "eth01".
        if (cmdline.find(std::string("-i\0", 3) + m_interface + std::string("\0", 1)) != std::string::npos)
            kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

bool CEthernet::dhcp(std::string& result)
{
    if (app)
        app->show_pop(e_gif);
    std::string before = eth_address(m_interface);
    log::d("Previous IP on %s: %s", m_interface.c_str(), before.c_str());
    std::string now;
    {
        ethernet_lock lock;
        const pid_t client = shell::start({"udhcpc", "-i", m_interface, "-t", "3", "-q"});
        if (client < 0) {
            if (app)
                app->hide_pop(e_gif);
            popup(e_err, TEXT_DHCP_NOT_STARTED);
            log::d("Failed to execute dhcp command for %s", m_interface.c_str());
            return false;
        }
        // Stays our child's pid until a waitpid in the loop has reaped it; kill_dhcp_clients
        // relies on that difference.
        pid_t own = client;
        for (int i = 0; i < s_dhcp_polls; i++) {
            // Called with the lock held, so nothing it triggers may enter set_static_ip or dhcp on
            // this thread.
            busy_repaint();
            now = eth_address(m_interface);
            if (!now.empty() && now != "0.0.0.0") {
                log::d("DHCP Success! Got IP: %s", now.c_str());
                break;
            }
            // a client that gave up (or quit with its lease) ends the wait
            if (waitpid(client, nullptr, WNOHANG) == client) {
                // The child is reaped, so its pid may be reused and must not be killed or waited
                // for again.
                own = -1;
                // The client may have set the address between the read above and its exit.
                now = eth_address(m_interface);
                break;
            }
            usleep(s_dhcp_poll_ms * 1000);
        }
        log::d("dhcp ip_buf_cur:%s", now.c_str());
        kill_dhcp_clients(own);
    }
    if (app)
        app->hide_pop(e_gif);

    // Read again once the clients are gone, so that the result describes the port as it was left.
    now = eth_address(m_interface);
    log::d("after dhcp IP on %s: %s", m_interface.c_str(), now.c_str());
    result = now;
    // parse_octets leaves its target alone on failure, so without an address m_ip_octet keeps its
    // earlier value.
    parse_octets(now, m_ip_octet);
    std::string mask;
    if (qv_if_get_netmask(m_interface, &mask))
        parse_octets(mask, m_smask_octet);
    route_gateway(m_interface, m_gateway_octet);
    resolver_dns(m_dns_octet);
    if (now.empty() || now == "0.0.0.0") {
        popup(e_err, TEXT_DHCP_NO_ADDRESS);
        return false;
    }
    return true;
}

bool CEthernet::route_gateway(const std::string& ifname, uint8_t out[4])
{
    std::string text;
    if (!qv_read_small_file(qv_path(k_routes), &text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        char name[64] = {};
        unsigned long dest = 0, gw = 0, flags = 0;
        // This also skips the table's heading line, whose words do not parse as three hexadecimal
        // numbers.
        if (sscanf(line.c_str(), "%63s %lx %lx %lx", name, &dest, &gw, &flags) != 4)
            continue;
        if (ifname == name && dest == 0 && (flags & k_route_gateway_flag)) {
            // the address in network order, read as the panel's little-endian word
            for (int i = 0; i < 4; i++)
                out[i] = static_cast<uint8_t>(gw >> (8 * i));
            return true;
        }
    }
    return false;
}

bool CEthernet::resolver_dns(uint8_t out[4])
{
    std::string text;
    if (!qv_read_small_file(qv_path(k_resolv), &text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "nameserver") != 0)
            continue;
        char addr[64] = {};
        // The first "nameserver" line decides: if its address does not parse, the result is false
        // and later lines are not tried.
        return sscanf(line.c_str(), "nameserver %63s", addr) == 1 && parse_octets(addr, out);
    }
    return false;
}
