// The work page's keys: what each press does to the machine. The keys of no
// view first, then those of the settings, preparation and embroidery views.
//
// Threads: main-loop thread only.
#include <cstdio>

#include "design/qv_embmemory.h"
#include "design/qv_framemove.h"
#include "design/qv_outline_mode.h"
#include "design/qv_sidecar.h"
#include "design/qv_track.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_adjust.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xtxt.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embstream.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_paramdownload.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

constexpr uint8_t k_work_prepare = 0;
constexpr uint8_t k_work_embroider = 5;
constexpr uint8_t k_outline_off = OUTLINE_MODE_OFF;
constexpr uint8_t k_outline_on = OUTLINE_MODE_ON;
constexpr uint8_t k_speed_up = 0;
constexpr uint8_t k_speed_down = 1;
constexpr uint16_t k_shaft_home = 100;
constexpr uint8_t k_method_normal = 0;
constexpr uint8_t k_method_quick = 1;
constexpr uint8_t k_method_trace = 2;
constexpr uint32_t k_browser_list = MSG_PARAM1_SELF_MIN_pattern + 1;  // the browser opens its list
constexpr uint32_t k_refresh_step_ms = 30;
const char* const k_touch_file = "/etc/qv_touch_adjust.dat";

bool ask(int text_id)
{
    return app && app->show_pop(e_tip, text_id);
}

void notice(int text_id)
{
    if (app)
        app->show_pop(e_auto_hide, text_id);
}

bool design_loaded()
{
    return g_emb_info.emb_base.mem_No != 0;
}

bool busy()
{
    return mac_busy(g_mac_state.get());
}

void cmd(uint8_t cls, uint8_t sub, uint32_t value = 0, uint16_t len = 0, bool wait = true)
{
    SendSingleToBoardCmd(cls, sub, value, len, wait);
}

void send_design_base()
{
    SendArrayToBoardCmd(CMD1_PARAM, BLOCK_EMB_BASE, reinterpret_cast<const uint8_t*>(&g_emb_info.emb_base),
                        sizeof(g_emb_info.emb_base), true);
}

// Leaving outline mode is always the same three steps.
void leave_outline()
{
    cmd(CMD1_OPERATE, OP_OUTLINE_MODE, k_outline_off, 1);
    Outline_SetMode(false);
    Outline_PublishCurrentModeToBoard();
}

void enter_colours()
{
    if (!design_loaded()) {
        notice(TEXT_NO_DESIGN);
        return;
    }
    if (app) {
        app->color_enter_btn_click_ms = ms();
        app->color_enter_flush_pending = true;
    }
    win_main_base::sub_view = VIEW_EMB_COLORS;
}

}  // namespace

void win_main_emb_main::OnClicked(win* p_win, xobj* btn, uint32_t)
{
    if (!btn)
        return;
    if (btn == btn_screen_adjust && capacitive_panel())
        return;
    click_common(p_win, btn);
    click_win_main_chg_set(p_win, btn);
    click_win_main_emb_prepare(p_win, btn);
    click_win_main_emb_work(p_win, btn);
}

// A hold on the capacitive panel: true when it reached the full indicator
// (the indicator then starts again); always true on a resistive panel.
bool win_main_emb_main::hold_full(uint8_t* val)
{
    if (!capacitive_panel())
        return true;
    if (*val != HOLD_FULL)
        return false;
    *val = 0;
    return true;
}

// ---- keys of no view ----------------------------------------------------------------------------

