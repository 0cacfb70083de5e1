/*
 * Follows the emergency stop from its input pin and the board's status, and blocks the main thread
 * while the stop is held. have_sudden compares the two, tells the board when they disagree and
 * reports the board's view. When that view says stop, the entry function shows the popup and waits
 * until the stop is released and a countdown has run out, or the link drops. The last level and
 * the told flag persist between calls, so that one change of level sends at most one command.
 */
#include "qv_pop/pop_sudden.h"

#include "drivers/qv_gpio.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "qv_ctl/qvcircle.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/ui_clock.h"
#include "uilt/log.h"

QV_REGISTER_WIN(pop_sudden);

namespace
{

const char* const k_popup = "pop_sudden";
const char* const k_owner = "sudden";
const uint32_t k_refresh_step_ms = 30;

// the input level last seen and whether the board was told of it
bool s_level_known = false;
bool s_level_low = false;
bool s_told = false;

bool link_up()
{
    const uint8_t phase = g_output_sci.cmd_type;
    return phase == LINK_ANSWERED || phase == LINK_READY;
}

void refresh()
{
    // LVGL redraws from a timer that depends on its tick, so the tick is moved forward before the
    // handler is called.
    lv_tick_inc(k_refresh_step_ms);
    lv_timer_handler();
}

// The stop held, then the countdown after its release; true when the
// countdown ran to its end, false when the link was lost.
bool wait_for_release(pop_sudden* p)
{
    bool counting = false;
    unsigned step = 0;
    unsigned since = 0;
    for (;;) {
        qv_app::tp_clear();
        app->wait_pass();
        // The link has to be tested before the stop: have_sudden also returns false without a
        // link, which would otherwise pass for a release.
        if (!link_up())
            return false;
        if (have_sudden()) {
            // A stop pressed again during the countdown restores the held picture, and the next
            // release starts counting from 0.
            if (counting) {
                p->show_sudden(SUDDEN_STEPS);
                refresh();
                counting = false;
            }
            continue;
        }
        if (!counting) {
            counting = true;
            step = 0;
            since = ui_ms();
            continue;
        }
        if (ui_elapsed(since) < SUDDEN_STEP_MS)
            continue;
        since = ui_ms();
        p->set_pos(static_cast<int>(step));
        refresh();
        // Positions 0 to SUDDEN_STEPS are each drawn after a wait of SUDDEN_STEP_MS. With 3 steps
        // that would be four waits, drawing 0, 1, 2 and 3.
        if (++step > SUDDEN_STEPS)
            return true;
    }
}

}  // namespace

pop_sudden* pop_sudden::CreateSlef(void*)
{
    return new pop_sudden();
}

void pop_sudden::OnInit()
{
    pop::OnInit();
    txt_title = pop_find<xtxt>(p_xwin, "txt_title");
    txt_msg = pop_find<xtxt>(p_xwin, "txt_msg");
    img_sudden = pop_find<ximg>(p_xwin, "img_sudden");
    qvcircle_1 = pop_find<qvcircle>(p_xwin, "qvcircle_1");
}

void pop_sudden::show_sudden(unsigned range)
{
    if (qvcircle_1) {
        // The circle is prepared but stays hidden until the first set_pos, which swaps it with the
        // stop picture.
        qvcircle_1->set_range(range);
        qvcircle_1->set_pos(0);
        qvcircle_1->hide();
    }
    if (img_sudden)
        img_sudden->show();
    if (p_xwin)
        p_xwin->show();
}

void pop_sudden::set_pos(int i)
{
    if (qvcircle_1) {
        const uint32_t n = qvcircle_1->png_tol();
        // The step wraps around the number of images: with 4 images, step 5 shows image 1. Without
        // images the index is 0, which avoids a division by zero.
        qvcircle_1->set_img(static_cast<uint8_t>(n ? static_cast<uint32_t>(i) % n : 0));
        qvcircle_1->set_pos(static_cast<uint32_t>(i));
        qvcircle_1->show();
    }
    if (img_sudden)
        img_sudden->hide();
}

bool have_sudden()
{
    if (!link_up()) {
        // Forgetting the level makes the first reading after the link returns count as a change,
        // so the board can be told again.
        s_level_known = false;
        return false;
    }
    const bool low = gpio_sudden_stop_pressed();
    const bool stop = (g_mac_state.get().test_input & SUDDEN_STOP_BIT) != 0;
    if (!s_level_known || low != s_level_low) {
        s_level_known = true;
        s_level_low = low;
        s_told = false;
    }
    // A command goes out when pin and board disagree. s_told then blocks repeats during the passes
    // in which the board's status has not caught up yet.
    if (!s_told && low && !stop) {
        s_told = true;
        SendTableCmdToBoard(CMD1_OPERATE, OP_SUDDEN_STOP_PRESSED, 0);
    } else if (!s_told && !low && stop) {
        s_told = true;
        SendTableCmdToBoard(CMD1_OPERATE, OP_SUDDEN_STOP_RELEASED, 0);
    }
    // The result is the board's status and not the pin, so the popup waits for the board to take
    // up a press or a release.
    return stop;
}

void sudden_reset()
{
    s_level_known = false;
    s_told = false;
}

void call_pop_sudden()
{
    if (!have_sudden())
        return;
    log::d("pop_sudden entry 1");
    xwin_inf* inf = app ? app->get_win_inf(k_popup) : nullptr;
    pop_sudden* p = inf ? dynamic_cast<pop_sudden*>(inf->p_call) : nullptr;
    // Left before the layer is acquired, so nothing has to be undone.
    if (!p)
        return;
    app->sys_layer_acquire(k_owner, true);
    lv_obj_move_foreground(inf->p_xwin->lv_obj());
    log::d("pop_sudden entry 2");
    p->show_sudden(SUDDEN_STEPS);
    app->update_lv_hander();
    log::d("pop_sudden do_while entry");
    const bool released = wait_for_release(p);
    app->open_speaker(2, 6, 8);
    log::d(released ? "pop_sudden do_while exit" : "pop_sudden do_while exit: the board link was lost");
    // The motor parameters of both axes are sent again after a completed release; when the loop
    // ended through a lost link they are not sent.
    if (released) {
        SendParamBlockToBoard(BLOCK_X_MOTOR, &g_x_cloop_param, sizeof(g_x_cloop_param), true);
        SendParamBlockToBoard(BLOCK_Y_MOTOR, &g_y_cloop_param, sizeof(g_y_cloop_param), true);
    }
    inf->p_xwin->hide();
    app->sys_layer_release(k_owner);
    app->restore_blocking_pop_foreground();
    qv_app::tp_clear();
    app->update_lv_hander();
}
