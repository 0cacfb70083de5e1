// The colour preview's shared pieces between its build steps and its job:
// the caches, the stitch replay, the expansion and the view mapping.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "design/qv_color_preview.h"

namespace color_preview_detail
{

extern InitMemGeomCache s_initmem_geom;
extern InitMemPaletteCache s_initmem_pal;
extern uint32_t s_seq_tier_argb_cache[COLOR_SEGMENTS][COLOR_SHADE_TIERS];
extern uint16_t s_seq_map[COLOR_RAW_USED];
extern bool s_seq_map_valid;
extern uint16_t s_seq_map_src_colors;
extern int16_t s_probe_mem_no;
extern bool s_probe_use_3d;

// The loaded design's base record.
const _EMB_BASE& design_base();
// The cache records a build of this design (size and colours included).
bool geom_same_design(const InitMemGeomCache& c, const _EMB_BASE& b, const color_preview_geom& g);
// The same design, built for target with use_3d.
bool geom_matches(const InitMemGeomCache& c, const _EMB_BASE& b, const color_preview_geom& g,
                  uint16_t src_colors, int target, bool use_3d);
// Records a build.
void geom_record(InitMemGeomCache* c, const _EMB_BASE& b, const color_preview_geom& g, uint16_t src_colors,
                 int target, bool use_3d);

// A design uses shaded lines: an entry of the main preview's index map
// carries a shade tier. Entries [from, to) only.
bool probe_3d(uint32_t from, uint32_t to);

// The replay of the stitch words into the raw maps, one word a call.
struct replay {
    const uint16_t* ptr;
    const uint16_t* end;
    int32_t col;  // colour changes passed
    POINT pos;    // pen, design units, y down
};
void replay_start(replay* r);
// One word: a move draws its line (target's into active, the others into
// base; with only_active the target's line is erased from base and drawn
// flat into active, other lines skipped). False at the end word or the end
// of the buffer.
bool replay_word(replay* r, const color_preview_geom& g, int target, uint16_t src_colors, bool use_3d,
                 bool only_active, uint16_t* base, uint16_t* active);
// The whole design.
void replay_all(const color_preview_geom& g, int target, uint16_t src_colors, bool use_3d, uint16_t* base,
                uint16_t* active);

// Segment colours of the inputs (the page's copies, or the design's own
// when none are given).
bool palette_matches(const uint8_t* set_color, const uint16_t* needle_color, uint16_t src_colors);
void palette_build(const uint8_t* set_color, const uint16_t* needle_color, uint16_t src_colors);

// Layer row (6..403) of both raw maps into both layers.
void expand_row(int row, uint16_t src_colors, const uint16_t* base_raw, const uint16_t* active_raw,
                uint32_t* base_layer, uint32_t* active_layer);
constexpr int EXPAND_FIRST_ROW = COLOR_LAYER_OFFSET;
constexpr int EXPAND_LAST_ROW = COLOR_LAYER_OFFSET + INDEX_MAP_H - 1;  // 403

// The layers seen through the view: scale and centre.
struct view_map {
    float s;
    float ccx;
    float ccy;
};
view_map view_map_of(const color_preview_geom& g, bool have_geom);
// View row y of both views from both layers.
void view_row(int y, const view_map& m, const uint32_t* base_layer, const uint32_t* active_layer,
              uint32_t* base_view, uint32_t* active_view);

void clear_back_raw();
void clear_back_layers_with_grid();
void copy_front_raw_to_back();

}  // namespace color_preview_detail
