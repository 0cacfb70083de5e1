// The hoop preview: the design (or in outline mode the outline design)
// inside the selected hoop at the frame's position, with a cross-hair at
// the needle.
#include <cstring>

#include "design/qv_colorseg.h"
#include "design/qv_embmemory.h"
#include "design/qv_outline_mode.h"
#include "design/qv_stitch.h"
#include "design/qv_track.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_palette.h"

namespace
{

// Paints the preview picture in a staging buffer and copies it to the move base when it is
// complete. InitMemMoveImageBase clears the buffer and draws the grid, place works out the scale
// and the pixel positions, then either the outline stitches or the ready index map is painted, and
// the cross-hair goes on last. With mem_No 0 or a hoop without a size, the grid stands alone.
// Frame positions grow upwards while screen rows grow downwards, which is why the y offsets are
// subtracted.
constexpr int PREVIEW_MAP_W = 596;  // the map area (0, 0, 597, 397) less its border
constexpr int PREVIEW_MAP_H = 396;
constexpr int PREVIEW_AREA_R = INDEX_MAP_W - 1;
constexpr int PREVIEW_AREA_B = INDEX_MAP_H - 1;
constexpr int CROSS_ARM = 20;

// Where the design map lands in the preview.
struct placement {
    float scale;
    int srnxsize, srnysize;  // the hoop on screen
    unsigned srnxfloat, srnyfloat;
    int dxtemp, dytemp;  // the frame's offset from the hoop's centre (the needle)
    POINT draw_pos;      // top-left of the design map
    int xlensize, ylensize;
};

// False when only the grid is shown: the hoop has no size. The scale is
// that of the design's map, the larger of hoop and design on each axis: a
// design larger than its hoop shows whole around a smaller hoop, so the
// operator sees how much of it lies outside.
bool place(const _EMB_BASE& b, const _EMB_FRAME& hoop, const _MAC_STATE& ms, placement* p)
{
    // Hoop sizes and centres times 10 are in the units of the design's extents and of the frame
    // position.
    const int x_frame = hoop.x_size * 10, y_frame = hoop.y_size * 10;
    const int emb_wide = b.cur_xnegative + b.cur_xplusa, emb_height = b.cur_ynegative + b.cur_yplusa;
    if (x_frame <= 0 || y_frame <= 0)
        return false;
    // The tighter axis sets the scale. A 1000 x 600 hoop with a design 800 wide and 792 high gives
    // 596 / 1000 = 0.596 and 396 / 792 = 0.5, so the scale is 0.5: the hoop takes 500 x 300 pixels
    // and the design is 396 pixels high.
    const int x_span = emb_wide > x_frame ? emb_wide : x_frame,
              y_span = emb_height > y_frame ? emb_height : y_frame;
    const float sx = (float)PREVIEW_MAP_W / (float)x_span, sy = (float)PREVIEW_MAP_H / (float)y_span;
    p->scale = sx < sy ? sx : sy;
    if (!(p->scale > 0.0f))
        return false;
    p->srnxsize = (int)((float)x_frame * p->scale);
    p->srnysize = (int)((float)y_frame * p->scale);
    p->srnxfloat = (unsigned)(PREVIEW_AREA_R - p->srnxsize - 1) / 2;
    p->srnyfloat = (unsigned)(PREVIEW_AREA_B - p->srnysize - 1) / 2;
    p->dxtemp = (int)((float)(ms.abs_frame_x - hoop.x_center * 10) * p->scale);
    p->dytemp = (int)((float)(ms.abs_frame_y - hoop.y_center * 10) * p->scale);
    // the design from its first stitch, which stays where it was sewn
    const POINT origin = preview_design_origin(ms);
    const int ddx = (int)((float)(origin.x - hoop.x_center * 10) * p->scale);
    const int ddy = (int)((float)(origin.y - hoop.y_center * 10) * p->scale);
    // The first stitch lies cur_xnegative from the map's left edge and cur_yplusa from its top, so
    // these two lead from that stitch back to the top-left corner.
    const int emb_w_center = (int)((float)b.cur_xnegative * p->scale);
    const int emb_h_center = (int)((float)b.cur_yplusa * p->scale);
    p->draw_pos.x = (int)((float)p->srnxfloat + p->srnxsize / 2.0f + ddx - emb_w_center + 1.0f);
    p->draw_pos.y = (int)((float)p->srnyfloat + p->srnysize / 2.0f - ddy - emb_h_center + 1.0f);
    p->xlensize = (int)((float)emb_wide * p->scale + 2.0f);
    p->ylensize = (int)((float)emb_height * p->scale + 2.0f);
    p->xlensize = p->xlensize < 2 ? 2 : p->xlensize;
    p->ylensize = p->ylensize < 2 ? 2 : p->ylensize;
    return true;
}

// The needle colour of colour number c of the index map.
uint32_t map_colour(int c, const _EMB_BASE& b, const uint8_t* seq)
{
    const int needles = g_emb_param.stitchnumber + 1;
    const int used = color_seq_used_length(seq, EMB_INFO_COLORS);
    // Without a colour sequence the colours take the needles in turn: with src_colors 5 and 12
    // needles, c = 7 gives 7 % 5 = 2 and so change_color[2].
    if (used == 0) {
        const int src = b.src_colors ? b.src_colors : 1;
        return Get216Color((uint8_t)g_emb_param.change_color[((c % src) % needles) % EMB_NEEDLE_COLORS]);
    }
    const int cur = b.cur_colors ? b.cur_colors : 1;
    // A sequence shorter than the colour count repeats: with cur 6 and used 4, c = 5 reads seq[1].
    const int s = (c % cur) % used;
    const Color_Seg_Meta m = ParseColorSegByte(seq[s]);
    // needle_id counts from 1 and the slot from 0. An entry without a usable needle falls back on
    // its own place in the sequence.
    const int slot = color_seg_usable_needle(m) ? m.needle_id - 1 : s % needles;
    return Get216Color((uint8_t)g_emb_param.change_color[slot % EMB_NEEDLE_COLORS]);
}

// Copies the index map pixel for pixel, so the map must already have been drawn at p.scale. Empty
// entries are passed over and leave the grid visible.
void paint_design_map(uint32_t* staging, const placement& p, const _EMB_BASE& b)
{
    for (int i = p.draw_pos.y; i <= p.draw_pos.y + p.ylensize; i++) {
        if (i < 0 || i > PREVIEW_AREA_B)
            continue;
        for (int j = p.draw_pos.x; j <= p.draw_pos.x + p.xlensize; j++) {
            if (j < 0 || j > PREVIEW_AREA_R)
                continue;
            const int mc = j - p.draw_pos.x, mr = i - p.draw_pos.y;
            if (mc >= INDEX_MAP_W || mr >= INDEX_MAP_H)
                continue;
            const uint16_t e = MEM_EMB_MOVE_BASE[mr * INDEX_MAP_W + mc];
            if (e == 0)
                continue;
            // As 0 marks an empty entry, colour numbers in the map start at 1: low bits of 3 ask
            // for map_colour(2).
            const uint32_t colour = map_colour((e & INDEX_COLOR_MASK) - 1, b, g_emb_info.color);
            staging[(i + TRACK_OFFSET) * CANVAS_W + j + TRACK_OFFSET] =
                shaded_colour(colour, (uint8_t)(e >> INDEX_SHADE_SHIFT));
        }
    }
}

// Each bar is three pixels thick, black with a white core that stops one pixel short at both ends
// to leave a dark rim. The vertical bar is drawn second and covers the horizontal one where they
// cross.
void paint_cross_hair(uint32_t* staging, const placement& p)
{
    const int cx = (int)((float)p.srnxfloat + p.srnxsize / 2.0f + p.dxtemp + 1.0f + TRACK_OFFSET);
    const int cy = (int)((float)p.srnyfloat + p.srnysize / 2.0f - p.dytemp + 1.0f + TRACK_OFFSET);
    const RECT clip = {0, 0, CANVAS_W - 1, CANVAS_H - 1};
    for (int k = 0; k < 3; k++)
        MemLine({cx - CROSS_ARM, cy + k}, {cx + CROSS_ARM, cy + k}, &clip, staging, CROSS_BLACK);
    MemLine({cx - CROSS_ARM + 1, cy + 1}, {cx + CROSS_ARM - 1, cy + 1}, &clip, staging, CROSS_WHITE);
    for (int k = -1; k <= 1; k++)
        MemLine({cx + k, cy - CROSS_ARM}, {cx + k, cy + CROSS_ARM}, &clip, staging, CROSS_BLACK);
    MemLine({cx, cy - CROSS_ARM + 1}, {cx, cy + CROSS_ARM - 1}, &clip, staging, CROSS_WHITE);
}

}  // namespace

