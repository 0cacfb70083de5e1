// The wireless-extensions requests of a scan at one seam: the range query
// and the two scan requests (trigger and read). On the panel they are the
// wireless library's range query and the requests on the control socket;
// off the panel the stand-in of platform/qv_wifi_standin.h answers them
// from the root's scenario.
//
// Threads: the scanning thread (one scan at a time).
#pragma once

#include <iwlib.h>

struct iw_scan_ops {
    // The interface's range information: 0, or -1 when it has none.
    int (*get_range)(int skfd, const char* ifname, iwrange* range);
    // SIOCSIWSCAN and SIOCGIWSCAN: 0, or -1 with errno set (a read too
    // small for the results sets E2BIG and wrq->u.data.length to the size
    // needed).
    int (*trigger)(int skfd, const char* ifname, iwreq* wrq);
    int (*read)(int skfd, const char* ifname, iwreq* wrq);
};

// The kernel's on the panel, the stand-in's off it.
const iw_scan_ops& iw_scan_ops_in_use();
