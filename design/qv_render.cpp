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

void pull_in(POINT* p, const RECT& r)
{
    p->x = p->x < r.left ? r.left : (p->x > r.right ? r.right : p->x);
    p->y = p->y < r.top ? r.top : (p->y > r.bottom ? r.bottom : p->y);
}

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
        const bool mx = e2 > -t.dx, my = e2 < t.dy;
        t.err += (my ? t.dx : 0) - (mx ? t.dy : 0);
        x += mx ? t.sx : 0;
        y += my ? t.sy : 0;
        plot(x, y, k);
    }
    at->x = (int32_t)x;
    at->y = (int32_t)y;
    return reached;
}

// The walk of a segment that needs no pulling in and no clipping, through a
// moving pointer into the canvas; the same steps as line_walk. The minor
// axis steps without branches: in no pattern a predictor could follow.
template <class T>
struct pointer_walk {
    int32_t x, y, err;
    const int32_t dx, dy, sx, sy;
    const int64_t row;
    T* p;

    pointer_walk(T* buf, int64_t stride, const walk_terms& t, POINT s)
        : x(s.x), y(s.y), err((int32_t)t.err), dx((int32_t)t.dx), dy((int32_t)t.dy), sx(t.sx), sy(t.sy),
          row(t.sy * stride), p(buf + s.y * stride + s.x)
    {
    }
    // Points of the walk from start to end, both included.
    int64_t points() const { return (dx > dy ? dx : dy) + 1; }
    void advance()
    {
        const int32_t e2 = err;
        const bool mx = e2 > -dx, my = e2 < dy;
        err += (my ? dx : 0) - (mx ? dy : 0);
        x += mx ? sx : 0;
        y += my ? sy : 0;
        p += (mx ? sx : 0) + (my ? row : 0);
    }
};

bool strictly_inside(POINT p, const RECT& r)
{
    return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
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
    const clip c(area);
    if (strictly_inside(s, area) && strictly_inside(e, area)) {
        pointer_walk<T> w(buf, c.stride, t, s);
        for (int64_t k = w.points(); k > 0; k--, w.advance())
            *w.p = v;
        *at = e;
        return true;
    }
    pull_in(&s, area);
    pull_in(&e, area);
    return line_walk(
        t, s, e, c, [&](int64_t x, int64_t y, int64_t) { put(buf, c, x, y, v); }, at);
}

