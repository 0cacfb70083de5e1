// win_main_emb_combine: the main window's combine page (sub-page
// VIEW_EMB_COMBINE). The design browser records two to four designs in the
// combine job and asks for this page; the page decodes and draws each one
// into its own canvas and shows it as an image over the work image (which
// shows the grid of the 1000 x 672 mm work area). The operator selects one
// design or all, turns, mirrors and scales them (every change rebuilds the
// drawings), moves them with the held arrow keys or typed distances, lines
// them up in a row or a column, removes one, and saves them as one design.
// The placement rules are emb_combine_layout's.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "lvgl/lvgl.h"
#include "qv_win/emb_combine_layout.h"
#include "qv_win/win_main_base.h"

class qvbtn2;
class ximg;

// Texts of the page.
enum : int {
    TEXT_COMBINE_REMOVE = 60406,  // "Remove the selected design from the combination?"
};

class win_main_emb_combine : public win_main_base, public emb_combine_layout
{
public:
    using win_main_base::PostMsgToWin;

    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnHide(win* p_win) override;
    void OnExit(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnPressed(win* p_win, xobj* btn, uint32_t xy) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    // Each design's display canvas, image, position and texts.
    void main_win_combine_emb_init();
    // The work image's background: the work area's grid.
    void InitMemCombineImageBase();

    qvbtn2* btn_combine_left_rotate = nullptr;
    qvbtn2* btn_combine_right_rotate = nullptr;
    qvbtn2* txt_combine_angle = nullptr;
    qvbtn2* txt_combine_x_rate = nullptr;
    qvbtn2* txt_combine_y_rate = nullptr;
    qvbtn2* btn_combine_x_distance_sub = nullptr;
    qvbtn2* btn_combine_x_distance_add = nullptr;
    qvbtn2* txt_combine_x_distance = nullptr;
    qvbtn2* btn_combine_y_distance_sub = nullptr;
    qvbtn2* btn_combine_y_distance_add = nullptr;
    qvbtn2* txt_combine_y_distance = nullptr;
    qvbtn2* btn_combine_dir_up = nullptr;
    qvbtn2* btn_combine_dir_left = nullptr;
    qvbtn2* btn_combine_dir_right = nullptr;
    qvbtn2* btn_combine_dir_bottom = nullptr;
    qvbtn2* btn_combine_dir_move_low = nullptr;
    qvbtn2* btn_combine_dir_move_high = nullptr;
    qvbtn2* btn_combine_gap_x = nullptr;
    qvbtn2* btn_combine_gap_y = nullptr;
    qvbtn2* btn_combine_multsel = nullptr;
    qvbtn2* btn_combine_delete = nullptr;
    qvbtn2* btn_combine_back = nullptr;
    qvbtn2* btn_combine_save = nullptr;
    ximg* img_combine[COMBINE_MAX_DESIGNS] = {};
    lv_img_dsc_t qv_png_combine_imagex[COMBINE_MAX_DESIGNS] = {};

private:
    void bind_widgets();
    void hide_images();
    void place_image(int i);
    void show_selected_texts();
    ENUM_COMB_FACT_KEY arrow_of(const xobj* btn) const;
    qvbtn2* arrow_key(ENUM_COMB_FACT_KEY key) const;
    // Decodes and draws every design again; false (and back to the browser) when one fails.
    bool rebuild();
    bool refresh_values();
    void follow_gaps();
    void edit_angle();
    void edit_rate(bool x);
    void edit_distance(bool x);
    void remove_design();
    void save();
    void to_browser();
};
