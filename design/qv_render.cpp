// The software renderer: canvases, line primitives, gradients, grid.
#include "design/qv_render.h"

#include <cstdlib>

#include "design/qv_render_walk.h"
#include "uilt/log.h"

// Draws thin lines, shaded lines and grids into pixel buffers, either in ARGB or in 16-bit values
// that join a colour index with a shade code. The entry points check their pointers and leave the
// walking of lines to render_walk. Shaded lines take their pixels from a ramp table built per
// colour and kept in a per-thread cache between calls. A shade code packs ramp length and step
// into one number, which shaded_colour turns back into ARGB.
uint32_t MEM_MAIN_IMAGE_BASE[CANVAS_PIXELS];
uint32_t MEM_MAIN_MOVE_BASE[CANVAS_PIXELS];
uint32_t g_preview_normal_buffer[CANVAS_PIXELS];
uint32_t g_preview_outline_buffer[CANVAS_PIXELS];
uint16_t MEM_EMB_IMAGE_BASE[CANVAS_PIXELS];
uint16_t MEM_EMB_MOVE_BASE[CANVAS_PIXELS];

using namespace render_walk;

namespace
{

// Code of step i (row) of a ramp of length L (column L - 1).
const uint8_t s_shade_codes[5][5] = {
    {1, 2, 4, 7, 11}, {0, 3, 5, 8, 12}, {0, 0, 6, 9, 13}, {0, 0, 0, 10, 14}, {0, 0, 0, 0, 15},
};

// The dark end of a base colour's ramp.
void dark_of(const int base[3], int dark[3])
{
    // Base (200, 50, 120) gives (104, 0, 24). A result of all zeros is raised to (1, 1, 1) below,
    // so the dark end is never pure black.
    dark[0] = base[0] > 95 ? base[0] - 96 : 0;
    dark[1] = base[1] > 99 ? base[1] - 96 : 0;
    dark[2] = base[2] > 95 ? base[2] - 96 : 0;
    if (dark[0] == 0 && dark[1] == 0 && dark[2] == 0)
        dark[0] = dark[1] = dark[2] = 1;
}

// Step i of an ARGB ramp of length n.
uint32_t argb_ramp(const int base[3], const int dark[3], int i, int n)
{
    uint32_t c = 0xFF000000u;
    for (int ch = 0; ch < 3; ch++)
        c |= (uint32_t)ramp_channel(dark[ch], base[ch], i, n) << (16 - 8 * ch);
    return c;
}

// The ramp table of the colour last asked for, kept while the colour
// stays: a track or a design draws many lines in one colour.
template <class T>
struct table_cache {
    // Needed because the zeroed static cache would otherwise match colour 0 before a table was
    // built.
    bool valid;
    T colour;
    ramp_table<T> table;
};

template <class T, class Make>
__attribute__((noinline, cold)) void refill(table_cache<T>& c, T colour, Make make)
{
    c.table = make(colour);
    c.colour = colour;
    c.valid = true;
}

template <class T, class Make>
const ramp_table<T>& table_of(T colour, Make make)
{
    // One cache exists per thread and per pair of T and Make types, keyed by colour alone: two
    // makers with the same signature would share it and get each other's tables. The returned
    // reference changes content with the next call for another colour.
    static thread_local table_cache<T> c;
    if (!c.valid || c.colour != colour)
        refill(c, colour, make);
    return c.table;
}

template <class T>
void shaded_line(POINT s, POINT e, const RECT& area, T* buf, const ramp_table<T>& tab, bool shade_sides)
{
    // The area's bounds are inclusive, so left 0 and right 799 give a width of 800; subtracting in
    // 64 bits keeps extreme bounds from overflowing.
    if (strictly_inside(s, area) && strictly_inside(e, area))
        fast_line(buf, (int64_t)std::llabs((int64_t)area.right - area.left) + 1, s, e, tab, shade_sides,
                  false, store());
    else
        clipped_brush_line(s, e, area, buf, tab, shade_sides, store());
}

}  // namespace

namespace render_walk
{

ramp_table<uint32_t> argb_table(uint32_t color)
{
    ramp_table<uint32_t> t;
    const int base[3] = {(int)(color >> 16 & 0xFF), (int)(color >> 8 & 0xFF), (int)(color & 0xFF)};
    int dark[3];
    dark_of(base, dark);
    // Row n holds n ramp steps followed by the plain colour at index n, so row 0 is the plain
    // colour alone.
    for (int n = 0; n <= 5; n++) {
        for (int i = 0; i < n; i++)
            t.row[n][i] = argb_ramp(base, dark, i, n);
        t.row[n][n] = 0xFF000000u | (color & 0xFFFFFF);
    }
    return t;
}

ramp_table<uint16_t> code_table(uint16_t colour)
{
    ramp_table<uint16_t> t;
    for (int n = 0; n <= 5; n++) {
        // Length 3 and step 1 put code 5 above the colour bits. The OR works only if the shade
        // bits of colour are clear.
        for (int i = 0; i < n; i++)
            t.row[n][i] = (uint16_t)(colour | s_shade_codes[i][n - 1] << INDEX_SHADE_SHIFT);
        t.row[n][n] = colour;
    }
    return t;
}

}  // namespace render_walk

void CutInScreen(int32_t* x, int32_t* y, const RECT* area_rect)
{
    if (!x || !y || !area_rect)
        return;
    POINT p = {*x, *y};
    pull_in(&p, *area_rect);
    *x = p.x;
    *y = p.y;
}

