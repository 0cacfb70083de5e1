/*
 * Keeps the one data thread in s_thread, started once eth0 is up; callers get the pointer without
 * ownership, and it dangles after the stop.
 */
#include "qv_zpp/qv_pc_link_boot.h"

#include "network/qv_pc_link.h"
#include "uilt/log.h"
#include "uilt/shell.h"

namespace
{

const char* const k_interface = "eth0";
pc_link_thread* s_thread = nullptr;

}  // namespace

bool pc_link_boot_start()
{
    if (s_thread)
        return true;
    if (shell::run({"ifconfig", k_interface, "up"}) != 0) {
        log::d("[main] %s did not come up; no PC link", k_interface);
        return false;
    }
    pc_link_thread* t = new pc_link_thread();
    if (!t->start(pc_link_options())) {
        log::d("[main] the PC link's data thread did not start");
        delete t;
        return false;
    }
    // Set only after a successful start, so a failed one can be tried again.
    s_thread = t;
    return true;
}

void pc_link_boot_stop()
{
    delete s_thread;  // stops the thread and closes every connection
    s_thread = nullptr;
}

pc_link_thread* pc_link_boot_thread()
{
    return s_thread;
}
