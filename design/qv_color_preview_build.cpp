// The colour preview's buffers, caches and build steps: geometry, stitch
// replay, segment palette, expansion, view mapping, commit, and the two
// builds that run at once (the synchronous build and the pre-render).
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "design/qv_color_preview.h"
#include "design/qv_color_preview_priv.h"
#include "design/qv_colorseg.h"
#include "design/qv_embmemory.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "uilt/log.h"

// The raw maps hold one 16-bit entry per pixel: the colour number from 1 in the low bits, the
// shade tier above it, and 0 where no stitch falls. ACTIVE takes the stitches of the blink target
// and BASE the rest. Both builds draw into the _BACK twins and copy them to the front when they
// commit.
uint16_t MEM_COLOR_REPLAY_BASE_RAW[CANVAS_PIXELS];
uint16_t MEM_COLOR_REPLAY_ACTIVE_RAW[CANVAS_PIXELS];
uint16_t MEM_COLOR_REPLAY_BASE_RAW_BACK[CANVAS_PIXELS];
uint16_t MEM_COLOR_REPLAY_ACTIVE_RAW_BACK[CANVAS_PIXELS];
// The layers are the raw maps turned into 32-bit colours on the whole canvas. They need not be
// redrawn when only the view mapping changes, since the views are sampled from them.
uint32_t MEM_COLOR_IMAGE_BASE_LAYER_BASE[CANVAS_PIXELS];
uint32_t MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE[CANVAS_PIXELS];
uint32_t MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK[CANVAS_PIXELS];
uint32_t MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK[CANVAS_PIXELS];
uint32_t MEM_COLOR_IMAGE_VIEW_BASE_BACK[COLOR_VIEW_PIXELS];
uint32_t MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK[COLOR_VIEW_PIXELS];

// Job timing goes through this pointer rather than calling ms directly, so the clock can be
// replaced.
unsigned (*g_color_preview_clock)() = ms;
// May stay null, in which case the job takes the screen as untouched.
bool (*g_color_preview_touched)() = nullptr;

