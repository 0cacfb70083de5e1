/*
 * Routes each key press to another window. OnInit looks the keys up by name, OnShow sets whether
 * the design-memory key is visible, and OnClicked compares the pressed object with the bound
 * pointers. The order of its tests is the access rule: keys tested before machine_busy() work in
 * any state, those after it only when the machine is neither running nor moving.
 */
#include "qv_win/win_set.h"

#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_number.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set);

bool win_set::g_set_udisk = false;

namespace
{

const char* const k_browser = "win_pattern_udisk";
const int k_code_max = 99999999;

// The machine sews or moves: most settings wait.
bool machine_busy()
{
    // Read once, so both comparisons judge the same state.
    const uint8_t s = g_mac_state.get().mac_state;
    return s == MAC_STATE_RUNNING || s == MAC_STATE_MOVING;
}

template <class T>
T* bind(xobj* root, const char* name)
{
    // The cast gives null for a missing name and for a widget of another type alike, so callers
    // must expect null.
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        log::d("win_set: no widget %s", name);
    return w;
}

}  // namespace

void win_set::OnInit()
{
    btn_enter_user = bind<qvbtn2>(p_xwin, "btn_enter_user");
    btn_enter_statistic = bind<qvbtn2>(p_xwin, "btn_enter_statistic");
    btn_enter_test = bind<qvbtn2>(p_xwin, "btn_enter_test");
    btn_enter_param = bind<qvbtn2>(p_xwin, "btn_enter_param");
    btn_enter_engineer = bind<qvbtn2>(p_xwin, "btn_enter_engineer");
    btn_enter_special_emb = bind<qvbtn2>(p_xwin, "btn_enter_special_emb");
    btn_enter_udisk = bind<qvbtn2>(p_xwin, "btn_enter_udisk");
    g_key_status = false;
}

void win_set::OnShow()
{
    if (!btn_enter_udisk)
        return;
    // Narrower than !machine_busy(): in a state that is neither running, moving nor prepare, this
    // key shows and the others work too.
    if (g_mac_state.get().mac_state != MAC_STATE_PREPARE)
        btn_enter_udisk->show();
    else
        btn_enter_udisk->hide();
}

void win_set::OnClicked(xobj* p_xbtn, uint32_t)
{
    // An unbound key is null as well, so a null argument would otherwise match it.
    if (!p_xbtn)
        return;
    log::d("win_set::OnClicked() name=" + p_xbtn->name());
    if (p_xbtn == btn_enter_statistic) {
        open("win_set_statistic");
    } else if (p_xbtn == btn_enter_udisk) {
        // Set before posting, so the flag already holds when the browser handles the message.
        g_set_udisk = true;
        PostMsgToWin(k_browser, MSG_SET_SHOW_FLASH, 0, nullptr);
    } else if (machine_busy()) {
        return;  // the other keys wait for an idle machine, silently
    } else if (p_xbtn == btn_enter_user) {
        open("win_set_user_system");
    } else if (p_xbtn == btn_enter_test) {
        open("win_set_test_input");
    } else if (p_xbtn == btn_enter_param) {
        open("win_set_param_emb");
    } else if (p_xbtn == btn_enter_engineer) {
        enter_engineer();
    } else if (p_xbtn == btn_enter_special_emb) {
        open("win_set_special_emb_param");
    }
}

// Asked once a run: a right code is kept until the program ends.
void win_set::enter_engineer()
{
    g_key_flag = true;
    m_engineer_key.clear();
    if (g_key_status) {
        open("win_set_engineer_machine");
    } else if (app && app->show_pop(e_number, KBD_STRING, m_engineer_key, k_code_max, 0, 0)) {
        // Compared before the clear below, which empties the typed text.
        const bool right = engineer_code_matches(m_s_cur_val);
        m_s_cur_val.clear();  // the typed code is kept nowhere
        if (right) {
            g_key_status = true;
            open("win_set_engineer_machine");
        } else {
            // g_key_status stays false, so the next press prompts again.
            app->show_pop(e_err, TEXT_WRONG_ACCESS_CODE);
        }
    }
    g_key_flag = false;
}

bool win_set::open(const char* name)
{
    // A null app ends in the same early return, so app is valid below.
    win* w = app ? app->get_win(name) : nullptr;
    if (!w) {
        log::d("win_set: %s is not loaded; the key does nothing", name);
        return false;
    }
    app->show_win(name);
    return true;
}