// The frame position is the origin plus the moves up to cur_stitch, so taking those off gives a
// point that stays put during sewing: frame (120, 50) with offset (20, -10) gives (100, 60).
POINT preview_design_origin(const _MAC_STATE& ms)
{
    int32_t x, y;
    st_offset_at(Outline_GetActiveFileData(), Outline_GetActiveStreamWords(), ms.cur_stitch, &x, &y);
    return {ms.abs_frame_x - x, ms.abs_frame_y - y};
}

uint32_t* preview_get_staging_buffer(bool outline_mode)
{
    return outline_mode ? g_preview_outline_buffer : g_preview_normal_buffer;
}

void preview_compose_to_move_base(const uint32_t* src)
{
    if (src)
        memcpy(MEM_MAIN_MOVE_BASE, src, CANVAS_BYTES);
}

// Each byte is a 7-bit size with a sign in its top bit, but the signs are opposite: a set bit
// makes x negative and y positive, which is downwards on screen. 0x8503 gives (3, 5) and 0x0583
// gives (-3, -5).
void outline_decode_xy_preview(uint16_t data, int* x_data, int* y_data)
{
    *x_data = data & 0x80 ? -(data & 0x7F) : (data & 0xFF);
    *y_data = data & 0x8000 ? (data >> 8) & 0x7F : -(data >> 8);
}

