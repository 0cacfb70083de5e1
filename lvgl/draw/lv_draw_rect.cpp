// Rectangles: shadow (lv_draw_shadow.cpp), background (flat or gradient) and border, with
// anti-aliased rounded corners (lv_draw_aa.h). Square shapes are written exactly.
//
// Threads: the toolkit's thread only.
#include <vector>

#include "lv_draw.h"
#include "lv_draw_aa.h"
#include "lv_draw_blend.h"
#include "lv_draw_shadow.h"

// Paints a rectangle from back to front: shadow, background, border, then outline. lv_draw_rect
// clamps the radius once and hands the same value to the first three; the outline is drawn as the
// border of a second descriptor around a grown area. Rows that cross rounded corners are blended
// through coverage bytes, while straight runs are filled, and the pieces of a row are kept apart
// so that no pixel is blended twice. Initialising a descriptor overwrites all of it, so it has to
// come before the caller's own settings.
void lv_draw_rect_dsc_init(lv_draw_rect_dsc_t* dsc)
{
    *dsc = lv_draw_rect_dsc_t{};
    dsc->bg_color = lv_color_white();
    dsc->bg_grad.stops[0].color = lv_color_white();
    dsc->bg_grad.stops[1].color = lv_color_black();
    dsc->bg_grad.stops[1].frac = 0xFF;
    dsc->bg_grad.stops_count = 2;
    dsc->border_color = lv_color_black();
    dsc->shadow_color = lv_color_black();
    dsc->bg_img_symbol_font = nullptr;
    dsc->bg_opa = LV_OPA_COVER;
    dsc->bg_img_opa = LV_OPA_COVER;
    dsc->outline_opa = LV_OPA_COVER;
    dsc->border_opa = LV_OPA_COVER;
    dsc->shadow_opa = LV_OPA_COVER;
    dsc->border_side = LV_BORDER_SIDE_FULL;
}

// Limits the radius to half the shorter side, rounded down: a 21 x 10 area asked for 8 gets 5.
// Negative radii become 0.
static lv_coord_t clamp_radius(const lv_area_t* a, lv_coord_t r)
{
    lv_coord_t s = (lv_coord_t)(LV_MIN(lv_area_get_width(a), lv_area_get_height(a)) / 2);
    return r > s ? s : (r < 0 ? 0 : r);
}

// Maps pos in 0..size-1 to 0..255 and mixes the first two stops; outside them the nearer stop's
// colour holds.
static lv_color_t grad_color(const lv_grad_dsc_t* g, int32_t pos, int32_t size)
{
    // A single pixel takes position 0, which also avoids dividing by zero. In a size of 101, pos
    // 50 gives 127.
    int32_t frac = size > 1 ? pos * 255 / (size - 1) : 0;
    int32_t f0 = g->stops[0].frac, f1 = g->stops[1].frac;
    // Tested first, so two stops at the same place make a hard edge: the first colour up to and
    // including it, the second after it.
    if (frac <= f0)
        return g->stops[0].color;
    if (frac >= f1)
        return g->stops[1].color;
    // The weight of the first stop, falling towards the second: with stops at 0 and 255, frac 127
    // gives 128.
    uint8_t mix = (uint8_t)((f1 - frac) * 255 / LV_MAX(1, f1 - f0));
    return lv_color_mix(g->stops[0].color, g->stops[1].color, mix);
}

// The colours of a horizontal gradient across the columns [x1, x2].
static void hor_grad_colours(const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords, int32_t x1, int32_t x2,
                             std::vector<lv_color_t>* out)
{
    out->resize((size_t)(x2 - x1 + 1));
    // Positions count from the rectangle's own left edge, not from x1, so clipping does not shift
    // the gradient.
    for (int32_t x = x1; x <= x2; x++)
        (*out)[(size_t)(x - x1)] = grad_color(&dsc->bg_grad, x - coords->x1, lv_area_get_width(coords));
}

// One row of a background: a colour, or the horizontal gradient's colours,
// over the columns of vis, through the coverage cov (null: full).
struct bg_row {
    const lv_draw_rect_dsc_t* dsc;
    const lv_area_t* vis;
    const std::vector<lv_color_t>* hor;  // null unless a horizontal gradient
    // Scratch for colours that carry coverage in their alpha byte; shared by the rows so that it
    // is not allocated for each one.
    std::vector<lv_color_t>* tmp;
};

