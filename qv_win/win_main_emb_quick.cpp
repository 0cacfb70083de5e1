// The quick-move page: the stitch and colour moves, the float keys of both
// speeds, the high-speed float's drawing and the way back.
//
// Threads: main-loop thread only.
#include "qv_win/win_main_emb_quick.h"

#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_framemove.h"
#include "design/qv_outline_mode.h"
#include "design/qv_render.h"
#include "design/qv_track.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/quick_move_rules.h"
#include "qv_win/win_main.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_main_parts.h"
#include "qv_zpp/qv_app.h"

namespace
{

// The float animations run with a null variable, so their callbacks reach the page through this
// pointer. OnInit sets it, and the callbacks do nothing while it is null.
win_main_emb_quick* pthis = nullptr;

bool busy()
{
    return mac_busy(g_mac_state.get());
}

// Sends the shared move record as raw bytes, so its memory layout is what the board receives. A
// Hollow... or quick_float_... call has to work on the record first; otherwise the previous move's
// contents go out again.
void send_record(uint8_t sub)
{
    SendArrayToBoardCmd(CMD1_OPERATE, sub, reinterpret_cast<const uint8_t*>(&g_dsp_yuekuang),
                        sizeof(g_dsp_yuekuang), true);
}

void run(uint8_t sub, bool wait = true)
{
    SendSingleToBoardCmd(CMD1_RUN, sub, 0, 0, wait);
}

// Each float calls this before its run command, so the board has the start-up data of the active
// file, design or outline, when the movement begins.
void send_active_startup()
{
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
}

// A high-speed float follows the active design throughout (the outline in
// outline mode): its start, its drawing, its end and its stop.
const _EMB_TRACK& active_track()
{
    // With no active track the design's own track is used, so callers get a valid reference in
    // either case.
    const _EMB_TRACK* t = Outline_GetActiveTrack();
    return t ? *t : g_emb_track;
}

// Why a move key sent nothing: going back needs a stop inside the design
// (the board refuses it at stitch 0 and in the finished and ready states),
// going on needs stitches ahead of the needle.
constexpr int TEXT_NO_WAY_BACK = 60546;
constexpr int TEXT_AT_THE_END = 60547;

void tell(int text_id)
{
    if (app)
        app->show_pop(e_auto_hide, text_id);
}

std::string colour_text()
{
    return g_p_win_main ? g_p_win_main->colour_counter_text() : std::string();
}

}  // namespace

void win_main_emb_quick::OnInit(win* p_win, xsub* p_ui)
{
    win_main_base::OnInit(p_win, p_ui);
    pthis = this;
    txt_quick_needles = find_widget<qvbtn2>(p_ui, "txt_quick_needles");
    btn_needles_sub = find_widget<qvbtn2>(p_ui, "btn_needles_sub");
    btn_needles_add = find_widget<qvbtn2>(p_ui, "btn_needles_add");
    btn_colors_sub = find_widget<qvbtn2>(p_ui, "btn_colors_sub");
    btn_colors_add = find_widget<qvbtn2>(p_ui, "btn_colors_add");
    txt_quick_colors = find_widget<xtxt>(p_ui, "txt_quick_colors");
    btn_float_state_high = find_widget<qvbtn2>(p_ui, "btn_float_state_high");
    btn_float_state_low = find_widget<qvbtn2>(p_ui, "btn_float_state_low");
    btn_float_back = find_widget<qvbtn2>(p_ui, "btn_float_back");
    btn_float_stop = find_widget<qvbtn2>(p_ui, "btn_float_stop");
    btn_float_start = find_widget<qvbtn2>(p_ui, "btn_float_start");
    btn_float_forward = find_widget<qvbtn2>(p_ui, "btn_float_forward");
    btn_emb_quick_back = find_widget<qvbtn2>(p_ui, "btn_emb_quick_back");
    // The page's own layer over the hoop preview's pixels (it shows
    // nothing through it).
    memset(MEM_MAIN_MOVE_BASE, 0, sizeof(MEM_MAIN_MOVE_BASE));
    // The descriptor only points at the static buffer, so pixels written there later need no new
    // descriptor. Four bytes a pixel fit this format at LVGL's 32-bit colour depth, and the zero
    // fill gives every pixel alpha 0.
    m_quick_lv_dsc_draw.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    m_quick_lv_dsc_draw.header.w = CANVAS_W;
    m_quick_lv_dsc_draw.header.h = CANVAS_H;
    m_quick_lv_dsc_draw.data_size = CANVAS_W * CANVAS_H * 4;
    m_quick_lv_dsc_draw.data = reinterpret_cast<const uint8_t*>(MEM_MAIN_MOVE_BASE);
}

