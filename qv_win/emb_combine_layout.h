// The combine page's placement of its designs, apart from its widgets: the
// selection, each design's turn, mirror, scale and centre in the work area,
// the arrow keys with their accelerating repeat and the area's edges,
// lining the designs up in a row or a column, and taking a design out. The
// page "win_main_emb_combine" derives from it and shows the results.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "design/qv_combine_job.h"

enum ENUM_COMB_FACT_KEY {
    COMB_FACT_KEY_NULL = 0,
    COMB_FACT_KEY_UP = 1,
    COMB_FACT_KEY_LEFT = 2,
    COMB_FACT_KEY_RIGHT = 3,
    COMB_FACT_KEY_BOTTOM = 4,
};

constexpr uint8_t COMBINE_SELECT_ALL = 15;
constexpr uint32_t COMBINE_KEY_FIRST_MS = 200;  // a held arrow's first repeat
constexpr uint32_t COMBINE_KEY_FASTEST_MS = 50;

class emb_combine_layout
{
public:
    // Opening: every design at 100 %, centred, unturned, all selected.
    void main_init_combine_emb_param();

    // Designs of the job.
    int designs() const { return m_combine_info.file_totle; }
    bool selected(int i) const { return i < designs() && (emb_multi_sel & (1u << i)) != 0; }
    // emb_No := the lowest selected design.
    void pick_first_selected();
    // 15 -> 1 -> 2 -> 4 (more than 2 designs) -> 8 (more than 3) -> 15.
    void cycle_selection();

    // Quarter turns of each selected design (mirroring past 0 and 359).
    void rotate_left();
    void rotate_right();
    void set_angle(uint16_t angle);
    void set_rate_x(uint16_t rate);
    void set_rate_y(uint16_t rate);
    void set_gap_x(int gap);
    void set_gap_y(int gap);

    // An arrow pressed at tick now (ignored while another one is held).
    void arrow_pressed(ENUM_COMB_FACT_KEY key, uint32_t now);
    // Every paint pass while an arrow is held: held says the key still
    // reports its pressed state. True when designs moved.
    bool arrow_hold(bool held, uint32_t now);

    // Lines the designs up touching, centred in the area: in a row
    // (row true) or a column. False, nothing moved, when they do not fit
    // across the area (ERROR_FILE_AREA_LIMIT for the caller).
    bool line_up(bool row);

    // Takes the selected design out. False when the page must give up the
    // job (every design selected, or none left).
    bool remove_selected();

    // A design's gap no longer agrees with its start point: moves the start
    // point (draw_pos) to it. True when it moved.
    bool sync_draw_pos_x(int i);
    bool sync_draw_pos_y(int i);
    // The design's gap agrees with its start point.
    bool gap_x_shown(int i) const;
    bool gap_y_shown(int i) const;

    // Top left corner of a design's image over the work image.
    void get_combine_image_screen_coor(const _COMBINE_FILE_BASE* base, int* x, int* y) const;

    // Texts of the page's fields.
    static std::string rate_text(uint16_t rate);
    static std::string distance_text(int gap);
    static std::string angle_text(uint16_t angle, bool mirror);

    // The orientations the engine decodes with.
    const combine_orient* orient();
    combine_area area() const { return combine_area{xarea, yarea}; }

    uint8_t emb_No = 0;
    uint8_t emb_multi_sel = COMBINE_SELECT_ALL;
    uint8_t combine_emb_move_frame_mode = 5;
    int combine_emb_gap_x[COMBINE_MAX_DESIGNS] = {};
    int combine_emb_gap_y[COMBINE_MAX_DESIGNS] = {};
    uint16_t combine_emb_rate_x[COMBINE_MAX_DESIGNS] = {};
    uint16_t combine_emb_rate_y[COMBINE_MAX_DESIGNS] = {};
    uint16_t old_combine_emb_rate_x[COMBINE_MAX_DESIGNS] = {};
    uint16_t old_combine_emb_rate_y[COMBINE_MAX_DESIGNS] = {};
    uint16_t combine_emb_angle[COMBINE_MAX_DESIGNS] = {};
    uint16_t old_combine_emb_angle[COMBINE_MAX_DESIGNS] = {};
    uint16_t combine_emb_mir[COMBINE_MAX_DESIGNS] = {};
    uint16_t old_combine_emb_mir[COMBINE_MAX_DESIGNS] = {};
    uint16_t combine_emb_image_x[COMBINE_MAX_DESIGNS] = {};
    uint16_t combine_emb_image_y[COMBINE_MAX_DESIGNS] = {};
    uint32_t xarea = 1000, yarea = 672;
    ENUM_COMB_FACT_KEY combine_dir_factkey = COMB_FACT_KEY_NULL;
    uint32_t dir_key_max_time = COMBINE_KEY_FIRST_MS;
    uint32_t dir_key_note_time = 0;

private:
    template <class F>
    void each_selected(F f)
    {
        for (int i = 0; i < designs(); i++)
            if (selected(i))
                f(i);
    }
    int width(int i) const;
    int height(int i) const;
    // The step of one arrow move, reduced for all selected designs so that
    // none passes its edge; then every selected design moves by it.
    void move_selected(ENUM_COMB_FACT_KEY key, int step);
    void clamp(int i, ENUM_COMB_FACT_KEY key);
    int room(int i, ENUM_COMB_FACT_KEY key) const;
    void remove_slot(int slot);

    combine_orient m_orient[COMBINE_MAX_DESIGNS];
};