void MemLine(POINT start, POINT end, const RECT* area_rect, uint32_t* savedata, uint32_t color)
{
    if (!savedata || !area_rect)
        return;
    POINT at;
    if (!thin_line(start, end, *area_rect, savedata, color, &at, false, store())) {
        POINT e = end;
        CutInScreen(&e.x, &e.y, area_rect);
        log::d("MemLine warning: break by guard start=(%d,%d) end=(%d,%d) area=(%d,%d,%d,%d)", at.x, at.y,
               e.x, e.y, area_rect->left, area_rect->top, area_rect->right, area_rect->bottom);
    }
}

bool mem_line_unlogged(POINT start, POINT end, const RECT* area_rect, uint32_t* savedata, uint32_t color)
{
    if (!savedata || !area_rect)
        return true;
    POINT at;
    return thin_line(start, end, *area_rect, savedata, color, &at, false, store());
}

void MemLine2(POINT start, POINT end, const RECT* area_rect, uint16_t* savedata, uint16_t color_times)
{
    if (!savedata || !area_rect)
        return;
    POINT at;
    thin_line(start, end, *area_rect, savedata, (uint16_t)(color_times & INDEX_COLOR_MASK), &at, false,
              store());
}

void get_gradient(uint32_t color, uint32_t* buf, uint16_t step, uint8_t shadowstep)
{
    if (!buf)
        return;
    const int base[3] = {(int)(color >> 16 & 0xFF), (int)(color >> 8 & 0xFF), (int)(color & 0xFF)};
    int dark[3];
    dark_of(base, dark);
    int n, m;
    gradient_layout(step, shadowstep, &n, &m);
    const uint32_t flat = 0xFF000000u | (color & 0xFFFFFF);
    // The profile is symmetric and takes 2n + m entries, which buf must hold: n = 2 and m = 3 give
    // steps 0, 1, three flat entries, then 1, 0.
    int k = 0;
    for (int i = 0; i < n; i++)
        buf[k++] = argb_ramp(base, dark, i, n);
    for (int i = 0; i < m; i++)
        buf[k++] = flat;
    for (int i = n - 1; i >= 0; i--)
        buf[k++] = argb_ramp(base, dark, i, n);
}

void mem_get_gradient(uint16_t* buf, uint16_t step, uint8_t shadowstep)
{
    if (!buf)
        return;
    int n, m;
    gradient_layout(step, shadowstep, &n, &m);
    // The same layout in bare codes without a colour: n = 2 and m = 1 give 2, 3, 0, 3, 2.
    int k = 0;
    for (int i = 0; i < n; i++)
        buf[k++] = shade_code(i, n);
    for (int i = 0; i < m; i++)
        buf[k++] = 0;
    for (int i = n - 1; i >= 0; i--)
        buf[k++] = shade_code(i, n);
}

void Mem3DLine1(POINT start, POINT end, const RECT* area_rect, uint32_t* savedata, uint32_t color)
{
    if (!area_rect || !savedata)
        return;
    shaded_line(start, end, *area_rect, savedata, table_of(color, argb_table), false);
}

void Mem3DLine2(POINT start, POINT end, const RECT* area_rect, uint16_t* savedata, uint16_t color_times)
{
    if (!area_rect || !savedata)
        return;
    // Masked before the lookup, so values differing only in the other bits share one cached table.
    const uint16_t colour = color_times & INDEX_COLOR_MASK;
    shaded_line(start, end, *area_rect, savedata, table_of(colour, code_table), true);
}

void DrawGridLine(uint32_t* pbuff, int xlen, int ylen, int xunitgrid, int yunitgrid)
{
    if (!pbuff || xlen <= 0 || ylen <= 0 || xunitgrid <= 0 || yunitgrid <= 0)
        return;
    // Half the remainder goes before the first line to centre the grid: height 610 with unit 50
    // starts at 5 and ends at 605. An exact multiple starts at 0 and has no line on the far edge.
    for (int y = (ylen % yunitgrid) / 2; y < ylen; y += yunitgrid)
        for (int x = 0; x < xlen; x++)
            pbuff[y * xlen + x] = GRID_COLOR;
    for (int x = (xlen % xunitgrid) / 2; x < xlen; x += xunitgrid)
        for (int y = 0; y < ylen; y++)
            pbuff[y * xlen + x] = GRID_COLOR;
}

uint8_t shade_code(int i, int L)
{
    if (L < 1 || L > 5 || i < 0 || i >= L)
        return 0;
    return s_shade_codes[i][L - 1];
}

uint32_t shaded_colour(uint32_t colour, uint8_t code)
{
    int L, i;
    // Code 0 or one above 15 returns the colour untouched, alpha included; a shaded result is
    // opaque.
    if (!shade_of_code(code, &L, &i))
        return colour;
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, bl = colour & 0xFF;
    const int dr = r <= 95 ? 0 : r - 96, dg = g <= 99 ? 0 : g - 100, db = bl <= 95 ? 0 : bl - 96;
    return 0xFF000000u | (uint32_t)ramp_channel(dr, r, i, L) << 16 |
           (uint32_t)ramp_channel(dg, g, i, L) << 8 | (uint32_t)ramp_channel(db, bl, i, L);
}

bool shade_of_code(uint8_t code, int* L, int* i)
{
    // ramp length and step of codes 0..15 (code 0: no ramp)
    static const uint8_t ramp_len[16] = {0, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5};
    // The inverse of s_shade_codes: code 9 gives length 4 and step 2, and s_shade_codes[2][3] is
    // 9. L and i keep their old values when false is returned.
    static const uint8_t ramp_step[16] = {0, 0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 4};
    if (code == 0 || code > 15)
        return false;
    *L = ramp_len[code];
    *i = ramp_step[code];
    return true;
}
