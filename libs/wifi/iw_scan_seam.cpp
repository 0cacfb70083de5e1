#include "libs/wifi/iw_scan_seam.h"

#include <cerrno>

#include "platform/qv_root.h"
#include "platform/qv_wifi_standin.h"

namespace
{

int kernel_range(int skfd, const char* ifname, iwrange* range)
{
    return iw_get_range_info(skfd, ifname, range) < 0 ? -1 : 0;
}

int kernel_trigger(int skfd, const char* ifname, iwreq* wrq)
{
    return iw_set_ext(skfd, ifname, SIOCSIWSCAN, wrq);
}

int kernel_read(int skfd, const char* ifname, iwreq* wrq)
{
    return iw_get_ext(skfd, ifname, SIOCGIWSCAN, wrq);
}

int standin_range(int, const char* ifname, iwrange* range)
{
    const int we = qv_wifi_standin_version(ifname);
    if (we < 0)
        return -1;
    *range = iwrange();
    range->we_version_compiled = static_cast<__u8>(we);
    range->we_version_source = static_cast<__u8>(we);
    return 0;
}

int standin_trigger(int, const char* ifname, iwreq*)
{
    const int err = qv_wifi_standin_trigger(ifname);
    errno = err;
    return err ? -1 : 0;
}

int standin_read(int, const char* ifname, iwreq* wrq)
{
    size_t len = 0;
    const int err = qv_wifi_standin_read(ifname, wrq->u.data.pointer, wrq->u.data.length, &len);
    // The length is reported for E2BIG too, so the caller can retry with a larger buffer. It is
    // capped because the field has 16 bits: 70000 would otherwise wrap to 4464.
    if (err == 0 || err == E2BIG)
        wrq->u.data.length = static_cast<__u16>(len > 0xFFFF ? 0xFFFF : len);
    errno = err;
    return err ? -1 : 0;
}

const iw_scan_ops k_kernel = {kernel_range, kernel_trigger, kernel_read};
const iw_scan_ops k_standin = {standin_range, standin_trigger, standin_read};

}  // namespace

const iw_scan_ops& iw_scan_ops_in_use()
{
    return qv_on_panel() ? k_kernel : k_standin;
}
