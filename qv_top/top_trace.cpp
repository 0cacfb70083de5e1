/*
 * Lets the user move the machine to trace or centre the design, or close the overlay. Both moves
 * ask confirm_move first, put a new start point into emb_base of the global g_emb_info and end in
 * store_start_and_close, which saves and sends that record and closes with yes. Tracing takes the
 * start from the frame's present position, centring computes it from the hoop's centre.
 */
#include "qv_top/top_trace.h"

#include "design/qv_sidecar.h"
#include "lv_ctl/xfind.h"
#include "lv_ctl/ximg.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/win_state_hook.h"
#include "uilt/log.h"

QV_REGISTER_WIN(top_trace);

namespace
{

const int k_text_move_question = 60303;
const uint32_t k_close_yes = 1;

}  // namespace

// The design reaches cur_xnegative to one side of its start and cur_xplusa to the other. With
// x_center 100, negative 300 and plus 500 the start is 1000 + 300 - 400 = 900, so the design spans
// 600 to 1400 and its middle falls on 1000.
void fast_centering_start(const _EMB_FRAME& frame, const _EMB_BASE& base, int32_t* xstart, int32_t* ystart)
{
    *xstart = frame.x_center * 10 + base.cur_xnegative - (base.cur_xplusa + base.cur_xnegative) / 2;
    *ystart = frame.y_center * 10 + base.cur_ynegative - (base.cur_yplusa + base.cur_ynegative) / 2;
}

top_trace* top_trace::CreateSlef(void*)
{
    return new top_trace();
}

void top_trace::OnInit()
{
    top::OnInit();
    btn_outline_trace = xfind<xobj>(p_xwin, "btn_outline_trace", "top_trace");
    btn_fast_centering = xfind<xobj>(p_xwin, "btn_fast_centering", "top_trace");
    btn_trace_cancel = xfind<xobj>(p_xwin, "btn_trace_cancel", "top_trace");
}

void top_trace::OnShow()
{
    top::OnShow();
}

bool top_trace::confirm_move()
{
    const uint8_t s = g_mac_state.get().mac_state;
    if (s == MAC_STATE_RUNNING || s == MAC_STATE_READY || s == MAC_STATE_MOVING)
        return true;
    // Without an app the question cannot be asked and the move is refused.
    return app && app->show_pop(e_tip, k_text_move_question);
}

void top_trace::OnClicked(xobj* p_xbtn, uint32_t p)
{
    if (!p_xbtn) {
        top::OnClicked(p_xbtn, p);
        return;
    }
    // A refused question falls through the tests below, which are for other buttons, so the
    // overlay stays open.
    if (p_xbtn == btn_outline_trace && confirm_move())
        outline_trace();
    else if (p_xbtn == btn_fast_centering && confirm_move())
        fast_centering();
    else if (p_xbtn == btn_trace_cancel)
        top::OnClicked(nullptr, k_close_yes);
}

void top_trace::outline_trace()
{
    SendSingleToBoardCmd(CMD1_OPERATE, OP_TRACE_OUTLINE, 0, 0, true);
    const _MAC_STATE st = g_mac_state.get();
    g_emb_info.emb_base.xstart = st.abs_frame_x;
    g_emb_info.emb_base.ystart = st.abs_frame_y;
    store_start_and_close(false);
}

void top_trace::fast_centering()
{
    const uint8_t frame = g_mac_state.get().frame_type;
    // The hoop type indexes g_frame_param; one out of range leaves the start point as it was and
    // the overlay open.
    if (frame >= FRAME_TYPE_COUNT) {
        log::d("top_trace: no hoop of type %u to centre in", frame);
        return;
    }
    fast_centering_start(g_frame_param[frame], g_emb_info.emb_base, &g_emb_info.emb_base.xstart,
                         &g_emb_info.emb_base.ystart);
    store_start_and_close(true);
}

void top_trace::store_start_and_close(bool to_origin)
{
    // Set before the write and the send, so that the sidecar and the board both get it.
    g_emb_info.emb_base.if_start = 1;
    if (!write_emb_sidecar(g_emb_info.filepath, g_emb_info.filename, &g_emb_info))
        log::d("top_trace: the sidecar of %s was not written", g_emb_info.filename);
    SendArrayToBoardCmd(CMD1_PARAM, BLOCK_EMB_BASE, reinterpret_cast<const uint8_t*>(&g_emb_info.emb_base),
                        sizeof(g_emb_info.emb_base), true);
    // The board must have the new start point before it is told to move there.
    if (to_origin)
        SendSingleToBoardCmd(CMD1_OPERATE, OP_TO_ORIGIN, 0, 0, true);
    top::OnClicked(nullptr, k_close_yes);
    if (g_win_state.img_work && *g_win_state.img_work)
        (*g_win_state.img_work)->invalidate();
}