namespace color_preview_detail
{

// The key of the last finished replay: design, size, blink target and line style. Both builds
// share it, so a replay done by one can spare the other the work.
InitMemGeomCache s_initmem_geom;
InitMemPaletteCache s_initmem_pal;
// Indexed by segment, then shade tier, and valid only together with s_initmem_pal.
uint32_t s_seq_tier_argb_cache[COLOR_SEGMENTS][COLOR_SHADE_TIERS];
// Segment index plus one for each raw entry, 0 for none. A swap without a valid map fills it, and
// later swaps read it instead of decoding the entries again.
uint16_t s_seq_map[COLOR_RAW_USED];
bool s_seq_map_valid = false;
uint16_t s_seq_map_src_colors = 0;
// The memory number that s_probe_use_3d was found for; -2 until a first probe has finished.
int16_t s_probe_mem_no = -2;
bool s_probe_use_3d = false;

namespace
{

// Move words stay below 0xFF00, so a high byte of 0xFF is reserved for control words such as this
// one.
constexpr uint16_t k_end_word = 0xFF08;
constexpr uint16_t k_colour_change = 0xFF02;
constexpr uint16_t k_control = 0xFF00;
constexpr int k_frame_w = 594;  // the area less 3
constexpr int k_frame_h = 394;
constexpr int k_view_margin = 16;
// The raw map sits COLOR_LAYER_OFFSET into the layer, and color_preview_map_point adds 2 more
// inside the map. This sum must follow both if either changes.
constexpr int k_design_at = COLOR_LAYER_OFFSET + 2;  // the design's first layer pixel

// Sign and magnitude: bit 7 of each byte is the sign; screen y grows down.
void move_of(uint16_t w, int32_t* dx, int32_t* dy)
{
    // For example 0x0385 has low byte 0x85, so dx is -5, and high byte 0x03, so dy is -3, which is
    // up on the screen.
    const int32_t mx = w & 0x7F, my = w >> 8 & 0x7F;
    *dx = (w & 0x80) ? -mx : mx;
    *dy = (w & 0x8000) ? my : -my;
}

// Folds a running colour number onto the design's segments: with 5 source colours, number 8 gives
// (8 - 1) % 5 = segment 2. Callers must rule out n = 0 and src_colors = 0 first.
uint16_t segment_of_number(uint16_t n, uint16_t src_colors)
{
    return (uint16_t)((n - 1) % src_colors);
}

}  // namespace

const _EMB_BASE& design_base()
{
    return g_emb_info.emb_base;
}

// Leaves out the blink target and the line style, so it answers whether the maps belong to this
// design at all. The job needs that looser test to choose a light refresh or a swap, where the
// target is compared separately.
bool geom_same_design(const InitMemGeomCache& c, const _EMB_BASE& b, const color_preview_geom& g)
{
    return c.valid && c.mem_no == (int16_t)b.mem_No && c.filesize == b.filesize &&
           c.src_stitches == b.src_stitches && c.src_colors == b.src_colors && c.emb_wide == g.emb_wide &&
           c.emb_height == g.emb_height;
}

// The strict form: a match means a replay would draw the same maps again, so it can be skipped.
bool geom_matches(const InitMemGeomCache& c, const _EMB_BASE& b, const color_preview_geom& g,
                  uint16_t src_colors, int target, bool use_3d)
{
    return c.valid && c.mem_no == (int16_t)b.mem_No && c.filesize == b.filesize &&
           c.src_stitches == b.src_stitches && c.src_colors == src_colors && c.emb_wide == g.emb_wide &&
           c.emb_height == g.emb_height && c.blink_idx == target && c.use_3d == use_3d;
}

// Call it only after the last stitch word has been replayed; recorded earlier, the key would vouch
// for half-drawn maps.
void geom_record(InitMemGeomCache* c, const _EMB_BASE& b, const color_preview_geom& g, uint16_t src_colors,
                 int target, bool use_3d)
{
    c->valid = true;
    c->mem_no = (int16_t)b.mem_No;
    c->filesize = b.filesize;
    c->src_stitches = b.src_stitches;
    c->src_colors = src_colors;
    c->emb_wide = g.emb_wide;
    c->emb_height = g.emb_height;
    c->blink_idx = target;
    c->use_3d = use_3d;
}

// An entry above INDEX_COLOR_MASK carries shade bits, and one such entry is enough to settle the
// answer. The range is cut at COLOR_RAW_USED, and an empty range gives false.
bool probe_3d(uint32_t from, uint32_t to)
{
    for (uint32_t i = from; i < to && i < (uint32_t)COLOR_RAW_USED; i++)
        if (MEM_EMB_IMAGE_BASE[i] > INDEX_COLOR_MASK)
            return true;
    return false;
}

void replay_start(replay* r)
{
    r->ptr = MEM_FILE_START;
    r->end = MEM_FILE_START + MEM_FILE_START_WORDS;
    r->col = 0;
    r->pos = {0, 0};
}

// Takes one word from the stream and returns false only at the end, without moving past it, so a
// further call is harmless. All state lives in the replay struct, which lets the job stop after
// any word and go on later.
bool replay_word(replay* r, const color_preview_geom& g, int target, uint16_t src_colors, bool use_3d,
                 bool only_active, uint16_t* base, uint16_t* active)
{
    if (r->ptr >= r->end || *r->ptr == k_end_word)
        return false;
    const uint16_t w = *r->ptr++;
    // Must come before the control test below, because 0xFF02 is itself a control word and would
    // be skipped there without advancing the colour.
    if (w == k_colour_change) {
        r->col++;
        return true;
    }
    if (w >= k_control)
        return true;
    int32_t dx, dy;
    move_of(w, &dx, &dy);
    if (dx == 0 && dy == 0)
        return true;
    // The position is summed in design units and both ends are mapped from it, so rounding does
    // not build up over thousands of small moves.
    const POINT from = color_preview_map_point(g, r->pos.x, r->pos.y);
    r->pos.x += dx;
    r->pos.y += dy;
    const POINT to = color_preview_map_point(g, r->pos.x, r->pos.y);
    // A move shorter than a pixel draws nothing, yet r->pos has already advanced, so several of
    // them together still produce a line.
    if (from.x == to.x && from.y == to.y)
        return true;
    // Shifted by one because 0 means no stitch in the raw maps.
    const uint16_t value = (uint16_t)(r->col + 1);
    // With 5 source colours, the eighth colour block has col 7 and belongs to segment 2. A target
    // of -1 equals no remainder, so everything then goes to the base map.
    const bool is_target = src_colors != 0 && (int)(r->col % src_colors) == target;
    // Light refresh: other segments are already in the base map and are left alone. The target's
    // lines are wiped from base before they are drawn in active, otherwise its pixels would show
    // in both.
    if (only_active) {
        if (is_target) {
            MemLine2(from, to, &g.area, base, 0);
            MemLine2(from, to, &g.area, active, value);
        }
        return true;
    }
    // Each stitch goes to one map only, so a pixel crossed by the target and by another segment is
    // set in both.
    uint16_t* map = is_target ? active : base;
    if (use_3d)
        Mem3DLine2(from, to, &g.area, map, value);
    else
        MemLine2(from, to, &g.area, map, value);
    return true;
}

// Only adds lines to the maps, so the caller has to clear them first.
void replay_all(const color_preview_geom& g, int target, uint16_t src_colors, bool use_3d, uint16_t* base,
                uint16_t* active)
{
    replay r;
    replay_start(&r);
    while (replay_word(&r, g, target, src_colors, use_3d, false, base, active)) {
    }
}

// ---- palette -------------------------------------------------------------------------------------

namespace
{

// A null sequence falls back to the colours stored with the design; the needle colours below fall
// back to the parameters in the same way.
const uint8_t* seq_or_design(const uint8_t* set_color)
{
    return set_color ? set_color : g_emb_info.color;
}

const uint16_t* needles_or_params(const uint16_t* needle_color)
{
    return needle_color ? needle_color : g_emb_param.change_color;
}

uint16_t needle_count()
{
    return (uint16_t)std::min<int>(g_emb_param.stitchnumber + 1, EMB_NEEDLE_COLORS);
}

}  // namespace

// Compares contents, not pointers, so an edit made in place is noticed too. The arrays passed in
// must be at least as long as the cached copies, since the full length is read.
bool palette_matches(const uint8_t* set_color, const uint16_t* needle_color, uint16_t src_colors)
{
    const InitMemPaletteCache& c = s_initmem_pal;
    return c.valid && c.src_colors == src_colors && c.stitchnumber == g_emb_param.stitchnumber &&
           memcmp(c.set_color, seq_or_design(set_color), sizeof(c.set_color)) == 0 &&
           memcmp(c.needle_color, needles_or_params(needle_color), sizeof(c.needle_color)) == 0;
}

void palette_build(const uint8_t* set_color, const uint16_t* needle_color, uint16_t src_colors)
{
    const uint8_t* seq = seq_or_design(set_color);
    const uint16_t* colours = needles_or_params(needle_color);
    const int needles = needle_count();
    // Segments beyond COLOR_SEGMENTS get no table entry, and expand_row skips them.
    const int n = std::min<int>(src_colors, COLOR_SEGMENTS);
    for (int s = 0; s < n; s++) {
        const Color_Seg_Meta m = ParseColorSegByte(seq[s]);
        // A segment without a usable needle takes the needles in turn: with 6 needles, segment 7
        // gets 7 % 6 + 1 = needle 2.
        const int needle = (m.type == SEG_NORMAL && m.needle_id >= 1 && m.needle_id <= needles)
                               ? m.needle_id
                               : s % needles + 1;
        const uint32_t base = Get216Color((uint8_t)colours[needle - 1]);
        // All tiers are worked out here so that expansion costs a table lookup per pixel.
        for (int t = 0; t < COLOR_SHADE_TIERS; t++)
            s_seq_tier_argb_cache[s][t] = shaded_colour(base, (uint8_t)t);
    }
    // Keeps copies of the inputs actually used, after the fallbacks, because palette_matches
    // resolves the same fallbacks before it compares.
    s_initmem_pal.valid = true;
    memcpy(s_initmem_pal.set_color, seq, sizeof(s_initmem_pal.set_color));
    memcpy(s_initmem_pal.needle_color, colours, sizeof(s_initmem_pal.needle_color));
    s_initmem_pal.stitchnumber = g_emb_param.stitchnumber;
    s_initmem_pal.src_colors = src_colors;
}

// ---- expansion and views ---------------------------------------------------------------------------

void expand_row(int row, uint16_t src_colors, const uint16_t* base_raw, const uint16_t* active_raw,
                uint32_t* base_layer, uint32_t* active_layer)
{
    // The row is a canvas row, not a map row. The check keeps the offsets below inside the
    // buffers, and a zero colour count would divide by zero in segment_of_number.
    if (row < EXPAND_FIRST_ROW || row > EXPAND_LAST_ROW || src_colors == 0)
        return;
    const int map_row = (row - COLOR_LAYER_OFFSET) * INDEX_MAP_W;
    const int layer_row = row * CANVAS_W + COLOR_LAYER_OFFSET;
    const uint16_t* raws[2] = {base_raw + map_row, active_raw + map_row};
    uint32_t* layers[2] = {base_layer + layer_row, active_layer + layer_row};
    for (int k = 0; k < 2; k++) {
        for (int x = 0; x < INDEX_MAP_W; x++) {
            const uint16_t v = raws[k][x];
            const uint16_t n = v & INDEX_COLOR_MASK;
            // Empty entries leave the layer as it is, which is how the grid stays visible between
            // stitches. It also means stale colours must be cleared beforehand.
            if (n == 0)
                continue;
            const uint16_t s = segment_of_number(n, src_colors);
            if (s >= COLOR_SEGMENTS)
                continue;
            layers[k][x] = s_seq_tier_argb_cache[s][v >> INDEX_SHADE_SHIFT];
        }
    }
}

// Gives the scale in view pixels per canvas pixel and the canvas point shown at the centre.
// Without usable geometry it fits the canvas width to the view.
view_map view_map_of(const color_preview_geom& g, bool have_geom)
{
    view_map m = {(float)COLOR_VIEW_W / CANVAS_W, 304.5f, 204.5f};
    if (!have_geom || g.emb_wide <= 0 || g.emb_height <= 0)
        return m;
    // The design's size in layer pixels; 64 bits are needed because the rates carry 20 fraction
    // bits.
    const int64_t cw = (int64_t)g.emb_wide * g.xsrate >> 20, ch = (int64_t)g.emb_height * g.ysrate >> 20;
    if (cw <= 0 || ch <= 0)
        return m;
    m.ccx = (float)(g.s_float.x + k_design_at) + (float)cw / 2.0f;
    m.ccy = (float)(g.s_float.y + k_design_at) + (float)ch / 2.0f;
    // The smaller of the two ratios keeps the whole design in view, with k_view_margin canvas
    // pixels to spare across each direction.
    m.s = std::min((float)COLOR_VIEW_W / (float)(cw + k_view_margin),
                   (float)COLOR_VIEW_H / (float)(ch + k_view_margin));
    return m;
}

void view_row(int y, const view_map& m, const uint32_t* base_layer, const uint32_t* active_layer,
              uint32_t* base_view, uint32_t* active_view)
{
    // Works backwards from view row to layer row, so every view pixel gets a value at any scale.
    // With s = 2 and ccy = 204.5, row 324 reads layer row 204, and rows 325 and 326 both read 205.
    const int ly = (int)(((float)y - 324.5f) / m.s + m.ccy + 0.5f);
    uint32_t* bv = base_view + y * COLOR_VIEW_W;
    uint32_t* av = active_view + y * COLOR_VIEW_W;
    for (int x = 0; x < COLOR_VIEW_W; x++) {
        const int lx = (int)(((float)x - 399.5f) / m.s + m.ccx + 0.5f);
        if (lx < 0 || lx >= CANVAS_W || ly < 0 || ly >= CANVAS_H) {
            bv[x] = COLOR_VIEW_EMPTY;
            av[x] = 0;
            continue;
        }
        const uint32_t b = base_layer[ly * CANVAS_W + lx];
        // The base view must have a colour everywhere, while the active view keeps its zeros where
        // the target has no stitch.
        bv[x] = b ? b : COLOR_VIEW_EMPTY;
        av[x] = active_layer[ly * CANVAS_W + lx];
    }
}

void clear_back_raw()
{
    memset(MEM_COLOR_REPLAY_BASE_RAW_BACK, 0, sizeof(MEM_COLOR_REPLAY_BASE_RAW_BACK));
    memset(MEM_COLOR_REPLAY_ACTIVE_RAW_BACK, 0, sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW_BACK));
}