// cov holds one byte per visible column, the first one belonging to vis->x1.
static void blend_bg_row(lv_draw_ctx_t* ctx, const bg_row& b, int32_t y, lv_color_t color, const uint8_t* cov)
{
    int32_t n = lv_area_get_width(b.vis);
    lv_color_t* dst = _lv_draw_buf_row(ctx, y) + b.vis->x1;
    if (!b.hor) {
        if (cov)
            _lv_blend_mask_span(dst, cov, n, color, b.dsc->bg_opa, ctx->dst_opaque);
        else
            _lv_blend_fill_span(dst, n, color, b.dsc->bg_opa, ctx->dst_opaque);
        return;
    }
    const lv_color_t* src = b.hor->data();
    // Each pixel has its own colour here, so the coverage travels in the alpha byte and replaces
    // the alpha the colour had: coverage 0x80 turns 0x00FF0000 into 0x80FF0000.
    if (cov) {
        b.tmp->resize((size_t)n);
        for (int32_t i = 0; i < n; i++)
            (*b.tmp)[(size_t)i].full = (src[i].full & 0x00FFFFFFu) | ((uint32_t)cov[i] << 24);
        src = b.tmp->data();
    }
    _lv_blend_img_span(dst, src, n, b.dsc->bg_opa, cov != nullptr, ctx->dst_opaque);
}

// Flat or gradient backgrounds; with rounded corners only the rows that
// cross a corner are blended through their coverage, the rows between
// them are filled.
static void draw_bg(lv_draw_ctx_t* ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords, lv_coord_t r)
{
    if (dsc->bg_opa <= LV_OPA_MIN)
        return;
    lv_area_t vis;
    if (!_lv_draw_clip_to_buf(ctx, coords, &vis))
        return;
    const lv_grad_dsc_t* g = &dsc->bg_grad;
    // Two stops of the same colour count as no gradient, and bg_color is used.
    bool grad = g->dir != LV_GRAD_DIR_NONE && g->stops[0].color.full != g->stops[1].color.full;
    // A plain square needs no coverage, so it skips the row buffers and the corner setup.
    if (r == 0 && !grad) {
        _lv_draw_fill(ctx, coords, dsc->bg_color, dsc->bg_opa);
        return;
    }
    std::vector<lv_color_t> hor, tmp;
    if (grad && g->dir == LV_GRAD_DIR_HOR)
        hor_grad_colours(dsc, coords, vis.x1, vis.x2, &hor);
    // vis has at least one column here, so hor is empty exactly when the gradient is not
    // horizontal.
    bg_row b = {dsc, &vis, hor.empty() ? nullptr : &hor, &tmp};
    lv_aa_rrect_t rr;
    _lv_aa_rrect_init(&rr, coords, r);
    lv_aa_row_buf cov(lv_area_get_width(&vis));
    lv_coord_t h = lv_area_get_height(coords);
    // Columns between the corners, filled in a corner's rows too when the
    // colour is the same across the row.
    int32_t mid1 = coords->x1 + rr.corner, mid2 = coords->x2 - rr.corner;
    // The middle can be filled only if its row has one colour and the corners leave columns
    // between them. With columns 0..19 and a corner of 6 the middle is 6..13; with columns 0..11
    // nothing is left, and the whole row goes through coverage.
    bool split = !b.hor && mid1 <= mid2;
    // the kept corner rows, left and right (null: made a row at a time)
    const uint8_t* corners[2] = {nullptr, nullptr};
    if (split) {
        corners[0] = _lv_aa_rrect_corner_rows(&rr, false);
        corners[1] = _lv_aa_rrect_corner_rows(&rr, true);
    }
    for (int32_t y = vis.y1; y <= vis.y2; y++) {
        // A vertical gradient is constant along a row, so one colour per row is enough and the
        // split still applies.
        lv_color_t c = grad && g->dir == LV_GRAD_DIR_VER ? grad_color(g, y - coords->y1, h) : dsc->bg_color;
        if (_lv_aa_rrect_row_is_full(&rr, y)) {
            blend_bg_row(ctx, b, y, c, nullptr);
        } else if (!split) {
            _lv_aa_rrect_row(&rr, y, vis.x1, vis.x2, cov.data());
            blend_bg_row(ctx, b, y, c, cov.data());
        } else {
            lv_color_t* row = _lv_draw_buf_row(ctx, y);
            // Both ends are inclusive and stop one column short of the middle; clipping can leave
            // either one empty, which the loop skips.
            int32_t ends[2][2] = {{vis.x1, LV_MIN(vis.x2, mid1 - 1)}, {LV_MAX(vis.x1, mid2 + 1), vis.x2}};
            for (int side = 0; side < 2; side++) {
                const int32_t* e = ends[side];
                if (e[0] > e[1])
                    continue;
                // the corner's columns start at the area's edge or after the middle
                const int32_t j = LV_MIN(y - coords->y1, coords->y2 - y);
                // One set of corner rows serves the top and the bottom, counted from the nearer
                // edge: in rows 0..19 both y = 1 and y = 18 use row 1.
                const uint8_t* kept = corners[side] ? corners[side] + (size_t)j * rr.corner : nullptr;
                // Skips the corner columns that are clipped away: with the area starting at 10 and
                // the view at 12, reading starts at the third value.
                const uint8_t* m = kept ? kept + (e[0] - (side == 0 ? coords->x1 : mid2 + 1)) : cov.data();
                if (!kept)
                    _lv_aa_rrect_row(&rr, y, e[0], e[1], cov.data());
                _lv_blend_mask_span(row + e[0], m, e[1] - e[0] + 1, c, dsc->bg_opa, ctx->dst_opaque);
            }
            // The middle is empty when only a corner is visible.
            int32_t f1 = LV_MAX(vis.x1, mid1), f2 = LV_MIN(vis.x2, mid2);
            if (f1 <= f2)
                _lv_blend_fill_span(row + f1, f2 - f1 + 1, c, dsc->bg_opa, ctx->dst_opaque);
        }
    }
}

