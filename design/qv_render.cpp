// The software renderer: canvases, line primitives, gradients, grid.
#include "design/qv_render.h"

#include <cmath>
#include <cstdlib>

#include "uilt/log.h"

uint32_t MEM_MAIN_IMAGE_BASE[CANVAS_PIXELS];
uint32_t MEM_MAIN_MOVE_BASE[CANVAS_PIXELS];
uint32_t g_preview_normal_buffer[CANVAS_PIXELS];
uint32_t g_preview_outline_buffer[CANVAS_PIXELS];
uint16_t MEM_EMB_IMAGE_BASE[CANVAS_PIXELS];
uint16_t MEM_EMB_MOVE_BASE[CANVAS_PIXELS];

namespace
{

// Code of step i (row) of a ramp of length L (column L - 1).
const uint8_t s_shade_codes[5][5] = {
    {1, 2, 4, 7, 11}, {0, 3, 5, 8, 12}, {0, 0, 6, 9, 13}, {0, 0, 0, 10, 14}, {0, 0, 0, 0, 15},
};

// Ramp and flat lengths of a shaded line of step points.
void gradient_layout(uint16_t step, uint8_t shadowstep, int* n, int* m)
{
    if (step > 2 * shadowstep) {
        *n = shadowstep;
        *m = step - 2 * shadowstep;
    } else {
        *n = step / 2;
        *m = step & 1;
    }
}

// The canvas a primitive writes: the clip rectangle and its row stride.
struct clip {
    const RECT& r;
    int64_t stride;

    explicit clip(const RECT& rc) : r(rc), stride(std::llabs((int64_t)rc.right - rc.left) + 1) {}
    bool inside(int64_t x, int64_t y) const
    {
        return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    }
    int64_t index(int64_t x, int64_t y) const { return y * stride + x; }
    int64_t guard() const
    {
        return (std::llabs((int64_t)r.right - r.left) + std::llabs((int64_t)r.bottom - r.top) + 8) * 8;
    }
};

// The walk terms of a segment as given.
struct walk_terms {
    int64_t dx, dy, err;
    int sx, sy;
};

walk_terms terms_of(POINT s, POINT e)
{
    walk_terms t;
    t.dx = std::llabs((int64_t)e.x - s.x);
    t.sx = s.x < e.x ? 1 : -1;
    t.dy = std::llabs((int64_t)e.y - s.y);
    t.sy = s.y < e.y ? 1 : -1;
    t.err = (t.dx > t.dy ? t.dx : -t.dy) / 2;
    return t;
}

// Walks from the pulled-in start to the pulled-in end with the slope of the
// segment as given, calling plot(x, y, k) for point k (0 = the start).
// False when the guard ended the walk; *at is the position reached.
template <class Plot>
bool line_walk(const walk_terms& t0, POINT s, POINT e, const clip& c, Plot plot, POINT* at)
{
    walk_terms t = t0;
    int64_t x = s.x, y = s.y;
    plot(x, y, 0);
    const int64_t guard = c.guard();
    bool reached = true;
    for (int64_t k = 1; x != e.x || y != e.y; k++) {
        if (k > guard) {
            reached = false;
            break;
        }
        const int64_t e2 = t.err;
        if (e2 > -t.dx) {
            t.err -= t.dy;
            x += t.sx;
        }
        if (e2 < t.dy) {
            t.err += t.dx;
            y += t.sy;
        }
        plot(x, y, k);
    }
    at->x = (int32_t)x;
    at->y = (int32_t)y;
    return reached;
}

template <class T>
void put(T* buf, const clip& c, int64_t x, int64_t y, T v)
{
    if (c.inside(x, y))
        buf[c.index(x, y)] = v;
}

// The 1-pixel line of both canvas kinds; false when the guard stopped it.
template <class T>
bool thin_line(POINT s, POINT e, const RECT& area, T* buf, T v, POINT* at)
{
    const walk_terms t = terms_of(s, e);
    CutInScreen(&s.x, &s.y, &area);
    CutInScreen(&e.x, &e.y, &area);
    const clip c(area);
    return line_walk(
        t, s, e, c, [&](int64_t x, int64_t y, int64_t) { put(buf, c, x, y, v); }, at);
}

// The shaded line of both canvas kinds: fill(grad, step, shadowstep) fills
// the gradient, entry(g) gives a brush pixel's value, and side pixels of
// the flat middle take side(grad[shadowstep - 1]).
template <class T, class Fill, class Entry>
void shaded_line(POINT s, POINT e, const RECT& area, T* buf, Fill fill, Entry entry, bool shade_sides)
{
    if (!buf)
        return;
    const walk_terms t = terms_of(s, e);
    CutInScreen(&s.x, &s.y, &area);
    CutInScreen(&e.x, &e.y, &area);
    const int64_t xabs = std::llabs((int64_t)s.x - e.x) + 1;
    const int64_t yabs = std::llabs((int64_t)s.y - e.y) + 1;
    const int64_t longest = xabs > yabs ? xabs : yabs;
    const float hyp = std::sqrt((float)xabs * (float)xabs + (float)yabs * (float)yabs);
    const uint8_t shadowstep = (uint8_t)((float)longest / hyp * 5.0f + 0.5f);
    const uint16_t step = (uint16_t)(longest < GRADIENT_MAX ? longest : GRADIENT_MAX);
    T grad[GRADIENT_MAX];
    fill(grad, step, shadowstep);
    const T side = shadowstep >= 1 && shadowstep - 1 < step ? grad[shadowstep - 1] : 0;
    const clip c(area);
    POINT at;
    line_walk(
        t, s, e, c,
        [&](int64_t x, int64_t y, int64_t k) {
            const T g = grad[k < step ? k : step - 1];
            const T v = entry(g);
            put(buf, c, x, y, v);
            T across = v;
            if (shade_sides && k > 0 && g == 0)
                across = entry(side);
            const bool y_longer = std::llabs((int64_t)e.x - x) < std::llabs((int64_t)e.y - y);
            put(buf, c, x - 1, y, y_longer ? across : v);
            put(buf, c, x + 1, y, y_longer ? across : v);
            put(buf, c, x, y - 1, y_longer ? v : across);
            put(buf, c, x, y + 1, y_longer ? v : across);
        },
        &at);
}

}  // namespace