bool win_main_emb_main::click_common(win* p_win, xobj* btn)
{
    if (btn == btn_prep) {
        on_prep();
    } else if (btn == btn_emb) {
        on_emb();
    } else if (btn == btn_enter_manual_color) {
        if (!busy())
            sub_view = VIEW_CHG_NEEDLE;
    } else if (btn == btn_axis_100) {
        if (hold_full(&g_bar_val) && !busy())
            cmd(CMD1_OPERATE, OP_SHAFT_TO_ANGLE, k_shaft_home, 2);
    } else if (btn == btn_cut) {
        if (hold_full(&g_bar_val) && !busy())
            cmd(CMD1_OPERATE, OP_TRIM);
    } else if (btn == btn_other) {
        on_other(p_win);
    } else if (btn == btn_emb_start) {
        on_start();
    } else if (btn == btn_emb_stop) {
        on_stop();
    } else if (btn == btn_dir_move_low || btn == btn_dir_move_high) {
        cmd(CMD1_OPERATE, OP_JOG_SPEED);
    } else if (btn == btn_screen_adjust) {
        on_screen_adjust();
    } else {
        return false;
    }
    return true;
}

// Back to preparation; in outline mode the frame is brought to the normal
// method and outline mode is left first.
void win_main_emb_main::on_prep()
{
    if (!ask(TEXT_TO_PREPARATION))
        return;
    if (g_mac_state.get().if_special) {
        SendEmbMethodToBoard(k_method_normal);
        leave_outline();
    }
    cmd(CMD1_OPERATE, OP_WORK_MODE, k_work_prepare, 1);
    if (g_mac_state.get().mac_state != MAC_STATE_PREPARE)
        return;
    InitMemMainImageBase();
    g_emb_track.color = 0;
    g_emb_track.needles = 0;
    emb_view = EMB_WIN_PREPARATION;
    if (btn_emb)
        btn_emb->set_state(QV_STATE_DEFAULT);
    if (btn_prep)
        btn_prep->set_state(QV_STATE_DISABLE);
}

// Ready to embroider.
void win_main_emb_main::on_emb()
{
    if (!design_loaded()) {
        notice(TEXT_NO_DESIGN);
        return;
    }
    if (!ask(TEXT_TO_EMBROIDERY))
        return;
    cmd(CMD1_OPERATE, OP_WORK_MODE, k_work_embroider, 1);
    const _MAC_STATE st = g_mac_state.get();
    if (st.mac_state != MAC_STATE_READY)
        return;
    emb_view = EMB_WIN_EMB;
    set_mode_images(st.if_special != 0);
    if (btn_prep)
        btn_prep->set_state(QV_STATE_DEFAULT);
    if (btn_emb)
        btn_emb->set_state(QV_STATE_DISABLE);
}

void win_main_emb_main::on_other(win* p_win)
{
    if (emb_view == EMB_WIN_CHG_SET) {
        lv_obj_t* extra[] = {slider, img_slider, line_00, line_01, line_02};
        for (lv_obj_t* o : extra)
            if (o)
                lv_obj_add_flag(o, LV_OBJ_FLAG_HIDDEN);
        emb_view = g_mac_state.get().mac_state != MAC_STATE_PREPARE ? EMB_WIN_EMB : EMB_WIN_PREPARATION;
        show_view(emb_view);
        show_widget(cont_dir_tol, true);  // the jog keys lie under both other views
        return;
    }
    show_win_main_chg_set(p_win);
    emb_view = EMB_WIN_CHG_SET;
    show_view(EMB_WIN_CHG_SET);
}

void win_main_emb_main::on_start()
{
    if (!hold_full(&g_arc_val))
        return;
    if (capacitive_panel() && emb_arc)
        lv_arc_set_value(emb_arc, 0);
    qv_post_to_app(app, MSG_PARAM1_TO_APP_NORMAL_EMB_START, 0, nullptr);
}

// The stop is drawn at once; the machine is stopped and waited for until it
// stands (or an error or a lost link ends the wait), through the
// application's bounded wait, which streams the design meanwhile.
void win_main_emb_main::on_stop()
{
    if (btn_emb_stop)
        btn_emb_stop->hide();
    if (btn_emb_start)
        btn_emb_start->show();
    lv_tick_inc(k_refresh_step_ms);
    lv_timer_handler();
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    cmd(CMD1_RUN, RUN_STOP);
    const bool stopped = !app || app->wait_machine_idle();
    cmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
    if (!stopped)
        app->show_pop(e_err, TEXT_MACHINE_DID_NOT_STOP);
}

