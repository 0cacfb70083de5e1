/*
 * Turns key presses into the board's motor, shaft and encoder test commands and shows the speeds
 * and counts it reports. OnClicked reads the board's test mode to choose between start and stop,
 * and run_on looks at the mode again before sending. Readings come back through g_mac_state:
 * OnPaint compares them with the copies OnShow took and redraws on a difference. The window keeps
 * no record of a running test, so OnHide also goes by the board's mode.
 */
#include "qv_win/win_set_test_axis.h"

#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_kit.h"
#include "qv_win/win_set_test_input.h"
#include "qv_zpp/e_pop_type.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

QV_REGISTER_WIN(win_set_test_axis);

namespace
{

// The board's test modes.
enum : uint8_t {
    MODE_NONE = 0,
    MODE_X_MOTOR = 1,
    MODE_Y_MOTOR = 2,
    MODE_MAIN_SHAFT = 3,
};
// The main-shaft test's argument.
enum : uint8_t {
    SHAFT_STOP = 0,
    SHAFT_START = 1,
    SHAFT_FASTER = 2,
    SHAFT_SLOWER = 3,
};

uint8_t board_test_mode()
{
    return g_mac_state.get().test_mode;
}

void show_number(xtxt* t, unsigned v)
{
    if (t)
        t->set_txt(std::to_string(v));
}

}  // namespace

void win_set_test_axis::OnInit()
{
    xobj* root = p_xwin;
    btn_return = set_widget<qvbtn2>(root, "btn_return");
    btn_x_motor_left = set_widget<qvbtn2>(root, "btn_x_motor_left");
    btn_x_motor_right = set_widget<qvbtn2>(root, "btn_x_motor_right");
    btn_x_motor = set_widget<qvbtn2>(root, "btn_x_motor");
    btn_y_motor_left = set_widget<qvbtn2>(root, "btn_y_motor_left");
    btn_y_motor_right = set_widget<qvbtn2>(root, "btn_y_motor_right");
    btn_y_motor = set_widget<qvbtn2>(root, "btn_y_motor");
    btn_axis_speed_left = set_widget<qvbtn2>(root, "btn_axis_speed_left");
    btn_axis_speed_right = set_widget<qvbtn2>(root, "btn_axis_speed_right");
    btn_axis_speed = set_widget<qvbtn2>(root, "btn_axis_speed");
    btn_qep = set_widget<qvbtn2>(root, "btn_qep");
    btn_axis_100 = set_widget<qvbtn2>(root, "btn_axis_100");
    btn_axis_202 = set_widget<qvbtn2>(root, "btn_axis_202");
    txt_axis_custom = set_widget<qvbtn2>(root, "txt_axis_custom");
    btn_axis_custom = set_widget<qvbtn2>(root, "btn_axis_custom");
    txt_x_motor = set_widget<xtxt>(root, "txt_x_motor");
    txt_y_motor = set_widget<xtxt>(root, "txt_y_motor");
    txt_axis_speed = set_widget<xtxt>(root, "txt_axis_speed");
    txt_axis_speedding = set_widget<xtxt>(root, "txt_axis_speedding");
    txt_qep = set_widget<xtxt>(root, "txt_qep");
    txt_qep_zero = set_widget<xtxt>(root, "txt_qep_zero");
}

// The motor values go back to 127 and the custom angle to 0 at each showing, so earlier choices
// are not kept. The board's readings are copied and drawn here because OnPaint redraws just on a
// difference.
void win_set_test_axis::OnShow()
{
    win_set_test_input::mark_tab_of("win_set_test_axis");
    const _MAC_STATE st = g_mac_state.get();
    x_moto_val = y_moto_val = AXIS_MOTOR_VAL_MAX;
    axis_speeding_val = st.test_maxis_speeding;
    axis_speed_val = st.test_maxis_speed;
    // Narrowed to the field's eight bits: a count of 300 is kept and shown as 44.
    qep_zero_val = static_cast<uint8_t>(st.test_qep_zero);
    qep_line_val = st.test_qep_line;
    axis_custom_val = 0;
    show_number(txt_x_motor, x_moto_val);
    show_number(txt_y_motor, y_moto_val);
    show_speeds();
    show_qep();
    if (txt_axis_custom)
        txt_axis_custom->set_txt("0");
}

void win_set_test_axis::show_speeds()
{
    show_number(txt_axis_speedding, axis_speeding_val);
    show_number(txt_axis_speed, axis_speed_val);
}

void win_set_test_axis::show_qep()
{
    show_number(txt_qep_zero, qep_zero_val);
    show_number(txt_qep, qep_line_val);
}

void win_set_test_axis::OnPaint()
{
    const _MAC_STATE st = g_mac_state.get();
    if (axis_speeding_val != st.test_maxis_speeding || axis_speed_val != st.test_maxis_speed) {
        axis_speeding_val = st.test_maxis_speeding;
        axis_speed_val = st.test_maxis_speed;
        show_speeds();
    }
    // The board's count is narrowed before comparing, as it was when stored. Without the cast a
    // count of 300 would differ from the stored 44 at each pass and redraw the labels without end.
    if (qep_zero_val != static_cast<uint8_t>(st.test_qep_zero) || qep_line_val != st.test_qep_line) {
        qep_zero_val = static_cast<uint8_t>(st.test_qep_zero);
        qep_line_val = st.test_qep_line;
        show_qep();
    }
}

