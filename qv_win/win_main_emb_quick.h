// win_main_emb_quick: the main window's quick-move page (sub-page
// VIEW_EMB_QUICK): the hoop moves along the loaded design without sewing,
// by a number of stitches back or forward, to the previous or next colour,
// or floats forward or back at high or low speed until stopped. The panel
// works the target out from the stitch words and sends it as a
// frame-position record; in the high-speed float it also draws the track
// (10 ms a stitch) and sends the position the drawing reached (4/23). In
// outline mode a float follows the outline design throughout: its start
// point, its drawing, its end and the position it reports.
//
// The work page opens it (b_quick_status set, the board on method 1); its
// back key returns the board to normal embroidery.
//
// Threads: main-loop thread only (the animation callbacks run in the
// toolkit's timer handler on that thread).
#pragma once

#include <cstdint>
#include <string>

#include "qv_win/win_main_base.h"

class qvbtn2;
class xtxt;

class win_main_emb_quick : public win_main_base
{
public:
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    uint8_t val_mac_state = 0;
    uint32_t val_emb_quick_sti = 0;
    uint32_t val_new_quick_sti = 100;  // the stitch keys' step
    uint32_t val_old_quick_sti = 100;
    uint32_t val_emb_quick_col = 0;
    std::string str_val_col;
    lv_anim_t m_anim = {};
    // The stitch a high-speed float started from (its drawing counts from it).
    uint32_t m_float_from = 0;

    qvbtn2* txt_quick_needles = nullptr;
    qvbtn2* btn_needles_sub = nullptr;
    qvbtn2* btn_needles_add = nullptr;
    qvbtn2* btn_colors_sub = nullptr;
    qvbtn2* btn_colors_add = nullptr;
    xtxt* txt_quick_colors = nullptr;
    qvbtn2* btn_float_state_high = nullptr;
    qvbtn2* btn_float_state_low = nullptr;
    qvbtn2* btn_float_back = nullptr;
    qvbtn2* btn_float_stop = nullptr;
    qvbtn2* btn_float_start = nullptr;
    qvbtn2* btn_float_forward = nullptr;
    qvbtn2* btn_emb_quick_back = nullptr;
    lv_img_dsc_t m_quick_lv_dsc_draw = {};

    // The float's end sent from the drawing (the last animation step).
    void float_drawn_to(uint32_t v, bool forward);

private:
    bool click_moves(xobj* btn);
    bool click_methods(xobj* btn);
    void click_floats(xobj* btn);
    void show_method_keys();
    void float_back_high();
    void float_forward_high();
    void float_stop_high();
    void float_low(uint8_t run);
    void float_stop_low();
    void start_anim(int32_t from, int32_t to, lv_anim_exec_xcb_t cb);
    void on_back();
};

void anim_high_float_backward_cb(void* var, int32_t value);
void anim_high_float_forward_cb(void* var, int32_t value);
