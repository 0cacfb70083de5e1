// The main loop: one pass hands over to a board that has just answered,
// delivers the messages, paints the topmost element, maps the machine's
// keys to messages and board commands, shows a pending system error,
// streams the next design block and runs the toolkit's timers.
//
// Threads: main-loop thread. The machine state is read once per pass as
// one snapshot; the system error code is taken with one atomic exchange.
#include <unistd.h>

#include <chrono>

#include "design/qv_outline_mode.h"
#include "drivers/qv_mouse.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_beep.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embparam.h"
#include "machine/qv_embstream.h"
#include "machine/qv_syserror.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/win.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"

namespace
{

// ---- machine keys -----------------------------------------------------------

const uint16_t k_start_key = 1u << 8;  // bits of test_input
// The start and stop keys are bits 8 and 9, so test_input 0x0100 is start alone and 0x0200 is stop
// alone.
const uint16_t k_stop_key = 1u << 9;

// head-key bits of mac_head_key
const uint16_t k_head_1 = 0x01;  // level keys: act while held
const uint16_t k_head_2 = 0x02;
const uint16_t k_head_3 = 0x04;  // acts on release
// the four edge keys, once per press: the frame moves until all are released
struct edge_key {
    uint16_t bit;
    uint8_t cmd_val;  // the pending action; its jog is cmd_val - 4
};
// The order must match the latch array in head_keys(), which is indexed in parallel. For example,
// bit 0x20 gives action 6 and therefore jog command 2.
const edge_key k_edge_keys[] = {{0x10, 5}, {0x20, 6}, {0x40, 7}, {0x80, 8}};
const uint8_t k_edge_to_jog = 4;

// board commands of the head keys: class, command, data, length
struct key_cmd {
    uint8_t cls, cmd;
    uint32_t data;
    uint16_t len;
};
const key_cmd k_cmd_head_1 = {CMD1_OPERATE, OP_SHAFT_TO_ANGLE, 100, 2};
const key_cmd k_cmd_head_2 = {CMD1_OPERATE, OP_TRIM, 0, 0};
const key_cmd k_cmd_head_3 = {CMD1_OPERATE, OP_JOG_SPEED, 0, 0};

// While this holds, head keys 1 and 2 and the start of a jog are held back, and the start key
// changes its meaning.
bool busy(const _MAC_STATE& st)
{
    return st.mac_state == MAC_STATE_RUNNING || st.mac_state == MAC_STATE_MOVING;
}

void send(const key_cmd& c)
{
    SendSingleToBoardCmd(c.cls, c.cmd, c.data, c.len, true);
}

// the messages of the start and stop keys by embroidery method
const uint32_t k_start_msg[] = {MSG_PARAM1_TO_APP_NORMAL_EMB_START, MSG_PARAM1_TO_APP_HIGT_SPEED_EMB_START,
                                MSG_PARAM1_TO_APP_LOW_SPEED_EMB_START};
// Indexed by embroidery method like k_start_msg; both tables must keep k_methods entries.
const uint32_t k_stop_msg[] = {MSG_PARAM1_TO_APP_NORMAL_EMB_STOP, MSG_PARAM1_TO_APP_HIGT_SPEED_EMB_STOP,
                               MSG_PARAM1_TO_APP_LOW_SPEED_EMB_STOP};
const uint8_t k_methods = 3;

// ---- system errors ----------------------------------------------------------

const uint8_t k_sys_error_max = 214;
// The popup's text number is this base plus the error code, so code 29 shows text 60029.
const int k_error_text_base = 60000;

enum error_action : uint8_t {
    act_none,
    act_motor_reset,    // (4, 26) and (4, 27), waited, when xymotormode is 1 or 2
    act_cmd_confirmed,  // the row's command when the popup was confirmed
    act_close_speaker,  // the completion beep ends when confirmed
    act_break,          // the thread-break popup instead of a message
    act_board_timeout,  // not shown once right after a board firmware update
};

// One row covers a range of codes, both ends included. The class, command and wait fields are read
// only for act_cmd_confirmed; the other actions leave them unused.
struct error_row {
    uint8_t first, last;  // the codes of the row
    e_pop_type pop;
    error_action action;
    uint8_t cls, cmd;  // act_cmd_confirmed, data 0, length 0
    bool wait;
};

// clang-format off
// the first row holding the code; a code of no row gets the error popup
const error_row k_error_rows[] = {
    // first last  popup        action              class         command               wait
    {3,    4,    e_err,       act_motor_reset,    0,            0,                    true},
    {6,    6,    e_err,       act_cmd_confirmed,  CMD1_OPERATE, OP_CHANGE_NEEDLE,     true},
    {13,   13,   e_err,       act_cmd_confirmed,  CMD1_OPERATE, OP_CHANGE_NEEDLE,     true},
    {8,    8,    e_err,       act_cmd_confirmed,  CMD1_OPERATE, OP_TRIMMER_CONFIRMED, false},
    {14,   14,   e_err,       act_cmd_confirmed,  CMD1_OPERATE, OP_HOOK_CONFIRMED,    false},
    {29,   29,   e_err,       act_cmd_confirmed,  CMD1_OPERATE, OP_TO_ORIGIN,         true},
    {35,   35,   e_break,     act_break,          0,            0,                    false},
    {36,   36,   e_err,       act_close_speaker,  0,            0,                    false},
    {206,  206,  e_err,       act_board_timeout,  0,            0,                    false},
    {200,  202,  e_auto_hide, act_none,           0,            0,                    false},
    {204,  205,  e_auto_hide, act_none,           0,            0,                    false},
    {207,  207,  e_auto_hide, act_none,           0,            0,                    false},
    {209,  214,  e_auto_hide, act_none,           0,            0,                    false},
};
// Its range is not checked: codes 203 and 208, which no row holds, also land here although last is
// 199.
const error_row k_error_default = {1,  199,  e_err,       act_none,           0,            0,                    false};
// clang-format on

const error_row& error_row_of(uint8_t code)
{
    for (const error_row& r : k_error_rows)
        if (code >= r.first && code <= r.last)
            return r;
    return k_error_default;
}

}  // namespace