// Must run before expansion, which paints over the grid. The grid goes into the base layer only,
// so it does not blink with the active one.
void clear_back_layers_with_grid()
{
    memset(MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, 0, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK));
    memset(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK, 0, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK));
    DrawGridLine(MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, CANVAS_W, CANVAS_H, GRID_CELL, GRID_CELL);
}

void copy_front_raw_to_back()
{
    memcpy(MEM_COLOR_REPLAY_BASE_RAW_BACK, MEM_COLOR_REPLAY_BASE_RAW, sizeof(MEM_COLOR_REPLAY_BASE_RAW));
    memcpy(MEM_COLOR_REPLAY_ACTIVE_RAW_BACK, MEM_COLOR_REPLAY_ACTIVE_RAW,
           sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW));
}

}  // namespace color_preview_detail

using namespace color_preview_detail;

const InitMemGeomCache& initmem_geom_cache()
{
    return s_initmem_geom;
}

const InitMemPaletteCache& initmem_palette_cache()
{
    return s_initmem_pal;
}

uint32_t initmem_segment_colour(int s, int tier)
{
    if (s < 0 || s >= COLOR_SEGMENTS || tier < 0 || tier >= COLOR_SHADE_TIERS)
        return 0;
    return s_seq_tier_argb_cache[s][tier];
}

