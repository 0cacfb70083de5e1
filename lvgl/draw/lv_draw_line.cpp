// Lines: axis-parallel square-ended lines are written exactly, others are
// drawn anti-aliased (round ends and dashes on request).
//
// A line runs between the centres of its end pixels. A pixel's share of a
// square-ended stretch is its share between the two long sides times its
// share between the two ends, each pair taken as straight edges
// (lv_draw_aa.h); beyond a round end the circle of half the width around
// the end point takes over. Dashes are stretches of dash_width along the line from its
// start, dash_gap apart, each ended as the line is. Per row only the
// columns near the line are looked at.
//
// Threads: the toolkit's thread only.
#include <algorithm>
#include <cmath>

#include "lv_draw.h"
#include "lv_draw_aa.h"
#include "lv_draw_blend.h"

void lv_draw_line_dsc_init(lv_draw_line_dsc_t* dsc)
{
    *dsc = lv_draw_line_dsc_t{};
    dsc->width = 1;
    dsc->opa = LV_OPA_COVER;
    dsc->color = lv_color_black();
}

namespace
{

struct line_shape {
    float ux, uy;  // unit direction from the start
    float len;     // between the end points
    float half;    // half the width
    bool round;
    float dash, period;  // the dash's length and its period; 0: solid

    // The share of the pixel at (x, y) from the start point between the
    // edges at distances lo and hi along the normal (ux, uy) or (-uy, ux).
    static int between(float d, float lo, float hi, float nx, float ny)
    {
        return (int)_lv_aa_edge(hi - d, nx, ny) + (int)_lv_aa_edge(d - lo, nx, ny) - 255;
    }

    // Coverage by the stretch [t1, t2] along the line. A round end's circle
    // takes the part of the pixel beyond the end, the stretch the rest.
    int stretch(float x, float y, float t1, float t2) const
    {
        float t = x * ux + y * uy, s = y * ux - x * uy;
        int along = std::max(0, between(t, t1, t2, ux, uy));
        int side = along ? std::max(0, between(s, -half, half, -uy, ux)) : 0;
        if (!round || along == 255)
            return side * along / 255;
        float e = t < (t1 + t2) / 2 ? t1 : t2;
        int end = _lv_aa_circle(e * ux - x, e * uy - y, half);
        return (side * along + end * (255 - along)) / 255;
    }

    uint8_t cov(float x, float y) const
    {
        if (period <= 0)
            return (uint8_t)std::max(0, stretch(x, y, 0, len));
        float t = x * ux + y * uy;
        float reach = half + 1;
        int c = 0;
        int32_t k1 = (int32_t)std::floor((t - reach - dash) / period);
        int32_t k2 = (int32_t)std::floor((t + reach) / period);
        for (int32_t k = std::max<int32_t>(0, k1); k <= k2; k++) {
            float t1 = (float)k * period;
            if (t1 > len)
                break;
            c = std::max(c, stretch(x, y, t1, std::min(len, t1 + dash)));
        }
        return (uint8_t)c;
    }
};

// The columns of row dy (from the start point) within reach of the line:
// where both the distance across and along the line allow it.
bool row_span(const line_shape& l, float dy, float reach, float* x1, float* x2)
{
    float lo = -1e9f, hi = 1e9f;
    // across: |dy * ux - x * uy| <= reach
    if (std::fabs(l.uy) > 1e-6f) {
        float a = (dy * l.ux - reach) / l.uy, b = (dy * l.ux + reach) / l.uy;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    } else if (std::fabs(dy * l.ux) > reach) {
        return false;
    }
    // along: -reach <= x * ux + dy * uy <= len + reach
    if (std::fabs(l.ux) > 1e-6f) {
        float a = (-reach - dy * l.uy) / l.ux, b = (l.len + reach - dy * l.uy) / l.ux;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    } else {
        float t = dy * l.uy;
        if (t < -reach || t > l.len + reach)
            return false;
    }
    *x1 = lo;
    *x2 = hi;
    return lo <= hi;
}

}  // namespace

void lv_draw_line(lv_draw_ctx_t* draw_ctx, const lv_draw_line_dsc_t* dsc, const lv_point_t* point1,
                  const lv_point_t* point2)
{
    if (dsc->width == 0 || dsc->opa <= LV_OPA_MIN)
        return;
    if (point1->x == point2->x && point1->y == point2->y)
        return;
    bool rounded = dsc->round_start || dsc->round_end;
    int32_t w = dsc->width - 1;
    lv_coord_t half0 = (lv_coord_t)(w >> 1), half1 = (lv_coord_t)(half0 + (w & 1));
    if (!rounded && dsc->dash_width == 0 && (point1->y == point2->y || point1->x == point2->x)) {
        lv_area_t a;
        if (point1->y == point2->y) {
            a = {LV_MIN(point1->x, point2->x), (lv_coord_t)(point1->y - half1),
                 (lv_coord_t)(LV_MAX(point1->x, point2->x) - (dsc->raw_end ? 0 : 1)),
                 (lv_coord_t)(point1->y + half0)};
        } else {
            a = {(lv_coord_t)(point1->x - half1), LV_MIN(point1->y, point2->y),
                 (lv_coord_t)(point1->x + half0),
                 (lv_coord_t)(LV_MAX(point1->y, point2->y) - (dsc->raw_end ? 0 : 1))};
        }
        _lv_draw_fill(draw_ctx, &a, dsc->color, dsc->opa);
        return;
    }
    lv_coord_t ext = (lv_coord_t)(dsc->width / 2 + 2);
    lv_area_t box = {LV_MIN(point1->x, point2->x), LV_MIN(point1->y, point2->y), LV_MAX(point1->x, point2->x),
                     LV_MAX(point1->y, point2->y)};
    lv_area_increase(&box, ext, ext);
    lv_area_t vis;
    if (!_lv_draw_clip_to_buf(draw_ctx, &box, &vis))
        return;
    float dx = (float)(point2->x - point1->x), dy = (float)(point2->y - point1->y);
    line_shape l{};
    l.len = std::sqrt(dx * dx + dy * dy);
    l.ux = dx / l.len;
    l.uy = dy / l.len;
    l.half = dsc->width / 2.0f;
    l.round = rounded;
    if (dsc->dash_width > 0 && dsc->dash_gap > 0) {
        l.dash = dsc->dash_width;
        l.period = (float)(dsc->dash_width + dsc->dash_gap);
    }
    float reach = l.half + 1.0f;
    lv_aa_row_buf cov(lv_area_get_width(&vis));
    for (int32_t y = vis.y1; y <= vis.y2; y++) {
        float fx1, fx2;
        if (!row_span(l, (float)(y - point1->y), reach, &fx1, &fx2))
            continue;
        int32_t x1 = LV_MAX((int32_t)vis.x1, point1->x + (int32_t)std::floor(fx1));
        int32_t x2 = LV_MIN((int32_t)vis.x2, point1->x + (int32_t)std::ceil(fx2));
        if (x1 > x2)
            continue;
        float fy = (float)(y - point1->y);
        for (int32_t x = x1; x <= x2; x++)
            cov.data()[x - x1] = l.cov((float)(x - point1->x), fy);
        _lv_blend_mask_span(_lv_draw_buf_row(draw_ctx, y) + x1, cov.data(), x2 - x1 + 1, dsc->color, dsc->opa,
                            draw_ctx->dst_opaque);
    }
}
