// The PC link's work order: a design transfer a PC program holds open over
// the network. While it is open the panel shows the network-transfer popup.
//
// Threads: written by the PC link's data thread, read by the main loop.
#pragma once

#include <atomic>
#include <cstdint>

struct _WORK_ORDER {
    std::atomic<uint8_t> IfOpen{0};  // 1 while a transfer is open
};

extern _WORK_ORDER g_WorkOrder;
