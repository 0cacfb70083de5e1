// win_set_test_input: the input test, and the host of the test windows'
// tabs (the shared block "share/test_tab.xml" that this window builds, so
// that their clicks come here whichever test window shows them). It shows
// the sensors the board reports (limit switches, hook, trimmer, light
// barrier) and moves the frame while an arrow is held: the press starts the
// move, the first paint pass that sees the arrow released stops it, and so
// does a busy machine (which also disables the arrows) or leaving the
// window. The settings hub opens it; it goes back there.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "qv_zpp/win.h"

class qvbtn2;
class xtxt;

enum ENUM_TEST_FACT_KEY : uint8_t {
    TEST_FACT_KEY_NULL = 0,
    TEST_FACT_KEY_UP = 1,
    TEST_FACT_KEY_LEFT = 2,
    TEST_FACT_KEY_RIGHT = 3,
    TEST_FACT_KEY_BOTTOM = 4,
};

// Texts of an input bit: set, clear.
constexpr int TEXT_INPUT_SET = 80069;
constexpr int TEXT_INPUT_CLEAR = 80070;

class win_set_test_input : public win
{
public:
    static win_set_test_input* CreateSlef(void*) { return new win_set_test_input(); }

    void OnInit() override;
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override;
    void OnExit() override { stop_dir_move(); }
    void OnPressed(xobj* btn, uint32_t param2) override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    // A running move stopped (8, 128); nothing when none runs.
    void stop_dir_move();
    // The tab of that test window selected (disabled), the others not: the
    // other test windows call it as they are shown, whoever showed them.
    static void mark_tab_of(const std::string& window);

    qvbtn2* btn_input = nullptr;
    qvbtn2* btn_output = nullptr;
    qvbtn2* btn_axis = nullptr;
    qvbtn2* btn_nose = nullptr;
    qvbtn2* btn_return = nullptr;
    uint16_t test_input = 0;  // the input word last shown
    xtxt* txt_xp_limit = nullptr;
    xtxt* txt_yp_limit = nullptr;
    xtxt* txt_xn_limit = nullptr;
    xtxt* txt_yn_limit = nullptr;
    xtxt* txt_hook = nullptr;
    xtxt* txt_trim = nullptr;
    xtxt* txt_grating = nullptr;
    qvbtn2* btn_dir_up = nullptr;
    qvbtn2* btn_dir_left = nullptr;
    qvbtn2* btn_dir_right = nullptr;
    qvbtn2* btn_dir_bottom = nullptr;
    ENUM_TEST_FACT_KEY m_dir_factkey = TEST_FACT_KEY_NULL;

private:
    void show_inputs();
};
