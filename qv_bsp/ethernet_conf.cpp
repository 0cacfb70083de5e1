/*
 * Turns an ethernet_conf into KEY=VALUE text and back. Saving builds the whole text and replaces
 * the file in one step. Loading feeds each line to a parser that stores the value straight into
 * the caller's struct and returns a bit for its key; the collected bits tell whether the set-up
 * was complete.
 */
#include "qv_bsp/ethernet_conf.h"

#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

const char* const ETHERNET_CONF_FILE = "/opt/qv_Ethernet.conf";

namespace
{

const size_t k_line_max = 256;

// the settings read back, one bit each
constexpr unsigned KEY_ENABLE = 1u << 0;
constexpr unsigned KEY_MODE = 1u << 1;
constexpr unsigned KEY_IP = 1u << 2;
constexpr unsigned KEY_NETMASK = 1u << 3;
constexpr unsigned KEY_GATEWAY = 1u << 4;
constexpr unsigned KEY_DNS = 1u << 5;
// Six ones, 63: a new key needs its own bit and a larger shift here, or a file without it would
// still count as whole.
constexpr unsigned KEY_ALL = (1u << 6) - 1;

std::string dotted(const uint8_t o[4])
{
    char s[16];
    snprintf(s, sizeof s, "%hhu.%hhu.%hhu.%hhu", o[0], o[1], o[2], o[3]);
    return s;
}

bool read_octets(const char* line, const char* format, uint8_t o[4])
{
    // Parsed into a scratch array first, so a cut line such as "IP=10.0" leaves the caller's
    // octets as they were.
    uint8_t v[4];
    if (sscanf(line, format, &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    memcpy(o, v, 4);
    return true;
}

// The key the line set in c, 0 when none.
unsigned read_line(const char* line, ethernet_conf* c)
{
    int v = 0;
    // The scan starts at the key, so text before it on the line is ignored. The match is
    // case-sensitive.
    if (const char* p = strstr(line, "ENABLE=")) {
        if (sscanf(p, "ENABLE=%d", &v) != 1)
            return 0;
        // Any number other than 1 switches the port off, yet the key still counts as found.
        c->enable = v == 1;
        return KEY_ENABLE;
    }
    if (const char* p = strstr(line, "MODE=")) {
        if (sscanf(p, "MODE=%d", &v) != 1)
            return 0;
        c->mode = static_cast<uint16_t>(v);
        return KEY_MODE;
    }
    if (const char* p = strstr(line, "IP="))
        return read_octets(p, "IP=%hhu.%hhu.%hhu.%hhu", c->ip) ? KEY_IP : 0;
    if (const char* p = strstr(line, "NETMASK="))
        return read_octets(p, "NETMASK=%hhu.%hhu.%hhu.%hhu", c->mask) ? KEY_NETMASK : 0;
    if (const char* p = strstr(line, "GATEWAY="))
        return read_octets(p, "GATEWAY=%hhu.%hhu.%hhu.%hhu", c->gateway) ? KEY_GATEWAY : 0;
    if (const char* p = strstr(line, "DNS="))
        return read_octets(p, "DNS=%hhu.%hhu.%hhu.%hhu", c->dns) ? KEY_DNS : 0;
    return 0;
}

}  // namespace

std::string ethernet_conf_text(const ethernet_conf& c)
{
    // Key spellings must agree with read_line, which finds the values by the same names.
    return "# Network configuration\n"
           "ENABLE=" +
           std::to_string(c.enable ? 1 : 0) + "\nMODE=" + std::to_string(c.mode) + "\nIP=" + dotted(c.ip) +
           "\nNETMASK=" + dotted(c.mask) + "\nGATEWAY=" + dotted(c.gateway) + "\nDNS=" + dotted(c.dns) +
           "\nINTERFACE=" + c.interface + "\n";
}

bool ethernet_conf_save(const ethernet_conf& c)
{
    if (durable_replace(ETHERNET_CONF_FILE, ethernet_conf_text(c)))
        return true;
    log::d("wired network: %s not written", ETHERNET_CONF_FILE);
    return false;
}

bool ethernet_conf_load(ethernet_conf* c, bool* whole)
{
    FILE* f = fopen(qv_path(ETHERNET_CONF_FILE).c_str(), "r");
    // *whole is not written on this path, so the caller must look at the result first.
    if (!f)
        return false;
    unsigned found = 0;
    char line[k_line_max];
    // When a key occurs twice the later line wins, since each match overwrites c.
    while (fgets(line, sizeof(line), f))
        found |= read_line(line, c);
    const bool read_error = ferror(f) != 0;
    fclose(f);
    // After a read error the values already parsed stay in c, but the set-up is not reported as
    // whole.
    if (whole)
        *whole = !read_error && found == KEY_ALL;
    return true;
}
