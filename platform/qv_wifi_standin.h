// The wireless interface's scan off the panel: the driver's side of the
// wireless-extensions scan requests, answered from a scenario in the root
// ("/.standin/scan.<interface>"), so that the host's own wireless devices
// are never asked. An interface without a scenario file has no wireless
// extensions. The scenario, one item a line ("#" starts a comment):
//
//   we N                    the extensions version the driver was built with (22)
//   trigger EPERM|EBUSY|EOPNOTSUPP   the scan request fails with that error
//   busy N                  after a scan request, N reads answer "try again"
//   cell LEVEL QUAL LOCK NAME   one cell: signal level, quality, 1 when it
//                           needs a key; NAME is the rest of the line, "\xHH"
//                           for any byte
//   hidden LEVEL QUAL LOCK  a cell whose name the driver reports as off
//
// The results are the event stream a driver of that version delivers: for
// each cell its access-point address, name, encoding and quality events.
// Each scan request is logged as "SIOCSIWSCAN <interface>" in the stand-in
// tools' call log.
//
// Threads: any; callers serialise scans (one scan at a time).
#pragma once

#include <cstddef>
#include <string>

// The extensions version of the interface; -1 when it has no scenario.
int qv_wifi_standin_version(const std::string& ifname);
// 0, or the errno of a failing scan request.
int qv_wifi_standin_trigger(const std::string& ifname);
// The results into buf: 0 with *len the bytes written; EAGAIN while the
// scan runs; E2BIG with *len the size needed when buf is too small; ENODEV
// without a scenario.
int qv_wifi_standin_read(const std::string& ifname, void* buf, size_t size, size_t* len);
