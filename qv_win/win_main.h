// win_main: the operator's home screen and the window the panel shows while
// it sews: the title bar (shared with other windows), the design in its hoop
// (the work image with its preview layers), the status column kept in step
// with the machine, and eight sub-pages of which one is shown at a time. It
// hosts the sub-page objects, forwards its events to the shown one and
// performs the page switches.
//
// Other windows reach it by message to "win_main": 413 to 416 show the work,
// split, combine or frame page; 421 redraws the status column; 422 repaints
// it and the work image at once.
//
// The implementation is spread over win_main.cpp (window and title bar),
// win_main_paint.cpp (the paint pass), win_main_preview.cpp (preview layers
// and colour view) and win_main_status.cpp (status column and time).
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "machine/qv_macstate.h"
#include "qv_win/win.h"
#include "qv_win/win_main_base.h"
#include "qv_win/win_main_chg_needle.h"
#include "qv_win/win_main_emb_colors.h"
#include "qv_win/win_main_emb_combine.h"
#include "qv_win/win_main_emb_design.h"
#include "qv_win/win_main_emb_devide.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_main_emb_quick.h"

class qvbtn2;
class ximg;
class ximg_mult;
class xinclude;
class xline;
class xsub;
class xtxt;

// Messages of the window's own range.
enum : uint32_t {
    MSG_MAIN_CLOCK = 419,         // the title-bar clock
    MSG_MAIN_SPEED = 420,         // the work page's speed text
    MSG_MAIN_SHOW_STATUS = 421,   // the status column drawn whole
    MSG_MAIN_PAINT_STATUS = 422,  // the status column and the work image repainted now
};

// Colours of the status column's texts.
constexpr uint32_t STATUS_TEXT_NORMAL = 0x465274;
constexpr uint32_t STATUS_TEXT_MISSING = 0xFF0000;

class win_main : public win, public win_main_base
{
public:
    using win::PostMsgToWin;
    win_main();
    ~win_main() override;
    static win_main* CreateSlef(void* parent);

    void OnInit() override;
    void OnReset() override;
    void OnShow() override;
    void OnPaint() override;
    void OnPaintInclude(xinclude* inc) override;
    void OnHide() override;
    void OnExit() override;
    void OnPressed(xobj* btn, uint32_t xy) override;
    void OnClicked(xobj* btn, uint32_t param2) override;
    bool OnLvEvent(xobj* obj, lv_event_t* e) override;
    void OnMsg(uint32_t param1, uint32_t param2, void* p_void) override;

    // ---- the page table ---------------------------------------------------
    win_main_chg_needle m_sub_chg_needle;
    win_main_emb_design m_sub_emb_design;
    win_main_emb_colors m_sub_emb_colors;
    win_main_emb_frame m_sub_emb_frame;
    win_main_emb_main m_sub_emb_main;
    win_main_emb_quick m_sub_emb_quick;
    win_main_emb_devide m_sub_emb_devide;
    win_main_emb_combine m_sub_emb_combine;
    // The pages in ENUM_SUB_VIEW order; an entry may be replaced before
    // OnInit (tests).
    win_main_base* p_main_sub[VIEW_COUNT];
    win_main_base* shown_page() const { return p_main_sub[sub_view]; }
    // The switch to page n (see win_main_base::switch_page).
    bool switch_sub(ENUM_SUB_VIEW n);

    // ---- title bar --------------------------------------------------------
    // Shows the clock of the time t (UTC).
    void show_clock(time_t t);
    // The floating methods lock the menu and QR keys.
    void sync_float_title_btn_state(const _MAC_STATE& st);

    // ---- brightness -------------------------------------------------------
    // The backlight level of a setting written to the mapped backlight
    // file (the setting clamped to 0..100 first); false when it failed.
    static bool apply_brightness(long setting);
    // The stored brightness setting (text that is no number reads 0); false
    // when the configuration file cannot be opened.
    static bool stored_brightness(long* v);

