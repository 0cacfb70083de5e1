// Rectangles: shadow (lv_draw_shadow.cpp), background (flat or gradient) and border, with
// anti-aliased rounded corners. Square shapes are written exactly.
//
// Threads: the toolkit's thread only.
#include <cairo.h>

#include <vector>

#include "lv_draw.h"
#include "lv_draw_blend.h"
#include "lv_draw_mask_a8.h"
#include "lv_draw_shadow.h"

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

static lv_coord_t clamp_radius(const lv_area_t* a, lv_coord_t r)
{
    lv_coord_t s = (lv_coord_t)(LV_MIN(lv_area_get_width(a), lv_area_get_height(a)) / 2);
    return r > s ? s : (r < 0 ? 0 : r);
}

static lv_color_t grad_color(const lv_grad_dsc_t* g, int32_t pos, int32_t size)
{
    int32_t frac = size > 1 ? pos * 255 / (size - 1) : 0;
    int32_t f0 = g->stops[0].frac, f1 = g->stops[1].frac;
    if (frac <= f0)
        return g->stops[0].color;
    if (frac >= f1)
        return g->stops[1].color;
    uint8_t mix = (uint8_t)((f1 - frac) * 255 / LV_MAX(1, f1 - f0));
    return lv_color_mix(g->stops[0].color, g->stops[1].color, mix);
}

// A horizontal gradient, a row of colours at a time; with a coverage mask m
// (of the area vis) its values become the colours' alpha.
static void hor_grad(lv_draw_ctx_t* ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords,
                     const lv_area_t& vis, lv_mask_a8* m)
{
    lv_area_t b;
    if (!_lv_draw_clip_to_buf(ctx, &vis, &b))
        return;
    int32_t n = lv_area_get_width(&b);
    std::vector<lv_color_t> colours((size_t)n), row((size_t)n);
    for (int32_t i = 0; i < n; i++)
        colours[(size_t)i] = grad_color(&dsc->bg_grad, b.x1 + i - coords->x1, lv_area_get_width(coords));
    const uint8_t* d = m ? m->data() : nullptr;
    for (int32_t y = b.y1; y <= b.y2; y++) {
        const lv_color_t* src = colours.data();
        if (m) {
            const uint8_t* cov = d + (y - vis.y1) * m->stride() + (b.x1 - vis.x1);
            for (int32_t i = 0; i < n; i++)
                row[(size_t)i].full = (colours[(size_t)i].full & 0x00FFFFFFu) | ((uint32_t)cov[i] << 24);
            src = row.data();
        }
        _lv_blend_img_span(_lv_draw_buf_row(ctx, y) + b.x1, src, n, dsc->bg_opa, m != nullptr);
    }
}

static void draw_bg(lv_draw_ctx_t* ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords, lv_coord_t r)
{
    if (dsc->bg_opa <= LV_OPA_MIN)
        return;
    lv_area_t vis;
    if (!_lv_area_intersect(&vis, coords, ctx->clip_area))
        return;
    const lv_grad_dsc_t* g = &dsc->bg_grad;
    bool grad = g->dir != LV_GRAD_DIR_NONE && g->stops[0].color.full != g->stops[1].color.full;
    lv_coord_t h = lv_area_get_height(coords);
    if (r == 0 && !grad) {
        _lv_draw_fill(ctx, coords, dsc->bg_color, dsc->bg_opa);
        return;
    }
    if (r == 0 && g->dir == LV_GRAD_DIR_VER) {
        lv_area_t line = *coords;
        for (lv_coord_t y = vis.y1; y <= vis.y2; y++) {
            line.y1 = line.y2 = y;
            _lv_draw_fill(ctx, &line, grad_color(g, y - coords->y1, h), dsc->bg_opa);
        }
        return;
    }
    if (r == 0) {
        hor_grad(ctx, dsc, coords, vis, nullptr);
        return;
    }
    lv_mask_a8 m(vis);
    if (!m.ok())
        return;
    m.rounded_rect(*coords, r);
    cairo_fill(m.cr());
    if (!grad) {
        m.blend(ctx, dsc->bg_color, dsc->bg_opa);
    } else if (g->dir == LV_GRAD_DIR_VER) {
        const uint8_t* d = m.data();
        for (lv_coord_t y = vis.y1; y <= vis.y2; y++) {
            lv_area_t line = {vis.x1, y, vis.x2, y};
            _lv_draw_blend_mask(ctx, &line, d + (y - vis.y1) * m.stride(), m.stride(),
                                grad_color(g, y - coords->y1, h), dsc->bg_opa);
        }
    } else {
        hor_grad(ctx, dsc, coords, vis, &m);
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
    if (r == 0 || dsc->border_side != LV_BORDER_SIDE_FULL) {
        lv_area_t a;
        if (dsc->border_side & LV_BORDER_SIDE_TOP) {
            a = {coords->x1, coords->y1, coords->x2, (lv_coord_t)(coords->y1 + bw - 1)};
            _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
        }
        if (dsc->border_side & LV_BORDER_SIDE_BOTTOM) {
            a = {coords->x1, (lv_coord_t)(coords->y2 - bw + 1), coords->x2, coords->y2};
            _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
        }
        lv_coord_t y1 = (dsc->border_side & LV_BORDER_SIDE_TOP) ? (lv_coord_t)(coords->y1 + bw) : coords->y1;
        lv_coord_t y2 =
            (dsc->border_side & LV_BORDER_SIDE_BOTTOM) ? (lv_coord_t)(coords->y2 - bw) : coords->y2;
        if (dsc->border_side & LV_BORDER_SIDE_LEFT) {
            a = {coords->x1, y1, (lv_coord_t)(coords->x1 + bw - 1), y2};
            _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
        }
        if (dsc->border_side & LV_BORDER_SIDE_RIGHT) {
            a = {(lv_coord_t)(coords->x2 - bw + 1), y1, coords->x2, y2};
            _lv_draw_fill(ctx, &a, dsc->border_color, dsc->border_opa);
        }
        return;
    }
    lv_mask_a8 m(vis);
    if (!m.ok())
        return;
    cairo_set_fill_rule(m.cr(), CAIRO_FILL_RULE_EVEN_ODD);
    m.rounded_rect(*coords, r);
    lv_area_t inner = *coords;
    lv_area_increase(&inner, (lv_coord_t)-bw, (lv_coord_t)-bw);
    if (inner.x1 <= inner.x2 && inner.y1 <= inner.y2)
        m.rounded_rect(inner, LV_MAX(0, r - bw));
    cairo_fill(m.cr());
    m.blend(ctx, dsc->border_color, dsc->border_opa);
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
        lv_draw_rect_dsc_init(&o);
        o.bg_opa = LV_OPA_TRANSP;
        o.border_width = dsc->outline_width;
        o.border_color = dsc->outline_color;
        o.border_opa = dsc->outline_opa;
        lv_area_t a = *coords;
        lv_coord_t grow = (lv_coord_t)(dsc->outline_pad + dsc->outline_width);
        lv_area_increase(&a, grow, grow);
        o.radius = dsc->radius ? (lv_coord_t)(r + grow) : 0;
        draw_border(draw_ctx, &o, &a, clamp_radius(&a, o.radius));
    }
}
