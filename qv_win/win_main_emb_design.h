// win_main_emb_design: the main window's design-edit page (sub-page
// VIEW_EMB_DESIGN): the loaded design's quarter-turn direction and mirror,
// fine angle, X and Y scale, pull compensation and an array of repeats
// (grid or mirrored pair) with counts and spacing. The operator edits a
// copy of the design's record; only save rebuilds the design from its file
// with the new settings, rewrites its sidecar and sends it to the board.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "machine/qv_embinfo.h"
#include "qv_win/win_main_base.h"

class qvbtn2;
class ximg_mult;
class xtxt;

class win_main_emb_design : public win_main_base
{
public:
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    bool if_reset_img_draw = false;
    _EMB_BASE val_emb_info_base = {};   // the edited copy
    _EMB_BASE note_emb_info_base = {};  // what the fields show

    qvbtn2* btn_emb_left_rotate = nullptr;
    qvbtn2* btn_emb_right_rotate = nullptr;
    qvbtn2* btn_emb_array_left = nullptr;
    ximg_mult* img_emb_array = nullptr;
    qvbtn2* btn_emb_array_right = nullptr;
    qvbtn2* btn_emb_repair_sub = nullptr;
    qvbtn2* btn_emb_repair_add = nullptr;
    qvbtn2* btn_emb_x_sub = nullptr;
    qvbtn2* btn_emb_x_add = nullptr;
    qvbtn2* btn_emb_y_sub = nullptr;
    qvbtn2* btn_emb_y_add = nullptr;
    qvbtn2* btn_emb_x_distance_sub = nullptr;
    qvbtn2* btn_emb_x_distance_add = nullptr;
    qvbtn2* btn_emb_y_distance_sub = nullptr;
    qvbtn2* btn_emb_y_distance_add = nullptr;
    qvbtn2* txt_emb_angle = nullptr;
    qvbtn2* txt_emb_x_rate = nullptr;
    qvbtn2* txt_emb_y_rate = nullptr;
    qvbtn2* txt_emb_repair = nullptr;
    xtxt* txt_emb_repair_hint = nullptr;
    qvbtn2* txt_emb_x_count = nullptr;
    qvbtn2* txt_emb_y_count = nullptr;
    qvbtn2* txt_emb_x_distance = nullptr;
    qvbtn2* txt_emb_y_distance = nullptr;
    qvbtn2* btn_emb_design_back = nullptr;
    qvbtn2* btn_emb_design_save = nullptr;

private:
    void show_fields();
    bool click_popups(xobj* btn);
    bool click_steps(xobj* btn);
    void paint_repeat(bool x);
    void save(win* p_win);
};
