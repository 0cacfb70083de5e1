// The main window's paint pass, every main-loop pass while it is current:
// the outline recovery, the pending page switch, the colours page's layout,
// the layer choice for the machine state, the status column, the shown
// page's own paint, and the trace of slow passes while a mouse moves; the
// first pass walks the layout of the windows loaded at start-up.
//
// The machine state is read once at the start of the pass, as one record,
// and every step of the pass works on that snapshot.
//
// Threads: main-loop thread only.
#include "design/qv_outline_mode.h"
#include "drivers/qv_mouse.h"
#include "drivers/qv_touch.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_embinfo.h"
#include "qv_win/win_main.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"

namespace
{

constexpr unsigned k_outline_retry_ms = 500;
constexpr unsigned k_wiggle_log_ms = 120;

short s_lmx = -30000, s_lmy = -30000;
unsigned s_last_wiggle_log_ms = 0;
bool s_wiggle_logged = false;

}  // namespace

void win_main::OnPaint()
{
    const bool mouse_trace = sub_view == VIEW_EMB_MAIN && b_have_usb_mouse();
    const unsigned started = mouse_trace ? ui_ms() : 0;
    if (!m_layout_walked) {
        // the windows loaded at start-up walked once now, not by the first page that asks
        m_layout_walked = true;
        if (p_xwin)
            lv_obj_update_layout(p_xwin->lv_obj());
    }
    if (!m_st_fresh)
        m_st = g_mac_state.get();
    m_st_fresh = false;  // the next pass reads the state again
    paint_outline_recovery();
    const bool outline_now = Outline_IsEnabled();
    const bool outline_changed = outline_now != m_outline_seen;
    m_outline_seen = outline_now;
    const bool view_changed = paint_pending_switch();
    m_sub_emb_colors.stop_initmem_timer_if_background_tab();
    m_preview.paint_colour_view();
    m_status.paint_angle_and_needle(m_st);
    if (m_st.mac_state != old_emb_status || view_changed || outline_changed) {
        old_emb_status = m_st.mac_state;
        m_preview.choose_layer_on_paint(m_st, view_changed, outline_changed);
        m_title.sync_float_keys(m_st);
    }
    const bool armed = m_preview.paint_before();
    if ((tp_dev.touchtype & TP_CAPACITIVE) && sub_view != VIEW_EMB_MAIN && win_main_emb_main::emb_arc)
        lv_obj_add_flag(win_main_emb_main::emb_arc, LV_OBJ_FLAG_HIDDEN);
    m_status.paint_win_main_emb_info(m_st);
    m_status.paint_win_main_color_info(m_st);
    m_status.paint_win_main_coor_info(m_st);
    m_status.paint_win_main_draw_sti(m_st, true);
    shown_page()->OnPaint(this);
    m_preview.paint_after(armed);
    if (mouse_trace)
        paint_mouse_trace(started);
}

// The board reports outline mode but the outline is gone (a restart of the
// panel): it is rebuilt, at most every half second.
void win_main::paint_outline_recovery()
{
    if (!m_st.if_special || g_outline_ctx.valid || g_emb_info.emb_base.mem_No == 0)
        return;
    const unsigned now = ui_ms();
    if (m_outline_tried && ms_elapsed_at(now, m_outline_try_ms) <= k_outline_retry_ms)
        return;
    m_outline_tried = true;
    m_outline_try_ms = now;
    if (Outline_RebuildFromCurrentDesign())
        Outline_SetMode(true);
}

// A page asked for another one: the switch, and the colours page's full
// present on entering and on leaving it. True when the page changed.
bool win_main::paint_pending_switch()
{
    if (sub_view == old_sub_view)
        return false;
    const ENUM_SUB_VIEW from = old_sub_view;
    switch_sub(sub_view);
    m_preview.note_switch(from, sub_view);
    return true;
}

void win_main::paint_mouse_trace(unsigned started)
{
    short x = 0, y = 0;
    qv_mouse_get_act_pos(&x, &y);
    if (x == s_lmx && y == s_lmy)
        return;
    s_lmx = x;
    s_lmy = y;
    const unsigned now = ui_ms();
    if (s_wiggle_logged && ms_elapsed_at(now, s_last_wiggle_log_ms) < k_wiggle_log_ms)
        return;
    s_wiggle_logged = true;
    s_last_wiggle_log_ms = now;
    log::d("[MAIN_MOUSE] OnPaint cursor_moved pos=(%d,%d) cost=%ums", x, y, ms_elapsed_at(now, started));
}