void DrawOutlinePreviewToMoveBase(uint32_t* pm, float x_rate, float y_rate, POINT draw_pos, int xnegative,
                                  int yplusa)
{
    if (!pm || !Outline_IsEnabled() || !g_outline_ctx.valid)
        return;
    const RECT clip = {0, 0, CANVAS_W - 1, CANVAS_H - 1};
    int sx = 0, sy = 0;
    for (uint32_t k = 0; k < G_OUTLINE_DATA_WORDS && g_outline_data[k] != ST_END; k++) {
        const uint16_t w = g_outline_data[k];
        if (st_is_code(w))
            continue;
        int x, y;
        outline_decode_xy_preview(w, &x, &y);
        if (x == 0 && y == 0)
            continue;
        // The running sum stays in design units and is scaled afresh for both ends, so rounding
        // does not build up and a line starts on the pixel where the last one ended. With
        // draw_pos.x 100, xnegative 40, sx 10, x 6 and rate 0.5, it runs from 125 to 128 before
        // TRACK_OFFSET.
        const POINT a = {(int)(draw_pos.x + (xnegative + sx) * x_rate + TRACK_OFFSET),
                         (int)(draw_pos.y + (yplusa + sy) * y_rate + TRACK_OFFSET)};
        const POINT b = {(int)(draw_pos.x + (xnegative + sx + x) * x_rate + TRACK_OFFSET),
                         (int)(draw_pos.y + (yplusa + sy + y) * y_rate + TRACK_OFFSET)};
        MemLine(a, b, &clip, pm, OUTLINE_PREVIEW_COLOR);
        sx += x;
        sy += y;
    }
}

void InitMemMoveImageBase()
{
    const bool outline = Outline_IsEnabled() && g_outline_ctx.valid;
    uint32_t* staging = preview_get_staging_buffer(outline);
    memset(staging, 0, CANVAS_BYTES);
    DrawGridLine(staging, CANVAS_W, CANVAS_H, GRID_CELL, GRID_CELL);
    const _EMB_BASE& b = outline ? g_outline_ctx.outline_info.emb_base : g_emb_info.emb_base;
    const _MAC_STATE ms = g_mac_state.get();
    placement p;
    // The modulo keeps the frame type inside g_frame_param. p may be used only after place returns
    // true.
    if (b.mem_No != 0 && place(b, g_frame_param[ms.frame_type % FRAME_TYPE_COUNT], ms, &p)) {
        if (outline)
            DrawOutlinePreviewToMoveBase(staging, p.scale, p.scale, p.draw_pos, b.cur_xnegative,
                                         b.cur_yplusa);
        else
            paint_design_map(staging, p, b);
        paint_cross_hair(staging, p);
    }
    preview_compose_to_move_base(staging);
}
