// win_set_test_axis: the axis test. The X and Y motor tests run with a
// value of 0..127 set on the window; the main-shaft test runs at the
// board's test speed, which the arrows raise and lower; the encoder test
// and the shaft turned to 100, 200 or a chosen angle. Every test needs the
// board's test mode free (no other test running); the window shows the
// shaft's speeds and the encoder counts the board reports. Leaving it stops
// a running test; its own return key leaves only while none runs. Reached
// through the test windows' tabs.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_zpp/win.h"

class qvbtn2;
class xtxt;

constexpr uint8_t AXIS_MOTOR_VAL_MAX = 127;
constexpr uint16_t AXIS_SPEED_UP_LIMIT = 1499;   // speed up while the setting is at most this
constexpr uint16_t AXIS_SPEED_DOWN_LIMIT = 100;  // speed down while it is above this
constexpr uint16_t AXIS_ANGLE_MAX = 359;

class win_set_test_axis : public win
{
public:
    static win_set_test_axis* CreateSlef(void*) { return new win_set_test_axis(); }

    void OnInit() override;
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    qvbtn2* btn_input = nullptr;  // the tabs are the input test window's
    qvbtn2* btn_output = nullptr;
    qvbtn2* btn_axis = nullptr;
    qvbtn2* btn_cut = nullptr;
    qvbtn2* btn_return = nullptr;
    uint8_t test_mode = 0;  // unused: the board's test mode decides
    uint8_t x_moto_val = AXIS_MOTOR_VAL_MAX;
    uint8_t y_moto_val = AXIS_MOTOR_VAL_MAX;
    uint16_t axis_speeding_val = 0;
    uint16_t axis_speed_val = 0;
    uint8_t qep_zero_val = 0;  // the low byte of the board's count
    uint16_t qep_line_val = 0;
    qvbtn2* btn_x_motor_left = nullptr;
    qvbtn2* btn_x_motor_right = nullptr;
    qvbtn2* btn_x_motor = nullptr;
    qvbtn2* btn_y_motor_left = nullptr;
    qvbtn2* btn_y_motor_right = nullptr;
    qvbtn2* btn_y_motor = nullptr;
    qvbtn2* btn_axis_speed_left = nullptr;
    qvbtn2* btn_axis_speed_right = nullptr;
    qvbtn2* btn_axis_speed = nullptr;
    qvbtn2* btn_qep = nullptr;
    qvbtn2* btn_axis_100 = nullptr;
    qvbtn2* btn_axis_202 = nullptr;
    qvbtn2* txt_axis_custom = nullptr;
    qvbtn2* btn_axis_custom = nullptr;
    uint16_t axis_custom_val = 0;
    xtxt* txt_x_motor = nullptr;
    xtxt* txt_y_motor = nullptr;
    xtxt* txt_axis_speed = nullptr;
    xtxt* txt_axis_speedding = nullptr;
    xtxt* txt_qep = nullptr;
    xtxt* txt_qep_zero = nullptr;

private:
    // The key disabled, the command sent and waited for when the board's
    // test mode is mode, the key enabled again.
    void run_on(qvbtn2* key, uint8_t mode, uint8_t cmd1, uint8_t cmd2, uint32_t value, uint16_t nbyte);
    void show_speeds();
    void show_qep();
};
