// Entry point of the panel program.
//
// Start-up so far: logging, the global directories, the GPIO banks and the
// beeper, the board link; then the program follows the board until it is
// stopped. QV_RUN_SECONDS (off the panel) ends the run after that many seconds.
#include <unistd.h>

#include <cstdlib>

#include "drivers/qv_gpio.h"
#include "machine/qv_beep.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_root.h"
#include "qv_zpp/qv_gob.h"
#include "uilt/CSql.h"
#include "uilt/log.h"

namespace
{

// Seconds to run, 0 for ever.
unsigned run_seconds()
{
    const char* s = getenv("QV_RUN_SECONDS");
    return s && !qv_on_panel() ? static_cast<unsigned>(strtoul(s, nullptr, 10)) : 0;
}

void log_phase_changes(uint8_t& last)
{
    uint8_t phase = g_output_sci.cmd_type.load();
    if (phase == last)
        return;
    last = phase;
    _MAC_STATE st = g_mac_state.get();
    log::d("[main] link phase %u, board version %s, run state %u, system error %u", phase, st.version,
           st.mac_state, g_sys_error.load());
}

}  // namespace

int main(int argc, char** argv)
{
    log::init();
    g.get_process_dir(argc, argv);
    CSql::set_db_dir(g.dir_db);
    log::d("[main] %s started, program folder %s", g.project_name.c_str(), g.dir_app.c_str());

    gpio_init();
    BeepInit();
    InitMacState(&g_mac_state);
    uart_init();
    InitOprationParam(LINK_CONNECTING);

    const unsigned limit = run_seconds();
    uint8_t last_phase = 0xFF;
    for (unsigned ticks = 0; limit == 0 || ticks < limit * 100; ticks++) {
        log_phase_changes(last_phase);
        usleep(10 * 1000);
    }
    log::d("[main] run time over; stopping");
    uart_deinit();
    log::flush();
    return 0;
}