    // ---- preview layers (win_main_preview.cpp) ----------------------------
    bool is_preview_mac_state() const;
    int resolve_preview_render_mode() const;
    bool should_refresh_preview_layer(bool b_view_changed, bool b_outline_mode_changed) const;
    void apply_resolved_preview_mode(bool b_view_changed, bool b_outline_mode_changed);
    void apply_default_preview_layer(const char* reason);
    void snapshot_float_preview();
    void restore_float_preview_once();
    void drawembstitches();
    void apply_color_view_info_mask(bool enable);
    void apply_color_view_expanded_layout(bool enable);
    void apply_color_view_zoom(bool enable);
    // The layer the work image shows (null: none yet).
    const lv_img_dsc_t* shown_layer() const;
    bool shows(const lv_img_dsc_t* layer) const { return shown_layer() == layer; }

    // ---- status column (win_main_status.cpp) ------------------------------
    void show_win_main_emb_info();
    void show_win_main_color_info();
    void show_win_main_coor_info();
    void paint_win_main_emb_info();
    void paint_win_main_color_info();
    void log_state();
    void paint_win_main_coor_info();
    void paint_win_main_draw_sti(bool is_write_display_memory);
    void show_angle_and_needle();

    // ---- time accounting, for the renderer and the pages ------------------
    static void clear_pattern_work_sti();
    static void paint_add_sti_len(int16_t dx, int16_t dy);
    static void paint_sub_sti_len(int16_t dx, int16_t dy);
    static float get_adjusted_time();
    static void update_emb_total_time(uint32_t total_sec);
    static uint32_t get_estimated_remaining_time_sec_ui();

    // ---- shared with the pages ---------------------------------------------
    static ximg_mult* img_mult_signal;
    static lv_obj_t* img_emb_track;
    static uint32_t cut_screen;
    static uint32_t get_work_time, get_work_time_bak, get_emb_all_time;
    static xtxt* txt_emb_total;
    static xtxt* txt_sti_cur;
    static xtxt* txt_col;
    static bool m_float_preview_restore_enable;
    static const lv_img_dsc_t* m_float_preview_dsc;
    // The window's clock in milliseconds (ms() of the foundation; tests put
    // a clock of their own here).
    static unsigned (*s_clock_ms)();

    // ---- layers -------------------------------------------------------------
    lv_img_dsc_t m_lv_dsc_draw = {};
    lv_img_dsc_t m_lv_dsc_work = {};
    lv_img_dsc_t m_lv_dsc_outline_preview = {};
    lv_img_dsc_t m_lv_dsc_color = {};
    lv_img_dsc_t m_lv_dsc_color_active = {};
    lv_img_dsc_t m_lv_dsc_devide_combine = {};
    // Shows a layer other than the draw layer (see win_main_preview.cpp).
    void show_layer(const lv_img_dsc_t* layer);
    void show_work_layer(bool re_render);

    // ---- widgets --------------------------------------------------------------
    xinclude* include_title = nullptr;
    qvbtn2* btn_scr = nullptr;
    qvbtn2* btn_wifiQR = nullptr;
    qvbtn2* btn_menu = nullptr;
    ximg_mult* img_mult_menu = nullptr;
    xtxt* txt_month = nullptr;
    xtxt* txt_year = nullptr;
    xtxt* txt_time = nullptr;
    xtxt* txt_week = nullptr;
    ximg* img_frame_bg = nullptr;
    xtxt* txt_emb_name = nullptr;
    xtxt* txt_emb_name_dbid = nullptr;
    xtxt* txt_emb_rect = nullptr;
    xtxt* txt_needle = nullptr;
    xtxt* txt_main_angle = nullptr;
    xtxt* txt_sti_tol = nullptr;
    xline* line_sti_line = nullptr;
    xtxt* txt_tol_time = nullptr;
    ximg_mult* img_mult_mac_state = nullptr;
    xtxt* txt_mac_state = nullptr;
    xtxt* txt_col_last = nullptr;
    xtxt* txt_col_curr = nullptr;
    xtxt* txt_col_next = nullptr;
    xtxt* txt_frame_name = nullptr;
    xtxt* txt_frame_rect = nullptr;
    xtxt* txt_ax = nullptr;
    xtxt* txt_ay = nullptr;
    xtxt* txt_px = nullptr;
    xtxt* txt_py = nullptr;
    ximg* img_work = nullptr;
    xsub* sub_containers[VIEW_COUNT] = {};