int16_t initmem_probe_mem_no()
{
    return s_probe_mem_no;
}

bool initmem_probe_use_3d()
{
    return s_probe_use_3d;
}

// Fits the design into the frame at one common scale and centres it. Area and extents are filled
// in even when it returns false for a missing design, no colours or a zero extent; the rates then
// stay 0.
bool color_preview_geom_of(const _EMB_BASE& b, color_preview_geom* g)
{
    *g = {};
    SetRect(&g->area, 0, 0, INDEX_MAP_W - 1, INDEX_MAP_H - 1);
    g->emb_wide = (int32_t)b.cur_xnegative + b.cur_xplusa;
    g->emb_height = (int32_t)b.cur_yplusa + b.cur_ynegative;
    g->xnegative = b.cur_xnegative;
    g->yplusa = b.cur_yplusa;
    if (b.mem_No == 0 || b.src_colors == 0 || g->emb_wide == 0 || g->emb_height == 0)
        return false;
    const float f = std::min((float)k_frame_w / (float)g->emb_wide, (float)k_frame_h / (float)g->emb_height);
    // Fixed point with 20 fraction bits. A design of 1188 by 394 gives ratios 0.5 and 1, so the
    // rate is 524288, the scaled size 594 by 197, and the centring offsets 0 and 98.
    g->xsrate = g->ysrate = (uint32_t)(f * (float)(1 << 20));
    g->s_float.x = (int32_t)((k_frame_w - ((int64_t)g->emb_wide * g->xsrate >> 20)) / 2);
    g->s_float.y = (int32_t)((k_frame_h - ((int64_t)g->emb_height * g->ysrate >> 20)) / 2);
    return true;
}

