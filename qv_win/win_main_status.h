// main_status_column: the main window's status column and design line: the
// machine state with its picture, the design's name and size, stitches
// sewn and in all, the colour counter with the previous, current and next
// colour segment, the hoop and its size, the frame position, the needle,
// the main-shaft angle and the time left. The show functions draw every
// field; the paint functions redraw a field only when its value differs
// from the one last shown. A machine-state change also counts thread
// breaks and finished designs, beeps and saves the statistics (the shell
// itself raises the thread-break error).
//
// Stitch counts are the design's stitches (cur_stitches of its record) and
// the stitches the live track has passed; the board's word index is shown
// nowhere.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "machine/qv_macstate.h"

class main_preview;
class ximg_mult;
class xline;
class xobj;
class xtxt;

// Colours of the status column's texts.
constexpr uint32_t STATUS_TEXT_NORMAL = 0x465274;
constexpr uint32_t STATUS_TEXT_MISSING = 0xFF0000;

class main_status_column
{
public:
    // The preview places the needle marker and follows frame moves.
    explicit main_status_column(main_preview& preview) : m_preview(preview) {}
    ~main_status_column();
    main_status_column(const main_status_column&) = delete;
    main_status_column& operator=(const main_status_column&) = delete;

    // Finds the column's widgets under the window's root; this column is
    // then the one the time accounting shows its total in.
    void bind(xobj* root);

    // Every field from the state st.
    void show_all(const _MAC_STATE& st);
    void show_win_main_emb_info(const _MAC_STATE& st);
    void show_win_main_color_info(const _MAC_STATE& st);
    void show_win_main_coor_info(const _MAC_STATE& st);
    // The fields whose value changed; paint_win_main_draw_sti also brings the
    // live track's new part to the screen (straight into the frame buffer
    // when is_write_display_memory is set).
    void paint_win_main_emb_info(const _MAC_STATE& st);
    void paint_win_main_color_info(const _MAC_STATE& st);
    void paint_win_main_coor_info(const _MAC_STATE& st);
    void paint_win_main_draw_sti(const _MAC_STATE& st, bool is_write_display_memory);
    // The needle and shaft angle: shown always, or only when changed.
    void show_angle_and_needle(const _MAC_STATE& st);
    void paint_angle_and_needle(const _MAC_STATE& st);
    // The time left, computed afresh.
    void show_remaining_time(const _MAC_STATE& st);
    // The colour counter's text ("3/5"), read by the quick-move page.
    std::string colour_counter_text() const;

    // ---- the time accounting (the track and the pages call these) -------------
    static void clear_pattern_work_sti();
    static void paint_add_sti_len(int16_t dx, int16_t dy);
    static void paint_sub_sti_len(int16_t dx, int16_t dy);
    static float get_adjusted_time();
    static void update_emb_total_time(uint32_t total_sec);
    static uint32_t get_estimated_remaining_time_sec_ui(const _MAC_STATE& st);

private:
    void show_design_size();
    void show_colour_counter(uint32_t shown, uint16_t colours);
    void show_stitches();
    void show_colour_segments(const _MAC_STATE& st);
    void show_hoop(const _MAC_STATE& st);
    void log_state(const _MAC_STATE& st);
    void show_remaining_time_if_changed(const _MAC_STATE& st);

    main_preview& m_preview;

    // ---- widgets --------------------------------------------------------------
    xtxt* txt_emb_total = nullptr;
    xtxt* txt_emb_name = nullptr;
    xtxt* txt_emb_name_dbid = nullptr;
    xtxt* txt_emb_rect = nullptr;
    xtxt* txt_needle = nullptr;
    xtxt* txt_main_angle = nullptr;
    xtxt* txt_sti_cur = nullptr;
    xtxt* txt_sti_tol = nullptr;
    xline* line_sti_line = nullptr;
    xtxt* txt_col = nullptr;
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

    // ---- values last shown ----------------------------------------------------
    uint16_t cur_color_bak = 0;
    uint32_t val_emb_info_wide = 0, val_emb_info_high = 0, val_emb_info_sti = 0, val_emb_info_col = 0;
    uint32_t val_emb_info_st_totle = 0;
    uint8_t val_emb_mac_state = 0;
    uint8_t m_logged_mac_state = 0xFF;  // the state of the last "[MAIN] machine state" line
    uint16_t val_emb_color_index = 0;
    uint8_t val_frame_type = 0;
    int m_frame_lang = -1;  // the language the hoop's name was shown in
    uint32_t val_frame_wide = 0, val_frame_high = 0;
    int32_t val_coor_ax = 0, val_coor_ay = 0, val_coor_px = 0, val_coor_py = 0;
    uint16_t val_main_angle = 0;
    uint8_t val_mac_needle = 0;
    bool m_last_outline_mode = false;
    bool m_counted_to_end = false;
    uint32_t m_work_time_bak = 0;
    uint32_t m_emb_all_time = 0;  // the time left last shown, seconds
    uint16_t m_time_speed_bak = 0xFFFF;
    uint32_t m_time_total_bak = 0xFFFFFFFF;
};