    // ---- values last shown in the status column -------------------------------
    uint8_t old_emb_status = 0;
    uint16_t cur_color_bak = 0;
    uint32_t val_emb_info_wide = 0, val_emb_info_high = 0, val_emb_info_sti = 0, val_emb_info_col = 0;
    uint32_t val_emb_info_st_totle = 0;
    uint8_t val_emb_mac_state = 0;
    uint8_t m_logged_mac_state = 0xFF;  // the state of the last "[MAIN] machine state" line
    uint16_t val_emb_color_index = 0;
    uint8_t val_frame_type = 0;
    uint32_t val_frame_wide = 0, val_frame_high = 0;
    int32_t val_coor_ax = 0, val_coor_ay = 0, val_coor_px = 0, val_coor_py = 0;
    uint16_t val_main_angle = 0;
    uint8_t val_mac_needle = 0;

    // ---- colour view and preview-layer state -----------------------------------
    lv_obj_t* color_view_info_mask = nullptr;
    lv_obj_t* color_zoom_clip_cont = nullptr;
    lv_obj_t* color_zoom_overlay_clip_cont = nullptr;
    bool color_view_info_mask_enabled = false;
    bool color_view_zoom_enabled = false;
    bool color_view_enter_need_full_present = false;
    bool color_view_leave_need_full_present = false;
    lv_obj_t* color_view_widget_holder = nullptr;
    bool m_color_view_widgets_parked = false;
    uint8_t m_last_preview_mac_state = 255;
    bool m_preview_state_refresh_done = false;
    uint32_t m_last_preview_state_refresh_ms = 0;
    bool m_emb_wait_work_hold = false;
    lv_obj_t* main_root_obj = nullptr;
    lv_obj_t* img_work_parent_default = nullptr;
    lv_obj_t* frame_bg_parent_default = nullptr;
    lv_coord_t img_work_x_default = 0, img_work_y_default = 0, img_work_w_default = 0, img_work_h_default = 0;
    lv_coord_t frame_bg_x_default = 0, frame_bg_y_default = 0;
    bool color_view_expanded_layout_enabled = false;

    // ---- hoop outline ------------------------------------------------------------
    lv_draw_rect_dsc_t img_dsc;
    lv_obj_t* canvas_frame = nullptr;

    // The machine state of this paint pass, read once as one record (by the
    // title bar's paint when it comes first, else by OnPaint); the pages
    // take it from here.
    _MAC_STATE m_st = {};
    const _MAC_STATE& pass_state() const { return m_st; }
    // The state a paint pass last saw (for the step that reacts to changes).
    bool m_outline_seen = false;

private:
    void bind_widgets();
    void bind_pages();
    void read_settings();
    void on_menu_key();
    void on_wifi_qr_key();
    void show_status_whole();
    void show_remaining_time();
    void show_remaining_time_if_changed();
    void show_colour_segments();
    void paint_status_now();
    // The paint pass's steps (win_main_paint.cpp).
    void paint_outline_recovery();
    bool paint_pending_switch();
    void paint_frame_canvas();
    void paint_mouse_trace(unsigned started);
    // The preview's building blocks (win_main_preview.cpp).
    void build_layers();
    void build_frame_canvas();
    void build_colour_view_objects();
    void record_default_layout();
    void choose_layer_on_show();
    void choose_layer_on_paint(bool view_changed, bool outline_changed);
    void colour_overlay_step();
    void colour_view_present_before(bool* armed);
    void colour_view_present_after(bool armed);

    bool m_st_fresh = false;  // m_st was read by the title bar's paint of this pass
    unsigned m_clock_since = 0;
    bool m_clock_started = false;
    unsigned m_outline_try_ms = 0;
    bool m_outline_tried = false;
    unsigned m_skip_log_ms = 0;
    bool m_skip_logged = false;
};

// The single main window (null until it is constructed).
extern win_main* g_p_win_main;