// The dark end of a base colour's ramp.
void dark_of(const int base[3], int dark[3])
{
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

// The gradient of a shaded line, entry k computed on demand: a ramp of n
// entries rising, m flat entries, the ramp falling. Entries beyond the line
// (a walk that follows the slope of a pulled-in segment) keep the last one.
template <class T>
struct line_gradient {
    T ramp[5];
    T flat;
    int n, m, step;

    T at(int64_t k) const
    {
        if (k >= step)
            k = step - 1;
        if (k < n)
            return ramp[k];
        if (k < n + m)
            return flat;
        return ramp[step - 1 - k];
    }
};

line_gradient<uint32_t> argb_gradient(uint32_t color, uint16_t step, uint8_t shadowstep)
{
    line_gradient<uint32_t> g;
    g.step = step;
    gradient_layout(step, shadowstep, &g.n, &g.m);
    const int base[3] = {(int)(color >> 16 & 0xFF), (int)(color >> 8 & 0xFF), (int)(color & 0xFF)};
    int dark[3];
    dark_of(base, dark);
    for (int i = 0; i < g.n && i < 5; i++)
        g.ramp[i] = argb_ramp(base, dark, i, g.n);
    g.flat = 0xFF000000u | (color & 0xFFFFFF);
    return g;
}

line_gradient<uint16_t> code_gradient(uint16_t step, uint8_t shadowstep)
{
    line_gradient<uint16_t> g;
    g.step = step;
    gradient_layout(step, shadowstep, &g.n, &g.m);
    for (int i = 0; i < g.n && i < 5; i++)
        g.ramp[i] = s_shade_codes[i][g.n - 1];
    g.flat = 0;
    return g;
}

// The ramp length of a shaded line of xabs x yabs pixels: 5 within about 26
// degrees of an axis (longest / hypotenuse at least 0.9), else 4. Decided in
// integers, and by the float formula where the two sides are too close for
// that.
uint8_t shadow_steps(int64_t xabs, int64_t yabs)
{
    const int64_t l = xabs > yabs ? xabs : yabs, o = xabs > yabs ? yabs : xabs;
    const int64_t d = 19 * l * l - 81 * o * o;  // 100 l² - 81 (l² + o²)
    if (std::llabs(d) * 1000 > l * l + o * o)
        return d > 0 ? 5 : 4;
    const float hyp = std::sqrt((float)xabs * (float)xabs + (float)yabs * (float)yabs);
    return (uint8_t)((float)l / hyp * 5.0f + 0.5f);
}

// The brush at one point: the point and its four neighbours get v, except
// that the two neighbours across the line get across.
template <class T, class Put>
void brush(Put put, int64_t x, int64_t y, POINT e, T v, T across)
{
    const bool y_longer = across != v && std::llabs((int64_t)e.x - x) < std::llabs((int64_t)e.y - y);
    put(x, y, v);
    put(x - 1, y, y_longer ? across : v);
    put(x + 1, y, y_longer ? across : v);
    put(x, y - 1, y_longer ? v : across);
    put(x, y + 1, y_longer ? v : across);
}

// The walk of a shaded line whose brush lies wholly inside the canvas: no
// pulled-in end and no clipping, so the walk visits exactly step points and
// ends on its end point. The same pixels in the same order as the clipped
// walk, through a moving pointer, in the three parts of the gradient (ramp
// up, flat middle, ramp down) so that no point asks which part it is in.
// The step after the last point moves the pointer by one pixel at most,
// still within the canvas, and writes nothing.
template <class T, class Grad, class Entry>
void fast_walk(T* buf, int64_t stride, const walk_terms& t, POINT s, POINT e, const Grad& grad, Entry entry,
               T side, bool shade_sides)
{
    pointer_walk<T> w(buf, stride, t, s);
    auto paint = [&](T v) { w.p[0] = w.p[-1] = w.p[1] = w.p[-stride] = w.p[stride] = v; };
    const int n = grad.n, flat_end = grad.n + grad.m, step = grad.step;
    int k = 0;
    for (; k < n; k++, w.advance())
        paint(entry(grad.ramp[k]));
    const T v = entry(grad.flat);
    for (; k < flat_end; k++, w.advance()) {
        if (!shade_sides || k == 0 || side == v) {
            paint(v);
            continue;
        }
        const bool y_longer = abs(e.x - w.x) < abs(e.y - w.y);
        w.p[0] = v;
        w.p[-1] = w.p[1] = y_longer ? side : v;
        w.p[-stride] = w.p[stride] = y_longer ? v : side;
    }
    for (; k < step; k++, w.advance())
        paint(entry(grad.ramp[step - 1 - k]));
}

// The shaded line of both canvas kinds: grad_of(step, shadowstep) gives the
// gradient, entry(g) a brush pixel's value; with shade_sides the side
// pixels of the flat middle take entry(grad[shadowstep - 1]).
template <class T, class GradOf, class Entry>
void shaded_line(POINT s, POINT e, const RECT& area, T* buf, GradOf grad_of, Entry entry, bool shade_sides)
{
    if (!buf)
        return;
    // both ends and their brushes inside: nothing is pulled in or clipped
    const bool inside = strictly_inside(s, area) && strictly_inside(e, area);
    const walk_terms t = terms_of(s, e);
    pull_in(&s, area);
    pull_in(&e, area);
    const int64_t xabs = std::llabs((int64_t)s.x - e.x) + 1;
    const int64_t yabs = std::llabs((int64_t)s.y - e.y) + 1;
    const int64_t longest = xabs > yabs ? xabs : yabs;
    const uint8_t shadowstep = shadow_steps(xabs, yabs);
    const uint16_t step = (uint16_t)(longest < GRADIENT_MAX ? longest : GRADIENT_MAX);
    const auto grad = grad_of(step, shadowstep);
    const T side = entry(shadowstep >= 1 && shadowstep - 1 < step ? grad.at(shadowstep - 1) : 0);
    const clip c(area);
    auto plot = [&](auto put) {
        return [&, put](int64_t x, int64_t y, int64_t k) {
            const T g = grad.at(k);
            const T v = entry(g);
            brush<T>(put, x, y, e, v, shade_sides && k > 0 && g == 0 ? side : v);
        };
    };
    POINT at;
    if (inside) {
        fast_walk(buf, c.stride, t, s, e, grad, entry, side, shade_sides);
    } else {
        line_walk(t, s, e, c, plot([buf, &c](int64_t x, int64_t y, T v) { put(buf, c, x, y, v); }), &at);
    }
}

}  // namespace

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
    int dark[3];
    dark_of(base, dark);
    int n, m;
    gradient_layout(step, shadowstep, &n, &m);
    const uint32_t flat = 0xFF000000u | (color & 0xFFFFFF);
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
        [color](uint16_t step, uint8_t shadow) { return argb_gradient(color, step, shadow); },
        [](uint32_t g) { return g; }, false);
}

void Mem3DLine2(POINT start, POINT end, const RECT* area_rect, uint16_t* savedata, uint16_t color_times)
{
    if (!area_rect)
        return;
    const uint16_t colour = color_times & INDEX_COLOR_MASK;
    shaded_line(
        start, end, *area_rect, savedata,
        [](uint16_t step, uint8_t shadow) { return code_gradient(step, shadow); },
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