// ---- the pass -----------------------------------------------------------------

void qv_app::do_while(bool* exit)
{
    // A steady clock, so that setting the time of day cannot shorten or stretch the run limit.
    const auto start = std::chrono::steady_clock::now();
    while (!*exit) {
        loop_pass();
        // A limit of 0 means no limit. The check comes after the pass, so at least one pass runs
        // and the last one is finished even when it exceeds the limit. The caller's flag is set,
        // which also tells the caller that the loop is over.
        if (m_run_limit_ms &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(m_run_limit_ms))
            *exit = true;
    }
    log::d("qv_app do_while exit");
}

namespace
{

// The time of each step of a pass while a mouse is present.
enum loop_step { st_sleep, st_tmr, st_msg, st_paint, st_key, st_err, st_send, st_lv, st_count };

// Each mark() charges the time since the previous mark to one step. Marks at 1005 and 1007 after a
// start at 1000 give 5 ms and 2 ms, 7 ms in all. Without a mouse neither the clock nor the
// position is read.
struct pass_trace {
    bool on;
    unsigned start;
    unsigned spent[st_count] = {};
    unsigned last;
    short x0 = 0, y0 = 0;

    // last is initialised from start, which works because start is declared before it; members are
    // initialised in declaration order.
    explicit pass_trace(bool mouse) : on(mouse), start(mouse ? ms() : 0), last(start)
    {
        if (on)
            qv_mouse_get_act_pos(&x0, &y0);
    }
    void mark(loop_step s)
    {
        if (!on)
            return;
        const unsigned now = ms();
        spent[s] = ms_elapsed_at(now, last);
        last = now;
    }
    // Logs only passes in which the pointer moved and which took at least
    // MAIN_LOOP_MOUSE_TRACE_MIN_MS. The total ends at the last mark, so the cost of reporting is
    // not counted.
    void report(lv_obj_t* cursor, unsigned sub_view) const
    {
        short x1 = 0, y1 = 0;
        if (!on)
            return;
        qv_mouse_get_act_pos(&x1, &y1);
        const unsigned total = ms_elapsed_at(last, start);
        if ((x1 == x0 && y1 == y0) || total < MAIN_LOOP_MOUSE_TRACE_MIN_MS)
            return;
        const char* head = "[LOOP_MOUSE] total=%ums sleep=%u tmr=%u msg=%u paint=%u key=%u err=%u send=%u "
                           "lv+layer=%u sub=%u pos=(%d,%d)->(%d,%d)";
        std::string line =
            tprintf(head, total, spent[st_sleep], spent[st_tmr], spent[st_msg], spent[st_paint],
                    spent[st_key], spent[st_err], spent[st_send], spent[st_lv], sub_view, x0, y0, x1, y1);
        if (!cursor) {
            log::d(line + " cursor=null");
            return;
        }
        lv_area_t a;
        lv_obj_get_coords(cursor, &a);
        log::d(line + tprintf(" cursor=(%d,%d)-(%d,%d) parent=%p", a.x1, a.y1, a.x2, a.y2,
                              static_cast<void*>(lv_obj_get_parent(cursor))));
    }
};

}  // namespace

