// Anti-aliased coverage of edges, circles and rounded rectangles.
//
// A pixel cut by a straight edge: with a >= b the absolute components of
// the edge's unit normal, the pixel's extent along the normal is a + b and
// its area on the inner side, as the edge moves across it, grows as a
// triangle (u < b), then a trapezoid (b <= u <= a), then the whole less a
// triangle, u being the distance from the pixel's outermost corner.
//
// Threads: the toolkit's thread for what keeps a cache (rounded rectangles'
// corners, rings); any for the rest.
#include "lv_draw_aa.h"

#include <algorithm>
#include <cmath>
#include <cstring>

uint8_t _lv_aa_edge(float d, float nx, float ny)
{
    float a = std::fabs(nx), b = std::fabs(ny);
    if (a < b)
        std::swap(a, b);
    float s = a + b;
    float u = d + s * 0.5f;
    if (u <= 0.0f)
        return 0;
    if (u >= s)
        return 255;
    float area;
    if (u < b) {
        area = u * u / (2.0f * a * b);
    } else if (u <= a) {
        area = (u - b * 0.5f) / a;
    } else {
        float v = s - u;
        area = 1.0f - v * v / (2.0f * a * b);
    }
    return (uint8_t)(area * 255.0f + 0.5f);
}

uint8_t _lv_aa_arc_edge(float d, float nx, float ny, float r)
{
    // Across the pixel (a stretch of length l = 1 / a, a the larger
    // component of the normal) the circle falls behind its tangent by
    // x^2 / (2 r) at x from the middle, a sliver of area l^3 / (24 r): the
    // edge moves in by that area over l.
    float a = std::max(std::fabs(nx), std::fabs(ny));
    if (r >= 1.0f)
        d -= 1.0f / (24.0f * r * a * a);
    return _lv_aa_edge(d, nx, ny);
}

uint8_t _lv_aa_circle_edge(float dx, float dy, float r, float d2)
{
    float dist = std::sqrt(d2);
    if (dist < 1e-4f)  // a circle smaller than the pixel, around its centre
        return (uint8_t)std::min(255.0f, 3.14159265f * r * r * 255.0f + 0.5f);
    return _lv_aa_arc_edge(r - dist, dx / dist, dy / dist, r);
}

uint8_t _lv_aa_ring(float x, float y, float r_out, float r_in)
{
    const float in = r_in + LV_AA_HALF_DIAG, out = r_out - LV_AA_HALF_DIAG;
    const float in2 = in * in, out2 = out > 0 ? out * out : -1.0f;
    const float d2 = x * x + y * y;
    if (d2 >= in2 && d2 <= out2)
        return 255;
    const float reach = r_out + LV_AA_HALF_DIAG, hole = r_in - LV_AA_HALF_DIAG;
    if (d2 >= reach * reach || (hole > 0 && d2 <= hole * hole))
        return 0;
    const float dist = std::sqrt(d2);
    if (dist < 1e-4f)
        return r_in > 0 ? 0 : _lv_aa_circle(x, y, r_out);
    const float nx = x / dist, ny = y / dist;
    int c = dist > r_out - LV_AA_HALF_DIAG ? _lv_aa_arc_edge(r_out - dist, nx, ny, r_out) : 255;
    if (r_in > 0 && dist < r_in + LV_AA_HALF_DIAG)
        c -= _lv_aa_arc_edge(r_in - dist, nx, ny, r_in);
    return (uint8_t)(c > 0 ? c : 0);
}

void _lv_aa_rrect_init(lv_aa_rrect_t* r, const lv_area_t* area, float radius)
{
    r->area = *area;
    float half = std::min(lv_area_get_width(area), lv_area_get_height(area)) / 2.0f;
    r->radius = std::max(0.0f, std::min(radius, half));
    r->corner = (int32_t)std::ceil(r->radius);
}

// Rows (or columns) from the nearer side: 0 is the outermost.
static inline int32_t from_side(int32_t v, int32_t lo, int32_t hi)
{
    return std::min(v - lo, hi - v);
}

