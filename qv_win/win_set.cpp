#include "qv_win/win_set.h"

#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_number.h"
#include "qv_win/engineer_access.h"
#include "qv_win/param_edit.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set);

bool win_set::g_set_udisk = false;

void win_set::OnInit()
{
    btn_enter_param = param_widget<qvbtn2>(p_xwin, "btn_enter_param");
    btn_enter_engineer = param_widget<qvbtn2>(p_xwin, "btn_enter_engineer");
}

void win_set::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set::OnClicked() name=%s", btn->name().c_str());
    const uint8_t state = g_mac_state.get().mac_state;
    const bool busy = state == MAC_STATE_RUNNING || state == MAC_STATE_MOVING;
    if (busy || !app)
        return;
    if (btn == btn_enter_param)
        app->show_win("win_set_param_emb");
    else if (btn == btn_enter_engineer)
        open_engineer();
}

// The masked entry of up to eight digits; a wrong code is told, a cancelled
// entry does nothing.
void win_set::open_engineer()
{
    if (!m_engineer_code_ok) {
        constexpr int k_code_max = 99999999;
        g_key_flag = true;
        const bool typed = app->show_pop(e_number, KBD_STRING, std::string(), k_code_max, 0, 0);
        g_key_flag = false;
        if (!typed)
            return;
        if (!engineer_code_matches(m_s_cur_val)) {
            app->show_pop(e_err, TEXT_WRONG_ACCESS_CODE);
            return;
        }
        m_engineer_code_ok = true;
    }
    app->show_win("win_set_engineer_machine");
}
