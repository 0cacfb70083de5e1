/*
 * Finds which tiles of the portrait screen have changed by comparing the framebuffer page now
 * shown with a stored copy. open() must succeed first and takes the first baseline; changed() then
 * moves that baseline on with each difference it finds, while differs() leaves it alone. Portrait
 * positions are turned into framebuffer rows and columns according to the rotation.
 */
#include "taps_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/qv_fb_seam.h"

namespace taps
{

namespace
{

const size_t k_page_px = QV_FB_PAGE_BYTES / 4;

}  // namespace

tiles tiles_of(const rect& r)
{
    tiles t;
    // The last pixel inside counts, not the edge after it: x 0 and w 96 give 95 / 16 = 5, so
    // columns 0 to 5.
    const int x0 = std::max(0, r.x) / TILE, x1 = std::min(qv_sim::PANEL_W - 1, r.x + r.w - 1) / TILE;
    const int y0 = std::max(0, r.y) / TILE, y1 = std::min(qv_sim::PANEL_H - 1, r.y + r.h - 1) / TILE;
    for (int ty = y0; ty <= y1; ty++)
        for (int tx = x0; tx <= x1; tx++)
            t.set(static_cast<size_t>(ty * TILES_X + tx));
    return t;
}

bool screen::open(int rotation)
{
    m_rotation = rotation;
    if (!m_frame.open("/dev/fb0") || (rotation != 90 && rotation != 270))
        return false;
    sync();
    return true;
}

const uint32_t* screen::shown() const
{
    return m_frame.page_pixels(m_frame.visible_page());
}

std::vector<uint32_t> screen::picture() const
{
    const uint32_t* p = shown();
    return p ? std::vector<uint32_t>(p, p + k_page_px) : std::vector<uint32_t>(k_page_px, 0);
}

void screen::tile_origin(int t, int* row, int* col, int* row_step) const
{
    // A portrait column lies along a framebuffer row, so portrait x picks the row and y the
    // column. At 270, y runs against the columns, and the start is moved back by 15 so that the 16
    // pixels can still be read forwards; at 90, x runs against the rows, hence the step of -1.
    const int x0 = (t % TILES_X) * TILE, y0 = (t / TILES_X) * TILE;
    if (m_rotation == 270) {
        *row = x0;
        *col = QV_FB_XRES - 1 - y0 - (TILE - 1);
        *row_step = 1;
    } else {
        *row = QV_FB_YRES - 1 - x0;
        *col = y0;
        *row_step = -1;
    }
}

tiles screen::compare(const uint32_t* a, const uint32_t* b) const
{
    tiles out;
    if (!a || !b)
        return out;
    for (int t = 0; t < TILE_COUNT; t++) {
        if (m_mask.test(static_cast<size_t>(t)))
            continue;
        int row, col, step;
        tile_origin(t, &row, &col, &step);
        for (int i = 0; i < TILE; i++) {
            const size_t at = static_cast<size_t>(row + i * step) * QV_FB_XRES + static_cast<size_t>(col);
            if (memcmp(a + at, b + at, TILE * sizeof(uint32_t)) != 0) {
                out.set(static_cast<size_t>(t));
                break;
            }
        }
    }
    return out;
}

tiles screen::differs(const std::vector<uint32_t>& picture) const
{
    const uint32_t* now = shown();
    // With nothing to compare, the whole screen counts as different, masked tiles too, so a lost
    // page is not taken for an unchanged view.
    if (picture.size() != k_page_px || !now)
        return tiles().set();
    return memcmp(now, picture.data(), QV_FB_PAGE_BYTES) == 0 ? tiles() : compare(now, picture.data());
}

void screen::sync()
{
    m_base = picture();
}

tiles screen::changed()
{
    const uint32_t* now = shown();
    if (!now || m_base.size() != k_page_px || memcmp(now, m_base.data(), QV_FB_PAGE_BYTES) == 0)
        return tiles();
    // the page is copied first: what the program draws meanwhile is seen next time
    m_next.assign(now, now + k_page_px);
    const tiles t = compare(m_next.data(), m_base.data());
    m_base.swap(m_next);
    return t;
}

uint32_t screen::pixel(int x, int y) const
{
    const uint32_t* p = shown();
    if (!p || x < 0 || y < 0 || x >= qv_sim::PANEL_W || y >= qv_sim::PANEL_H)
        return 0;
    const size_t at = m_rotation == 270
                          ? static_cast<size_t>(x) * QV_FB_XRES + static_cast<size_t>(QV_FB_XRES - 1 - y)
                          : static_cast<size_t>(QV_FB_YRES - 1 - x) * QV_FB_XRES + static_cast<size_t>(y);
    return p[at] & 0xFFFFFFu;
}

}  // namespace taps
