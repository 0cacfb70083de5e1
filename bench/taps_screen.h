// What the panel shows, watched from outside the program as the panel
// viewer sees it: the framebuffer file mapped read-only, the page the
// program panned to, compared with a copy in tiles of 16 x 16 portrait
// pixels. A mask leaves out the tiles that change by themselves (the
// clock, a blinking mark).
//
// Threads: one owner.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/qv_panel_frame.h"

namespace taps
{

struct rect {
    int x = 0, y = 0, w = 0, h = 0;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
    bool operator==(const rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

constexpr int TILE = 16;
constexpr int TILES_X = qv_sim::PANEL_W / TILE;
constexpr int TILES_Y = qv_sim::PANEL_H / TILE;
constexpr int TILE_COUNT = TILES_X * TILES_Y;
typedef std::bitset<TILE_COUNT> tiles;

// The tiles a portrait rectangle touches.
tiles tiles_of(const rect& r);

class screen
{
public:
    // Maps the framebuffer under the root; rotation "90" or "270".
    bool open(int rotation = 90);

    // The shown page as it is now, in framebuffer order.
    std::vector<uint32_t> picture() const;
    // The tiles, outside the mask, where the shown page differs from a picture.
    tiles differs(const std::vector<uint32_t>& picture) const;
    // The shown page becomes the baseline.
    void sync();
    // The tiles outside the mask where the shown page differs from the
    // baseline; the baseline becomes the shown page.
    tiles changed();
    // The page shown (0 or 1): a window switch draws the other page whole
    // and flips to it.
    int shown_page() const { return m_frame.visible_page(); }
    // The shown page as the portrait screen, row by row.
    bool portrait(std::vector<uint32_t>* out) const { return m_frame.portrait(m_rotation, out); }
    // The portrait pixel (x, y) shown now, 0xRRGGBB.
    uint32_t pixel(int x, int y) const;

    void set_mask(const tiles& m) { m_mask = m; }
    const tiles& mask() const { return m_mask; }

private:
    const uint32_t* shown() const;
    // The framebuffer row and column of a tile's first pixel row segment:
    // each of its 16 rows is a run of 16 pixels from (row + i * row_step, col).
    void tile_origin(int t, int* row, int* col, int* row_step) const;
    tiles compare(const uint32_t* a, const uint32_t* b) const;

    qv_sim::panel_frame m_frame;
    int m_rotation = 90;
    std::vector<uint32_t> m_base, m_next;
    tiles m_mask;
};

}  // namespace taps