// Blends the coverage of the ring between outer and inner over the columns
// [x1, x2] of row y.
static void blend_ring(lv_draw_ctx_t* ctx, const lv_aa_rrect_t& outer, const lv_aa_rrect_t* inner, int32_t y,
                       int32_t x1, int32_t x2, const lv_draw_rect_dsc_t* dsc)
{
    // Callers pass ends already cut to the view, so an empty range is normal.
    if (x1 > x2)
        return;
    int32_t n = x2 - x1 + 1;
    lv_aa_row_buf o(n), i(n);
    _lv_aa_rrect_row(&outer, y, x1, x2, o.data());
    if (inner) {
        _lv_aa_rrect_row(inner, y, x1, x2, i.data());
        // Taking the inner shape's coverage from the outer's leaves the ring: 255 outside and 96
        // inside give 159. The floor at 0 keeps the byte from wrapping where the inner value is
        // larger.
        for (int32_t k = 0; k < n; k++)
            o.data()[k] = (uint8_t)(o.data()[k] > i.data()[k] ? o.data()[k] - i.data()[k] : 0);
    }
    _lv_blend_mask_span(_lv_draw_buf_row(ctx, y) + x1, o.data(), n, dsc->border_color, dsc->border_opa,
                        ctx->dst_opaque);
}

// A border of rounded corners: the ring between the rounded rectangle and
// the one border_width inside it. A row's ring lies in its two ends (the
// border and the corners); straight stretches are filled.
static void draw_round_border(lv_draw_ctx_t* ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords,
                              lv_coord_t r)
{
    lv_coord_t bw = dsc->border_width;
    lv_area_t vis;
    if (!_lv_draw_clip_to_buf(ctx, coords, &vis))
        return;
    lv_aa_rrect_t outer, inner;
    _lv_aa_rrect_init(&outer, coords, r);
    lv_area_t in_area = *coords;
    // Shrinks the area by the border width. A border too thick for the rectangle turns the corners
    // inside out; has_inner is then false and the whole shape is border.
    lv_area_increase(&in_area, (lv_coord_t)-bw, (lv_coord_t)-bw);
    bool has_inner = in_area.x1 <= in_area.x2 && in_area.y1 <= in_area.y2;
    // Taking the border width off the radius keeps both arcs on one centre: 10 with a border of 3
    // gives 7. Once the border is as wide as the radius, the inner corners are square.
    if (has_inner)
        _lv_aa_rrect_init(&inner, &in_area, (float)LV_MAX(0, r - bw));
    for (int32_t y = vis.y1; y <= vis.y2; y++) {
        // inner is set up only when has_inner is true, so this test must stay ahead of its uses
        // below.
        if (!has_inner || y < in_area.y1 || y > in_area.y2) {
            blend_ring(ctx, outer, nullptr, y, vis.x1, vis.x2, dsc);
            continue;
        }
        int32_t co = _lv_aa_rrect_row_is_full(&outer, y) ? 0 : outer.corner;
        int32_t ci = _lv_aa_rrect_row_is_full(&inner, y) ? 0 : inner.corner;
        // How many columns at each end can hold ring pixels: the border plus the inner corner, or
        // the outer corner if that is wider. A border of 2 with corners of 6 inside and 8 outside
        // gives 8.
        int32_t side = LV_MAX(bw + ci, co);
        int32_t left_end = coords->x1 + side - 1, right_start = coords->x2 - side + 1;
        // Ends that touch or overlap are blended as one run; as two, shared columns would be
        // blended twice.
        if (left_end + 1 >= right_start) {
            blend_ring(ctx, outer, &inner, y, vis.x1, vis.x2, dsc);
        } else if (co == 0 && ci == 0) {
            lv_color_t* row = _lv_draw_buf_row(ctx, y);
            int32_t a = vis.x1, b = LV_MIN(vis.x2, left_end);
            if (a <= b)
                _lv_blend_fill_span(row + a, b - a + 1, dsc->border_color, dsc->border_opa, ctx->dst_opaque);
            a = LV_MAX(vis.x1, right_start), b = vis.x2;
            if (a <= b)
                _lv_blend_fill_span(row + a, b - a + 1, dsc->border_color, dsc->border_opa, ctx->dst_opaque);
        } else {
            blend_ring(ctx, outer, &inner, y, vis.x1, LV_MIN(vis.x2, left_end), dsc);
            blend_ring(ctx, outer, &inner, y, LV_MAX(vis.x1, right_start), vis.x2, dsc);
        }
    }
}

