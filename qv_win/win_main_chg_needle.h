// win_main_chg_needle: the main window's needle-change page (sub-page
// VIEW_CHG_NEEDLE): one key per needle of the machine (up to 15) and a
// marker on the current needle. A key sends the needle change to the board;
// the marker follows the needle the board reports, not the key pressed.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/quick_move_rules.h"
#include "qv_win/win_main_base.h"

class qvbtn2;
class ximg_mult;

// The needle key pressed last (0..14).
extern uint8_t g_stitch_val;

class win_main_chg_needle : public win_main_base
{
public:
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    qvbtn2* btn_needle[NEEDLES_MAX] = {};
    qvbtn2* btn_chg_needle_back = nullptr;
    uint8_t m_cur_needle = 0;  // the needle whose marker shows, 0 none
    ximg_mult* img_cur_needle[NEEDLES_MAX] = {};

private:
    void show_marker(uint8_t needle, bool show);
};
