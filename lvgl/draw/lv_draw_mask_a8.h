// Anti-aliased 8-bit coverage masks over an area: rounded rectangles
// filled into them, blurred (the shadows' masks).
//
// Threads: the toolkit's thread only.
#pragma once

#include <vector>

#include "lv_draw.h"

class lv_mask_a8
{
public:
    // A clear mask covering area (absolute coordinates).
    explicit lv_mask_a8(const lv_area_t& area);

    bool ok() const { return !m_px.empty(); }
    // The coverage of the rounded rectangle r (absolute inclusive corners)
    // replaces the mask's where they meet.
    void fill_rounded_rect(const lv_area_t& r, float radius);
    // Box blur of the coverage, radius in pixels, twice in each direction.
    void blur(int radius);
    const lv_area_t& area() const { return m_area; }
    const uint8_t* data() const { return m_px.data(); }
    int stride() const { return m_stride; }

private:
    lv_area_t m_area;
    std::vector<uint8_t> m_px;
    int m_stride = 0;
};
