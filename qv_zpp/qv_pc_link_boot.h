// The PC link at start-up, until the network windows bring their networks
// up themselves: the wired interface is raised and, when that succeeds, the
// network data thread that hosts the PC link server is started (the wired
// network's procedure, network/qv_pc_link.h); it is stopped at the end of
// the run. The network windows will own the thread instead and start and
// stop it with their network.
//
// Threads: main thread (start-up, the end of the run).
#pragma once

class pc_link_thread;

// False when the interface did not come up or the thread did not start.
bool pc_link_boot_start();
void pc_link_boot_stop();
// The running thread, null when none.
pc_link_thread* pc_link_boot_thread();
