// win_main_emb_devide: the main window's split page (sub-page
// VIEW_EMB_DEVIDE). The design browser decodes the chosen design for
// splitting and asks for this page; the operator moves the split point
// with the step keys, chooses which part shows in colour (the rest is
// white in the preview, which the main window shows as its work image)
// and saves both parts as new designs, or goes back to the browser.
// A split point that leaves a part empty saves nothing and says so.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win_main_base.h"

class qvbtn2;
class xtxt;

// Texts of the page.
enum : int {
    TEXT_DEVIDE_POINT_OUTSIDE = 63133,  // "Move the split point into the design first"
};

constexpr uint32_t DEVIDE_STEP_DEFAULT = 2000;
constexpr uint32_t DEVIDE_STEP_MAX = 10000;

class win_main_emb_devide : public win_main_base
{
public:
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    uint32_t devide_define_value = DEVIDE_STEP_DEFAULT;  // step of the left and right keys
    uint32_t devide_stitches = 0;                        // the split point and mode last drawn
    uint16_t devide_mode = 0;

    qvbtn2* btn_devide_left = nullptr;
    xtxt* txt_devide_stitch_devide = nullptr;
    xtxt* txt_devide_stitch_totle = nullptr;
    qvbtn2* btn_devide_value = nullptr;
    qvbtn2* btn_devide_right = nullptr;
    qvbtn2* btn_devide_F1000 = nullptr;
    qvbtn2* btn_devide_F100 = nullptr;
    qvbtn2* btn_devide_F10 = nullptr;
    qvbtn2* btn_devide_emb_front = nullptr;
    qvbtn2* btn_devide_emb_back = nullptr;
    qvbtn2* btn_devide_1000 = nullptr;
    qvbtn2* btn_devide_100 = nullptr;
    qvbtn2* btn_devide_10 = nullptr;
    qvbtn2* btn_devide_back = nullptr;
    qvbtn2* btn_devide_save = nullptr;

private:
    void show_mode();
    void show_point();
    void draw_preview();
    // The split point moved by delta, held to 0 .. the design's total.
    void move_point(int64_t delta);
    void edit_step();
    void save();
};
