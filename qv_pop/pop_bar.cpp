/*
 * Scales the fill against the track's width, measured once in OnInit, and runs the toolkit's
 * timers itself. set_range must come before set_pos, which does nothing while the range is 0.
 */
#include "qv_pop/pop_bar.h"

#include "lv_ctl/xtxt.h"
#include "qv_zpp/win_state_hook.h"
#include "uilt/log.h"

QV_REGISTER_WIN(pop_bar);

namespace
{

const uint32_t k_paint_step_ms = 100;

}  // namespace

pop_bar* pop_bar::CreateSlef(void*)
{
    return new pop_bar();
}

void pop_bar::OnInit()
{
    pop::OnInit();
    bar_bg = pop_find<xobj>(p_xwin, "bar_bg");
    bar_fg = pop_find<xobj>(p_xwin, "bar_fg");
    txt_tip = pop_find<xtxt>(p_xwin, "txt_tip");
    if (!bar_bg) {
        log::d("Error: bar_bg not found in XML!");
        return;
    }
    rect_bg = bar_bg->rect();
}

void pop_bar::OnShow()
{
    pop::OnShow();
    if (txt_tip)
        txt_tip->set_db_id(win_state_flag(g_win_state.update_start) ? TEXT_UPDATING : TEXT_LOADING);
}

void pop_bar::OnPaint()
{
    // Each paint adds a fixed 100 ms to the toolkit's tick, however much time has really passed.
    lv_tick_inc(k_paint_step_ms);
    lv_timer_handler();
}

void pop_bar::set_pos(uint32_t pos)
{
    if (m_range == 0 || !bar_fg)
        return;
    // With a range of 200 and a track 400 wide, position 50 gives 0.25 * 400 = 100.
    const int width = static_cast<int>(static_cast<float>(pos) / static_cast<float>(m_range) * rect_bg.w());
    if (width < 0)
        return;
    bar_fg->set_w(width);
    OnPaint();
}
