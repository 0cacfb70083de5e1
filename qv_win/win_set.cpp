#include "qv_win/win_set.h"

#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/param_edit.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set);

void win_set::OnInit()
{
    btn_enter_param = param_widget<qvbtn2>(p_xwin, "btn_enter_param");
}

void win_set::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set::OnClicked() name=%s", btn->name().c_str());
    const uint8_t state = g_mac_state.get().mac_state;
    const bool busy = state == MAC_STATE_RUNNING || state == MAC_STATE_MOVING;
    if (btn == btn_enter_param && !busy && app)
        app->show_win("win_set_param_emb");
}
