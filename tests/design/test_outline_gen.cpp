// Outline rails of drawn strokes.
#include <gtest/gtest.h>

#include <cmath>

#include "design/qv_outline_gen.h"

namespace
{

struct rails {
    Points outer, inner, centre;
    bool ok;
};

SerPath stroke(const std::vector<SerPoint>& pts, float pen = 10)
{
    SerPath s;
    s.mID = 0;
    s.mStatus = SERPATH_STARTED;
    s.mPenProp.size = pen;
    s.mPoints = pts;
    return s;
}

Points take(_EmbStPoint* l)
{
    Points out;
    for (const _EmbStPoint* n = l; n; n = n->next) {
        EXPECT_EQ(n->func_type, EMBST_STITCH);
        out.push_back({n->x, n->y});
    }
    embst_destroy_list(l);
    return out;
}

rails make(const SerPath& s, float hightrate = 1, float min_mm = 0)
{
    _EmbStPoint *a = (_EmbStPoint*)1, *b = (_EmbStPoint*)1, *c = (_EmbStPoint*)1;
    rails r;
    r.ok = OutlineGenerator::generate(s, hightrate, min_mm, a, b, c);
    if (!r.ok) {
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(c, nullptr);
        return r;
    }
    r.outer = take(a), r.inner = take(b), r.centre = take(c);
    return r;
}

// A straight stroke along y = y0 from x0 to x1, a point every `gap` pixels.
std::vector<SerPoint> line(float x0, float x1, float y0, float gap = 3, float pressure = 1)
{
    std::vector<SerPoint> pts;
    for (float x = x0; x <= x1 + 0.001f; x += gap)
        pts.push_back({x, y0, pressure});
    return pts;
}

}  // namespace

TEST(OutlineGen, StrokesTooShortGiveNoRails)
{
    const std::vector<std::vector<SerPoint>> cases = {
        {},
        {{10, 10}},
        {{10, 10}, {40, 40}},
        {{10, 10}, {11, 10}, {11.5f, 11}},  // all within 2 pixels of the first
        {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10.5f, 10.5f}},
    };
    for (const auto& pts : cases)
        EXPECT_FALSE(make(stroke(pts)).ok) << pts.size();
    EXPECT_TRUE(make(stroke({{10, 10}, {20, 10}, {30, 10}})).ok);
}

TEST(OutlineGen, StraightStrokeGivesRailsHalfThePenOnEachSide)
{
    // drawn to the right on the screen: the outer rail lies below (y + 5)
    for (float scale : {1.0f, 0.1f}) {
        const rails r = make(stroke(line(20, 200, 100)), scale);
        ASSERT_TRUE(r.ok);
        for (const Vector2D& p : r.outer) {
            EXPECT_NEAR(p.y, 105 * scale, 1e-3) << scale;
            EXPECT_GE(p.x, 20 * scale - 1e-3);
            EXPECT_LE(p.x, 200 * scale + 1e-3);
        }
        for (const Vector2D& p : r.inner)
            EXPECT_NEAR(p.y, 95 * scale, 1e-3) << scale;
        for (const Vector2D& p : r.centre)
            EXPECT_NEAR(p.y, 100 * scale, 1e-3) << scale;
        EXPECT_NEAR(r.outer.front().x, 20 * scale, 1e-3);
        EXPECT_NEAR(r.outer.back().x, 200 * scale, 1e-3);
        EXPECT_NEAR(r.inner.back().x, 200 * scale, 1e-3);
        // six nodes per Bezier segment after the start
        EXPECT_EQ((r.outer.size() - 1) % 6, 0u);
    }
}

TEST(OutlineGen, RailsAreClampedToTheDrawingArea)
{
    struct row {
        std::vector<SerPoint> pts;
        float scale;
    };
    const row rows[] = {
        {line(1, 60, 2), 1},                        // top-left corner: the inner rail above y 0
        {line(1, 60, 1197), 1},                     // the outer rail below y 1200
        {line(9950, 10020, 500, 5), 0.1f},          // past x 1000 output units
        {{{3, 40}, {2, 30}, {1, 20}, {2, 10}}, 1},  // along the left edge
    };
    for (const row& r : rows) {
        const rails g = make(stroke(r.pts, 16), r.scale);
        ASSERT_TRUE(g.ok);
        for (const Points* rail : {&g.outer, &g.inner, &g.centre}) {
            for (const Vector2D& p : *rail) {
                EXPECT_GE(p.x, 0);
                EXPECT_LE(p.x, 1000);
                EXPECT_GE(p.y, 0);
                EXPECT_LE(p.y, 1200);
            }
        }
    }
    // the clamp is reached: the top-left stroke's inner rail lies on y = 0
    const rails top = make(stroke(line(1, 60, 2), 16));
    EXPECT_FLOAT_EQ(top.inner[top.inner.size() / 2].y, 0);
}

