// Index-map paths drawn beneath a map's content.
#include "design/qv_index_under.h"

#include <cstdlib>
#include <cstring>

#include "design/qv_render_walk.h"

using namespace render_walk;

namespace
{

constexpr int TILE_SHIFT = index_cover::TILE_SHIFT;
constexpr int TILE = 1 << TILE_SHIFT;
constexpr int BLOCK_LINES = 16;  // lines passed over together when their box is hidden

// The store beneath the map: an empty entry takes the value, any other
// keeps its own. A select, not a branch: where the drawn and the empty
// entries mix, no predictor could follow.
struct under {
    void operator()(uint16_t* pixel, uint16_t v) const
    {
        const uint16_t old = *pixel;
        *pixel = (uint16_t)(old | (v & -(uint16_t)(old == 0)));
    }
};

// A box of entries, both corners included.
struct box {
    int32_t x0, y0, x1, y1;
};

box box_of(POINT a, POINT b, int32_t reach)
{
    return {(a.x < b.x ? a.x : b.x) - reach, (a.y < b.y ? a.y : b.y) - reach, (a.x > b.x ? a.x : b.x) + reach,
            (a.y > b.y ? a.y : b.y) + reach};
}

constexpr int WORD_BITS = 64;

// Tiles tx0..tx1 (at most 64 of them) of a row of tile bits, as the low
// bits of a word.
uint64_t row_bits(const uint64_t* row, unsigned tx0, unsigned tx1)
{
    const unsigned w = tx0 / WORD_BITS, b = tx0 % WORD_BITS;
    const uint64_t window = (row[w] >> b) | (row[w + 1] << 1 << (WORD_BITS - 1 - b));
    return window & ((2ull << (tx1 - tx0)) - 1);
}

// True when every entry of the tiles under the box, which lies inside the
// area, is drawn. A box over more than three rows of tiles or 64 columns
// (a long line) is never taken as hidden.
inline __attribute__((always_inline)) bool hidden(const index_cover& c, const box& b)
{
    if (!c.usable)
        return false;
    const unsigned tx0 = (unsigned)b.x0 >> TILE_SHIFT, tx1 = (unsigned)b.x1 >> TILE_SHIFT;
    const unsigned ty0 = (unsigned)(b.y0 - c.area.top) >> TILE_SHIFT,
                   ty1 = (unsigned)(b.y1 - c.area.top) >> TILE_SHIFT;
    if (ty1 - ty0 > 2 || tx1 - tx0 >= WORD_BITS)
        return false;
    const uint64_t all = (2ull << (tx1 - tx0)) - 1;
    const unsigned mid = ty0 + 1 < ty1 ? ty0 + 1 : ty1;
    return (row_bits(c.full[ty0], tx0, tx1) & row_bits(c.full[mid], tx0, tx1) &
            row_bits(c.full[ty1], tx0, tx1)) == all;
}

// The tiles under a box inside the area are to be looked at again.
void mark_drawn(index_cover& c, const box& b)
{
    if (!c.usable)
        return;
    const unsigned tx0 = (unsigned)b.x0 >> TILE_SHIFT, tx1 = (unsigned)b.x1 >> TILE_SHIFT;
    const int ty0 = (b.y0 - c.area.top) >> TILE_SHIFT, ty1 = (b.y1 - c.area.top) >> TILE_SHIFT;
    c.dirty_top = ty0 < c.dirty_top ? ty0 : c.dirty_top;
    c.dirty_bottom = ty1 > c.dirty_bottom ? ty1 : c.dirty_bottom;
    for (int ty = ty0; ty <= ty1; ty++)
        for (unsigned w = tx0 / WORD_BITS; w <= tx1 / WORD_BITS; w++) {
            const unsigned lo = w == tx0 / WORD_BITS ? tx0 % WORD_BITS : 0;
            const unsigned hi = w == tx1 / WORD_BITS ? tx1 % WORD_BITS : WORD_BITS - 1;
            c.dirty[ty][w] |= ((2ull << (hi - lo)) - 1) << lo;
        }
}

// Whether tile (tx, ty) holds no empty entry. The entries before its hole
// were drawn at the last look and stay drawn, so the look starts there.
bool tile_full(index_cover& c, const uint16_t* map, int tx, int ty)
{
    const int64_t x0 = (int64_t)tx << TILE_SHIFT, y0 = c.area.top + ((int64_t)ty << TILE_SHIFT);
    const int64_t w = c.area.right + 1 - x0, h = c.area.bottom + 1 - y0;  // of a tile on the edge
    for (int i = c.hole[ty][tx]; i < TILE * TILE; i++) {
        const int rx = i % TILE, ry = i / TILE;
        if (rx < w && ry < h && !map[(y0 + ry) * c.stride + x0 + rx]) {
            c.hole[ty][tx] = (uint8_t)i;
            return false;
        }
    }
    return true;
}

// Looks again at the tiles drawn into.
void refresh(index_cover& c, const uint16_t* map)
{
    const int top = c.all_dirty ? 0 : c.dirty_top, bottom = c.all_dirty ? c.tiles_h - 1 : c.dirty_bottom;
    for (int ty = top; ty <= bottom; ty++) {
        for (int w = 0; w * WORD_BITS < c.tiles_w; w++) {
            const int left = c.tiles_w - w * WORD_BITS;  // tiles from this word on
            uint64_t todo = (c.all_dirty ? ~0ull : c.dirty[ty][w]) & ~c.full[ty][w];
            if (left < WORD_BITS)
                todo &= (1ull << left) - 1;
            for (; todo; todo &= todo - 1) {
                const int b = __builtin_ctzll(todo);
                if (tile_full(c, map, w * WORD_BITS + b, ty))
                    c.full[ty][w] |= 1ull << b;
            }
            c.dirty[ty][w] = 0;
        }
    }
    c.all_dirty = false;
    c.dirty_top = c.tiles_h;
    c.dirty_bottom = -1;
}

// Draws line i of the path beneath the map unless its tiles hide it;
// inside tells that both its ends lie strictly inside the area.
void line_under(const POINT* points, const uint16_t* color_times, int i, int count, const RECT& area,
                uint16_t* map, bool shaded, bool inside, index_cover& cover, ramp_table<uint16_t>& tab,
                int32_t* tab_colour)
{
    const POINT s = points[i], e = points[i + 1];
    const uint16_t colour = color_times[i] & INDEX_COLOR_MASK;
    const bool open_end = i + 2 < count;  // the next line, drawn already, starts on its end
    const box b = box_of(s, e, shaded ? 1 : 0);
    if (inside && hidden(cover, b))
        return;
    if (inside)
        mark_drawn(cover, b);
    else
        cover.all_dirty = true;
    const int64_t stride = std::llabs((int64_t)area.right - area.left) + 1;
    if (!shaded) {
        POINT at;
        thin_line(s, e, area, map, colour, &at, open_end, under());
        return;
    }
    if (colour != *tab_colour) {
        tab = code_table(colour);
        *tab_colour = colour;
    }
    if (inside)
        fast_line(map, stride, s, e, tab, true, open_end, under());
    else
        clipped_brush_line_once(s, e, area, map, tab, true, under());
}

// The box of the points lo..hi + 1 with the brush's reach.
box block_box(const POINT* points, int lo, int hi, int32_t reach)
{
    int32_t x0 = points[lo].x, y0 = points[lo].y, x1 = x0, y1 = y0;
    for (int k = lo + 1; k <= hi + 1; k++) {
        const POINT p = points[k];
        x0 = p.x < x0 ? p.x : x0;
        y0 = p.y < y0 ? p.y : y0;
        x1 = p.x > x1 ? p.x : x1;
        y1 = p.y > y1 ? p.y : y1;
    }
    return {x0 - reach, y0 - reach, x1 + reach, y1 + reach};
}

}  // namespace

