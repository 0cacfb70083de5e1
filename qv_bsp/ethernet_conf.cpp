#include "qv_bsp/ethernet_conf.h"

#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"

const char* const ETHERNET_CONF_FILE = "/opt/qv_Ethernet.conf";

namespace
{

const size_t k_line_max = 256;

bool read_octets(const char* line, const char* format, uint8_t o[4])
{
    uint8_t v[4];
    if (sscanf(line, format, &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    memcpy(o, v, 4);
    return true;
}

}  // namespace

bool ethernet_conf_read(const char* sys_path, ethernet_conf* c)
{
    FILE* f = fopen(qv_path(sys_path).c_str(), "r");
    if (!f)
        return false;
    char line[k_line_max];
    while (fgets(line, sizeof(line), f)) {
        int v = 0;
        if (const char* p = strstr(line, "ENABLE=")) {
            if (sscanf(p, "ENABLE=%d", &v) == 1)
                c->enable = v == 1;
        } else if (const char* p2 = strstr(line, "MODE=")) {
            if (sscanf(p2, "MODE=%d", &v) == 1)
                c->mode = static_cast<uint16_t>(v);
        } else if (const char* p3 = strstr(line, "IP=")) {
            read_octets(p3, "IP=%hhu.%hhu.%hhu.%hhu", c->ip);
        } else if (const char* p4 = strstr(line, "NETMASK=")) {
            read_octets(p4, "NETMASK=%hhu.%hhu.%hhu.%hhu", c->mask);
        } else if (const char* p5 = strstr(line, "GATEWAY=")) {
            read_octets(p5, "GATEWAY=%hhu.%hhu.%hhu.%hhu", c->gateway);
        } else if (const char* p6 = strstr(line, "DNS=")) {
            read_octets(p6, "DNS=%hhu.%hhu.%hhu.%hhu", c->dns);
        }
    }
    fclose(f);
    return true;
}