// The key of the active method is the highlighted, unpressable one.
void win_main_emb_quick::show_method_keys()
{
    // The high key is visible only while the high float is the active method; the low key keeps
    // its visibility and changes state alone. Under any other method both are left in the default
    // state.
    const uint8_t m = g_mac_state.get().emb_method;
    show_widget(btn_float_state_high, m == EMB_METHOD_HIGH_FLOAT);
    set_widget_state(btn_float_state_high, m == EMB_METHOD_HIGH_FLOAT ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    set_widget_state(btn_float_state_low, m == EMB_METHOD_LOW_FLOAT ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
}

void win_main_emb_quick::OnShow(win*)
{
    // The flag is set by the quick key of the embroidery view and cleared by on_back. Without it,
    // or while the machine is busy, the page keeps its present step, texts and keys.
    if (busy() || !win_main_emb_main::b_quick_status)
        return;
    show_widget(btn_float_start, true);
    set_widget_state(btn_float_start, QV_STATE_DISABLE);
    show_widget(btn_float_stop, false);
    show_widget(btn_float_state_high, true);
    // Old and new step start equal and the text is written here, so OnPaint has nothing to redraw
    // until the step is changed.
    val_new_quick_sti = val_old_quick_sti = QUICK_STEP_DEFAULT;
    if (txt_quick_needles)
        txt_quick_needles->set_txt(std::to_string(val_new_quick_sti));
    show_method_keys();
    val_emb_quick_sti = g_emb_track.needles;
    str_val_col = colour_text();
    if (txt_quick_colors)
        txt_quick_colors->set_txt(str_val_col);
    // Remembering the state now keeps the next OnPaint from taking it for a change and redrawing
    // the start and stop keys.
    val_mac_state = g_mac_state.get().mac_state;
}

// Each value is compared with the one last drawn, and only a difference touches a widget. The
// machine state comes last because an unchanged state ends the pass.
void win_main_emb_quick::OnPaint(win*)
{
    if (val_new_quick_sti != val_old_quick_sti) {
        val_old_quick_sti = val_new_quick_sti;
        if (txt_quick_needles)
            txt_quick_needles->set_txt(std::to_string(val_new_quick_sti));
    }
    const std::string col = colour_text();
    if (col != str_val_col) {
        str_val_col = col;
        if (txt_quick_colors)
            txt_quick_colors->set_txt(str_val_col);
    }
    const uint8_t state = g_mac_state.get().mac_state;
    if (state == val_mac_state)
        return;
    val_mac_state = state;
    const bool running = state == MAC_STATE_RUNNING || state == MAC_STATE_MOVING;
    show_widget(btn_float_start, !running);
    show_widget(btn_float_stop, running);
    // The start key only takes the stop key's place on the screen: no click branch handles it, and
    // floats begin with the back and forward keys.
    if (!running)
        set_widget_state(btn_float_start, QV_STATE_DISABLE);
}

// The order of the tests decides what works during movement. Back and the method keys come before
// the general busy test and deal with a busy machine themselves, stop needs a busy machine, and
// the moves and floats need an idle one.
void win_main_emb_quick::OnClicked(win*, xobj* btn, uint32_t)
{
    if (!btn)
        return;
    if (btn == btn_emb_quick_back) {
        on_back();
        return;
    }
    if (click_methods(btn))
        return;
    if (btn == btn_float_stop) {
        if (!busy())
            return;
        // The two floats end differently: the high one by closing its animation and record, the
        // low one by a stop command and a wait. The method is read at the press to choose between
        // them.
        if (g_mac_state.get().emb_method == EMB_METHOD_HIGH_FLOAT)
            float_stop_high();
        else
            float_stop_low();
        return;
    }
    if (busy())
        return;
    if (!click_moves(btn))
        click_floats(btn);
}

// ---- stitch and colour moves --------------------------------------------------------

bool win_main_emb_quick::click_moves(xobj* btn)
{
    // The Hollow... calls work out the move in the shared record and return false when there is
    // none to make. Then nothing is sent and a notice tells the user why.
    if (btn == btn_needles_sub) {
        if (HollowSubStitch(MEM_FILE_START, val_new_quick_sti, &g_dsp_yuekuang))
            send_record(OP_QUICK_MOVE_BACK);
        else
            tell(TEXT_NO_WAY_BACK);
    } else if (btn == btn_needles_add) {
        if (HollowAddStitch(MEM_FILE_START, val_new_quick_sti, &g_dsp_yuekuang))
            send_record(OP_QUICK_MOVE);
        else
            tell(TEXT_AT_THE_END);
    } else if (btn == txt_quick_needles) {
        // The keypad edits a 16-bit copy, so a dismissed entry leaves the step as it was. An
        // accepted one is stored, and OnPaint writes it on the key.
        uint16_t step = static_cast<uint16_t>(val_new_quick_sti);
        if (app && app->show_pop(e_number, KBD_UINT16, &step, QUICK_STEP_MAX, QUICK_STEP_MIN, 0))
            val_new_quick_sti = step;
    } else if (btn == btn_colors_sub || btn == btn_colors_add) {
        // Both colour directions go out as OP_QUICK_MOVE, so the board can tell them apart only by
        // the record; a stitch move backwards has its own command.
        const bool moved = btn == btn_colors_sub ? HollowBackAColor(MEM_FILE_START, &g_dsp_yuekuang)
                                                 : HollowForwardAColor(MEM_FILE_START, &g_dsp_yuekuang);
        if (moved) {
            send_record(OP_QUICK_MOVE);
            if (txt_quick_colors)
                txt_quick_colors->set_txt(str_val_col);
        } else {
            tell(btn == btn_colors_sub ? TEXT_NO_WAY_BACK : TEXT_AT_THE_END);
        }
    } else {
        return false;
    }
    return true;
}

// ---- the method keys ----------------------------------------------------------------

bool win_main_emb_quick::click_methods(xobj* btn)
{
    const bool high = btn == btn_float_state_high;
    if (!high && btn != btn_float_state_low)
        return false;
    qvbtn2* key = high ? btn_float_state_high : btn_float_state_low;
    // A press during movement sends nothing. It still returns true, so OnClicked does not try the
    // key as a move or a float.
    if (busy()) {
        set_widget_state(key, QV_STATE_DEFAULT);
        return true;
    }
    const uint8_t wanted = high ? EMB_METHOD_HIGH_FLOAT : EMB_METHOD_LOW_FLOAT;
    SendEmbMethodToBoard(wanted);
    set_widget_state(high ? btn_float_state_low : btn_float_state_high, QV_STATE_DEFAULT);
    // The method is read back after the send: the key is locked only if the board's state shows
    // the wanted method, and otherwise it stays pressable for another try.
    set_widget_state(key, g_mac_state.get().emb_method == wanted ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    return true;
}

// ---- floats -------------------------------------------------------------------------

void win_main_emb_quick::click_floats(xobj* btn)
{
    const bool high = g_mac_state.get().emb_method == EMB_METHOD_HIGH_FLOAT;
    if (btn == btn_float_back) {
        if (high)
            float_back_high();
        else
            float_low(RUN_BACKWARD);
    } else if (btn == btn_float_forward) {
        if (high)
            float_forward_high();
        else
            float_low(RUN_FORWARD);
    }
}

// The low float has no animation here, and its end is not tracked by the page; OnPaint swaps the
// keys when the machine state changes.
void win_main_emb_quick::float_low(uint8_t sub)
{
    send_active_startup();
    run(sub);
    run(RUN_KEY_END);
}

// The stop waits until the machine stands (or an error, a lost link or
// the wait's bound ends it).
void win_main_emb_quick::float_stop_low()
{
    // The key end is sent only after the wait, so it does not overtake a stop still in progress.
    run(RUN_STOP);
    if (app)
        app->wait_machine_idle();
    run(RUN_KEY_END);
}

void win_main_emb_quick::start_anim(int32_t from, int32_t to, lv_anim_exec_xcb_t cb)
{
    // The duration grows with the distance in either direction: from 120 to 500 gives 380
    // stitches, hence 380 times QUICK_FLOAT_MS_PER_STITCH. LVGL copies the descriptor at the
    // start, so m_anim can be filled again for the next float.
    const uint32_t stitches = static_cast<uint32_t>(from < to ? to - from : from - to);
    lv_anim_init(&m_anim);
    lv_anim_set_var(&m_anim, nullptr);
    lv_anim_set_time(&m_anim, stitches * QUICK_FLOAT_MS_PER_STITCH);
    lv_anim_set_repeat_count(&m_anim, 1);
    lv_anim_set_values(&m_anim, from, to);
    lv_anim_set_exec_cb(&m_anim, cb);
    lv_anim_start(&m_anim);
}

void win_main_emb_quick::float_back_high()
{
    const _MAC_STATE st = g_mac_state.get();
    if (st.mac_state == MAC_STATE_READY || st.mac_state == MAC_STATE_FINISHED || st.cur_stitch == 0)
        return;
    // The record is prepared from the state before the run and is sent only when the float ends.
    // An error after the run commands returns before any animation starts, so no stitches are
    // drawn for a float that failed.
    quick_float_start(&g_dsp_yuekuang, st, active_track(), false);
    send_active_startup();
    run(RUN_BACKWARD);
    run(RUN_KEY_END);
    if (g_sys_error.load() != 0)
        return;
    // Taken from the snapshot, not from the live state, which may already have moved on. The
    // animation counts stitches travelled, from 0 up to this number, and the callback subtracts
    // them from it.
    m_float_from = st.cur_stitch;
    start_anim(0, static_cast<int32_t>(m_float_from), anim_high_float_backward_cb);
}

void win_main_emb_quick::float_forward_high()
{
    const _MAC_STATE st = g_mac_state.get();
    const uint32_t total = Outline_GetActiveStitchTotal();
    // At or past the last stitch there is nothing ahead, and the total minus the current stitch
    // would not be a forward distance.
    if (st.cur_stitch >= total)
        return;
    quick_float_start(&g_dsp_yuekuang, st, active_track(), true);
    send_active_startup();
    run(RUN_FORWARD);
    run(RUN_KEY_END, false);
    if (g_sys_error.load() != 0)
        return;
    m_float_from = st.cur_stitch;
    // Unlike the backward float, the values are stitch numbers themselves: from 300 with a total
    // of 1000 the callback runs from 300 to 1000.
    start_anim(static_cast<int32_t>(m_float_from), static_cast<int32_t>(total), anim_high_float_forward_cb);
}

// Stopped where the drawing is, not at the design's end.
void win_main_emb_quick::float_stop_high()
{
    // A null variable matches any in LVGL, so each call removes the animation by its callback.
    // Both go before the record is closed; a callback still running could draw on and send a
    // second OP_QUICK_MOVE_END.
    lv_anim_del(nullptr, anim_high_float_backward_cb);
    lv_anim_del(nullptr, anim_high_float_forward_cb);
    const _EMB_TRACK& t = active_track();
    quick_float_end(&g_dsp_yuekuang, t, t.memnums);
    send_record(OP_QUICK_MOVE_END);
}

void win_main_emb_quick::float_drawn_to(uint32_t v, bool forward)
{
    // Stitches count from 0, so a forward float drawn to a total of 1000 ends at 999, while a
    // backward one ends at 0. Forward floats start only below the total, which keeps v above 0
    // here.
    quick_float_end(&g_dsp_yuekuang, active_track(), forward ? v - 1 : 0);
    send_record(OP_QUICK_MOVE_END);
}

void anim_high_float_backward_cb(void*, int32_t value)
{
    if (!pthis)
        return;
    const uint32_t v = static_cast<uint32_t>(value);
    // Starting at stitch 300, a value of 120 draws up to stitch 180, and the value 300 draws back
    // to 0 and closes the float.
    Outline_RealtimeDisplayByMode(pthis->m_float_from - v, TRACK_NO_LIMIT);
    if (v == pthis->m_float_from)
        pthis->float_drawn_to(v, false);
}

void anim_high_float_forward_cb(void*, int32_t value)
{
    if (!pthis)
        return;
    const uint32_t v = static_cast<uint32_t>(value);
    Outline_RealtimeDisplayByMode(v, TRACK_NO_LIMIT);
    // LVGL may skip values but finishes on the end value, so the equality is met. The total is
    // read again at each step and has to stay the one start_anim was given, or the closing record
    // is not sent.
    if (v == Outline_GetActiveStitchTotal())
        pthis->float_drawn_to(v, true);
}

// ---- back ---------------------------------------------------------------------------

void win_main_emb_quick::on_back()
{
    win_main_emb_main::b_quick_status = false;
    // The page is left only with the machine idle, and the method is set to normal first. While it
    // is busy the sub-view stays unchanged.
    if (!busy()) {
        SendEmbMethodToBoard(EMB_METHOD_NORMAL);
        sub_view = VIEW_EMB_MAIN;
    }
    // This tests the board's outline flag whether or not the machine is busy. The board is
    // switched off first, then the local mode, and the publish comes last so that it sends the
    // mode just set.
    if (g_mac_state.get().if_special) {
        SendSingleToBoardCmd(CMD1_OPERATE, OP_OUTLINE_MODE, 0, 1, true);
        Outline_SetMode(false);
        Outline_PublishCurrentModeToBoard();
    }
}
