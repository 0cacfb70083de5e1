/*
 * Shows the current needle and turns the two step buttons into a frame move back along the design.
 * A move is worked out, sent to the board and then reported to the main window, while the popup
 * stays open.
 */
#include "qv_pop/pop_break.h"

#include "design/qv_embmemory.h"
#include "design/qv_framemove.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "uilt/tstr.h"

QV_REGISTER_WIN(pop_break);

namespace
{

const char* const k_main_window = "win_main";

bool machine_busy()
{
    // One read serves both comparisons, so they judge the same state.
    const uint8_t s = g_mac_state.get().mac_state;
    return s == MAC_STATE_RUNNING || s == MAC_STATE_MOVING;
}

}  // namespace

pop_break* pop_break::CreateSlef(void*)
{
    return new pop_break();
}

void pop_break::OnInit()
{
    pop::OnInit();
    txt_needle = pop_find<xtxt>(p_xwin, "txt_needle");
    btn_esc = pop_find<qvbtn2>(p_xwin, "btn_esc");
    txt_esc = pop_find<xtxt>(p_xwin, "txt_esc");
    btn_sub_10 = pop_find<qvbtn2>(p_xwin, "btn_sub_10");
    btn_sub_20 = pop_find<qvbtn2>(p_xwin, "btn_sub_20");
}

void pop_break::OnShow()
{
    pop::OnShow();
    if (txt_needle)
        txt_needle->set_txt(tprintf("%d", g_mac_state.get().cur_needle));
}

void pop_break::OnClicked(xobj* p_xbtn, uint32_t p)
{
    // Calls without a button carry a closing code, which the base turns into yes or no.
    if (!p_xbtn) {
        pop::OnClicked(p_xbtn, p);
    } else if (p_xbtn == btn_esc) {
        OpenSpeaker(0, 10, 0);
        close(false);
    } else if (p_xbtn == btn_sub_10) {
        move_back(10);
    } else if (p_xbtn == btn_sub_20) {
        move_back(20);
    }
}

// The frame back along the working design; the popup stays open.
void pop_break::move_back(uint32_t stitches)
{
    // The machine's state is tested first, so HollowSubStitch is not called while it runs or
    // moves. If that call fails, nothing is sent.
    if (machine_busy() || !HollowSubStitch(MEM_FILE_START, stitches, &g_dsp_yuekuang))
        return;
    // The structure goes out as its raw bytes, so a change to its fields or packing changes what
    // the board receives.
    SendArrayToBoardCmd(CMD1_OPERATE, OP_QUICK_MOVE_BACK, reinterpret_cast<const uint8_t*>(&g_dsp_yuekuang),
                        sizeof(g_dsp_yuekuang), true);
    PostMsgToWin(k_main_window, MSG_MAIN_STATUS_NOW, 0, nullptr);
}
