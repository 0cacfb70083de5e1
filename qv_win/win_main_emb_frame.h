// win_main_emb_frame: the main window's hoop page (sub-page
// VIEW_EMB_FRAME). Two views: the built-in list (twelve fixed hoop kinds)
// and the added list (twelve slots the operator defines by teaching: the
// frame is jogged to the hoop's right, bottom, left and top limits and the
// page works out its size and centre). Choosing a hoop sends its record and
// the hoop-kind command to the board and rebuilds the loaded design for it;
// teaching and deleting change the hoop table, saved to the frame
// parameter file. A list button may show a picture of its hoop chosen from
// a U-disk (the configuration entries "绣框%03d" and "新增绣框%03d").
//
// The implementation: win_main_emb_frame.cpp (lists, pictures, paint) and
// win_main_emb_frame_keys.cpp (keys, teaching, save, delete).
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "lv_ctl/xobj.h"
#include "qv_win/frame_rules.h"
#include "qv_win/win_main_base.h"

class qvbtn2;
class xcanvas;
class xcont;
class ximg;
class ximg_mult;
class xtxt;

enum ENUM_FRAME_VIEW : uint8_t {
    FRAME_WIN_NULL = 0,
    FRAME_WIN_CONFIG = 1,  // the built-in list
    FRAME_WIN_ADD = 2,     // the added list and its teaching
};

enum ENUM_GATHER_FARME_VIEW : uint8_t {
    GATHER_FRAME_MAIN = 0,         // the added list
    GATHER_FRAME_SELECT_MODE = 1,  // the shape
    GATHER_FRAME_GAHTERING = 2,    // the four limits
    GATHER_FRAME_COMPLETE = 3,     // the result
};

enum ENUM_GATHER_FRAME_FACT_KEY : uint8_t {
    GATHER_FRAME_FACT_KEY_NULL = 0,
    GATHER_FRAME_FACT_KEY_UP = 1,
    GATHER_FRAME_FACT_KEY_LEFT = 2,
    GATHER_FRAME_FACT_KEY_RIGHT = 3,
    GATHER_FRAME_FACT_KEY_BOTTOM = 4,
};

class win_main_emb_frame : public win_main_base
{
public:
    ~win_main_emb_frame() override;
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnPressed(win* p_win, xobj* btn, uint32_t xy) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    void show_win_main_hoop_config();
    void show_win_main_hoop_add();
    void paint_win_main_hoop_add();
    void click_win_main_hoop_config(xobj* btn);
    void click_win_main_hoop_add(xobj* btn);
    void create_frame_img();
    void create_add_frame_img();
    void repaint_frame_img();
    void repaint_add_frame_img();

    ENUM_FRAME_VIEW old_frame_view = FRAME_WIN_CONFIG;
    xsub* sub_hoop_config = nullptr;
    xsub* sub_hoop_add = nullptr;
    qvbtn2* btn_frame_config = nullptr;
    qvbtn2* btn_frame_add = nullptr;
    ENUM_GATHER_FARME_VIEW m_gather_view = GATHER_FRAME_MAIN;
    ENUM_GATHER_FARME_VIEW m_old_gather_view = GATHER_FRAME_MAIN;
    ENUM_GATHER_FARME_MODE m_gather_mode = FRAME_SQUARE;
    ENUM_GATHER_FRAME_FACT_KEY m_dir_factkey = GATHER_FRAME_FACT_KEY_NULL;
    uint8_t gather_frame_step = 0;
    xcont* cont_gather_main = nullptr;
    xcont* cont_gather_select_mode = nullptr;
    xcont* cont_gather_gathering = nullptr;
    xcont* cont_gather_complete = nullptr;
    qvbtn2* btn_gahter_frame_square = nullptr;
    qvbtn2* btn_gahter_frame_rounded = nullptr;
    qvbtn2* btn_gahter_frame_circle = nullptr;
    int gather_value[4] = {};  // mm: right x, bottom y, left x, top y
    int32_t x_size = 0, y_size = 0, x_center = 0, y_center = 0;
    xtxt* txt_gather_step_right = nullptr;
    xtxt* txt_gather_step_bottom = nullptr;
    xtxt* txt_gather_step_left = nullptr;
    xtxt* txt_gather_step_top = nullptr;
    ximg_mult* img_mult_gather_dir = nullptr;
    qvbtn2* btn_gather_frame_dir_up = nullptr;
    qvbtn2* btn_gather_frame_dir_left = nullptr;
    qvbtn2* btn_gather_frame_dir_move_low = nullptr;
    qvbtn2* btn_gather_frame_dir_move_high = nullptr;
    qvbtn2* btn_gather_frame_dir_right = nullptr;
    qvbtn2* btn_gather_frame_dir_bottom = nullptr;
    ximg_mult* img_arrow_left = nullptr;
    ximg_mult* img_arrow_up = nullptr;
    ximg_mult* img_arrow_right = nullptr;
    ximg_mult* img_arrow_bottom = nullptr;
    xtxt* txt_gather_x_center = nullptr;
    xtxt* txt_gather_x_size = nullptr;
    xtxt* txt_gather_y_center = nullptr;
    xtxt* txt_gather_y_size = nullptr;
    xtxt* txt_gather_x_center_unit = nullptr;
    xtxt* txt_gather_x_size_unit = nullptr;
    xtxt* txt_gather_y_center_unit = nullptr;
    xtxt* txt_gather_y_size_unit = nullptr;
    qvbtn2* btn_emb_frame_back = nullptr;
    qvbtn2* btn_emb_frame_delete = nullptr;
    qvbtn2* btn_emb_frame_png = nullptr;
    qvbtn2* btn_emb_frame_edit = nullptr;
    qvbtn2* btn_emb_frame_next = nullptr;
    qvbtn2* btn_emb_frame_save = nullptr;

    static ENUM_FRAME_VIEW frame_view;  // the view to show
    static uint8_t note_frame_type;     // the board's hoop when a list was shown or a hoop chosen
    static uint8_t gather_frame_type;   // the slot being taught
    static uint8_t m_frame_png_id;      // shape picture of the selected added hoop
    static bool g_creat_frame_status;   // the lists' pictures still to be loaded
    static bool g_creat_add_frame_status;
    static qvbtn2* btn_frame[FRAME_LIST_BUTTONS];
    static qvbtn2* btn_add_frame[FRAME_LIST_BUTTONS];
    static ximg* img_mult_frame[FRAME_LIST_BUTTONS];
    static ximg_mult* img_mult_add_frame[FRAME_LIST_BUTTONS];
    static xcanvas* s_frame_cvs[FRAME_LIST_BUTTONS];
    static xcanvas* s_add_frame_cvs[FRAME_LIST_BUTTONS];

private:
    void init_win_main_hoop_config(xsub* p_ui);
    void init_win_main_hoop_add(xsub* p_ui);
    void hoop_keys(_QV_STATE del, _QV_STATE png, _QV_STATE edit, _QV_STATE save);
    void post_hoop(uint8_t kind);
    void show_step(int step);
    void on_back();
    void on_picture();
    void on_shape(ENUM_GATHER_FARME_MODE mode);
    void on_next();
    void on_save();
    void save_taught();
    void choose_selected();
    void on_delete();
    void switch_hoop(uint8_t kind);
    void jog_release();
};
