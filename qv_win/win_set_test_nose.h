// win_set_test_nose: the needle test. Shown, it puts the board into its
// needle test mode (and takes it out when hidden), each time once the
// window switch is drawn, since the command waits for the board; one key a
// needle of the head changes to that needle, the marker follows the needle
// the board reports, and a light under each needle tells the thread-break
// check of the current needle: green while the board's check flag is set,
// red while it is clear, grey otherwise. The lights are made once, for the
// needles counted at start-up; a needle the board reports beyond the
// needles shown or beyond the lights is ignored. Reached through the test
// windows' tabs; it goes back to the settings hub.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "lvgl/lvgl.h"
#include "qv_zpp/win.h"

class qvbtn2;
class xbtn_img;
class ximg_mult;

constexpr int NOSE_NEEDLES_MAX = 15;
// The lights: 12 x 12, five a row, their colours.
constexpr lv_coord_t NOSE_LED_SIZE = 12, NOSE_LED_X = 85, NOSE_LED_Y = 348, NOSE_LED_DX = 155,
                     NOSE_LED_DY = 119;
constexpr uint32_t NOSE_LED_IDLE = 0xD3D3D3, NOSE_LED_CHECK_SET = 0x008000, NOSE_LED_CHECK_CLEAR = 0xFF0000;

// The needle whose light was lit last (0 none); kept while the window is hidden.
extern uint8_t g_stitch_num;

class win_set_test_nose : public win
{
public:
    static win_set_test_nose* CreateSlef(void*) { return new win_set_test_nose(); }

    void OnInit() override;
    void OnShow() override;
    void OnPaint() override;
    void OnHide() override;
    void OnExit() override;
    void OnMsg(uint32_t param1, uint32_t param2, void* p_void) override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    int led_count() const { return m_led_count; }

    uint16_t m_cur_needle = 0;  // the needle marked (0 none)
    qvbtn2* btn_nose_test[NOSE_NEEDLES_MAX] = {};
    ximg_mult* img_mult_nose[NOSE_NEEDLES_MAX] = {};  // unused
    ximg_mult* img_cul_nose[NOSE_NEEDLES_MAX] = {};
    xbtn_img* btn_return = nullptr;
    lv_obj_t* led[NOSE_NEEDLES_MAX] = {};

private:
    // The needle's light in that colour; nothing for a needle without one.
    void set_led(int needle, uint32_t colour);
    void show_marker(int needle, bool show);
    // The board's needle test mode set as the window wants it.
    void follow_mode();

    int m_led_count = 0;         // lights made at start-up
    int m_shown = 0;             // needle keys shown
    bool m_mode_wanted = false;  // shown: the board in its needle test mode
    bool m_mode_on = false;      // what the board was told last
};