// Picks the stop by the mode the board reports now. A motor test stops with value 0, the shaft
// with SHAFT_STOP; in another mode nothing is sent.
void win_set_test_axis::OnHide()
{
    switch (board_test_mode()) {
    case MODE_MAIN_SHAFT: SendSingleToBoardCmd(CMD1_TEST, TEST_MAIN_SHAFT, SHAFT_STOP, 1, true); break;
    case MODE_Y_MOTOR: SendSingleToBoardCmd(CMD1_TEST, TEST_Y_MOTOR, 0, 1, true); break;
    case MODE_X_MOTOR: SendSingleToBoardCmd(CMD1_TEST, TEST_X_MOTOR, 0, 1, true); break;
    default: break;
    }
}

// mode is the state the board must be in for the command to go out: MODE_NONE to start something,
// the test's own mode to stop it. On a mismatch nothing is sent and the key just becomes usable
// again.
void win_set_test_axis::run_on(qvbtn2* key, uint8_t mode, uint8_t cmd1, uint8_t cmd2, uint32_t value,
                               uint16_t nbyte)
{
    if (key)
        key->set_state(QV_STATE_DISABLE);
    if (board_test_mode() == mode)
        SendSingleToBoardCmd(cmd1, cmd2, value, nbyte, true);
    if (key)
        key->set_state(QV_STATE_DEFAULT);
}

void win_set_test_axis::OnClicked(xobj* btn, uint32_t)
{
    if (!btn)
        return;
    log::d("win_set_test_axis::OnClicked() -> name=%s", btn->name().c_str());
    const uint8_t mode = board_test_mode();
    if (btn == btn_return) {
        if (mode == MODE_NONE && app)
            app->show_win("win_set");
    } else if (btn == btn_x_motor || btn == btn_y_motor) {
        const bool x = btn == btn_x_motor;
        // own is the mode that means this key's test is running. While the other motor's test
        // runs, the start path is taken and run_on drops the command, as the board is not at
        // MODE_NONE.
        const uint8_t own = x ? MODE_X_MOTOR : MODE_Y_MOTOR, test = x ? TEST_X_MOTOR : TEST_Y_MOTOR;
        // its own test stops, a free board starts it
        if (mode == own)
            run_on(static_cast<qvbtn2*>(btn), own, CMD1_TEST, test, 0, 1);
        else
            run_on(static_cast<qvbtn2*>(btn), MODE_NONE, CMD1_TEST, test, x ? x_moto_val : y_moto_val, 1);
    } else if (btn == btn_x_motor_left || btn == btn_x_motor_right) {
        // The bounds are tested before the step, since the value is an unsigned byte and 0 less
        // one would wrap to 255. A new value goes out with the next start, not to a running test.
        if (btn == btn_x_motor_left && x_moto_val > 0)
            x_moto_val--;
        else if (btn == btn_x_motor_right && x_moto_val < AXIS_MOTOR_VAL_MAX)
            x_moto_val++;
        show_number(txt_x_motor, x_moto_val);
    } else if (btn == btn_y_motor_left || btn == btn_y_motor_right) {
        if (btn == btn_y_motor_left && y_moto_val > 0)
            y_moto_val--;
        else if (btn == btn_y_motor_right && y_moto_val < AXIS_MOTOR_VAL_MAX)
            y_moto_val++;
        show_number(txt_y_motor, y_moto_val);
    } else if (btn == btn_axis_speed_left || btn == btn_axis_speed_right) {
        const uint16_t speed = g_mac_state.get().test_maxis_speed;
        const bool free = mode == MODE_NONE || mode == MODE_MAIN_SHAFT;
        // The limits apply to the reported setting before the step: at 1499 a raise still goes
        // out, at 1500 it does not; at 101 a lowering goes out, at 100 it does not. The label
        // follows once OnPaint sees the new setting.
        if (btn == btn_axis_speed_right && free && speed <= AXIS_SPEED_UP_LIMIT)
            SendSingleToBoardCmd(CMD1_TEST, TEST_MAIN_SHAFT, SHAFT_FASTER, 1, true);
        else if (btn == btn_axis_speed_left && free && speed > AXIS_SPEED_DOWN_LIMIT)
            SendSingleToBoardCmd(CMD1_TEST, TEST_MAIN_SHAFT, SHAFT_SLOWER, 1, true);
    } else if (btn == btn_axis_speed) {
        if (mode == MODE_MAIN_SHAFT)
            run_on(btn_axis_speed, MODE_MAIN_SHAFT, CMD1_TEST, TEST_MAIN_SHAFT, SHAFT_STOP, 1);
        else
            run_on(btn_axis_speed, MODE_NONE, CMD1_TEST, TEST_MAIN_SHAFT, SHAFT_START, 1);
    } else if (btn == btn_qep) {
        run_on(btn_qep, MODE_NONE, CMD1_TEST, TEST_ENCODER, 0, 0);
    } else if (btn == btn_axis_100) {
        run_on(btn_axis_100, MODE_NONE, CMD1_OPERATE, OP_SHAFT_TO_ANGLE, 100, 2);
    } else if (btn == btn_axis_202) {
        run_on(btn_axis_202, MODE_NONE, CMD1_OPERATE, OP_SHAFT_TO_ANGLE, 200, 2);
    } else if (btn == btn_axis_custom) {
        run_on(btn_axis_custom, MODE_NONE, CMD1_OPERATE, OP_SHAFT_TO_ANGLE, axis_custom_val, 2);
    } else if (btn == txt_axis_custom) {
        // The pop-up gets the address of axis_custom_val, so KBD_UINT16 has to match the field's
        // type. The shaft does not turn until btn_axis_custom is clicked, which sends the angle in
        // two bytes because 359 does not fit in one.
        if (app)
            app->show_pop(e_number, KBD_UINT16, &axis_custom_val, AXIS_ANGLE_MAX, 0, 0);
        txt_axis_custom->set_txt(std::to_string(axis_custom_val));
    }
}
