// Curve helpers of the lettering generators: sampling of cubic Bezier
// chains, polyline length, the point at an arc length and the rest of a
// polyline after an arc length. Precisions (single against double) are part
// of the result: stitch positions depend on them.
//
// Threads: pure functions on the caller's lists, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// One point of a lettering list: kind 0 stitch, 1 jump; millimetres.
struct SPOINTS {
    uint8_t func_type;
    float x;
    float y;
};
typedef SPOINTS FPOINT;

static_assert(sizeof(SPOINTS) == 12, "lettering point size");
static_assert(offsetof(SPOINTS, x) == 4 && offsetof(SPOINTS, y) == 8, "lettering point layout");

// Samples every complete cubic segment (control points i..i+3 for i = 0, 3,
// 6 ...) at t = 0, 0.1 ... 1.0 into des (11 points a segment, shared
// on-curve points twice). Fewer than 4 points give nothing. Returns the
// number of samples.
int DiscreteBezier(const SPOINTS* src, int num, SPOINTS* des);

// Sum of the point-to-point distances.
double GetSlotLen(const SPOINTS* src, int num);

// The point at arc length dist into des (x and y only): 0 none (at most one
// point, or dist beyond the end), 1 a list point, 2 a point inside a segment.
int CorByDistFromOrigin(const SPOINTS* src, int num, float dist, SPOINTS* des);

// The rest of a polyline from arc length dis: that point, then every list
// point after its segment's start. Returns the count; 0 (nothing written)
// when dis lies at or beyond the last point.
int GetLastListByDis(const SPOINTS* src, int num, double dis, SPOINTS* des);

// Points of a polyline at arc lengths 0, step, 2 x step ... (the length
// kept in double precision, looked up in single) for as long as a point
// exists, kind 0, at most cap of them into out. Returns the count.
int zmk_points_along(const SPOINTS* line, int num, double step, SPOINTS* out, int cap);

// A bounded list of points that the generators append to; what does not
// fit is cut off and logged once.
struct zmk_list {
    SPOINTS* p;
    int n;
    int cap;
    const char* owner;  // for the log line
    bool cut = false;

    zmk_list(SPOINTS* points, int capacity, const char* who) : p(points), n(0), cap(capacity), owner(who) {}
    void put(float x, float y, uint8_t kind);
    // count points of src with their kinds
    void append(const SPOINTS* src, int count);
    // points along a polyline (zmk_points_along)
    void along(const SPOINTS* line, int num, double step);
};
