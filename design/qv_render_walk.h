// The line walks and brushes behind the renderer's line primitives, shared
// by the lines drawn over a canvas and the index-map paths drawn beneath
// one. Every walk writes through a put(T* pixel, T value) policy: a plain
// store, or a store only into an empty entry.
//
// Internal to the renderer. Threads: main-loop thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "design/qv_render.h"

namespace render_walk
{

// Ramp and flat lengths of a shaded line of step points.
inline void gradient_layout(int step, int shadowstep, int* n, int* m)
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

inline void pull_in(POINT* p, const RECT& r)
{
    p->x = p->x < r.left ? r.left : (p->x > r.right ? r.right : p->x);
    p->y = p->y < r.top ? r.top : (p->y > r.bottom ? r.bottom : p->y);
}

inline walk_terms terms_of(POINT s, POINT e)
{
    walk_terms t;
    t.dx = std::llabs((int64_t)e.x - s.x);
    t.sx = s.x < e.x ? 1 : -1;
    t.dy = std::llabs((int64_t)e.y - s.y);
    t.sy = s.y < e.y ? 1 : -1;
    t.err = (t.dx > t.dy ? t.dx : -t.dy) / 2;
    return t;
}

inline bool strictly_inside(POINT p, const RECT& r)
{
    return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
}

// The plain store.
struct store {
    template <class T>
    void operator()(T* pixel, T v) const
    {
        *pixel = v;
    }
};

template <class T, class Put>
void put_inside(T* buf, const clip& c, int64_t x, int64_t y, T v, Put put)
{
    if (c.inside(x, y))
        put(buf + c.index(x, y), v);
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

// The position of the walk of t from s after k steps, the end not met on
// the way. The major axis (x when dx > dy) moves every step; the error
// term stays within [0, major) counted from the minor axis's side, so the
// minor axis has moved ceil((k * minor - start error) / major) times.
inline POINT walk_after(const walk_terms& t, POINT s, int64_t k)
{
    auto minor_steps = [k](int64_t minor, int64_t major, int64_t err0) {
        const int64_t n = k * minor - err0;
        return n > 0 ? (n + major - 1) / major : 0;
    };
    if (t.dx > t.dy)
        return POINT{(int32_t)(s.x + t.sx * k), (int32_t)(s.y + t.sy * minor_steps(t.dy, t.dx, t.err))};
    return POINT{(int32_t)(s.x + t.sx * minor_steps(t.dx, t.dy, -t.err)), (int32_t)(s.y + t.sy * k)};
}

// line_walk of a 1-pixel line between pulled-in ends. From a start inside
// the area each axis moves one way only, so the walk is inside until an
// axis passes its far end (the one it moves to) and stays out from then
// on: it draws nothing more and cannot reach the end, and is taken
// straight to where the guard stops it.
template <class T, class Put>
bool thin_walk(const walk_terms& t0, POINT s, POINT e, const clip& c, T* buf, T v, Put put, POINT* at)
{
    if (!c.inside(s.x, s.y) || !c.inside(e.x, e.y))  // an area with no inside
        return line_walk(
            t0, s, e, c, [&](int64_t x, int64_t y, int64_t) { put_inside(buf, c, x, y, v, put); }, at);
    const int64_t x_out = t0.sx > 0 ? (int64_t)c.r.right + 1 : (int64_t)c.r.left - 1;
    const int64_t y_out = t0.sy > 0 ? (int64_t)c.r.bottom + 1 : (int64_t)c.r.top - 1;
    const int64_t guard = c.guard(), row = t0.sy * c.stride;
    int64_t x = s.x, y = s.y, err = t0.err, i = c.index(x, y);
    put(buf + i, v);
    for (int64_t k = 1; x != e.x || y != e.y; k++) {
        if (k > guard)
            break;
        const int64_t e2 = err;
        const bool mx = e2 > -t0.dx, my = e2 < t0.dy;
        err += (my ? t0.dx : 0) - (mx ? t0.dy : 0);
        x += mx ? t0.sx : 0;
        y += my ? t0.sy : 0;
        if (x == x_out || y == y_out) {
            *at = walk_after(t0, s, guard);
            return false;
        }
        i += (mx ? t0.sx : 0) + (my ? row : 0);
        put(buf + i, v);
    }
    at->x = (int32_t)x;
    at->y = (int32_t)y;
    return x == e.x && y == e.y;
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

// The 1-pixel line of both canvas kinds; false when the guard stopped it.
// With open_end a line inside the canvas leaves out its end point, which
// the next line of a path draws.
template <class T, class Put>
bool thin_line(POINT s, POINT e, const RECT& area, T* buf, T v, POINT* at, bool open_end, Put put)
{
    const clip c(area);
    if (s.x == e.x && s.y == e.y && !open_end) {  // one point (a stitch within a pixel): the walk's start
        pull_in(&s, area);
        if (c.inside(s.x, s.y))
            put(buf + c.index(s.x, s.y), v);
        *at = s;
        return true;
    }
    const walk_terms t = terms_of(s, e);
    if (strictly_inside(s, area) && strictly_inside(e, area)) {
        pointer_walk<T> w(buf, c.stride, t, s);
        for (int64_t k = w.points() - (open_end ? 1 : 0); k > 0; k--, w.advance())
            put(w.p, v);
        *at = e;
        return true;
    }
    pull_in(&s, area);
    pull_in(&e, area);
    return thin_walk(t, s, e, c, buf, v, put, at);
}

// The brush values of one colour for every ramp length n (0 to 5): row n
// holds the n ramp entries, darkest first, then the flat colour at [n].
template <class T>
struct ramp_table {
    T row[6][6];
};

ramp_table<uint32_t> argb_table(uint32_t color);
ramp_table<uint16_t> code_table(uint16_t colour);

// The gradient position of point k of a line of step points with ramps of
// n: its distance from the nearer end, n for the flat middle. Points beyond
// the line (a walk that follows the slope of a pulled-in segment) keep the
// last one's.
inline int ramp_pos(int64_t k, int step, int n)
{
    if (k >= step)
        k = step - 1;
    const int64_t j = k < step - 1 - k ? k : step - 1 - k;
    return (int)(j < n ? j : n);
}

// The ramp length of a shaded line of xabs x yabs pixels: 5 within about 26
// degrees of an axis (longest / hypotenuse at least 0.9), else 4. Decided
// in integers, and by the float formula where the two sides are too close
// for that.
inline uint8_t shadow_steps(int64_t xabs, int64_t yabs)
{
    const int64_t l = xabs > yabs ? xabs : yabs, o = xabs > yabs ? yabs : xabs;
    const int64_t d = 19 * l * l - 81 * o * o;  // 100 l² - 81 (l² + o²)
    if (std::llabs(d) * 1000 > l * l + o * o)
        return d > 0 ? 5 : 4;
    const float hyp = std::sqrt((float)xabs * (float)xabs + (float)yabs * (float)yabs);
    return (uint8_t)((float)l / hyp * 5.0f + 0.5f);
}

// The shape of a shaded line between pulled-in ends: its points, the
// ramp's row of brush values and the side value of the flat middle (the
// gradient entry shadowstep - 1, the flat colour when there is none).
template <class T>
struct line_shape {
    const T* row;
    int step, n;
    T side;
};

template <class T>
inline __attribute__((always_inline)) line_shape<T> shape_of(POINT s, POINT e, const ramp_table<T>& tab)
{
    const int64_t xabs = std::llabs((int64_t)s.x - e.x) + 1;
    const int64_t yabs = std::llabs((int64_t)s.y - e.y) + 1;
    const int64_t longest = xabs > yabs ? xabs : yabs;
    const int shadowstep = shadow_steps(xabs, yabs);
    const int step = (int)(longest < GRADIENT_MAX ? longest : GRADIENT_MAX);
    int n, m;
    gradient_layout(step, shadowstep, &n, &m);
    line_shape<T> sh = {tab.row[n], step, n, tab.row[n][n]};
    if (shadowstep - 1 < step)
        sh.side = sh.row[ramp_pos(shadowstep - 1, step, n)];
    return sh;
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
// ends on its end point, moving a pointer. Each point but the last writes
// only the three brush pixels that the next point's brush does not write
// again: the pixel behind it along the major axis, the one behind it along
// the minor axis, and its centre when the next step is diagonal or its
// forward minor neighbour when it is straight. So every pixel is written
// once, with the value of the last point whose brush covers it, as by all
// five writes at every point. With open_end the last point writes nothing.
//
// With Sides the flat middle's two neighbours across the line get the side
// value. Across is across x where y is the longer way to the end, else
// across y; the way along the minor axis is never the longer one, so only
// where the two are equal does a y-major line shade its y neighbours.
template <class T, bool XMajor, bool Sides, class Put>
void brush_walk(T* p, int64_t stride, const walk_terms& t, const line_shape<T>& sh, bool open_end, Put put)
{
    const int64_t major = XMajor ? t.sx : t.sy * stride;
    const int64_t minor = XMajor ? t.sy * stride : t.sx;
    const int32_t dx = (int32_t)t.dx, dy = (int32_t)t.dy;
    int32_t err = (int32_t)t.err;
    int32_t minor_left = XMajor ? dy : dx;  // minor steps still to come
    const int last = sh.step - 1;
    for (int k = 0; k < last; k++) {
        int j = k < last - k ? k : last - k;
        j = j < sh.n ? j : sh.n;
        const T v = sh.row[j];
        T along = v, across = v;  // the neighbours along the major and the minor axis
        if (Sides) {
            const T s = j == sh.n ? sh.side : v;
            const bool swap = !XMajor && minor_left == last - k;
            along = swap ? s : v;
            across = swap ? v : s;
        }
        bool diagonal;
        if (XMajor) {
            err -= dy;
            diagonal = err < 0;
            err += diagonal ? dx : 0;
        } else {
            err += dx;
            diagonal = err > 0;
            err -= diagonal ? dy : 0;
        }
        put(p - major, along);
        put(p - minor, across);
        put(p + (diagonal ? 0 : minor), diagonal ? v : across);
        if (Sides && !XMajor)
            minor_left -= diagonal;
        p += diagonal ? major + minor : major;
    }
    if (open_end)
        return;
    const T v = sh.row[0];
    put(p, v);
    put(p - 1, v);
    put(p + 1, v);
    put(p - stride, v);
    put(p + stride, v);
}

// A shaded line whose ends lie strictly inside the canvas. open_end as for
// brush_walk; a line longer than the gradient always draws its last point.
template <class T, class Put>
void fast_line(T* buf, int64_t stride, POINT s, POINT e, const ramp_table<T>& tab, bool shade_sides,
               bool open_end, Put put)
{
    const walk_terms t = terms_of(s, e);
    const line_shape<T> sh = shape_of(s, e, tab);
    const bool sides = shade_sides && sh.side != sh.row[sh.n];
    open_end = open_end && (t.dx > t.dy ? t.dx : t.dy) < sh.step;
    T* p = buf + s.y * stride + s.x;
    if (t.dx >= t.dy) {
        if (sides)
            brush_walk<T, true, true>(p, stride, t, sh, open_end, put);
        else
            brush_walk<T, true, false>(p, stride, t, sh, open_end, put);
    } else {
        if (sides)
            brush_walk<T, false, true>(p, stride, t, sh, open_end, put);
        else
            brush_walk<T, false, false>(p, stride, t, sh, open_end, put);
    }
}

// The side value of point k of a shaded line, for its neighbours across
// the line: the side shade in the flat middle, else its own value.
template <class T>
T across_of(const line_shape<T>& sh, bool sides, int64_t k, int j)
{
    return sides && k > 0 && j == sh.n ? sh.side : sh.row[j];
}

// A shaded line with an end outside the canvas or on its border: the walk
// of line_walk with the five-pixel brush at every point, clipped.
template <class T, class Put>
void clipped_brush_line(POINT s, POINT e, const RECT& area, T* buf, const ramp_table<T>& tab,
                        bool shade_sides, Put put)
{
    const clip c(area);
    const walk_terms t = terms_of(s, e);
    pull_in(&s, area);
    pull_in(&e, area);
    const line_shape<T> sh = shape_of(s, e, tab);
    const bool sides = shade_sides && sh.side != sh.row[sh.n];
    POINT at;
    auto plot = [&](int64_t x, int64_t y, int64_t k) {
        const int j = ramp_pos(k, sh.step, sh.n);
        brush<T>([&](int64_t px, int64_t py, T pv) { put_inside(buf, c, px, py, pv, put); }, x, y, e,
                 sh.row[j], across_of(sh, sides, k, j));
    };
    line_walk(t, s, e, c, plot, &at);
}

// The same pixels as clipped_brush_line, each written once: as in
// brush_walk, a point leaves out the pixels that the next point's brush
// writes again, and the last point of the walk writes its whole brush.
template <class T, class Put>
void clipped_brush_line_once(POINT s, POINT e, const RECT& area, T* buf, const ramp_table<T>& tab,
                             bool shade_sides, Put put)
{
    const clip c(area);
    walk_terms t = terms_of(s, e);
    pull_in(&s, area);
    pull_in(&e, area);
    const line_shape<T> sh = shape_of(s, e, tab);
    const bool sides = shade_sides && sh.side != sh.row[sh.n];
    const int64_t guard = c.guard();
    auto at = [&](int64_t x, int64_t y, T v) { put_inside(buf, c, x, y, v, put); };
    int64_t x = s.x, y = s.y;
    for (int64_t k = 0;; k++) {
        const int j = ramp_pos(k, sh.step, sh.n);
        const T v = sh.row[j], across = across_of(sh, sides, k, j);
        const bool y_longer = across != v && std::llabs((int64_t)e.x - x) < std::llabs((int64_t)e.y - y);
        const T h = y_longer ? across : v, vert = y_longer ? v : across;  // x and y neighbours
        if ((x == e.x && y == e.y) || k + 1 > guard) {
            at(x, y, v);
            at(x - 1, y, h);
            at(x + 1, y, h);
            at(x, y - 1, vert);
            at(x, y + 1, vert);
            return;
        }
        const int64_t e2 = t.err;
        const int64_t ax = e2 > -t.dx ? t.sx : 0, ay = e2 < t.dy ? t.sy : 0;  // the next step
        t.err += (ay ? t.dx : 0) - (ax ? t.dy : 0);
        if (ax && ay) {
            at(x, y, v);
            at(x - ax, y, h);
            at(x, y - ay, vert);
        } else if (ax) {
            at(x - ax, y, h);
            at(x, y - 1, vert);
            at(x, y + 1, vert);
        } else {
            at(x, y - ay, vert);
            at(x - 1, y, h);
            at(x + 1, y, h);
        }
        x += ax;
        y += ay;
    }
}

}  // namespace render_walk
