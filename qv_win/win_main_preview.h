// main_preview: the main window's work image and what lies over it. The
// image shows one of five layers over the design subsystem's pixel buffers
// (the design in the hoop, the sewing picture with its live track, the
// colours page's preview and its active colour, the split and combine
// preview); over it lie the hoop outline (red when the design would leave
// the hoop), the needle marker and the colours page's active-colour
// overlay. The colours page widens the image over the status column.
//
// In words: while sewing, after a thread break and during a stop the
// operator sees the sewing picture; at the end of the design, without work
// and before the first stitch the design placed in the hoop; the sewing
// picture stays through a stop (state 2) and the waiting state 5 after it.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "lvgl/lvgl.h"
#include "machine/qv_macstate.h"
#include "qv_win/win_main_base.h"

class ximg;
class xobj;

class main_preview
{
public:
    main_preview();
    ~main_preview();
    main_preview(const main_preview&) = delete;
    main_preview& operator=(const main_preview&) = delete;

    // Finds the work image and the hoop picture under the window's root,
    // builds the layers (none shown yet), the hoop outline, the needle
    // marker ("emb_track.png" of the window's picture folder) and the
    // colours page's objects, and records the image's place.
    void bind(xobj* root, lv_obj_t* root_obj, const char* marker_png);

    // The window is shown, hidden or reset to the work page.
    void on_show(const _MAC_STATE& st);
    // The layer for the state in which the window is shown.
    void choose_layer_on_show(const _MAC_STATE& st);
    void on_hide();
    void on_reset();

    // ---- the paint pass, in this order ------------------------------------------
    // The page switch of this pass (from, to): the colours page's complete
    // present on entering and leaving it.
    void note_switch(ENUM_SUB_VIEW from, ENUM_SUB_VIEW to);
    // The colours page's mask, wide layout and overlay for the shown page.
    void paint_colour_view();
    // The layer for a new machine state, page or outline mode.
    void choose_layer_on_paint(const _MAC_STATE& st, bool view_changed, bool outline_changed);
    // Before the page's paint: the colours page's present and the hoop
    // outline's visibility; true when the present after it is due.
    bool paint_before();
    void paint_after(bool armed);

    // The frame moved: the design in the hoop follows it.
    void follow_frame_move(const _MAC_STATE& st);
    // Places the needle marker at the track's needle while the machine runs.
    void drawembstitches(const _MAC_STATE& st);
    // The live track is drawn only into the sewing picture.
    bool shows_work_layer() const { return shows(&m_lv_dsc_work); }

    // ---- the quick-move page's picture ---------------------------------------------
    void snapshot_float_preview(const _MAC_STATE& st);
    void restore_float_preview_once(const _MAC_STATE& st);
    void apply_default_preview_layer(const char* reason, const _MAC_STATE& st);

private:
    bool is_preview_mac_state(const _MAC_STATE& st) const;
    int resolve_preview_render_mode(const _MAC_STATE& st) const;
    bool should_refresh_preview_layer(bool b_view_changed, bool b_outline_mode_changed) const;
    void apply_resolved_preview_mode(const _MAC_STATE& st, bool b_view_changed, bool b_outline_mode_changed);
    void apply_color_view_info_mask(bool enable);
    void apply_color_view_expanded_layout(bool enable);
    void apply_color_view_zoom(bool enable);
    const lv_img_dsc_t* shown_layer() const;
    bool shows(const lv_img_dsc_t* layer) const { return shown_layer() == layer; }
    // A layer other than the draw layer; the sewing picture, rendered
    // afresh when asked or when it was not shown.
    void show_layer(const lv_img_dsc_t* layer);
    void show_work_layer(bool re_render);
    void build_layers();
    void build_frame_canvas();
    void build_colour_view_objects();
    void record_default_layout();
    void colour_overlay_step();
    void colour_view_present_before(bool* armed);
    void colour_view_present_after(bool armed);
    void paint_frame_canvas();

    // ---- widgets and objects -------------------------------------------------------
    ximg* img_work = nullptr;
    ximg* img_frame_bg = nullptr;
    lv_obj_t* main_root_obj = nullptr;
    lv_obj_t* img_emb_track = nullptr;  // the needle marker
    lv_obj_t* canvas_frame = nullptr;
    lv_draw_rect_dsc_t img_dsc;
    lv_obj_t* color_view_info_mask = nullptr;
    lv_obj_t* color_zoom_clip_cont = nullptr;
    lv_obj_t* color_zoom_overlay_clip_cont = nullptr;
    lv_obj_t* color_view_widget_holder = nullptr;

    // ---- layers --------------------------------------------------------------------
    lv_img_dsc_t m_lv_dsc_draw = {};
    lv_img_dsc_t m_lv_dsc_work = {};
    lv_img_dsc_t m_lv_dsc_outline_preview = {};
    lv_img_dsc_t m_lv_dsc_color = {};
    lv_img_dsc_t m_lv_dsc_color_active = {};
    lv_img_dsc_t m_lv_dsc_devide_combine = {};

    // ---- state -----------------------------------------------------------------------
    bool color_view_info_mask_enabled = false;
    bool color_view_zoom_enabled = false;
    bool color_view_enter_need_full_present = false;
    bool color_view_leave_need_full_present = false;
    bool color_view_expanded_layout_enabled = false;
    uint8_t m_last_preview_mac_state = 255;
    bool m_preview_state_refresh_done = false;
    uint32_t m_last_preview_state_refresh_ms = 0;
    bool m_emb_wait_work_hold = false;
    bool m_emb_finished_flag = false;  // the last run reached the design's end
    bool m_float_preview_restore_enable = false;
    const lv_img_dsc_t* m_float_preview_dsc = nullptr;
    lv_obj_t* img_work_parent_default = nullptr;
    lv_obj_t* frame_bg_parent_default = nullptr;
    lv_coord_t img_work_x_default = 0, img_work_y_default = 0, img_work_w_default = 0, img_work_h_default = 0;
    lv_coord_t frame_bg_x_default = 0, frame_bg_y_default = 0;
    unsigned m_skip_log_ms = 0;
    bool m_skip_logged = false;
};
