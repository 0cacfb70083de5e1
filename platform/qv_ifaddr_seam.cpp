/*
 * Reads and sets an interface's IPv4 address, and reads its netmask, as dotted text. The public
 * calls check the name first, then go to the kernel through a short-lived socket on the panel, or
 * to a small text file per value elsewhere. The helpers rely on that check for buffer size and
 * paths. On failure the caller's string stays unchanged.
 */
#include "platform/qv_ifaddr_seam.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"

namespace
{

const char* const k_standin_dir = "/.standin/ifaddr";

std::string standin_file(const std::string& dev)
{
    return qv_path(std::string(k_standin_dir) + "/" + dev);
}

void fill_ifreq(const std::string& dev, ifreq* req)
{
    memset(req, 0, sizeof(*req));
    // The name is shorter than IFNAMSIZ by now, so the memset leaves a terminating zero.
    memcpy(req->ifr_name, dev.c_str(), dev.size());
}

bool kernel_get(const std::string& dev, std::string* dotted, unsigned long request = SIOCGIFADDR)
{
    int fd = socket(AF_INET, request == SIOCGIFADDR ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq req;
    fill_ifreq(dev, &req);
    bool ok = ioctl(fd, request, &req) == 0;
    close(fd);
    if (!ok)
        return false;
    char buf[INET_ADDRSTRLEN];
    // ifreq keeps address and netmask in one union, so ifr_addr also reads the SIOCGIFNETMASK
    // answer.
    const sockaddr_in* sin = reinterpret_cast<const sockaddr_in*>(&req.ifr_addr);
    if (!inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof(buf)))
        return false;
    *dotted = buf;
    return true;
}

bool kernel_set(const std::string& dev, const in_addr& addr)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    ifreq req;
    fill_ifreq(dev, &req);
    sockaddr_in* sin = reinterpret_cast<sockaddr_in*>(&req.ifr_addr);
    sin->sin_family = AF_INET;
    sin->sin_addr = addr;
    bool ok = ioctl(fd, SIOCSIFADDR, &req) == 0;
    close(fd);
    return ok;
}

bool standin_get(const std::string& dev, std::string* dotted, const char* suffix = "")
{
    FILE* f = fopen((standin_file(dev) + suffix).c_str(), "rb");
    if (!f)
        return false;
    char buf[INET_ADDRSTRLEN] = {};
    size_t n = fread(buf, 1, sizeof(buf) - 1, f);
    fclose(f);
    in_addr a;
    buf[n] = '\0';
    if (inet_pton(AF_INET, buf, &a) != 1)
        return false;
    *dotted = buf;
    return true;
}

bool standin_set(const std::string& dev, const std::string& dotted)
{
    // The results are not checked, as the folders may already exist; if one is missing, fopen
    // fails.
    mkdir(qv_path("/.standin").c_str(), 0755);
    mkdir(qv_path(k_standin_dir).c_str(), 0755);
    FILE* f = fopen(standin_file(dev).c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(dotted.data(), 1, dotted.size(), f) == dotted.size();
    // fclose comes first so that it runs even after a short write; its own result counts because
    // buffered bytes may reach the file only then.
    return fclose(f) == 0 && ok;
}

}  // namespace

bool qv_ifname_ok(const std::string& dev)
{
    return !dev.empty() && dev.size() < IFNAMSIZ && dev.find('/') == std::string::npos && dev != "." &&
           dev != "..";
}

bool qv_if_get_addr(const std::string& dev, std::string* dotted)
{
    if (!dotted || !qv_ifname_ok(dev))
        return false;
    return qv_on_panel() ? kernel_get(dev, dotted) : standin_get(dev, dotted);
}

bool qv_if_set_addr(const std::string& dev, const std::string& dotted)
{
    in_addr a;
    if (!qv_ifname_ok(dev) || inet_pton(AF_INET, dotted.c_str(), &a) != 1)
        return false;
    return qv_on_panel() ? kernel_set(dev, a) : standin_set(dev, dotted);
}

bool qv_if_get_netmask(const std::string& dev, std::string* dotted)
{
    if (!dotted || !qv_ifname_ok(dev))
        return false;
    return qv_on_panel() ? kernel_get(dev, dotted, SIOCGIFNETMASK) : standin_get(dev, dotted, ".mask");
}
