// Arcs: a ring segment of a width inside an outer radius, anti-aliased,
// with round ends on request.
//
// The ring is the outer circle less the inner one, each pixel's share
// taken across the circles' edges (lv_draw_aa.h); the segment is cut by the
// two rays of its end angles, each a straight edge through the centre. A
// segment of up to half a turn is the part inside both rays' half-planes,
// a longer one the part inside either. Round ends are circles of half the
// width on the ring's middle line. Only the pixels near the ring are
// looked at: per row the outer circle's span less the inner circle's hole.
//
// Threads: the toolkit's thread only.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "lv_draw.h"
#include "lv_draw_aa.h"
#include "lv_draw_blend.h"

void lv_draw_arc_dsc_init(lv_draw_arc_dsc_t* dsc)
{
    *dsc = lv_draw_arc_dsc_t{};
    dsc->width = 1;
    dsc->opa = LV_OPA_COVER;
    dsc->color = lv_color_black();
}

namespace
{

// A straight edge through the centre, inside on the side its normal points to.
struct half_plane {
    float nx, ny;
    uint8_t cov(float x, float y) const
    {
        float d = nx * x + ny * y;
        if (d >= LV_AA_HALF_DIAG)
            return 255;
        if (d <= -LV_AA_HALF_DIAG)
            return 0;
        return _lv_aa_edge(d, nx, ny);
    }
};

struct arc_shape {
    float r_out, r_in;
    float in2, out2;           // squared radii between which the ring is whole
    bool cut;                  // not a full circle
    bool wide;                 // the segment spans more than half a turn
    half_plane start, end;     // inside: after the start ray, before the end ray
    bool caps;                 // round ends
    float cap_r;               // their radius
    float cap_x[2], cap_y[2];  // their centres

    lv_area_t cap_box[2];     // whole offsets around each cap, a pixel wider than it reaches
    const uint8_t* ring_tab;  // the ring's quadrant (_lv_aa_ring_table), or null
    int32_t ring_n;

    uint8_t ring(int32_t x, int32_t y) const
    {
        if (!ring_tab)
            return _lv_aa_ring((float)x, (float)y, r_out, r_in);
        const int32_t ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
        return ax < ring_n && ay < ring_n ? ring_tab[ay * ring_n + ax] : 0;
    }

