// win_main_emb_colors: the main window's colours page (sub-page
// VIEW_EMB_COLORS). Two views: the colour order (the design's colour
// sequence, six segments a page, with needle, mode, laser mark and
// stitches; sixteen needle keys; float, low, replace, delete and laser
// keys) and the needle colours (a needle chooser and the 216-colour
// palette). While the page is shown the work image shows the design in the
// page's colours, rebuilt in the background after each change (the colour
// preview job this page drives), with the selected segment blinking every
// 1.5 s.
//
// Every change stays in the page's copies (sequence, laser values, needle
// colours) until save: the sequence with its laser values to the design
// record, its sidecar and the board; the needle colours to the embroidery
// parameters. Back leaves everything as it was.
//
// The implementation: win_main_emb_colors.cpp (page, blink, preview hooks),
// win_main_emb_colors_select.cpp (the colour order) and
// win_main_emb_colors_attr.cpp (the needle colours).
//
// Threads: main-loop thread only (the toolkit's timers and events run in
// its timer handler on that thread).
#pragma once

#include <cstdint>

#include "design/qv_color_preview.h"
#include "lv_ctl/xobj.h"
#include "machine/qv_laser_color.h"
#include "qv_ctl/qv_list.h"
#include "qv_win/emb_colors_rules.h"
#include "qv_win/win_main_base.h"

class qvbtn2;
class xcont;
class ximg;
class ximg_mult;
class xtxt;

enum ENUM_SET_COLOR_VIEW : uint8_t {
    MAIN_SET_COLOR_SELECT = 0,
    MAIN_SET_COLOR_ATTRIBUTE = 1,
};

constexpr uint32_t COLOR_BLINK_MS = 1500;

class win_main_emb_colors : public win_main_base, public color_preview
{
public:
    ~win_main_emb_colors() override;
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnShow(win* p_win) override;
    void OnHide(win* p_win) override;
    void OnPaint(win* p_win) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

    void show_win_main_set_colors();
    void show_win_main_needle_attribute();
    void click_win_main_set_colors(xobj* btn);
    void click_win_main_needle_attribute(xobj* btn);
    void set_color_draw(RECT cell, uint16_t index, uint16_t selected);
    void set_needle_attribute_draw(uint16_t index);
    void on_needle_chosen();

    // ---- blink --------------------------------------------------------------
    void start_color_blink(int index);
    void stop_color_blink();
    void stop_blink_timer_cb();
    void blink_tick();

    // ---- the preview job's timer --------------------------------------------
    void start_initmem_timer_if_needed() override;
    void stop_initmem_timer() override;
    void stop_initmem_timer_if_background_tab();
    void invalidate_color_sub_views_for_feedback();

    // The selected segment (none: COLORS_NO_SELECTION).
    int selection() const;

    ENUM_SET_COLOR_VIEW set_color_view = MAIN_SET_COLOR_SELECT;
    ENUM_SET_COLOR_VIEW old_set_color_view = MAIN_SET_COLOR_SELECT;
    xsub* sub_set_colors = nullptr;
    xsub* sub_attribute_colors = nullptr;
    qvbtn2* btn_select_color = nullptr;
    qvbtn2* btn_needle_attribute = nullptr;
    xtxt* txt_set_color_colors = nullptr;
    qvbtn2* btn_set_color_float = nullptr;
    qvbtn2* btn_set_color_low = nullptr;
    qvbtn2* btn_set_color_replace = nullptr;
    qvbtn2* btn_set_color_delete = nullptr;
    qvbtn2* btn_set_color_laser = nullptr;
    qvbtn2* btn_set_color_needle[COLORS_NEEDLE_KEYS] = {};
    ximg_mult* img_mult_set_color_needle[COLORS_NEEDLE_KEYS] = {};
    xtxt* txt_set_color_needle_bg[COLORS_NEEDLE_KEYS] = {};
    xtxt* txt_set_color_needle[COLORS_NEEDLE_KEYS] = {};
    qvbtn2* btn_set_color_back = nullptr;
    qvbtn2* btn_set_color_save = nullptr;
    xcont* cont_attribute_needle = nullptr;
    xcont* cont_attribute_color_mode = nullptr;
    lv_obj_t* dropdown_needle = nullptr;
    lv_obj_t* dropdown_color_mode = nullptr;
    lv_timer_t* m_initmem_timer = nullptr;
    bool m_replace_state = false;
    _LASER_COLOR_INFO m_session_laser_default = {};
    uint8_t m_set_color[COLORS_SEGMENTS] = {};
    uint32_t m_color_stitches[COLORS_SEGMENTS] = {};
    uint16_t m_needle_color[128] = {};
    // The page's copy of the segments' laser values (saved with the sequence).
    _LASER_COLOR_INFO m_laser_color[COLORS_SEGMENTS] = {};
    uint8_t attribute_needle_index = 0;
    char char_attribute_needle[10] = {};
    CList set_color_list = {};
    CList set_needle_attribute_list = {};
    qvbtn2* btn_list_row[COLORS_LIST_ROWS] = {};
    xtxt* txt_list_row_val[COLORS_LIST_ROWS] = {};
    xtxt* txt_list_row_bg[COLORS_LIST_ROWS] = {};
    xtxt* txt_list_row_mode[COLORS_LIST_ROWS] = {};
    xtxt* txt_list_row_stitch[COLORS_LIST_ROWS] = {};
    ximg* img_list_row_laser[COLORS_LIST_ROWS] = {};
    qvbtn2* btn_set_color_list_pre = nullptr;
    qvbtn2* btn_set_color_list_bck = nullptr;
    xtxt* txt_set_color_cur_page = nullptr;
    xtxt* txt_set_color_all_page = nullptr;
    xtxt* txt_attribute_needle_bg = nullptr;
    xtxt* txt_attribute_needle_info = nullptr;
    qvbtn2* btn_needle_attribute_list[COLORS_PALETTE_CELLS] = {};
    xtxt* txt_needle_attribute_list[COLORS_PALETTE_CELLS] = {};
    xtxt* txt_needle_attribute_bg_list[COLORS_PALETTE_CELLS] = {};
    qvbtn2* btn_needle_attribute_list_pre = nullptr;
    qvbtn2* btn_needle_attribute_list_bck = nullptr;
    xtxt* txt_needle_attribute_cur_page = nullptr;
    xtxt* txt_needle_attribute_all_page = nullptr;
    int m_blink_counter = 0;
    lv_timer_t* m_blink_timer = nullptr;

protected:
    void preview_overlay_visible(bool visible) override;
    void preview_invalidate_work() override;
    void preview_refresh_now() override;

private:
    void bind_select_view(xsub* p_ui);
    void bind_attribute_view(xsub* p_ui);
    void create_dropdowns();
    void show_needle_keys();
    void count_stitches();
    void init_color_list();
    void blank_row(int r);
    void paint_views();
    void on_save();
    void on_back();
    bool click_flags(xobj* btn);
    void click_needle(int needle);
    void on_delete();
    void on_laser();
    bool laser_popup(int sel);
    void show_attribute_needle();
    bool in_colour_page() const;
    // A swatch in an RRGGBB colour.
    static void show_swatch(xtxt* t, uint32_t rgb);
    // The previous or next page of list when btn is its key.
    static bool page_key(xobj* btn, xobj* pre, xobj* bck, CList* list);
};

extern "C" {
void win_main_emb_colors_blink_pause();
void win_main_emb_colors_blink_resume();
}
