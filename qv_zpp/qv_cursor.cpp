/*
 * Draws a small arrow picture in memory and wraps it as an LVGL image. The first call of
 * cursor_line tests every pixel of a 12 by 20 grid against the outline polygon and colours it as
 * edge or fill, or leaves it transparent; later calls return the same descriptor. The descriptor
 * points into a static vector, so that vector must not be resized once it is filled.
 */
#include "qv_zpp/qv_cursor.h"

#include <cstdint>
#include <vector>

namespace
{

const int k_w = 12;
const int k_h = 20;
const uint32_t k_fill = 0xFF000000;  // ARGB
const uint32_t k_edge = 0xFFFFFFFF;

struct corner {
    float x, y;
};
// the arrow's outline, clockwise from the tip
const corner k_arrow[] = {{0, 0}, {11, 11}, {6.5f, 11.5f}, {9.5f, 18}, {7, 19}, {4, 12.5f}, {0, 16}};
const int k_corners = sizeof(k_arrow) / sizeof(k_arrow[0]);

// Even-odd rule at the pixel's centre.
bool inside(int px, int py)
{
    const float x = px + 0.5f, y = py + 0.5f;
    bool in = false;
    for (int i = 0, j = k_corners - 1; i < k_corners; j = i++) {
        const corner& a = k_arrow[i];
        const corner& b = k_arrow[j];
        // Each crossing to the right of the centre flips the result. Pixel (0,1) has its centre at
        // (0.5, 1.5) and sees only the diagonal, at x = 1.5, so it is inside. The first test
        // rejects horizontal edges, so the division never meets a zero height.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// An inside pixel with an outside neighbour.
bool on_edge(int x, int y)
{
    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : d) {
        const int nx = x + s[0], ny = y + s[1];
        if (nx < 0 || ny < 0 || nx >= k_w || ny >= k_h || !inside(nx, ny))
            return true;
    }
    return false;
}

}  // namespace

const lv_img_dsc_t* cursor_line()
{
    static std::vector<uint32_t> s_px;
    static lv_img_dsc_t s_dsc;
    if (s_px.empty()) {
        s_px.assign(static_cast<size_t>(k_w) * k_h, 0);
        for (int y = 0; y < k_h; y++)
            for (int x = 0; x < k_w; x++)
                if (inside(x, y))
                    s_px[static_cast<size_t>(y) * k_w + x] = on_edge(x, y) ? k_edge : k_fill;
        s_dsc.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
        s_dsc.header.w = k_w;
        s_dsc.header.h = k_h;
        s_dsc.data_size = static_cast<uint32_t>(s_px.size() * sizeof(uint32_t));
        s_dsc.data = reinterpret_cast<const uint8_t*>(s_px.data());
    }
    return &s_dsc;
}