    uint8_t cov(int32_t ix, int32_t iy) const
    {
        uint32_t c = ring(ix, iy);
        const float x = (float)ix, y = (float)iy;
        if (c && cut) {
            uint32_t a = start.cov(x, y), b = end.cov(x, y);
            uint32_t w = wide ? std::max(a, b) : std::min(a, b);
            c = w == 255 ? c : (c * w + 127) / 255;
        }
        if (caps && c < 255) {
            for (int i = 0; i < 2; i++) {
                if (ix < cap_box[i].x1 || ix > cap_box[i].x2 || iy < cap_box[i].y1 || iy > cap_box[i].y2)
                    continue;
                float dx = cap_x[i] - x, dy = cap_y[i] - y;
                if (std::fabs(dx) <= cap_r + 1 && std::fabs(dy) <= cap_r + 1)
                    c = std::max<uint32_t>(c, _lv_aa_circle(dx, dy, cap_r));
            }
        }
        return (uint8_t)c;
    }
};

arc_shape make_shape(const lv_draw_arc_dsc_t* dsc, uint16_t radius, uint16_t start_angle, uint16_t end_angle)
{
    arc_shape s{};
    float width = (float)LV_MIN(dsc->width, radius);
    s.r_out = radius;
    s.r_in = radius - width;
    float in = s.r_in + LV_AA_HALF_DIAG, out = s.r_out - LV_AA_HALF_DIAG;
    s.in2 = in * in;
    s.out2 = out > 0 ? out * out : -1.0f;
    s.ring_tab = _lv_aa_ring_table(s.r_out, s.r_in, &s.ring_n);
    s.cut = (end_angle - start_angle) % 360 != 0;
    if (!s.cut)
        return s;
    float a1 = (float)(start_angle % 360), a2 = (float)(end_angle % 360);
    if (a2 <= a1)
        a2 += 360;
    s.wide = a2 - a1 > 180;
    const float rad = 3.14159265358979f / 180.0f;
    float c1 = std::cos(a1 * rad), s1 = std::sin(a1 * rad);
    float c2 = std::cos(a2 * rad), s2 = std::sin(a2 * rad);
    s.start = {-s1, c1};
    s.end = {s2, -c2};
    s.caps = dsc->rounded;
    s.cap_r = width / 2;
    float mid = radius - width / 2;
    s.cap_x[0] = mid * c1, s.cap_y[0] = mid * s1;
    s.cap_x[1] = mid * c2, s.cap_y[1] = mid * s2;
    for (int i = 0; i < 2; i++) {
        const float reach = s.cap_r + 1;
        s.cap_box[i] = {(lv_coord_t)(std::floor(s.cap_x[i] - reach) - 1),
                        (lv_coord_t)(std::floor(s.cap_y[i] - reach) - 1),
                        (lv_coord_t)(std::ceil(s.cap_x[i] + reach) + 1),
                        (lv_coord_t)(std::ceil(s.cap_y[i] + reach) + 1)};
    }
    return s;
}

// Where an arc's coverage goes: blended into the draw buffer, or written
// into a mask of the arc's box (its row's covered columns noted).
struct arc_target {
    lv_draw_ctx_t* ctx;
    const lv_point_t* c;
    const lv_draw_arc_dsc_t* dsc;
    struct arc_mask* mask;  // non-null: the coverage goes here
};

// The coverage of the arcs drawn lately, whole: the box around the circle
// (offsets -radius to radius), each row's covered columns, in a fixed pool.
// An arc drawn again as it was is blended from its mask.
const int32_t kMaxMaskRadius = 80;
const int32_t kMaxMaskSide = 2 * kMaxMaskRadius + 1;
struct arc_key {
    uint16_t radius, width, start, end;
    bool rounded;
    bool operator==(const arc_key& o) const
    {
        return radius == o.radius && width == o.width && start == o.start && end == o.end &&
               rounded == o.rounded;
    }
};
struct arc_mask {
    arc_key key;
    uint32_t used;
    int32_t side;              // 0: unused
    int16_t lo[kMaxMaskSide];  // first and last column with coverage in each row
    int16_t hi[kMaxMaskSide];  // (lo > hi: none)
    uint8_t cov[kMaxMaskSide * kMaxMaskSide];
};
arc_mask s_masks[6];
uint32_t s_mask_clock;

// Blends (or writes) the shape's coverage over the columns [x1, x2] of row
// y, both given as offsets from the centre; the columns [f1, f2] among them
// are known to be covered wholly.
void blend_span(const arc_target& t, const arc_shape& s, int32_t y, int32_t x1, int32_t x2, int32_t f1,
                int32_t f2, uint8_t* cov)
{
    if (x1 > x2)
        return;
    f1 = LV_MAX(f1, x1);
    f2 = LV_MIN(f2, x2);
    if (f1 > f2)
        f1 = x2 + 1, f2 = x2;
    if (t.mask) {
        arc_mask& m = *t.mask;
        const int32_t r = m.key.radius, row = y + r;
        uint8_t* out = m.cov + (size_t)row * m.side + r;
        for (int32_t x = x1; x < f1; x++)
            out[x] = s.cov(x, y);
        if (f1 <= f2)
            memset(out + f1, 255, (size_t)(f2 - f1 + 1));
        for (int32_t x = f2 + 1; x <= x2; x++)
            out[x] = s.cov(x, y);
        m.lo[row] = (int16_t)LV_MIN(m.lo[row], x1 + r);
        m.hi[row] = (int16_t)LV_MAX(m.hi[row], x2 + r);
        return;
    }
    lv_draw_ctx_t* ctx = t.ctx;
    const lv_draw_arc_dsc_t* dsc = t.dsc;
    lv_color_t* row = _lv_draw_buf_row(ctx, t.c->y + y) + t.c->x;
    for (int32_t x = x1; x < f1; x++)
        cov[x - x1] = s.cov(x, y);
    if (f1 > x1)
        _lv_blend_mask_span(row + x1, cov, f1 - x1, dsc->color, dsc->opa, ctx->dst_opaque);
    if (f1 <= f2)
        _lv_blend_fill_span(row + f1, f2 - f1 + 1, dsc->color, dsc->opa, ctx->dst_opaque);
    for (int32_t x = f2 + 1; x <= x2; x++)
        cov[x - f2 - 1] = s.cov(x, y);
    if (f2 < x2)
        _lv_blend_mask_span(row + f2 + 1, cov, x2 - f2, dsc->color, dsc->opa, ctx->dst_opaque);
}

const int32_t kFar = 1 << 20;

// The offsets x of row y where the half-plane's value nx * x + ny * y is at
// least -m (inside) or at most -m (outside); false when there are none.
bool half_plane_range(const half_plane& h, float y, float m, bool inside, int32_t* lo, int32_t* hi)
{
    *lo = -kFar;
    *hi = kFar;
    float rest = h.ny * y + m;  // the value at x = 0, plus m
    if (std::fabs(h.nx) < 1e-6f)
        return inside ? rest >= 0 : rest <= 0;
    float at = -rest / h.nx;            // where the value is -m
    bool above = (h.nx > 0) == inside;  // the range lies to the right of at
    if (above)
        *lo = (int32_t)std::ceil(std::max(at, (float)-kFar));
    else
        *hi = (int32_t)std::floor(std::min(at, (float)kFar));
    return *lo <= *hi;
}

// The columns of row y where the ring is whole, on the side of x (sign):
// false when there are none.
bool ring_full(const arc_shape& s, int32_t y, int32_t side, int32_t* lo, int32_t* hi)
{
    float yy = (float)y * (float)y;
    if (s.out2 - yy < 0)
        return false;
    int32_t xo = (int32_t)std::floor(std::sqrt(s.out2 - yy));
    while (xo >= 0 && (float)xo * (float)xo + yy > s.out2)
        xo--;
    int32_t xi = s.in2 - yy > 0 ? (int32_t)std::ceil(std::sqrt(s.in2 - yy)) : 0;
    while ((float)xi * (float)xi + yy < s.in2)
        xi++;
    if (xi > xo)
        return false;
    if (side > 0) {
        *lo = xi, *hi = xo;
    } else if (side < 0) {
        *lo = -xo, *hi = -xi;
    } else {  // a piece across the centre: whole only if no hole
        if (xi > 0)
            return false;
        *lo = -xo, *hi = xo;
    }
    return true;
}

// The columns of a row where the segment's rays matter: wholly inside each
// half-plane (whole, w to v), and within reach of it (r, a to b).
struct row_cut {
    bool whole1, whole2, r1, r2;
    int32_t w1, v1, w2, v2, a1, b1, a2, b2;
};

row_cut cut_of_row(const arc_shape& s, int32_t y)
{
    row_cut rc;
    rc.whole1 = half_plane_range(s.start, (float)y, -LV_AA_HALF_DIAG, true, &rc.w1, &rc.v1);
    rc.whole2 = half_plane_range(s.end, (float)y, -LV_AA_HALF_DIAG, true, &rc.w2, &rc.v2);
    float m = LV_AA_HALF_DIAG + (s.caps ? s.cap_r : 0);
    rc.r1 = half_plane_range(s.start, (float)y, m, !s.wide, &rc.a1, &rc.b1);
    rc.r2 = half_plane_range(s.end, (float)y, m, !s.wide, &rc.a2, &rc.b2);
    return rc;
}

// Blends the part of the ring's columns [x1, x2] of row y (offsets) the
// segment may touch; rc is the row's cut when the ring is cut.
void blend_ring_part(const arc_target& t, const arc_shape& s, int32_t y, int32_t x1, int32_t x2,
                     const row_cut& rc, uint8_t* cov)
{
    if (x1 > x2)
        return;
    int32_t f1 = 1, f2 = 0;  // whole: the ring there and inside the segment
    if (!ring_full(s, y, x1 >= 0 ? 1 : (x2 <= 0 ? -1 : 0), &f1, &f2))
        f1 = 1, f2 = 0;
    if (!s.cut) {
        blend_span(t, s, y, x1, x2, f1, f2, cov);
        return;
    }
    // wholly inside the start and the end half-plane
    const int32_t w1 = rc.w1, v1 = rc.v1, w2 = rc.w2, v2 = rc.v2;
    const bool whole1 = rc.whole1, whole2 = rc.whole2;
    if (!s.wide) {
        f1 = LV_MAX(f1, LV_MAX(w1, w2));
        f2 = whole1 && whole2 ? LV_MIN(f2, LV_MIN(v1, v2)) : f1 - 1;
    } else {  // inside either: the longer of the two within the piece
        int32_t l1 = whole1 ? LV_MIN(v1, x2) - LV_MAX(w1, x1) : -1;
        int32_t l2 = whole2 ? LV_MIN(v2, x2) - LV_MAX(w2, x1) : -1;
        if (l1 < 0 && l2 < 0) {
            f1 = 1, f2 = 0;
        } else {
            f1 = LV_MAX(f1, l1 >= l2 ? w1 : w2);
            f2 = LV_MIN(f2, l1 >= l2 ? v1 : v2);
        }
    }
    const int32_t a1 = rc.a1, b1 = rc.b1, a2 = rc.a2, b2 = rc.b2;
    const bool r1 = rc.r1, r2 = rc.r2;
    if (!s.wide) {  // inside both
        if (r1 && r2)
            blend_span(t, s, y, LV_MAX(x1, LV_MAX(a1, a2)), LV_MIN(x2, LV_MIN(b1, b2)), f1, f2, cov);
        return;
    }
    // Outside both lies nothing of the segment: the columns on either side of that.
    int32_t lo = LV_MAX(a1, a2), hi = LV_MIN(b1, b2);
    if (!r1 || !r2 || lo > hi) {
        blend_span(t, s, y, x1, x2, f1, f2, cov);
        return;
    }
    blend_span(t, s, y, x1, LV_MIN(x2, lo - 1), f1, f2, cov);
    blend_span(t, s, y, LV_MAX(x1, hi + 1), x2, f1, f2, cov);
}

// The rows of the shape within the absolute area vis, to t.
void draw_rows(const arc_target& t, const arc_shape& s, const lv_area_t& vis)
{
    const lv_point_t* center = t.c;
    lv_aa_row_buf cov(lv_area_get_width(&vis));
    float reach = s.r_out + LV_AA_HALF_DIAG, hole = s.r_in - LV_AA_HALF_DIAG;
    for (int32_t y = vis.y1; y <= vis.y2; y++) {
        int32_t dy = y - center->y;
        float span2 = reach * reach - (float)(dy * dy);
        if (span2 <= 0)
            continue;
        int32_t half = (int32_t)std::ceil(std::sqrt(span2));
        int32_t x1 = LV_MAX(vis.x1 - center->x, -half), x2 = LV_MIN(vis.x2 - center->x, half);
        float hole2 = hole > 0 ? hole * hole - (float)(dy * dy) : 0;
        // Pixels closer to the centre than hole lie wholly inside the inner circle.
        int32_t in = hole2 > 0 ? (int32_t)std::ceil(std::sqrt(hole2)) - 1 : -1;
        const row_cut rc = s.cut ? cut_of_row(s, dy) : row_cut{};
        if (in < 0) {
            blend_ring_part(t, s, dy, x1, x2, rc, cov.data());
            continue;
        }
        blend_ring_part(t, s, dy, x1, LV_MIN(x2, -in - 1), rc, cov.data());
        blend_ring_part(t, s, dy, LV_MAX(x1, in + 1), x2, rc, cov.data());
    }
}

// The mask of the arc k, kept or made now; null when it is too big to keep.
const arc_mask* mask_of(const arc_key& k, const arc_shape& s)
{
    if (k.radius > kMaxMaskRadius)
        return nullptr;
    arc_mask* oldest = &s_masks[0];
    for (arc_mask& m : s_masks) {
        if (m.side && m.key == k) {
            m.used = ++s_mask_clock;
            return &m;
        }
        if (m.used < oldest->used)
            oldest = &m;
    }
    arc_mask& m = *oldest;
    m.key = k;
    m.used = ++s_mask_clock;
    m.side = 2 * k.radius + 1;
    memset(m.cov, 0, (size_t)m.side * m.side);
    for (int32_t i = 0; i < m.side; i++)
        m.lo[i] = (int16_t)m.side, m.hi[i] = -1;
    const lv_point_t origin = {0, 0};
    const lv_area_t box = {(lv_coord_t)-k.radius, (lv_coord_t)-k.radius, (lv_coord_t)k.radius,
                           (lv_coord_t)k.radius};
    draw_rows({nullptr, &origin, nullptr, &m}, s, box);
    return &m;
}

// Blends the part of the mask m (of the arc centred at c) within vis.
void blend_mask(lv_draw_ctx_t* ctx, const arc_mask& m, const lv_point_t* c, const lv_area_t& vis,
                const lv_draw_arc_dsc_t* dsc)
{
    const int32_t r = m.key.radius;
    for (int32_t y = vis.y1; y <= vis.y2; y++) {
        const int32_t row = y - (c->y - r);
        const int32_t x1 = LV_MAX((int32_t)vis.x1, c->x - r + m.lo[row]);
        const int32_t x2 = LV_MIN((int32_t)vis.x2, c->x - r + m.hi[row]);
        if (x1 > x2)
            continue;
        const uint8_t* cov = m.cov + (size_t)row * m.side + (x1 - (c->x - r));
        _lv_blend_mask_span(_lv_draw_buf_row(ctx, y) + x1, cov, x2 - x1 + 1, dsc->color, dsc->opa,
                            ctx->dst_opaque);
    }
}

}  // namespace