void qv_app::loop_pass()
{
    // Made before the sleep, so that the sleep is part of the measured time. Whether a mouse is
    // present is asked once and holds for the whole pass.
    pass_trace trace(b_have_usb_mouse());
    if (m_pass_sleep_us)
        usleep(m_pass_sleep_us);
    trace.mark(st_sleep);
    connect_dsb_init();
    handler_tmr();
    trace.mark(st_tmr);
    handler_msg();
    trace.mark(st_msg);
    handler_paint();
    trace.mark(st_paint);
    // One snapshot serves both calls below, so they cannot disagree about the machine. A break
    // found here stores its code before handler_system_error() runs, so its popup can open in this
    // same pass.
    const _MAC_STATE st = g_mac_state.get();
    detect_thread_break(st);
    handler_key(st);
    trace.mark(st_key);
    handler_system_error();
    trace.mark(st_err);
    SendDynamicFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    trace.mark(st_send);
    lv_timer_handler();
    // After the toolkit's timers and the handlers, so the cursor follows layers shown or hidden
    // earlier in this pass.
    mouse_switch_layer();
    trace.mark(st_lv);
    trace.report(m_p_cursor, sub_view_of ? sub_view_of() : 0);
}

void qv_app::handler_msg()
{
    qv_msg_hander();
}

// Paints the clock, then exactly one element at most: the top of the popup stack, else the single
// popup, else the top-layer window, else the current window. Whatever lies beneath is not painted
// in this pass.
void qv_app::handler_paint()
{
    if (paint_title_clock)
        paint_title_clock();
    if (!m_pop_stack.empty() && m_pop_stack.back()) {
        m_pop_stack.back()->p_call->OnPaint();
    } else if (m_p_inf_pop) {
        m_p_inf_pop->p_call->OnPaint();
    } else if (m_p_inf_top) {
        m_p_inf_top->p_call->OnPaint();
    } else if (m_p_inf_win) {
        m_p_inf_win->p_xwin->paint();
    }
}

// Also tells the board hand-over, through its hook, whether a popup is up; handler_key() ignores
// the keys while this is true.
bool qv_app::overlay_current() const
{
    return m_p_inf_top || m_p_inf_pop || !m_pop_stack.empty();
}

void qv_app::detect_thread_break(const _MAC_STATE& st)
{
    // True only in the pass that enters the state. Staying in MAC_STATE_BREAK_LINE raises nothing
    // more, so a popup that was closed does not come back until the machine has left the state and
    // entered it again.
    bool entered = st.mac_state == MAC_STATE_BREAK_LINE && m_last_mac_state != MAC_STATE_BREAK_LINE;
    m_last_mac_state = st.mac_state;
    if (!entered)
        return;
    log::d("[main] thread break at stitch %u", st.cur_stitch);
    g_sys_error.store(ERROR_EMB_BREAK_LINE);
}

