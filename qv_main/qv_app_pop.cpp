// Popups: showing them by kind, text or name, the popup stack and the
// blocking loop, the non-blocking progress bar and busy animation, and the
// system layer's owners.
//
// Threads: main-loop thread.
#include <unistd.h>

#include "design/qv_outline_mode.h"
#include "drivers/qv_db_id.h"
#include "drivers/qv_mouse.h"
#include "lv_ctl/xlayer.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_beep.h"
#include "machine/qv_embstream.h"
#include "qv_pop/pop.h"
#include "qv_pop/pop_auto_hide.h"
#include "qv_pop/pop_msgbox.h"
#include "qv_pop/pop_number.h"
#include "qv_pop/pop_qr_code.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

namespace
{

const char* const k_msgbox = "pop_msgbox";
const char* const k_toast = "pop_auto_hide";
const char* const k_qr_code = "pop_qr_code";
const char* const k_number = "pop_number";
const char* const k_break = "pop_break";
const char* const k_bar = "pop_bar";
const char* const k_gif = "pop_gif";
const char* const k_owner_net = "net";
const char* const k_owner_sudden = "sudden";
const char* const k_missing_text = "find db_id fail,pleass check db_id";
const unsigned k_pop_pass_us = 1000;

// The popups shown or hidden by their kind alone.
struct kind_row {
    e_pop_type kind;
    const char* name;
    // False for the toast, because a kind alone brings no text; it has to come through
    // show_text_pop.
    bool shown_by_kind;
    bool hidden_by_kind;
};

// clang-format off
const kind_row k_kinds[] = {
    // kind         class            shown  hidden
    {e_auto_hide,   "pop_auto_hide", false, true},
    {e_qr_code,     "pop_qr_code",   true,  false},
    {e_gif,         "pop_gif",       true,  true},
    {e_kb,          "pop_kb",        true,  true},
    {e_bar,         "pop_bar",       true,  true},
    {e_break,       "pop_break",     true,  true},
    {e_kb_chi,      "pop_kb_chi",    true,  true},
    {e_kb_ara,      "pop_kb_ara",    true,  true},
    {e_kb_rus,      "pop_kb_rus",    true,  true},
};
// clang-format on

const kind_row* kind_row_of(e_pop_type kind)
{
    for (const kind_row& r : k_kinds)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// This is a range test, so it depends on the order of e_pop_type. A kind inserted between e_string
// and e_err becomes a message box.
bool message_box_kind(e_pop_type kind)
{
    return kind >= e_string && kind <= e_err;
}

// The choice goes by window name. It decides whether show_pop returns at once or runs a loop, and
// how hide_pop closes the window.
bool non_blocking(const std::string& name)
{
    return name == k_bar || name == k_gif;
}

int depth_of(const std::vector<xwin_inf*>& stack)
{
    return static_cast<int>(stack.size());
}

// While the layer is clickable, it takes the presses that would otherwise reach the windows below
// it.
void layer_clickable(xobj* layer, bool on)
{
    if (!layer || !layer->lv_obj())
        return;
    if (on)
        lv_obj_add_flag(layer->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
    else
        lv_obj_clear_flag(layer->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
}

void to_front(xwin_inf* inf)
{
    if (inf->p_xwin->lv_obj())
        lv_obj_move_foreground(inf->p_xwin->lv_obj());
}

// The message statics of a text popup, put back after a nested one closed.
struct text_statics {
    // The initialisers copy the current statics when the object is made, so it must be created
    // before any of them is changed. Only the pointers are saved, so the texts must stay valid
    // while their popup is open.
    e_pop_type type = pop::s_type;
    DB_ID* box_db_id = pop_msgbox::s_db_id;
    const char* box_str = pop_msgbox::s_p_str;
    DB_ID* toast_db_id = pop_auto_hide::s_db_id;
    const char* toast_str = pop_auto_hide::s_p_str;
    ~text_statics()
    {
        pop::s_type = type;
        pop_msgbox::s_db_id = box_db_id;
        pop_msgbox::s_p_str = box_str;
        pop_auto_hide::s_db_id = toast_db_id;
        pop_auto_hide::s_p_str = toast_str;
    }
};

}  // namespace

// ---- showing ------------------------------------------------------------------

bool qv_app::show_pop(e_pop_type kind)
{
    const kind_row* r = kind_row_of(kind);
    xwin_inf* inf = r && r->shown_by_kind ? get_win_inf(r->name) : nullptr;
    if (!inf)
        return false;
    // The kind is set before the popup is shown, because the name passed on does not carry it.
    pop::s_type = kind;
    return show_pop(inf->p_xwin->name());
}

bool qv_app::show_pop(e_pop_type kind, int db_id)
{
    DB_ID* p = qv_find_db_id(db_id);
    if (!p) {
        // The operator gets a tip in place of the missing text. Its answer is ignored and the
        // caller gets false.
        show_pop(e_tip, k_missing_text);
        return false;
    }
    return show_pop(kind, p);
}

bool qv_app::show_pop(e_pop_type kind, DB_ID* p)
{
    return p ? show_text_pop(kind, p, nullptr) : false;
}

bool qv_app::show_pop(e_pop_type kind, const char* text)
{
    if (!text)
        return false;
    // The QR code has its own text static, so it does not go through show_text_pop, which would
    // refuse this kind.
    if (kind == e_qr_code) {
        pop::s_type = kind;
        pop_qr_code::s_p_str = text;
        return show_pop(k_qr_code);
    }
    return show_text_pop(kind, nullptr, text);
}

// The message box or the toast with a text of the database or a literal one.
bool qv_app::show_text_pop(e_pop_type kind, DB_ID* p, const char* text)
{
    if (!message_box_kind(kind) && kind != e_auto_hide)
        return false;
    // The destructor runs after the show_pop in the return statement has finished, that is, after
    // the popup has closed. An outer popup then finds its own texts again.
    text_statics keep;
    pop::s_type = kind;
    if (kind == e_auto_hide) {
        pop_auto_hide::s_db_id = p;
        pop_auto_hide::s_p_str = text;
        return show_pop(k_toast);
    }
    // One of the two is null, depending on whether the caller gave a database entry or a literal.
    // Both are set so that nothing remains from an earlier popup.
    pop_msgbox::s_db_id = p;
    pop_msgbox::s_p_str = text;
    return show_pop(k_msgbox);
}

bool qv_app::show_pop(e_pop_type kind, KBD_NBYTE type, void* value, int max, int min, int decimals)
{
    // The cast gives null when the window is not loaded or is of another class, and then no field
    // is touched.
    pop_number* p = dynamic_cast<pop_number*>(get_win(k_number));
    if (kind != e_number || !p)
        return false;
    p->m_val_type = type;
    // Just the pointer is handed over, so the caller's variable must stay valid until this
    // blocking call returns.
    p->m_p_cur_val = value;
    p->m_max_val = max;
    p->m_min_val = min;
    p->m_decimal = static_cast<uint8_t>(decimals);
    return show_pop(k_number);
}

bool qv_app::show_pop(e_pop_type kind, KBD_NBYTE type, const std::string& value, int max, int min,
                      int decimals)
{
    // The test is made here as well, so that m_s_cur_val stays unchanged when the popup cannot be
    // shown.
    if (kind != e_number || !dynamic_cast<pop_number*>(get_win(k_number)))
        return false;
    m_s_cur_val = value;
    // The null pointer picks the overload above, and the text travels in m_s_cur_val instead.
    return show_pop(kind, type, static_cast<void*>(nullptr), max, min, decimals);
}

// The other overloads that show something end here. Just windows of the system layer are accepted,
// and false can mean a refused popup as well as the operator's no. tp_clear runs in either case.
bool qv_app::show_pop(const std::string& name)
{
    xwin_inf* inf = get_win_inf(name);
    bool ret = false;
    if (inf && inf->layer == E_LAYER_SYS) {
        if (non_blocking(name))
            ret = show_non_blocking(inf);
        else if (dynamic_cast<pop*>(inf->p_call))
            ret = run_blocking(inf);
        else
            log::d("show_pop %s: not a popup", name.c_str());
    }
    tp_clear();
    return ret;
}

// The window is not pushed on the stack and has no answer, so false is the normal result. The
// caller goes on at once and has to hide the window later.
bool qv_app::show_non_blocking(xwin_inf* inf)
{
    xobj* layer = Layer::sys();
    layer_clickable(layer, true);
    layer->show();
    inf->p_xwin->show();
    to_front(inf);
    log::d("POP_STACK nonblock show name=%s depth=%d", inf->name.c_str(), depth_of(m_pop_stack));
    update_lv_hander();
    return false;
}

// This loop stands in for the main loop until the popup closes, and returns its answer. A handler
// called in it may show another popup, which runs its own loop inside this one, so the stack
// follows the nesting of the calls.
bool qv_app::run_blocking(xwin_inf* inf)
{
    // show_pop has already made this cast with success, so p is not null here.
    pop* p = dynamic_cast<pop*>(inf->p_call);
    xobj* layer = Layer::sys();
    layer_clickable(layer, true);
    layer->show();
    m_pop_stack.push_back(inf);
    m_p_inf_pop = inf;
    log::d("POP_STACK push name=%s depth=%d", inf->name.c_str(), depth_of(m_pop_stack));
    inf->p_xwin->show();
    to_front(inf);
    update_lv_hander();
    log::d("show_pop do_while entry %s", inf->name.c_str());
    for (;;) {
        usleep(k_pop_pass_us);
        handler_tmr();
        handler_msg();
        handler_paint();
        call_pop_sudden();
        call_pop_net();
        // The machine may be sewing behind the popup, so design data must keep flowing in each
        // pass.
        SendDynamicFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
        mouse_switch_layer();
        lv_timer_handler();
        // The keys are tested before b_exit_pop, which break_keys sets itself.
        if (inf->name == k_break && break_keys(inf))
            break;
        if (p->b_exit_pop) {
            log::d("show_pop do_while exit");
            break;
        }
    }
    // Inner loops have removed their own entries before control comes back here, so the last entry
    // is this popup.
    m_pop_stack.pop_back();
    log::d("POP_STACK pop name=%s depth=%d", inf->name.c_str(), depth_of(m_pop_stack));
    if (!m_pop_stack.empty()) {
        // With a message box over the number popup, the depth falls from 2 to 1 and the number
        // popup becomes current and comes to the front again.
        xwin_inf* outer = m_pop_stack.back();
        m_p_inf_pop = outer;
        outer->p_xwin->show();
        to_front(outer);
        log::d("POP_STACK restore name=%s depth=%d", outer->name.c_str(), depth_of(m_pop_stack));
    } else {
        sys_layer_off();
        m_p_inf_pop = nullptr;
    }
    update_lv_hander();
    // With a mouse present the layer is made visible again even if sys_layer_off has just hidden
    // it. It stays non-clickable in that case, so presses still reach the windows below.
    if (b_have_usb_mouse())
        lv_obj_clear_flag(lv_layer_sys(), LV_OBJ_FLAG_HIDDEN);
    return p->b_ret;
}

// Start wins when both keys are down, since the stop key is not read then. The action is posted,
// so emb_start or emb_stop runs in a later message pass and not inside this popup's loop.
bool qv_app::break_keys(xwin_inf* inf)
{
    const bool start = get_kb_emb_start();
    if (!start && !get_kb_emb_stop())
        return false;
    pop* p = dynamic_cast<pop*>(inf->p_call);
    p->b_exit_pop = true;
    p->b_ret = false;
    inf->p_xwin->hide();
    PostMsgToApp(start ? MSG_PARAM1_TO_APP_NORMAL_EMB_START : MSG_PARAM1_TO_APP_NORMAL_EMB_STOP, 0, nullptr);
    OpenSpeaker(0, 10, 0);
    log::d("show_pop do_while exit");
    return true;
}

// ---- hiding -------------------------------------------------------------------

void qv_app::hide_pop(e_pop_type kind)
{
    const kind_row* r = kind_row_of(kind);
    if (r && r->hidden_by_kind)
        hide(r->name);
}

void qv_app::hide_pop(const std::string& name)
{
    xwin_inf* inf = get_win_inf(name);
    if (!inf || inf->layer != E_LAYER_SYS)
        return;
    // A blocking popup cannot just be hidden, because its loop would go on. It is closed through
    // its own click handler, with the answer no.
    if (non_blocking(name))
        hide(name);
    else
        inf->p_call->OnClicked(nullptr, POP_CLOSE_NO);
}

void qv_app::hide(const std::string& name)
{
    xwin_inf* inf = get_win_inf(name);
    if (!inf || inf->layer != E_LAYER_SYS || !non_blocking(name))
        return;
    inf->p_xwin->hide();
    log::d("POP_STACK nonblock hide name=%s depth=%d", name.c_str(), depth_of(m_pop_stack));
    if (m_p_inf_pop == inf)
        m_p_inf_pop = nullptr;
    // The system layer is shared, so it stays on as long as a blocking popup is open, and the top
    // one becomes current again.
    if (!m_pop_stack.empty())
        m_p_inf_pop = m_pop_stack.back();
    else
        sys_layer_off();
    tp_clear();
}

void qv_app::sys_layer_off()
{
    xobj* layer = Layer::sys();
    // The clickable flag goes first: run_blocking may make the layer visible again for the mouse,
    // and it must not swallow presses then.
    layer_clickable(layer, false);
    layer->hide();
}

// ---- the system layer's owners ------------------------------------------------

void qv_app::sys_layer_acquire(const char* owner, bool block_input)
{
    // A null owner counts as an empty name. An unknown owner gets the layer shown but sets no
    // flag, so sys_layer_release does not keep the layer on for it. The flags do not count, so one
    // release undoes repeated acquires.
    const std::string o = owner ? owner : "";
    if (o == k_owner_net)
        m_sys_owner_net = true;
    else if (o == k_owner_sudden)
        m_sys_owner_sudden = true;
    xobj* layer = Layer::sys();
    layer->show();
    if (block_input)
        layer_clickable(layer, true);
    log::d("POP_STACK SPECIAL acquire owner=%s depth=%d", owner ? owner : "null", depth_of(m_pop_stack));
}

void qv_app::sys_layer_release(const char* owner)
{
    const std::string o = owner ? owner : "";
    if (o == k_owner_net)
        m_sys_owner_net = false;
    else if (o == k_owner_sudden)
        m_sys_owner_sudden = false;
    // If "net" releases while "sudden" still holds the layer, or a popup is open, the layer stays
    // on and keeps taking presses.
    if (!m_pop_stack.empty() || m_sys_owner_net || m_sys_owner_sudden) {
        xobj* layer = Layer::sys();
        layer->show();
        layer_clickable(layer, true);
        log::d("POP_STACK SPECIAL keep owner=%s depth=%d", owner ? owner : "null", depth_of(m_pop_stack));
        return;
    }
    sys_layer_off();
    log::d("POP_STACK SPECIAL release owner=%s depth=%d", owner ? owner : "null", depth_of(m_pop_stack));
}

void qv_app::restore_blocking_pop_foreground()
{
    // The popup's loop is still running at this point, so just its place in front and m_p_inf_pop
    // are put right.
    if (m_pop_stack.empty())
        return;
    xwin_inf* inf = m_pop_stack.back();
    m_p_inf_pop = inf;
    inf->p_xwin->show();
    to_front(inf);
    log::d("POP_STACK RESTORE top=%s depth=%d", inf->name.c_str(), depth_of(m_pop_stack));
}

// ---- waits on the main thread -------------------------------------------------

void qv_app::wait_pass()
{
    // No messages or keys are handled in this pass, unlike in run_blocking, so a wait inside a
    // message handler does not start the next one. The callers check their own time limits between
    // passes.
    usleep(k_pop_pass_us);
    busy_repaint();
    SendDynamicFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    lv_timer_handler();
}
