// Outline rails of a drawn stroke: the stroke (a centre line whose width
// follows the pen's pressure) becomes the two edges of a satin column, an
// outer rail (on the right of the drawing direction, as seen on the screen)
// and an inner rail, plus the centre line, each a finely sampled point list
// scaled from view pixels into the caller's unit.
//
// Every threshold below is in view pixels; only buildCurve scales.
//
// Threads: main-loop thread only (no state of its own).
#pragma once

#include <cstddef>
#include <vector>

#include "design/qv_paint_data.h"

struct Vector2D {
    float x = 0;
    float y = 0;

    Vector2D() = default;
    Vector2D(float px, float py) : x(px), y(py) {}
    Vector2D add(const Vector2D& o) const { return {x + o.x, y + o.y}; }
    Vector2D sub(const Vector2D& o) const { return {x - o.x, y - o.y}; }
    Vector2D mult(float s) const { return {x * s, y * s}; }
    // (0, 0) when |s| is below 0.0001
    Vector2D div(float s) const;
    float dot(const Vector2D& o) const { return x * o.x + y * o.y; }
    float length() const;
    float distance(const Vector2D& o) const { return sub(o).length(); }
    // (0, 0) when the length is below 0.0001
    Vector2D normalize() const;
};

using Points = std::vector<Vector2D>;

class OutlineGenerator
{
public:
    // The outer, inner and centre rails of serPath in units of hightrate per
    // view pixel (1 when not above 0.0001); minOffsetMm is the smallest half
    // width in those units (0 or less: none). The outputs are set to null
    // first; false (all null) for a stroke of 2 points or fewer, one that
    // keeps 2 or fewer after thinning, or control lists too short for a
    // curve. The caller owns and frees the three lists.
    static bool generate(const SerPath& serPath, float hightrate, float minOffsetMm, _EmbStPoint*& out_curve1,
                         _EmbStPoint*& out_curve2, _EmbStPoint*& out_curve3);

    // The steps, in the order generate uses them.

    // Keeps the first point and every point at least 2 pixels from the last
    // kept one, with its pressure.
    static Points preprocessPoints(const SerPath& serPath, std::vector<float>* pressures);
    // Tangents, normals (-t.y, t.x) and pressures of the thinned points:
    // the stroke's first and last pressures at the ends, each kept point's
    // own between.
    static void calculateTangentsAndNormals(const Points& points, const std::vector<float>& kept_pressures,
                                            const SerPath& serPath, Points* tangents, Points* normals,
                                            std::vector<float>* pressures);
    static void smoothNormals(Points& normals, const Points& tangents);
    // 0 straight on .. 1 full reversal.
    static float calculateCurvature(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3);
    // The angle at b in degrees; 180 for a degenerate corner.
    static float calculateAngle(const Vector2D& a, const Vector2D& b, const Vector2D& c);
    // 1 on a straight run, 0.3 at a hairpin.
    static float calculateCurvatureFactor(const Points& points, size_t i);
    static void calculateOffsetPoints(const Points& centre, const Points& normals,
                                      const std::vector<float>& pressures, float penSize, float minOffsetPx,
                                      Points* outer, Points* inner);
    static void linearInterpolatePoints(Points& points, int factor);
    static bool isConcave(const Points& points, size_t i, const std::vector<float>& curvatures);
    static size_t findConcaveStart(const Points& points, size_t i, const std::vector<float>& curvatures);
    static size_t findConcaveEnd(const Points& points, size_t i, const std::vector<float>& curvatures);
    static void smoothConcaveSection(Points& points, size_t start, size_t end);
    static void fixConcaveCorners(Points& points);
    static void smoothPoints(Points& points, float factor);
    // The start point, then (control 1, control 2, end) per cubic segment.
    static Points buildCubicControlPointsOptimized(const Points& points);
    static void ensureEndPointsOffset(Points& outer, Points& inner, const Points& centre);
    // Six nodes per segment after the start, each scaled and clamped to
    // x 0..1000, y 0..1200.
    static _EmbStPoint* buildCurve(const Points& controls, float hightrate);
    // Pushes paired nodes closer than minTotalMm apart to that distance.
    static void enforceMinOutlineSpacing(_EmbStPoint* curve1, _EmbStPoint* curve2, float minTotalMm);
};