void win_main_emb_main::on_screen_adjust()
{
    if (ask(TEXT_CALIBRATE)) {
        remove(qv_path(k_touch_file).c_str());
        qv_tp_adjust();
        TP_Get_Adjdata();
        if (app && app->get_cur_win_inf() && app->get_cur_win_inf()->p_xwin)
            app->get_cur_win_inf()->p_xwin->invalidate();
    }
    if (btn_screen_adjust)
        btn_screen_adjust->set_state(QV_STATE_DEFAULT);
}

// ---- preparation view -------------------------------------------------------------------------------

void win_main_emb_main::click_win_main_emb_prepare(win*, xobj* btn)
{
    if (btn == btn_enter_edit_pattern) {
        if (design_loaded())
            sub_view = VIEW_EMB_DESIGN;
        else
            notice(TEXT_NO_DESIGN);
    } else if (btn == btn_enter_select_frame) {
        win_main_emb_frame::frame_view = FRAME_WIN_CONFIG;
        sub_view = VIEW_EMB_FRAME;
    } else if (btn == btn_enter_edit_color) {
        enter_colours();
    } else if (btn == btn_enter_select_pattern) {
        PostMsgToWin("win_pattern_udisk", k_browser_list, 0, nullptr);
    }
}

// ---- embroidery view ----------------------------------------------------------------------------------

void win_main_emb_main::click_win_main_emb_work(win* p_win, xobj* btn)
{
    if (btn == btn_conver) {
        if (!busy())
            on_conver();
    } else if (btn == btn_speed_sub) {
        cmd(CMD1_OPERATE, OP_SPEED_STEP, k_speed_down, 1);
        win_main::get_adjusted_time();
    } else if (btn == btn_speed_add) {
        cmd(CMD1_OPERATE, OP_SPEED_STEP, k_speed_up, 1);
        win_main::get_adjusted_time();
    } else if (btn == btn_emb_circle) {
        if (!busy())
            on_circle();
    } else if (btn == btn_emb_quick) {
        if (busy())
            return;
        SendEmbMethodToBoard(k_method_quick);
        if (auto* w = dynamic_cast<win_main*>(p_win))
            w->snapshot_float_preview();
        b_quick_status = true;
        sub_view = VIEW_EMB_QUICK;
    } else if (btn == btn_enter_emb_color) {
        enter_colours();
    } else if (btn == btn_set_offset) {
        if (!busy() && ask(TEXT_SET_OFFSET))
            on_set_offset();
    } else if (btn == btn_back_origin) {
        if (!busy() && ask(TEXT_TO_ORIGIN))
            on_back_origin();
    } else if (btn == btn_back_offset) {
        if (!busy() && ask(TEXT_TO_OFFSET))
            cmd(CMD1_OPERATE, OP_TO_OFFSET_POINT);
    } else if (btn == btn_back_stop) {
        if (!busy() && ask(TEXT_TO_STOP_POINT))
            cmd(CMD1_OPERATE, OP_TO_STOP_POINT);
    }
}