// Adding the negative extent moves the left edge to 0 before scaling. In a design 1188 wide and
// scaled by half, the right edge lands on 594 + 0 + 2 = 596. Points outside are clamped to the
// area, whose right and bottom are inclusive.
POINT color_preview_map_point(const color_preview_geom& g, int32_t px, int32_t py)
{
    int64_t x = ((int64_t)(px + g.xnegative) * g.xsrate >> 20) + g.s_float.x + 2;
    int64_t y = ((int64_t)(py + g.yplusa) * g.ysrate >> 20) + g.s_float.y + 2;
    x = std::clamp<int64_t>(x, g.area.left, g.area.right);
    y = std::clamp<int64_t>(y, g.area.top, g.area.bottom);
    return {(int32_t)x, (int32_t)y};
}

// Blanks the front layers and both sets of views but leaves the raw maps and cache keys alone, so
// a later build can still reuse a replay.
void clear_color_view_front_buffers()
{
    memset(MEM_COLOR_IMAGE_BASE_LAYER_BASE, 0, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_BASE));
    memset(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE, 0, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE));
    std::fill_n(MEM_COLOR_IMAGE_VIEW_BASE, COLOR_VIEW_PIXELS, COLOR_VIEW_EMPTY);
    std::fill_n(MEM_COLOR_IMAGE_VIEW_BASE_BACK, COLOR_VIEW_PIXELS, COLOR_VIEW_EMPTY);
    memset(MEM_COLOR_IMAGE_VIEW_ACTIVE, 0, sizeof(MEM_COLOR_IMAGE_VIEW_ACTIVE));
    memset(MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK, 0, sizeof(MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK));
}

