// Anti-aliased coverage computed by the toolkit itself: the share of a
// pixel on the inner side of a straight edge (exact for a straight edge),
// of a circle, and the rows of a rounded rectangle. Coverage runs 0..255;
// a pixel wholly inside a shape is 255, one wholly outside 0.
//
// Coordinates are pixel offsets: pixel (x, y) is the unit square whose
// centre is (x + 0.5, y + 0.5).
//
// Threads: the toolkit's thread only (rounded rectangles and rings keep a
// cache of their coverage); the rest any.
#pragma once

#include "lv_draw.h"

// A pixel's centre lies at signed distance d inside an edge whose unit
// normal is (nx, ny): the area of the pixel on the inner side.
uint8_t _lv_aa_edge(float d, float nx, float ny);

// The same across the edge of a circle of radius r (d inside the circle,
// (nx, ny) its outward normal there), less the sliver between the circle
// and its tangent.
uint8_t _lv_aa_arc_edge(float d, float nx, float ny, float r);

// Half the width of a pixel across any straight edge: a pixel whose
// centre lies this far inside (outside) the edge is wholly in (out).
#define LV_AA_HALF_DIAG 0.7072f

// The area of a pixel across the edge of a circle, its centre at squared
// distance d2 from the circle's centre (dx, dy) of radius r.
uint8_t _lv_aa_circle_edge(float dx, float dy, float r, float d2);

// The area of a pixel inside the circle of radius r whose centre lies at
// (dx, dy) from the pixel's centre, the circle's edge taken as straight
// across the pixel.
static inline uint8_t _lv_aa_circle(float dx, float dy, float r)
{
    float d2 = dx * dx + dy * dy;
    float out = r + LV_AA_HALF_DIAG;
    if (d2 >= out * out)
        return 0;
    float in = r - LV_AA_HALF_DIAG;
    if (in > 0 && d2 <= in * in)
        return 255;
    return _lv_aa_circle_edge(dx, dy, r, d2);
}

// The area of a pixel inside the ring between the circles of radius r_out
// and r_in (less than r_out; 0 for a disc), the pixel's centre at (x, y)
// from theirs: the outer circle's share less the inner one's, each taken
// only where the pixel reaches across that circle's edge.
uint8_t _lv_aa_ring(float x, float y, float r_out, float r_in);

// The same for whole offsets, from a quadrant of the ring kept for the
// rings drawn lately (it depends only on |x| and |y|); null when the ring
// is too big to keep, and then _lv_aa_ring gives it. Row |y| of *n values,
// |x| from 0; offsets of n and more are outside. Valid until the next call.
const uint8_t* _lv_aa_ring_table(float r_out, float r_in, int32_t* n);

// A rounded rectangle: area (absolute, inclusive) with corners of radius
// `radius`, as a path through the pixel edges: the corner circles' centres
// lie `radius` in from the area's outer edges.
typedef struct {
    lv_area_t area;
    float radius;    // at most half the shorter side
    int32_t corner;  // columns (and rows) a corner spans: radius rounded up
} lv_aa_rrect_t;

void _lv_aa_rrect_init(lv_aa_rrect_t* r, const lv_area_t* area, float radius);
// True when row y of r is covered wholly from area.x1 to area.x2 (it lies
// between the corners).
bool _lv_aa_rrect_row_is_full(const lv_aa_rrect_t* r, int32_t y);
// Coverage of pixels x1..x2 of row y into out[0 .. x2 - x1] (0 outside r).
void _lv_aa_rrect_row(const lv_aa_rrect_t* r, int32_t y, int32_t x1, int32_t x2, uint8_t* out);
// The coverage of the corner columns of row y of r (a row that crosses a
// corner): r->corner values, from the left edge inward, or (right) of the
// right corner's columns from left to right; null when corners of r's size
// are not kept (_lv_aa_rrect_row gives them then). Valid until another
// radius is asked for.
const uint8_t* _lv_aa_rrect_corner_row(const lv_aa_rrect_t* r, int32_t y, bool right);
// All the corner rows at once: row j from the outer edge at j * r->corner;
// null as above. Valid until another radius is asked for.
const uint8_t* _lv_aa_rrect_corner_rows(const lv_aa_rrect_t* r, bool right);
// True when the pixel square of every pixel of a lies wholly inside r.
bool _lv_aa_rrect_covers(const lv_aa_rrect_t* r, const lv_area_t* a);
// Drops the cached corners and rings (lv_deinit() does it).
void _lv_aa_cache_clear(void);

// A row of coverage values that lives on the stack when short.
class lv_aa_row_buf
{
public:
    explicit lv_aa_row_buf(int32_t n);
    ~lv_aa_row_buf();
    lv_aa_row_buf(const lv_aa_row_buf&) = delete;
    lv_aa_row_buf& operator=(const lv_aa_row_buf&) = delete;
    uint8_t* data() { return m_p; }

private:
    uint8_t m_stack[1024];
    uint8_t* m_p;
};
