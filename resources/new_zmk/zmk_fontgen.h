// The lettering font generator: turns glyph outlines of an outline font
// into the satin-column and running-outline glyph records of our lettering
// fonts. Build-time tool.
//
// Satin glyphs come from the glyph's raster: its thinned skeleton gives
// the stroke centrelines, the distance to the edge their half-widths; the
// two rails of each column are the centreline offset by the half-width on
// either side. Outline glyphs are the glyph's contours as cubic chains.
//
// Threads: a single-threaded build tool.
#pragma once

#include <cstdint>
#include <vector>

namespace zmkgen
{

struct pt {
    double x;
    double y;
};

inline pt operator+(pt a, pt b)
{
    return {a.x + b.x, a.y + b.y};
}
inline pt operator-(pt a, pt b)
{
    return {a.x - b.x, a.y - b.y};
}
inline pt operator*(pt a, double k)
{
    return {a.x * k, a.y * k};
}
double dist(pt a, pt b);

// A glyph's raster: 1 for ink, pixel centres at (x + 0.5, y + 0.5), y down.
struct raster {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> ink;

    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[(size_t)y * w + x]; }
    bool at(pt p) const;
};

// One stroke of the skeleton: its centreline in pixels (pixel centres) and
// the half-width at each point.
struct stroke_px {
    std::vector<pt> c;
    std::vector<double> r;
    std::vector<pt> core;  // the centreline between its nodes, without the ends drawn out
    int a = -1;            // node at the start, and at the end (a loop: the same)
    int b = -1;
    // nodes the stroke runs through (a junction it crosses): index into core, node
    std::vector<std::pair<size_t, int>> via;
    bool closed = false;
};

// The skeleton of a glyph as strokes between nodes: junctions, free ends
// and the corners where a centreline turns sharply.
struct skeleton {
    std::vector<pt> nodes;
    std::vector<int> degree;
    std::vector<stroke_px> strokes;
};

skeleton skeleton_of(const raster& img);

// One satin column, ready to be written: its lead path (the running stitches
// that bring the needle from the end of the column before, inside the
// glyph) and its two rails, as polylines in pixels.
struct column {
    std::vector<pt> lead;
    std::vector<pt> rail1;
    std::vector<pt> rail2;
};

// The columns of a skeleton in sewing order.
std::vector<column> columns_of(const skeleton& sk, const raster& img);

// Douglas-Peucker on a polyline; keep[i] marks points that must stay.
std::vector<pt> simplify(const std::vector<pt>& line, double tol);

}  // namespace zmkgen