// Writes one byte in each page back to itself, so the system maps the memory now and not in the
// middle of the first build. The contents do not change.
void map_color_view_buffers()
{
    struct span {
        void* p;
        size_t n;
    };
    const span spans[] = {
        {MEM_COLOR_REPLAY_BASE_RAW, sizeof(MEM_COLOR_REPLAY_BASE_RAW)},
        {MEM_COLOR_REPLAY_ACTIVE_RAW, sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW)},
        {MEM_COLOR_REPLAY_BASE_RAW_BACK, sizeof(MEM_COLOR_REPLAY_BASE_RAW_BACK)},
        {MEM_COLOR_REPLAY_ACTIVE_RAW_BACK, sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW_BACK)},
        {MEM_COLOR_IMAGE_BASE_LAYER_BASE, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_BASE)},
        {MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE)},
        {MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK)},
        {MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK, sizeof(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK)},
        {MEM_COLOR_IMAGE_VIEW_BASE, sizeof(MEM_COLOR_IMAGE_VIEW_BASE)},
        {MEM_COLOR_IMAGE_VIEW_ACTIVE, sizeof(MEM_COLOR_IMAGE_VIEW_ACTIVE)},
        {MEM_COLOR_IMAGE_VIEW_BASE_BACK, sizeof(MEM_COLOR_IMAGE_VIEW_BASE_BACK)},
        {MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK, sizeof(MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK)},
    };
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, which would make a useless step.
    const size_t step = page > 0 ? (size_t)page : 4096;
    for (const span& s : spans) {
        // Without volatile the compiler could drop the self-assignment.
        volatile uint8_t* b = static_cast<uint8_t*>(s.p);
        for (size_t o = 0; o < s.n; o += step)
            b[o] = b[o];
    }
}

// Renders the views from the back layers, then copies layers, raw maps and views to the front in
// one go. The raw maps must go along, because the job's light refresh starts from the front
// copies.
void commit_color_back_to_front()
{
    color_preview_geom g;
    const bool have = color_preview_geom_of(design_base(), &g);
    const view_map m = view_map_of(g, have);
    log::d("[VIEW_SCALE_DIAG] sync: s=%.4f(smart-contain) ccx=%.1f ccy=%.1f", m.s, m.ccx, m.ccy);
    for (int y = 0; y < COLOR_VIEW_H; y++)
        view_row(y, m, MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK,
                 MEM_COLOR_IMAGE_VIEW_BASE_BACK, MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK);
    memcpy(MEM_COLOR_IMAGE_BASE_LAYER_BASE, MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, CANVAS_BYTES);
    memcpy(MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE, MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK, CANVAS_BYTES);
    memcpy(MEM_COLOR_REPLAY_BASE_RAW, MEM_COLOR_REPLAY_BASE_RAW_BACK, sizeof(MEM_COLOR_REPLAY_BASE_RAW));
    memcpy(MEM_COLOR_REPLAY_ACTIVE_RAW, MEM_COLOR_REPLAY_ACTIVE_RAW_BACK,
           sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW));
    memcpy(MEM_COLOR_IMAGE_VIEW_BASE, MEM_COLOR_IMAGE_VIEW_BASE_BACK, COLOR_VIEW_BYTES);
    memcpy(MEM_COLOR_IMAGE_VIEW_ACTIVE, MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK, COLOR_VIEW_BYTES);
}