bool _lv_aa_rrect_row_is_full(const lv_aa_rrect_t* r, int32_t y)
{
    return y >= r->area.y1 && y <= r->area.y2 && from_side(y, r->area.y1, r->area.y2) >= r->corner;
}

// Coverage of the k-th pixel from the side in the corner row j (both from
// the outer edges), for k in [0, corner).
static void corner_row(const lv_aa_rrect_t* r, int32_t j, uint8_t* cov)
{
    float rad = r->radius;
    float dy = std::max(0.0f, rad - ((float)j + 0.5f));
    float in = rad - LV_AA_HALF_DIAG, out = rad + LV_AA_HALF_DIAG;
    float in2 = in > 0 ? in * in - dy * dy : -1.0f;
    float out2 = out * out - dy * dy;
    for (int32_t k = 0; k < r->corner; k++) {
        float dx = std::max(0.0f, rad - ((float)k + 0.5f));
        float dx2 = dx * dx;
        if (dx2 >= out2)
            cov[k] = 0;
        else if (dx2 <= in2)
            cov[k] = 255;
        else
            cov[k] = _lv_aa_circle(dx, dy, rad);
    }
}

namespace
{

// The corners of the radii drawn lately: corner * corner coverage values,
// row j from the outer edge first, in a fixed pool (no heap). Only small
// corners are kept; a bigger one is made a row at a time.
const int32_t kMaxTableCorner = 32;
struct corner_table {
    float radius;  // 0: unused
    uint32_t used;
    uint8_t cov[kMaxTableCorner * kMaxTableCorner];
    uint8_t mirrored[kMaxTableCorner * kMaxTableCorner];  // each row of cov reversed
};
corner_table s_corners[8];
uint32_t s_corner_clock;

corner_table* corner_table_of(const lv_aa_rrect_t* r)
{
    if (r->corner > kMaxTableCorner || r->corner < 1)
        return nullptr;
    corner_table* oldest = &s_corners[0];
    for (corner_table& t : s_corners) {
        if (t.radius == r->radius) {
            t.used = ++s_corner_clock;
            return &t;
        }
        if (t.used < oldest->used)
            oldest = &t;
    }
    oldest->radius = r->radius;
    oldest->used = ++s_corner_clock;
    const int32_t c = r->corner;
    for (int32_t j = 0; j < c; j++) {
        corner_row(r, j, &oldest->cov[j * c]);
        for (int32_t k = 0; k < c; k++)
            oldest->mirrored[j * c + k] = oldest->cov[j * c + c - 1 - k];
    }
    return oldest;
}

// The quadrants of the rings drawn lately, in a fixed pool (no heap): a
// ring whose quadrant does not fit is worked out pixel by pixel.
const int32_t kMaxRingSide = 128;
struct ring_table {
    float r_out, r_in;  // r_out 0: unused
    int32_t n;
    uint32_t used;
    uint8_t cov[kMaxRingSide * kMaxRingSide];
};
ring_table s_rings[4];
uint32_t s_ring_clock;

}  // namespace

const uint8_t* _lv_aa_ring_table(float r_out, float r_in, int32_t* n)
{
    // offsets from ceil(r_out + half a diagonal) on are outside
    const int32_t side = (int32_t)std::ceil(r_out + LV_AA_HALF_DIAG) + 1;
    if (r_out <= 0 || side > kMaxRingSide)
        return nullptr;
    ring_table* oldest = &s_rings[0];
    for (ring_table& t : s_rings) {
        if (t.r_out == r_out && t.r_in == r_in) {
            t.used = ++s_ring_clock;
            *n = t.n;
            return t.cov;
        }
        if (t.used < oldest->used)
            oldest = &t;
    }
    oldest->r_out = r_out;
    oldest->r_in = r_in;
    oldest->n = side;
    oldest->used = ++s_ring_clock;
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++)
            oldest->cov[y * side + x] = _lv_aa_ring((float)x, (float)y, r_out, r_in);
    *n = side;
    return oldest->cov;
}

void _lv_aa_cache_clear(void)
{
    for (corner_table& t : s_corners)
        t.radius = 0, t.used = 0;
    s_corner_clock = 0;
    for (ring_table& t : s_rings)
        t.r_out = 0, t.used = 0;
    s_ring_clock = 0;
}

