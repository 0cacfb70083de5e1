// Anti-aliased coverage masks.
//
// Threads: the toolkit's thread only.
#include "lv_draw_mask_a8.h"

#include "lv_draw_aa.h"

// Keeps one coverage byte per pixel of an area given in absolute coordinates, with rows m_stride
// bytes apart. The constructor allocates the buffer zeroed; an area with no width or height leaves
// it empty, so ok() is false and filling and blurring do nothing. A fill overwrites coverage, so
// it has to come before the blur.
lv_mask_a8::lv_mask_a8(const lv_area_t& area) : m_area(area)
{
    int w = lv_area_get_width(&area);
    int h = lv_area_get_height(&area);
    if (w <= 0 || h <= 0)
        return;
    m_stride = w;
    m_px.assign((size_t)w * (size_t)h, 0);
}

void lv_mask_a8::fill_rounded_rect(const lv_area_t& r, float radius)
{
    lv_area_t a;
    if (!ok() || !_lv_area_intersect(&a, &r, &m_area))
        return;
    lv_aa_rrect_t rr;
    _lv_aa_rrect_init(&rr, &r, radius);
    for (int32_t y = a.y1; y <= a.y2; y++)
        _lv_aa_rrect_row(&rr, y, a.x1, a.x2, &m_px[(size_t)(y - m_area.y1) * m_stride + (a.x1 - m_area.x1)]);
}

static void box_pass(uint8_t* d, int w, int h, int stride, int r, bool horizontal)
{
    int n = horizontal ? w : h;
    int lines = horizontal ? h : w;
    std::vector<uint8_t> tmp((size_t)n);
    for (int l = 0; l < lines; l++) {
        auto at = [&](int i) -> uint8_t& { return horizontal ? d[l * stride + i] : d[i * stride + l]; };
        // The line is copied because at(i) overwrites pixels that the window still has to
        // subtract.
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
    if (!ok() || radius < 1)
        return;
    int w = lv_area_get_width(&m_area), h = lv_area_get_height(&m_area);
    for (int pass = 0; pass < 2; pass++) {
        box_pass(m_px.data(), w, h, m_stride, radius, true);
        box_pass(m_px.data(), w, h, m_stride, radius, false);
    }
}