void _lv_draw_arc_cache_clear(void)
{
    for (arc_mask& m : s_masks)
        m.side = 0, m.used = 0;
    s_mask_clock = 0;
}

void lv_draw_arc(lv_draw_ctx_t* draw_ctx, const lv_draw_arc_dsc_t* dsc, const lv_point_t* center,
                 uint16_t radius, uint16_t start_angle, uint16_t end_angle)
{
    if (dsc->opa <= LV_OPA_MIN || dsc->width == 0 || radius == 0 || start_angle == end_angle)
        return;
    lv_area_t box = {(lv_coord_t)(center->x - radius), (lv_coord_t)(center->y - radius),
                     (lv_coord_t)(center->x + radius), (lv_coord_t)(center->y + radius)};
    lv_area_t vis;
    if (!_lv_draw_clip_to_buf(draw_ctx, &box, &vis))
        return;
    arc_shape s = make_shape(dsc, radius, start_angle, end_angle);
    const arc_key k = {radius, (uint16_t)LV_MIN(dsc->width, radius), start_angle, end_angle,
                       dsc->rounded != 0};
    if (const arc_mask* m = mask_of(k, s)) {
        blend_mask(draw_ctx, *m, center, vis, dsc);
        return;
    }
    draw_rows({draw_ctx, center, dsc, nullptr}, s, vis);
}