// ---- machine keys -------------------------------------------------------------

void qv_app::handler_key(const _MAC_STATE& st)
{
    // The latches are left as they are while an overlay is up; no key is read and no board command
    // is sent from here.
    if (overlay_current())
        return;
    // A method outside the tables counts as method 0, so emb_method 7 uses the normal start and
    // stop messages.
    const uint8_t method = st.emb_method < k_methods ? st.emb_method : 0;
    if (st.test_input & k_start_key) {
        b_start_dowm = true;
        // in every pass while held: the board takes the key as held
        if (busy(st))
            PostMsgToApp(MSG_PARAM1_TO_APP_NORMAL_EMB_START_DOWN, 0, nullptr);
    } else if (b_start_dowm) {
        // The release is what starts a job. Methods 1 and 2 post their start message in any state.
        // Method 0 posts START_UP when the machine is busy, nothing in MAC_STATE_PREPARE, and the
        // normal start otherwise.
        b_start_dowm = false;
        if (method != 0)
            PostMsgToApp(k_start_msg[method], 0, nullptr);
        else if (busy(st))
            PostMsgToApp(MSG_PARAM1_TO_APP_NORMAL_EMB_START_UP, 0, nullptr);
        else if (st.mac_state != MAC_STATE_PREPARE)
            PostMsgToApp(k_start_msg[0], 0, nullptr);
    }
    if (st.test_input & k_stop_key) {
        b_stop_dowm = true;
    } else if (b_stop_dowm) {
        // Posted once, on release, whatever state the machine is in.
        b_stop_dowm = false;
        PostMsgToApp(k_stop_msg[method], 0, nullptr);
    }
    head_keys(st);
}

// Works in two halves: the first turns the keys into a pending action in g_cmd_val, the second
// sends it when the machine allows. Pressing 0x20 on an idle machine sets 6 and sends jog 2;
// releasing it clears the action, sets b_cancel_status and sends JOG_STOP in the same pass.
void qv_app::head_keys(const _MAC_STATE& st)
{
    bool* latch[] = {&b_10_status, &b_20_status, &b_40_status, &b_80_status};
    const uint16_t keys = st.mac_head_key;
    // Head keys 1, 2 and 3 win in that order over the edge keys, so with 0x11 held only head key 1
    // counts.
    if (keys & k_head_1) {
        g_cmd_val = 1;
    } else if (keys & k_head_2) {
        g_cmd_val = 2;
    } else if (keys & k_head_3) {
        g_cmd_val = 3;
    } else if (keys == 0) {
        // Reached only when no head key at all is held. Clearing the four latches arms the edge
        // keys for their next press.
        if (g_cmd_val >= 5 && g_cmd_val <= 8) {
            g_cmd_val = 0;
            b_cancel_status = true;
            for (bool* l : latch)
                *l = false;
        } else if (g_cmd_val == 3) {
            b_cancel_status = true;
        }
    } else {
        for (size_t i = 0; i < 4; i++) {
            if (!(keys & k_edge_keys[i].bit))
                continue;
            // The latch lets a held key set its action once rather than in every pass.
            if (!*latch[i]) {
                *latch[i] = true;
                g_cmd_val = k_edge_keys[i].cmd_val;
            }
            // Stops at the lowest held edge key, latched or not: with 0x30 held, 0x20 is not
            // looked at until 0x10 is released.
            break;
        }
    }

    // Cleared after sending, but set again in each pass while the key is held, so the command
    // repeats whenever the machine is not busy. A press made while it is busy stays pending until
    // it can be sent.
    if (g_cmd_val == 1 && !busy(st)) {
        send(k_cmd_head_1);
        g_cmd_val = 0;
    } else if (g_cmd_val == 2 && !busy(st)) {
        send(k_cmd_head_2);
        g_cmd_val = 0;
    } else if (g_cmd_val == 3 && b_cancel_status) {
        // Sent on release and without asking whether the machine is busy. b_cancel_status is used
        // up here, so that it does not reach the frame stop below.
        send(k_cmd_head_3);
        g_cmd_val = 0;
        b_cancel_status = false;
    } else if (g_cmd_val >= 5 && g_cmd_val <= 8 && !b_frame_status && !busy(st)) {
        // g_cmd_val is kept after sending; b_frame_status is what prevents a second jog while the
        // key stays down. Actions 5 to 8 become jog commands 1 to 4.
        SendSingleToBoardCmd(CMD1_JOG, static_cast<uint8_t>(g_cmd_val - k_edge_to_jog), 0, 0, true);
        b_frame_status = true;
    }
    // Has no busy test, because the frame is moving at this point and the stop must go out all the
    // same.
    if (b_frame_status && b_cancel_status) {
        b_frame_status = false;
        b_cancel_status = false;
        SendSingleToBoardCmd(CMD1_JOG, JOG_STOP, 0, 0, true);
    }
}