static void draw_border(lv_draw_ctx_t* ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords,
                        lv_coord_t r)
{
    lv_coord_t bw = dsc->border_width;
    if (bw <= 0 || dsc->border_opa <= LV_OPA_MIN || dsc->border_side == LV_BORDER_SIDE_NONE)
        return;
    lv_area_t vis;
    if (!_lv_area_intersect(&vis, coords, ctx->clip_area))
        return;
    // The ring is used only when all four sides are on; a partial border is made of square strips
    // whatever the radius.
    if (r != 0 && dsc->border_side == LV_BORDER_SIDE_FULL) {
        draw_round_border(ctx, dsc, coords, r);
        return;
    }
    lv_area_t a;
    if (dsc->border_side & LV_BORDER_SIDE_TOP) {
        a = {coords->x1, coords->y1, coords->x2, (lv_coord_t)(coords->y1 + bw - 1)};
        _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
    }
    if (dsc->border_side & LV_BORDER_SIDE_BOTTOM) {
        a = {coords->x1, (lv_coord_t)(coords->y2 - bw + 1), coords->x2, coords->y2};
        _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
    }
    // The left and right strips leave out rows already painted by the top and bottom ones, or a
    // translucent border would be denser in the corners. In rows 0..19 with a width of 2 they run
    // from 2 to 17; where the top or bottom is off, they reach that edge.
    lv_coord_t y1 = (dsc->border_side & LV_BORDER_SIDE_TOP) ? (lv_coord_t)(coords->y1 + bw) : coords->y1;
    lv_coord_t y2 = (dsc->border_side & LV_BORDER_SIDE_BOTTOM) ? (lv_coord_t)(coords->y2 - bw) : coords->y2;
    if (dsc->border_side & LV_BORDER_SIDE_LEFT) {
        a = {coords->x1, y1, (lv_coord_t)(coords->x1 + bw - 1), y2};
        _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
    }
    if (dsc->border_side & LV_BORDER_SIDE_RIGHT) {
        a = {(lv_coord_t)(coords->x2 - bw + 1), y1, coords->x2, y2};
        _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
    }
}

void lv_draw_rect(lv_draw_ctx_t* draw_ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords)
{
    if (lv_area_get_height(coords) < 1 || lv_area_get_width(coords) < 1)
        return;
    lv_coord_t r = clamp_radius(coords, dsc->radius);
    _lv_draw_shadow(draw_ctx, dsc, coords, r);
    draw_bg(draw_ctx, dsc, coords, r);
    draw_border(draw_ctx, dsc, coords, r);
    if (dsc->outline_width > 0 && dsc->outline_opa > LV_OPA_MIN) {
        lv_draw_rect_dsc_t o;
        // The defaults turn on all four border sides, which lets a rounded outline take the ring
        // path.
        lv_draw_rect_dsc_init(&o);
        o.bg_opa = LV_OPA_TRANSP;
        o.border_width = dsc->outline_width;
        o.border_color = dsc->outline_color;
        o.border_opa = dsc->outline_opa;
        lv_area_t a = *coords;
        // draw_border works inwards from its area, so the area grows by gap and width together: a
        // pad of 2 and a width of 3 grow it by 5, and the ring takes the outer 3.
        lv_coord_t grow = (lv_coord_t)(dsc->outline_pad + dsc->outline_width);
        lv_area_increase(&a, grow, grow);
        // The radius grows with the area to keep the curves concentric, while a square rectangle
        // keeps a square outline.
        o.radius = dsc->radius ? (lv_coord_t)(r + grow) : 0;
        draw_border(draw_ctx, &o, &a, clamp_radius(&a, o.radius));
    }
}