TEST(OutlineGen, EndOffsetsAndMinimumWidth)
{
    // nearly no pressure: the middle collapses onto the centre, the last two
    // points keep 0.5 and 0.25 pixel before rounding
    Points centre, normals;
    for (int i = 0; i < 6; i++)
        centre.push_back({10.0f * i, 100}), normals.push_back({0, 1});
    Points outer, inner;
    OutlineGenerator::calculateOffsetPoints(centre, normals, std::vector<float>(6, 0.01f), 6, 0, &outer,
                                            &inner);
    const float expect_outer[6] = {100, 100, 100, 100, 101, 100};  // 100.5 rounds away from zero
    for (int i = 0; i < 6; i++)
        EXPECT_FLOAT_EQ(outer[i].y, expect_outer[i]) << i;
    EXPECT_FLOAT_EQ(inner[4].y, 100);  // 99.5 rounds to 100
    // a minimum of 3 pixels puts every rail point 3 pixels off the centre
    OutlineGenerator::calculateOffsetPoints(centre, normals, std::vector<float>(6, 0.1f), 6, 3, &outer,
                                            &inner);
    for (int i = 0; i < 6; i++) {
        EXPECT_FLOAT_EQ(outer[i].y, 103) << i;
        EXPECT_FLOAT_EQ(inner[i].y, 97) << i;
    }
    // 0.3 mm at 0.1 mm per pixel: after sampling every pair is at least 0.6 apart
    const rails r = make(stroke(line(20, 200, 100, 3, 0.05f), 6), 0.1f, 0.3f);
    ASSERT_TRUE(r.ok);
    for (size_t i = 0; i < std::min(r.outer.size(), r.inner.size()); i++)
        EXPECT_GE(r.outer[i].distance(r.inner[i]), 0.6f - 1e-4) << i;
}

TEST(OutlineGen, PressuresFollowTheThinnedPoints)
{
    // a point every pixel: thinning keeps every second one. Full pressure on
    // the first half, 0.2 on the second: the column narrows in the middle
    std::vector<SerPoint> pts;
    for (int x = 0; x <= 200; x++)
        pts.push_back({(float)(20 + x), 100, x < 100 ? 1.0f : 0.2f});
    const rails r = make(stroke(pts, 10));
    ASSERT_TRUE(r.ok);
    auto width_at = [&](float x) {
        for (size_t i = 0; i < std::min(r.outer.size(), r.inner.size()); i++)
            if (r.outer[i].x >= x)
                return r.outer[i].y - r.inner[i].y;
        return -1.0f;
    };
    EXPECT_NEAR(width_at(60), 10, 0.01);
    EXPECT_NEAR(width_at(180), 2, 0.01);
}

TEST(OutlineGen, CurvatureNarrowsTheColumnInTurns)
{
    const Points straight = {{0, 0}, {10, 0}, {20, 0}};
    const Points square = {{0, 0}, {10, 0}, {10, 10}};
    const Points hairpin = {{0, 0}, {10, 0}, {0, 0.0001f}};
    EXPECT_FLOAT_EQ(OutlineGenerator::calculateCurvatureFactor(straight, 1), 1.0f);
    EXPECT_NEAR(OutlineGenerator::calculateCurvatureFactor(square, 1), 0.65f, 1e-5);
    EXPECT_NEAR(OutlineGenerator::calculateCurvatureFactor(hairpin, 1), 0.3f, 1e-4);
    EXPECT_FLOAT_EQ(OutlineGenerator::calculateCurvatureFactor(square, 0), 1.0f);
    EXPECT_NEAR(OutlineGenerator::calculateCurvature({0, 0}, {10, 0}, {10, 10}), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(OutlineGenerator::calculateCurvature({0, 0}, {0, 0}, {10, 10}), 0);
    // a V drawn on the screen: the apex is narrower than the arms
    std::vector<SerPoint> v;
    for (int i = 0; i <= 30; i++)
        v.push_back({(float)(50 + 3 * i), (float)(100 + 3 * std::abs(i - 15) * 2)});
    const rails r = make(stroke(v, 12));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.outer.empty());
    EXPECT_FALSE(r.inner.empty());
}

TEST(OutlineGen, ConcaveKinkBecomesAChord)
{
    // a rail turning clockwise (in x right, y up; inwards for a rail) by
    // 18, 54, 90, 54 and 18 degrees at points 1 to 5: curvatures 0.1, 0.3,
    // 0.5, 0.3, 0.1. The section around the sharpest point, 2 to 4, becomes
    // a straight chord.
    Points p = {{0, 0}};
    const float turns[] = {18, 54, 90, 54, 18, 0};
    float heading = 0;
    for (float t : turns) {
        p.push_back(p.back().add(Vector2D{std::cos(heading), std::sin(heading)}.mult(10)));
        heading -= t * (float)M_PI / 180;
    }
    ASSERT_EQ(p.size(), 7u);
    EXPECT_NEAR(OutlineGenerator::calculateCurvature(p[2], p[3], p[4]), 0.5f, 1e-4);
    const Points before = p;
    OutlineGenerator::fixConcaveCorners(p);
    for (size_t i : {0, 1, 2, 4, 5, 6}) {
        EXPECT_FLOAT_EQ(p[i].x, before[i].x) << i;
        EXPECT_FLOAT_EQ(p[i].y, before[i].y) << i;
    }
    EXPECT_NEAR(p[3].x, (before[2].x + before[4].x) / 2, 1e-4);
    EXPECT_NEAR(p[3].y, (before[2].y + before[4].y) / 2, 1e-4);
    // the same kink turning the other way is left alone
    Points mirrored = before;
    for (Vector2D& q : mirrored)
        q.y = -q.y;
    const Points m0 = mirrored;
    OutlineGenerator::fixConcaveCorners(mirrored);
    EXPECT_FLOAT_EQ(mirrored[3].y, m0[3].y);
}
