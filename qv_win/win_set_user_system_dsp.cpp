// The board firmware transfer of the system window: the file checked and
// loaded, the start record, the wait while the board restarts into its
// loader and comes back on the link, then every chunk, each acknowledged.
// A chunk that is not acknowledged (the link lost, or idle) ends the step
// as failed: the board never counts as updated with part of its firmware.
//
// Threads: main-loop thread only; the board link thread moves the phase.
#include <unistd.h>

#include "machine/qv_dsp_update.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_syserror.h"
#include "qv_pop/pop_bar.h"
#include "qv_win/win_set_user_system.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"

unsigned win_set_user_system::s_board_wait_ms = 20000;

namespace
{

// Until the board has answered again (phase 2); false after the time, or
// at once while the link is idle (it never started: nothing will answer).
bool wait_for_board(unsigned wait_ms)
{
    for (unsigned i = 0; i < wait_ms; i++) {
        const uint8_t phase = g_output_sci.cmd_type;
        if (phase == LINK_ANSWERED)
            return true;
        if (phase == LINK_IDLE)
            return false;
        usleep(1000);
    }
    return false;
}

}  // namespace

void win_set_user_system::DspUpdata(pop_bar* bar)
{
    g.b_dsp_update_ok = false;
    _DSP_UPDATE& u = g.dsp_update;
    if (dsp_load_file(DSP_FILE_PATH, &u) != DSP_LOAD_OK)
        return;
    const uint32_t length = u.updatasize;
    const uint32_t chunks = dsp_chunk_count(length);
    MtUpdataHandle_init(&u);
    if (wait_for_board(s_board_wait_ms)) {
        // this reconnection is the transfer's own: no hand-over, no time-out shown
        g_output_sci.cmd_type = LINK_READY;
        g_sys_error = 0;
    } else {
        log::d("DspUpdata: the board did not come back on the link");
    }
    for (uint32_t i = 0; i < chunks; i++) {
        if (g_output_sci.cmd_type == LINK_LOST || !MtUpdataHandle(&u)) {
            log::d("DspUpdata: chunk %u of %u not acknowledged; the board is not updated", i + 1, chunks);
            dsp_update_clear(&u);
            return;
        }
        if (bar)
            bar->set_pos(static_cast<uint32_t>(static_cast<uint64_t>(i) * 200000u / length));
    }
    log::d("DspUpdata: %u bytes in %u chunks sent", length, chunks);
    dsp_update_clear(&u);
    g.b_dsp_update_ok = true;
}