// Drops the keys only; buffers and the probe result stay.
void initmem_invalidate_caches()
{
    s_initmem_geom.valid = false;
    s_initmem_pal.valid = false;
    s_seq_map_valid = false;
}

// Replays the design ahead of need with no blink target, so all stitches land in the base map.
// Only the back raw maps and the cache key are written; nothing is expanded or shown.
void prebuild_color_replay_raw()
{
    const _EMB_BASE& b = design_base();
    color_preview_geom g;
    if (!color_preview_geom_of(b, &g))
        return;
    s_probe_use_3d = probe_3d(0, COLOR_RAW_USED);
    s_probe_mem_no = (int16_t)b.mem_No;
    // The segment map describes the maps that are about to be overwritten.
    s_seq_map_valid = false;
    clear_back_raw();
    replay_all(g, -1, b.src_colors, s_probe_use_3d, MEM_COLOR_REPLAY_BASE_RAW_BACK,
               MEM_COLOR_REPLAY_ACTIVE_RAW_BACK);
    geom_record(&s_initmem_geom, b, g, b.src_colors, -1, s_probe_use_3d);
    log::d("[PREBUILD] color REPLAY done: mem_no=%d src_colors=%d use_3d=%d emb_wide=%d emb_height=%d",
           b.mem_No, b.src_colors, s_probe_use_3d ? 1 : 0, g.emb_wide, g.emb_height);
}

// Runs the whole build in one call, skipping the replay and the palette when their keys still
// match. Expansion is not skipped, since the layers are cleared at the start.
void color_preview::InitMemColorImageBase()
{
    // the probe of this build is its own, as the job's is the file's
    static int16_t s_probe_mem_no_sync = -2;
    static bool s_probe_use_3d_sync = false;
    clear_back_layers_with_grid();
    const _EMB_BASE& b = design_base();
    color_preview_geom g;
    if (!color_preview_geom_of(b, &g)) {
        // With no design, the maps are emptied and committed so the old picture goes away, leaving
        // the grid. The keys are dropped first because they no longer describe the maps.
        initmem_invalidate_caches();
        clear_back_raw();
        commit_color_back_to_front();
        preview_overlay_visible(false);
        preview_invalidate_work();
        return;
    }
    // The probe may scan the whole image, so it runs only when the memory number differs from the
    // last one probed here.
    if (s_probe_mem_no_sync != (int16_t)b.mem_No) {
        s_probe_use_3d_sync = probe_3d(0, COLOR_RAW_USED);
        s_probe_mem_no_sync = (int16_t)b.mem_No;
    }
    const int target = m_blink_target_index;
    if (!geom_matches(s_initmem_geom, b, g, b.src_colors, target, s_probe_use_3d_sync)) {
        clear_back_raw();
        replay_all(g, target, b.src_colors, s_probe_use_3d_sync, MEM_COLOR_REPLAY_BASE_RAW_BACK,
                   MEM_COLOR_REPLAY_ACTIVE_RAW_BACK);
        geom_record(&s_initmem_geom, b, g, b.src_colors, target, s_probe_use_3d_sync);
    }
    if (!palette_matches(m_set_color_in, m_needle_color_in, b.src_colors))
        palette_build(m_set_color_in, m_needle_color_in, b.src_colors);
    for (int row = EXPAND_FIRST_ROW; row <= EXPAND_LAST_ROW; row++)
        expand_row(row, b.src_colors, MEM_COLOR_REPLAY_BASE_RAW_BACK, MEM_COLOR_REPLAY_ACTIVE_RAW_BACK,
                   MEM_COLOR_IMAGE_BASE_LAYER_BASE_BACK, MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE_BACK);
    commit_color_back_to_front();
    show_overlay_for_target();
    preview_invalidate_work();
}

// The overlay needs both a chosen segment and the visible half of the blink.
void color_preview::show_overlay_for_target()
{
    preview_overlay_visible(m_blink_target_index >= 0 && m_blink_visible);
}
