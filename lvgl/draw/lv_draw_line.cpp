// Lines: axis-parallel square-ended lines are written exactly, others are
// stroked anti-aliased (round ends on request).
//
// Threads: the toolkit's thread only.
#include "lv_draw.h"
#include "lv_draw_mask_a8.h"

void lv_draw_line_dsc_init(lv_draw_line_dsc_t* dsc)
{
    *dsc = lv_draw_line_dsc_t{};
    dsc->width = 1;
    dsc->opa = LV_OPA_COVER;
    dsc->color = lv_color_black();
}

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
    if (!_lv_area_intersect(&vis, &box, draw_ctx->clip_area))
        return;
    lv_mask_a8 m(vis);
    if (!m.ok())
        return;
    cairo_t* cr = m.cr();
    cairo_set_line_width(cr, dsc->width);
    cairo_set_line_cap(cr, rounded ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    if (dsc->dash_width > 0 && dsc->dash_gap > 0) {
        double d[2] = {(double)dsc->dash_width, (double)dsc->dash_gap};
        cairo_set_dash(cr, d, 2, 0);
    }
    cairo_move_to(cr, point1->x + 0.5, point1->y + 0.5);
    cairo_line_to(cr, point2->x + 0.5, point2->y + 0.5);
    cairo_stroke(cr);
    m.blend(draw_ctx, dsc->color, dsc->opa);
}