// ---- system errors ------------------------------------------------------------

void qv_app::handler_system_error()
{
    call_pop_sudden();
    call_pop_net();
    // Taken and cleared in one step before any popup opens, so a code raised while the popup is up
    // is kept for a later pass.
    const uint8_t code = g_sys_error.exchange(0);
    if (code == 0)
        return;
    if (code > k_sys_error_max) {
        log::d("[SYS_ERR] unknown system error %u cleared, not shown", code);
        return;
    }
    const error_row& r = error_row_of(code);
    // The flag is used up by the first such code, so the next one is shown as usual.
    if (r.action == act_board_timeout && g.b_dsp_update_ok) {
        g.b_dsp_update_ok = false;
        return;
    }
    // This popup is opened without a text number and its answer is not used, so it leaves before
    // the general path.
    if (r.action == act_break) {
        show_pop(e_break);
        return;
    }
    // The answer decides the follow-up. For code 29, text 60029 is shown and OP_TO_ORIGIN is sent
    // only if the operator confirms.
    const bool confirmed = show_pop(r.pop, k_error_text_base + code);
    switch (r.action) {
    case act_motor_reset:
        // The two alarm commands go out whether or not the popup was confirmed, X before Y. In
        // other motor modes the popup is all that happens.
        if (g_mac_param.xymotormode == 1 || g_mac_param.xymotormode == 2) {
            SendSingleToBoardCmd(CMD1_OPERATE, OP_X_ALARM_CLEARED, 0, 0, true);
            SendSingleToBoardCmd(CMD1_OPERATE, OP_Y_ALARM_CLEARED, 0, 0, true);
        }
        break;
    case act_cmd_confirmed:
        if (confirmed)
            SendSingleToBoardCmd(r.cls, r.cmd, 0, 0, r.wait);
        break;
    case act_close_speaker:
        if (confirmed)
            CloseSpeaker();
        break;
    // Rows without a follow-up end here, as does a board timeout that was shown.
    default: break;
    }
}

// ---- the mouse cursor ---------------------------------------------------------

void qv_app::mouse_switch_layer()
{
    if (!m_p_cursor)
        return;
    // Ordered from the topmost layer down. The first layer that is showing takes the cursor, which
    // keeps it from being covered by that layer.
    struct {
        xobj* layer;
        uint8_t num;
        const char* line;
        lv_obj_t* parent;
    } const steps[] = {
        {Layer::sys(), 1, "switch cursor to sys", lv_layer_sys()},
        {Layer::top(), 2, "switch cursor to top", lv_layer_top()},
        {Layer::act(), 0, "switch cursor to act", lv_scr_act()},
    };
    for (const auto& s : steps) {
        if (!s.layer || !s.layer->b_show())
            continue;
        // The cursor is moved to a new parent only when the layer changes, not in every pass. If
        // no layer is showing, the loop ends and the cursor stays where it was.
        if (mouse_layer_num != s.num) {
            log::d(s.line);
            mouse_layer_num = s.num;
            lv_obj_set_parent(m_p_cursor, s.parent);
        }
        return;
    }
}
