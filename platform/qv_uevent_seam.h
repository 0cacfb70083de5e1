// The kernel's hot-plug events behind one seam. On the panel they come from
// a netlink socket for kernel object events (multicast group 1), one message
// per datagram ("add@/devices/...", NUL-separated fields). Off the panel
// they come from a FIFO under the root, one event a line, written by the
// stand-ins that plug devices (qv_usb_standin.h).
//
// Threads: the hot-plug thread reads; any thread may send stand-in events.
#pragma once

#include <cstddef>
#include <string>

// The event source; -1 (errno set) on failure.
int qv_uevent_open();
void qv_uevent_close(int fd);
// Waits up to timeout_ms for one event and copies it into buf (at most
// size - 1 bytes, always terminated): its length, 0 when none came, -1 on
// an error.
int qv_uevent_recv(int fd, char* buf, size_t size, int timeout_ms);

// ---- stand-in (off the panel) ---------------------------------------------
// Host path of the stand-in event FIFO.
std::string qv_uevent_standin_path();
// Sends one event line ("add@/block/sda") to whoever listens; false when
// nobody can hear it (no FIFO).
bool qv_uevent_standin_send(const std::string& event);
