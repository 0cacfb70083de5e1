/*
 * Lets an operator fire single actuators of the machine, with the machine state as the gate. Each
 * repaint copies the busy state onto the five test keys, and a click reads that state again before
 * one command goes to the board. The tab strip is only marked here, and the return key leads back
 * to the settings hub.
 */
#include "qv_win/win_set_test_output.h"

#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_kit.h"
#include "qv_win/win_set_test_input.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set_test_output);

void win_set_test_output::OnInit()
{
    xobj* root = p_xwin;
    btn_return = set_widget<qvbtn2>(root, "btn_return");
    btn_test_hook = set_widget<qvbtn2>(root, "btn_test_hook");
    btn_test_trim = set_widget<qvbtn2>(root, "btn_test_trim");
    btn_test_lockline = set_widget<qvbtn2>(root, "btn_test_lockline");
    btn_test_push = set_widget<qvbtn2>(root, "btn_test_push");
    btn_test_lock = set_widget<qvbtn2>(root, "btn_test_lock");
}

void win_set_test_output::OnShow()
{
    win_set_test_input::mark_tab_of("win_set_test_output");
}

void win_set_test_output::OnPaint()
{
    // Read once so that all five keys get the same answer within one repaint.
    const bool busy = set_machine_busy(g_mac_state.get());
    for (qvbtn2* b : {btn_test_hook, btn_test_trim, btn_test_push, btn_test_lockline, btn_test_lock}) {
        if (busy)
            set_state_once(b, QV_STATE_DISABLE);
        else if (b && b->get_state() == QV_STATE_DISABLE)
            b->set_state(QV_STATE_DEFAULT);  // a key held down keeps its look
    }
}

void win_set_test_output::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_test_output::OnClicked() ->name=%s", btn->name().c_str());
    if (btn == btn_return) {
        if (app)
            app->show_win("win_set");
        return;
    }
    const struct {
        qvbtn2* key;
        uint8_t test;
    } tests[] = {
        {btn_test_hook, TEST_HOOK},          {btn_test_trim, TEST_TRIM}, {btn_test_push, TEST_PUSH},
        {btn_test_lockline, TEST_LOCK_LINE}, {btn_test_lock, TEST_LOCK},
    };
    // A key that was not found is null and cannot match, because btn was checked above.
    for (const auto& t : tests) {
        if (btn != t.key)
            continue;
        // an actuator fired while the machine sews or moves could hurt it
        if (set_machine_busy(g_mac_state.get())) {
            log::d("win_set_test_output: %s refused, the machine is busy", btn->name().c_str());
            return;
        }
        t.key->set_state(QV_STATE_DISABLE);
        SendSingleToBoardCmd(CMD1_TEST, t.test, 0, 0, true);
        // Provisional: if the machine has become busy meanwhile, the next OnPaint disables the key
        // again.
        t.key->set_state(QV_STATE_DEFAULT);
        return;
    }
}