void _lv_aa_rrect_row(const lv_aa_rrect_t* r, int32_t y, int32_t x1, int32_t x2, uint8_t* out)
{
    int32_t n = x2 - x1 + 1;
    if (n <= 0)
        return;
    memset(out, 0, (size_t)n);
    const lv_area_t& a = r->area;
    int32_t lo = std::max(x1, (int32_t)a.x1), hi = std::min(x2, (int32_t)a.x2);
    if (y < a.y1 || y > a.y2 || lo > hi)
        return;
    memset(out + (lo - x1), 255, (size_t)(hi - lo + 1));
    int32_t j = from_side(y, a.y1, a.y2);
    if (j >= r->corner)
        return;
    lv_aa_row_buf buf(r->corner);
    const corner_table* t = corner_table_of(r);
    const uint8_t* table = t ? t->cov : nullptr;
    const uint8_t* cov = table ? table + (size_t)j * r->corner : buf.data();
    if (!table)
        corner_row(r, j, buf.data());
    int32_t c = r->corner;
    if (a.x2 - a.x1 + 1 >= 2 * c) {  // the corners apart
        for (int32_t x = lo; x <= LV_MIN(hi, a.x1 + c - 1); x++)
            out[x - x1] = cov[x - a.x1];
        for (int32_t x = LV_MAX(lo, a.x2 - c + 1); x <= hi; x++)
            out[x - x1] = cov[a.x2 - x];
        return;
    }
    // Where the two corners overlap (a narrow shape), the nearer one's
    // smaller coverage holds.
    for (int32_t k = 0; k < r->corner; k++) {
        int32_t xl = a.x1 + k, xr = a.x2 - k;
        if (xl >= lo && xl <= hi)
            out[xl - x1] = std::min(out[xl - x1], cov[k]);
        if (xr >= lo && xr <= hi)
            out[xr - x1] = std::min(out[xr - x1], cov[k]);
    }
}

const uint8_t* _lv_aa_rrect_corner_row(const lv_aa_rrect_t* r, int32_t y, bool right)
{
    const int32_t j = from_side(y, r->area.y1, r->area.y2);
    const corner_table* t = j >= 0 && j < r->corner ? corner_table_of(r) : nullptr;
    if (!t)
        return nullptr;
    return (right ? t->mirrored : t->cov) + (size_t)j * r->corner;
}

const uint8_t* _lv_aa_rrect_corner_rows(const lv_aa_rrect_t* r, bool right)
{
    const corner_table* t = corner_table_of(r);
    return t ? (right ? t->mirrored : t->cov) : nullptr;
}

bool _lv_aa_rrect_covers(const lv_aa_rrect_t* r, const lv_area_t* a)
{
    const lv_area_t& o = r->area;
    if (a->x1 < o.x1 || a->y1 < o.y1 || a->x2 > o.x2 || a->y2 > o.y2)
        return false;
    if (r->radius <= 0)
        return true;
    // The corner circles' centres, in pixel-edge coordinates.
    float cl = o.x1 + r->radius, cr = o.x2 + 1 - r->radius;
    float ct = o.y1 + r->radius, cb = o.y2 + 1 - r->radius;
    float r2 = r->radius * r->radius;
    // Each outermost point of the area, tested against the circle of the
    // corner it lies in.
    const float xs[2] = {(float)a->x1, (float)a->x2 + 1};
    const float ys[2] = {(float)a->y1, (float)a->y2 + 1};
    for (float x : xs) {
        for (float y : ys) {
            float cx = x < cl ? cl : (x > cr ? cr : x);
            float cy = y < ct ? ct : (y > cb ? cb : y);
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r2)
                return false;
        }
    }
    return true;
}

lv_aa_row_buf::lv_aa_row_buf(int32_t n)
    : m_p(n <= (int32_t)sizeof(m_stack) ? m_stack : new uint8_t[(size_t)std::max(n, 1)])
{
}

lv_aa_row_buf::~lv_aa_row_buf()
{
    if (m_p != m_stack)
        delete[] m_p;
}