void win_main_emb_main::show_outline_mode(bool outline)
{
    set_mode_images(outline);
    for (qvbtn2* b : {btn_enter_emb_color, btn_emb_quick})
        if (b)
            b->set_state(outline ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
}

// Outline mode on or off. The mode asked for is drawn before the board's
// waits; an outline that cannot be built takes the picture back.
void win_main_emb_main::on_conver()
{
    const _MAC_STATE st = g_mac_state.get();
    if (st.if_special) {
        show_outline_mode(false);
        lv_refr_now(nullptr);
        leave_outline();
        set_mode_images(Outline_IsEnabled());
        return;
    }
    if (st.mac_state != MAC_STATE_FINISHED && st.mac_state != MAC_STATE_READY) {
        notice(TEXT_NO_OUTLINE);
        return;
    }
    show_outline_mode(true);
    lv_refr_now(nullptr);
    cmd(CMD1_OPERATE, OP_WORK_MODE, k_work_embroider, 1);
    cmd(CMD1_OPERATE, OP_OUTLINE_MODE, k_outline_on, 1);
    if (!Outline_RebuildFromCurrentDesign()) {
        show_outline_mode(false);
        notice(TEXT_NO_OUTLINE);
        return;
    }
    Outline_SetMode(true);
    Outline_PublishCurrentModeToBoard();
    set_mode_images(Outline_IsEnabled());
}

// The trace overlay; in outline mode the frame travels the outline. The keys
// a moving frame locks are drawn locked before the board's waits; a run the
// board did not take leaves them as its state has them.
void win_main_emb_main::on_circle()
{
    if (!Outline_IsEnabled()) {
        if (app)
            app->show_top(e_trace);
        return;
    }
    set_enable_states(true);
    lv_refr_now(nullptr);
    SendEmbMethodToBoard(k_method_trace);
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    cmd(CMD1_RUN, RUN_FORWARD);
    cmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
    if (!busy())
        set_enable_states(false);
}

// The frame position becomes the design's offset point.
void win_main_emb_main::on_set_offset()
{
    cmd(CMD1_OPERATE, OP_SET_OFFSET_POINT);
    const _MAC_STATE st = g_mac_state.get();
    _EMB_BASE& b = g_emb_info.emb_base;
    b.xoffset = st.abs_frame_x;
    b.yoffset = st.abs_frame_y;
    b.if_offset = 1;
    if (!write_emb_sidecar(g_emb_info.filepath, g_emb_info.filename, &g_emb_info))
        log::d("win_main_emb_main: the sidecar of %s was not written", g_emb_info.filename);
    send_design_base();
}

// The frame to its origin, the track and the counters from the start (the
// main window shows them at once on the message).
void win_main_emb_main::on_back_origin()
{
    cmd(CMD1_OPERATE, OP_TO_ORIGIN);
    g_emb_track.color = 0;
    g_emb_track.needles = 0;
    InitMemMainImageBase();
    if (mp_img_work)
        mp_img_work->invalidate();
    PostMsgToWin("win_main", MSG_MAIN_PAINT_STATUS, 0, nullptr);
}

// ---- settings view (the keys) ---------------------------------------------------------------------------

void win_main_emb_main::click_win_main_chg_set(win*, xobj* btn)
{
    if (btn == btn_beep) {
        on_beep();
    } else if (btn == btn_wifi) {
        on_wifi();
    } else if (btn == btn_laser) {
        g_light_state = !g_light_state;
        cmd(CMD1_OPERATE, OP_LIGHT, g_light_state ? 1 : 0, 1);
    } else if (btn == btn_aa) {
        // the type asked for is drawn before the command waits for the board;
        // one the board did not take leaves the board's type on the key
        const uint8_t want = static_cast<uint8_t>((g_mac_state.get().chg_col_type + 1u) % 3u);
        label_change_type(want);
        lv_refr_now(nullptr);
        if (!SendArrayToBoardCmdAcked(CMD1_OPERATE, OP_COLOUR_CHANGE_TYPE, &want, 1))
            label_change_type();
    } else if (btn == btn_break_recover) {
        if (ask(TEXT_BREAK_RECOVER)) {
            ResetEmbPos(MEM_FILE_START, &g_dsp_yuekuang);
            SendArrayToBoardCmd(CMD1_OPERATE, OP_FRAME_TO_STITCH,
                                reinterpret_cast<const uint8_t*>(&g_dsp_yuekuang), sizeof(g_dsp_yuekuang),
                                true);
        }
        if (btn_break_recover)
            btn_break_recover->set_state(QV_STATE_DEFAULT);
    } else if (btn == btn_auto_origin) {
        if (ask(TEXT_AUTO_ORIGIN))
            cmd(CMD1_OPERATE, OP_ORIGIN, 1, 1);
    } else if (btn == btn_manu_origin) {
        if (ask(TEXT_MANUAL_ORIGIN))
            cmd(CMD1_OPERATE, OP_ORIGIN, 0, 1);
    }
}
