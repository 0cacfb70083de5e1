/*
 * Runs the busy animation through a repaint function that long work reaches by a hook, set in
 * OnShow and cleared in OnHide.
 */
#include "qv_pop/pop_gif.h"

#include "lv_ctl/xgif.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/busy_hook.h"

QV_REGISTER_WIN(pop_gif);

pop_gif* pop_gif::CreateSlef(void*)
{
    return new pop_gif();
}

void pop_gif::OnInit()
{
    pop::OnInit();
    gif_load2 = pop_find<xgif>(p_xwin, "gif_load2");
    if (!gif_load2)
        return;
    gif_load2->hide();
    gif_load2->pause();
}

void pop_gif::OnShow()
{
    pop::OnShow();
    g_p_pop_gif_repaint = pop_gif_repaint;
    if (!gif_load2)
        return;
    gif_load2->show();
    gif_load2->restart();
}

void pop_gif::OnHide()
{
    if (gif_load2) {
        gif_load2->pause();
        gif_load2->hide();
    }
    g_p_pop_gif_repaint = nullptr;
}

void pop_gif::OnPaint()
{
    pop_gif_repaint();
}

void pop_gif_repaint()
{
    static bool s_started = false;
    static unsigned s_ms = 0;
    // The first call only starts the clock; drawing begins with a call at least 60 ms later.
    if (!s_started) {
        s_started = true;
        s_ms = ui_ms();
    }
    if (ui_elapsed(s_ms) < POP_GIF_REPAINT_MS)
        return;
    lv_tick_inc(POP_GIF_STEP_MS);
    lv_timer_handler();
    // Stamped after drawing, so the pause counts from the end of a redraw and a slow one does not
    // trigger the next at once.
    s_ms = ui_ms();
}
