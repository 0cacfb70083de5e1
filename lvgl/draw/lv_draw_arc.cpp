// Arcs: a ring segment of a width inside an outer radius, anti-aliased,
// with round ends on request.
//
// Threads: the toolkit's thread only.
#include <cmath>

#include "lv_draw.h"
#include "lv_draw_mask_a8.h"

void lv_draw_arc_dsc_init(lv_draw_arc_dsc_t* dsc)
{
    *dsc = lv_draw_arc_dsc_t{};
    dsc->width = 1;
    dsc->opa = LV_OPA_COVER;
    dsc->color = lv_color_black();
}

void lv_draw_arc(lv_draw_ctx_t* draw_ctx, const lv_draw_arc_dsc_t* dsc, const lv_point_t* center,
                 uint16_t radius, uint16_t start_angle, uint16_t end_angle)
{
    if (dsc->opa <= LV_OPA_MIN || dsc->width == 0 || radius == 0 || start_angle == end_angle)
        return;
    lv_area_t box = {(lv_coord_t)(center->x - radius), (lv_coord_t)(center->y - radius),
                     (lv_coord_t)(center->x + radius), (lv_coord_t)(center->y + radius)};
    lv_area_t vis;
    if (!_lv_area_intersect(&vis, &box, draw_ctx->clip_area))
        return;
    lv_mask_a8 m(vis);
    if (!m.ok())
        return;
    cairo_t* cr = m.cr();
    double width = LV_MIN(dsc->width, radius);
    double r = radius - width / 2.0;
    double a1 = start_angle % 360, a2 = end_angle % 360;
    if (a2 <= a1)
        a2 += 360;
    bool full = (end_angle - start_angle) % 360 == 0 && end_angle != start_angle;
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, dsc->rounded && !full ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    double cx = center->x + 0.5, cy = center->y + 0.5;
    if (full) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    } else {
        cairo_arc(cr, cx, cy, r, a1 * M_PI / 180.0, a2 * M_PI / 180.0);
    }
    cairo_stroke(cr);
    m.blend(draw_ctx, dsc->color, dsc->opa);
}