void CutInScreen(int32_t* x, int32_t* y, const RECT* area_rect)
{
    if (!x || !y || !area_rect)
        return;
    *x = *x < area_rect->left ? area_rect->left : (*x > area_rect->right ? area_rect->right : *x);
    *y = *y < area_rect->top ? area_rect->top : (*y > area_rect->bottom ? area_rect->bottom : *y);
}

void MemLine(POINT start, POINT end, const RECT* area_rect, uint32_t* savedata, uint32_t color)
{
    if (!savedata || !area_rect)
        return;
    POINT at;
    if (!thin_line(start, end, *area_rect, savedata, color, &at)) {
        POINT e = end;
        CutInScreen(&e.x, &e.y, area_rect);
        log::d("MemLine warning: break by guard start=(%d,%d) end=(%d,%d) area=(%d,%d,%d,%d)", at.x, at.y,
               e.x, e.y, area_rect->left, area_rect->top, area_rect->right, area_rect->bottom);
    }
}

void MemLine2(POINT start, POINT end, const RECT* area_rect, uint16_t* savedata, uint16_t color_times)
{
    if (!savedata || !area_rect)
        return;
    POINT at;
    thin_line(start, end, *area_rect, savedata, (uint16_t)(color_times & INDEX_COLOR_MASK), &at);
}

void get_gradient(uint32_t color, uint32_t* buf, uint16_t step, uint8_t shadowstep)
{
    if (!buf)
        return;
    const int base[3] = {(int)(color >> 16 & 0xFF), (int)(color >> 8 & 0xFF), (int)(color & 0xFF)};
    int dark[3] = {base[0] > 95 ? base[0] - 96 : 0, base[1] > 99 ? base[1] - 96 : 0,
                   base[2] > 95 ? base[2] - 96 : 0};
    if (dark[0] == 0 && dark[1] == 0 && dark[2] == 0)
        dark[0] = dark[1] = dark[2] = 1;
    int n, m;
    gradient_layout(step, shadowstep, &n, &m);
    auto ramp = [&](int i) {
        uint32_t c = 0xFF000000u;
        for (int ch = 0; ch < 3; ch++)
            c |= (uint32_t)ramp_channel(dark[ch], base[ch], i, n) << (16 - 8 * ch);
        return c;
    };
    const uint32_t flat = 0xFF000000u | (color & 0xFFFFFF);
    int k = 0;
    for (int i = 0; i < n; i++)
        buf[k++] = ramp(i);
    for (int i = 0; i < m; i++)
        buf[k++] = flat;
    for (int i = n - 1; i >= 0; i--)
        buf[k++] = ramp(i);
}

void mem_get_gradient(uint16_t* buf, uint16_t step, uint8_t shadowstep)
{
    if (!buf)
        return;
    int n, m;
    gradient_layout(step, shadowstep, &n, &m);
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
    if (!area_rect)
        return;
    shaded_line(
        start, end, *area_rect, savedata,
        [color](uint32_t* g, uint16_t step, uint8_t shadow) { get_gradient(color, g, step, shadow); },
        [](uint32_t g) { return g; }, false);
}

void Mem3DLine2(POINT start, POINT end, const RECT* area_rect, uint16_t* savedata, uint16_t color_times)
{
    if (!area_rect)
        return;
    const uint16_t colour = color_times & INDEX_COLOR_MASK;
    shaded_line(
        start, end, *area_rect, savedata,
        [](uint16_t* g, uint16_t step, uint8_t shadow) { mem_get_gradient(g, step, shadow); },
        [colour](uint16_t g) { return (uint16_t)(colour | g << INDEX_SHADE_SHIFT); }, true);
}

void DrawGridLine(uint32_t* pbuff, int xlen, int ylen, int xunitgrid, int yunitgrid)
{
    if (!pbuff || xlen <= 0 || ylen <= 0 || xunitgrid <= 0 || yunitgrid <= 0)
        return;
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

bool shade_of_code(uint8_t code, int* L, int* i)
{
    // ramp length and step of codes 0..15 (code 0: no ramp)
    static const uint8_t ramp_len[16] = {0, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5};
    static const uint8_t ramp_step[16] = {0, 0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 4};
    if (code == 0 || code > 15)
        return false;
    *L = ramp_len[code];
    *i = ramp_step[code];
    return true;
}
