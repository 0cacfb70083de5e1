// Anti-aliased coverage masks drawn with Cairo.
//
// Threads: the toolkit's thread only.
#include "lv_draw_mask_a8.h"

#include <cmath>
#include <vector>

lv_mask_a8::lv_mask_a8(const lv_area_t& area) : m_area(area)
{
    int w = lv_area_get_width(&area);
    int h = lv_area_get_height(&area);
    if (w <= 0 || h <= 0)
        return;
    m_surf = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(m_surf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surf);
        m_surf = nullptr;
        return;
    }
    m_stride = cairo_image_surface_get_stride(m_surf);
    m_cr = cairo_create(m_surf);
    cairo_translate(m_cr, -area.x1, -area.y1);
}

lv_mask_a8::~lv_mask_a8()
{
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surf)
        cairo_surface_destroy(m_surf);
}

void lv_mask_a8::rounded_rect(const lv_area_t& r, double radius)
{
    double x = r.x1, y = r.y1;
    double w = lv_area_get_width(&r), h = lv_area_get_height(&r);
    double rad = std::min(radius, std::min(w, h) / 2.0);
    if (rad <= 0) {
        cairo_rectangle(m_cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(m_cr, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(m_cr, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(m_cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
}

const uint8_t* lv_mask_a8::data()
{
    cairo_surface_flush(m_surf);
    return cairo_image_surface_get_data(m_surf);
}

static void box_pass(uint8_t* d, int w, int h, int stride, int r, bool horizontal)
{
    int n = horizontal ? w : h;
    int lines = horizontal ? h : w;
    std::vector<uint8_t> tmp((size_t)n);
    for (int l = 0; l < lines; l++) {
        auto at = [&](int i) -> uint8_t& { return horizontal ? d[l * stride + i] : d[i * stride + l]; };
        for (int i = 0; i < n; i++)
            tmp[(size_t)i] = at(i);
        int sum = 0;
        for (int i = -r; i <= r; i++)
            sum += (i >= 0 && i < n) ? tmp[(size_t)i] : 0;
        for (int i = 0; i < n; i++) {
            at(i) = (uint8_t)(sum / (2 * r + 1));
            int add = i + r + 1, sub = i - r;
            sum += (add < n ? tmp[(size_t)add] : 0) - (sub >= 0 ? tmp[(size_t)sub] : 0);
        }
    }
}

void lv_mask_a8::blur(int radius)
{
    if (!m_surf || radius < 1)
        return;
    cairo_surface_flush(m_surf);
    uint8_t* d = cairo_image_surface_get_data(m_surf);
    int w = lv_area_get_width(&m_area), h = lv_area_get_height(&m_area);
    for (int pass = 0; pass < 2; pass++) {
        box_pass(d, w, h, m_stride, radius, true);
        box_pass(d, w, h, m_stride, radius, false);
    }
    cairo_surface_mark_dirty(m_surf);
}

void lv_mask_a8::blend(lv_draw_ctx_t* ctx, lv_color_t color, lv_opa_t opa)
{
    if (!m_surf)
        return;
    _lv_draw_blend_mask(ctx, &m_area, data(), m_stride, color, opa);
}