void index_cover_init(index_cover* cover, const uint16_t* map, const RECT* area_rect)
{
    if (!cover)
        return;
    memset(cover, 0, sizeof(*cover));
    if (!map || !area_rect)
        return;
    const RECT& a = *area_rect;
    const int64_t tiles_w = ((int64_t)a.right >> TILE_SHIFT) + 1;
    const int64_t tiles_h = (((int64_t)a.bottom - a.top) >> TILE_SHIFT) + 1;
    if (a.left != 0 || a.right < 0 || a.top < 0 || a.bottom < a.top || tiles_w > index_cover::MAX_TILES ||
        tiles_h > index_cover::MAX_TILES)
        return;
    cover->usable = true;
    cover->area = a;
    cover->stride = (int64_t)a.right + 1;
    cover->tiles_w = (int)tiles_w;
    cover->tiles_h = (int)tiles_h;
    cover->all_dirty = true;
    refresh(*cover, map);
}

void index_path_under(const POINT* points, const uint16_t* color_times, int count, const RECT* area_rect,
                      uint16_t* map, bool shaded, index_cover* cover)
{
    if (!points || !color_times || !area_rect || !map || !cover || area_rect->left != 0)
        return;
    const RECT& area = *area_rect;
    ramp_table<uint16_t> tab;
    int32_t tab_colour = -1;
    // blocks of lines from the last, passed over at once where their box is hidden
    const int32_t reach = shaded ? 1 : 0;  // of the brush beside its points
    for (int hi = count - 2; hi >= 0; hi -= BLOCK_LINES) {
        const int lo = hi - BLOCK_LINES + 1 > 0 ? hi - BLOCK_LINES + 1 : 0;
        const box b = block_box(points, lo, hi, reach);
        // every point strictly inside the area
        const bool inside = b.x0 + reach > area.left && b.x1 - reach < area.right &&
                            b.y0 + reach > area.top && b.y1 - reach < area.bottom;
        if (inside && hidden(*cover, b))
            continue;
        for (int i = hi; i >= lo; i--) {
            const bool line_inside =
                inside || (strictly_inside(points[i], area) && strictly_inside(points[i + 1], area));
            line_under(points, color_times, i, count, area, map, shaded, line_inside, *cover, tab,
                       &tab_colour);
        }
    }
    if (cover->usable)
        refresh(*cover, map);
}
