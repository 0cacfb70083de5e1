// Anti-aliased coverage masks drawn with Cairo: an 8-bit mask over an area,
// filled with paths in coordinates relative to the area's top-left pixel.
//
// Threads: the toolkit's thread only.
#pragma once

#include <cairo.h>

#include "lv_draw.h"

class lv_mask_a8
{
public:
    // A mask covering area (absolute coordinates).
    explicit lv_mask_a8(const lv_area_t& area);
    ~lv_mask_a8();
    lv_mask_a8(const lv_mask_a8&) = delete;
    lv_mask_a8& operator=(const lv_mask_a8&) = delete;

    bool ok() const { return m_cr != nullptr; }
    cairo_t* cr() { return m_cr; }
    // Path of a rounded rectangle (absolute inclusive corners).
    void rounded_rect(const lv_area_t& r, double radius);
    // Box blur of the coverage, radius in pixels, twice in each direction.
    void blur(int radius);
    // Blends the coverage as colour into the context.
    void blend(lv_draw_ctx_t* ctx, lv_color_t color, lv_opa_t opa);
    const lv_area_t& area() const { return m_area; }
    const uint8_t* data();
    int stride() const { return m_stride; }

private:
    lv_area_t m_area;
    cairo_surface_t* m_surf = nullptr;
    cairo_t* m_cr = nullptr;
    int m_stride = 0;
};
