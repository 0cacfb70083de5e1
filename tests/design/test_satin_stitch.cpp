// Satin columns from drawn strokes, the underlay and the colour runs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/qv_outline_gen.h"
#include "design/qv_satin_stitch.h"
#include "tests/common/test_root.h"
#include "uilt/busy_hook.h"

namespace
{

// A straight rail from a to b with n nodes.
_EmbStPoint* rail(Vector2D a, Vector2D b, int n)
{
    _EmbStPoint* head = nullptr;
    for (int i = 0; i < n; i++) {
        const Vector2D p = a.add(b.sub(a).mult((float)i / (n - 1)));
        embst_append_node(head, p.x, p.y, EMBST_STITCH);
    }
    return head;
}

Points take(_EmbStPoint* l)
{
    Points out;
    for (const _EmbStPoint* n = l; n; n = n->next)
        out.push_back({n->x, n->y});
    embst_destroy_list(l);
    return out;
}

Points satin(_EmbStPoint* r1, _EmbStPoint* r2, const _EmbStParam* p)
{
    _EmbStPoint* out = nullptr;
    EXPECT_TRUE(QvSatinStitch::BilateralSatinStitch(r1, r2, out, p));
    embst_destroy_list(r1);
    embst_destroy_list(r2);
    return take(out);
}

int s_repaints = 0;

// A drawing of strokes given as (colour, from, to) lines with a point every 4 pixels.
struct line_stroke {
    uint32_t color;
    Vector2D a, b;
};

PathInfo drawing(const std::vector<line_stroke>& lines)
{
    PathInfo d;
    for (const line_stroke& l : lines) {
        PenProp pen;
        pen.color = l.color;
        pen.size = 20;
        const int n = std::max(1, (int)(l.a.distance(l.b) / 4));
        d.lineStart({l.a.x, l.a.y}, pen);
        for (int i = 1; i <= n; i++) {
            const Vector2D p = l.a.add(l.b.sub(l.a).mult((float)i / n));
            d.lineMove({p.x, p.y});
        }
        d.lineEnd({l.b.x, l.b.y});
    }
    return d;
}

struct preview {
    bool ok;
    std::vector<uint8_t> kinds;
    Points points;
    std::vector<uint32_t> colors;
};

preview pixels(const PathInfo& d, _EmbStParam p = g_paint_param)
{
    p.hightrate = 1;
    _EmbStPoint* l = (_EmbStPoint*)1;
    preview out;
    out.ok = QvSatinStitch::generateZigzagInPixelSpace(d, p, l, &out.colors);
    for (const _EmbStPoint* n = l; n; n = n->next)
        out.kinds.push_back(n->func_type), out.points.push_back({n->x, n->y});
    embst_destroy_list(l);
    return out;
}

int count(const std::vector<uint8_t>& kinds, uint8_t k)
{
    return (int)std::count(kinds.begin(), kinds.end(), k);
}

const uint32_t RED = 0xFFFF4136, BLUE = 0xFF0074D9, WHITE = 0xFFFFFFFF;

}  // namespace

TEST(SatinStitch, PaletteAndNeedles)
{
    EXPECT_EQ(getPaletteColor(0), 0xFF0074D9u);
    EXPECT_EQ(getPaletteColor(13), 0xFF000000u);
    EXPECT_EQ(getPaletteColor(15), 0xFFFFFFFFu);
    EXPECT_EQ(getPaletteColor(16), 0xFFAAAAAAu);
    EXPECT_EQ(getPaletteColor(-1), 0xFFAAAAAAu);
    EXPECT_EQ(paletteIndexToNeedleId(0), 1);
    EXPECT_EQ(paletteIndexToNeedleId(15), 16);
    EXPECT_EQ(paletteIndexToNeedleId(-1), 0);
    EXPECT_EQ(paletteIndexToNeedleId(16), 0);
    EXPECT_EQ(g_pen_color_index, 13);
    EXPECT_EQ(g_pen_width, 45);
    EXPECT_FLOAT_EQ(g_paint_param.hightrate, 0.045f);
}

TEST(SatinStitch, ParallelRailsGiveEvenlySpacedPairs)
{
    // 4 mm rails 1 mm apart, density 0.6: the head pair, six pairs, the end pair
    _EmbStParam p = g_paint_param;
    p.density = 0.6f;
    const Points s = satin(rail({0, 0}, {4, 0}, 41), rail({0, 1}, {4, 1}, 41), &p);
    ASSERT_EQ(s.size(), 16u);
    for (size_t i = 0; i < s.size(); i++) {
        EXPECT_FLOAT_EQ(s[i].y, i % 2 == 0 ? 0 : 1) << i;  // rail 1 first in every pair
        const float x = i < 2 ? 0 : i >= 14 ? 4 : 0.6f * (i / 2);
        EXPECT_NEAR(s[i].x, x, 1e-4) << i;
    }
    // a density of 0 or below, or no settings, falls back to 0.6
    for (float d : {0.0f, -1.0f}) {
        p.density = d;
        EXPECT_EQ(satin(rail({0, 0}, {4, 0}, 41), rail({0, 1}, {4, 1}, 41), &p).size(), 16u);
    }
    EXPECT_EQ(satin(rail({0, 0}, {4, 0}, 41), rail({0, 1}, {4, 1}, 41), nullptr).size(), 16u);
}

TEST(SatinStitch, ShortEdgeGetsShortStitches)
{
    // the driven rail's points, y = 1 for a full stitch, 0.8 or 0.64 for a
    // short one (that far from the long edge towards the short one)
    struct row {
        float short_len;
        std::vector<float> ys;
    };
    const row rows[] = {
        {4.0f, {1, 1, 1, 1, 1, 1}},
        {2.0f, {0.8f, 1, 0.8f, 1, 0.8f, 1}},
        {0.8f, {0.8f, 0.64f, 0.8f, 1, 0.8f, 0.64f}},
    };
    for (const row& r : rows) {
        const float x0 = 2 - r.short_len / 2;
        const Points s = satin(rail({0, 0}, {4, 0}, 41), rail({x0, 1}, {x0 + r.short_len, 1}, 41), nullptr);
        ASSERT_EQ(s.size(), 16u) << r.short_len;
        for (size_t k = 0; k < r.ys.size(); k++)
            EXPECT_NEAR(s[3 + 2 * k].y, r.ys[k], 1e-4) << r.short_len << " pair " << k;
    }
}

TEST(SatinStitch, RailsOfDifferentLengthsAreStitchedAsFarAsTheShorter)
{
    // 41 and 31 nodes: only the first 31 nodes of rail 1 (3 mm) count
    const Points s = satin(rail({0, 0}, {4, 0}, 41), rail({0, 1}, {3, 1}, 31), nullptr);
    ASSERT_FALSE(s.empty());
    for (const Vector2D& q : s)
        EXPECT_LE(q.x, 3.0f + 1e-4);
    EXPECT_NEAR(s[s.size() - 2].x, 3.0f, 1e-4);
    // a rail that is null or starts with the end node gives nothing
    _EmbStPoint* out = nullptr;
    _EmbStPoint* end = embst_create_node(0, 0, EMBST_END);
    _EmbStPoint* r = rail({0, 0}, {1, 0}, 3);
    EXPECT_TRUE(QvSatinStitch::BilateralSatinStitch(r, nullptr, out, nullptr));
    EXPECT_TRUE(QvSatinStitch::BilateralSatinStitch(r, end, out, nullptr));
    EXPECT_EQ(out, nullptr);
    embst_destroy_list(r);
    embst_destroy_list(end);
}

TEST(SatinStitch, TurningRailsAreCutIntoSectionsWithTheBusyHookCalled)
{
    // along +x, then along -y: the y steps turn negative, a second section
    _EmbStPoint *r1 = rail({0, 0}, {4, 0}, 41), *r2 = rail({0, 1}, {5, 1}, 41);
    embst_concat(r1, rail({4, -0.1f}, {4, -4}, 40));
    embst_concat(r2, rail({5, 0.9f}, {5, -4}, 40));
    s_repaints = 0;
    g_p_pop_gif_repaint = [] { s_repaints++; };
    const Points s = satin(r1, r2, nullptr);
    g_p_pop_gif_repaint = nullptr;
    EXPECT_EQ(s_repaints, 2);
    // the first section's end pair is the corner; the last pair ends both rails
    bool corner = false;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        corner |= s[i].distance({4, 0}) < 1e-4 && s[i + 1].distance({5, 1}) < 1e-4;
    EXPECT_TRUE(corner);
    EXPECT_NEAR(s[s.size() - 2].y, -4, 1e-4);
    EXPECT_NEAR(s.back().x, 5, 1e-4);
    EXPECT_NEAR(s.back().y, -4, 1e-4);
}

TEST(SatinStitch, UnderlayRunsInsideTheColumnAtTheStepLength)
{
    _EmbStPoint *o1, *o2;
    _EmbStPoint *a = rail({0, 0}, {10, 0}, 11), *b = rail({0, 1}, {10, 1}, 11);
    QvSatinStitch::EmbStOffsetFromTo(a, b, o1, o2, 0.3f);
    const Points i1 = take(o1), i2 = take(o2);
    ASSERT_EQ(i1.size(), 11u);
    EXPECT_NEAR(i1[5].y, 0.3f, 1e-5);
    EXPECT_NEAR(i2[5].y, 0.7f, 1e-5);
    // closer than twice the inset: both at the midpoint
    _EmbStPoint* c = rail({0, 0.8f}, {10, 0.8f}, 11);
    QvSatinStitch::EmbStOffsetFromTo(c, b, o1, o2, 0.3f);
    const Points m1 = take(o1), m2 = take(o2);
    EXPECT_NEAR(m1[3].y, 0.9f, 1e-5);
    EXPECT_NEAR(m2[3].y, 0.9f, 1e-5);
    embst_destroy_list(c);

    // the run: along rail 2 to its end, back along rail 1; 21 mm at 2 mm
    _EmbStPoint* run = (_EmbStPoint*)1;
    ASSERT_TRUE(QvSatinStitch::EmbStFixedRatioLine(a, b, 2.0f, run));
    const Points r = take(run);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_NEAR(r[0].x, 2, 1e-4);
    EXPECT_NEAR(r[0].y, 1, 1e-4);
    EXPECT_NEAR(r[4].x, 10, 1e-4);
    EXPECT_NEAR(r[5].x, 9, 1e-4);  // 1 mm down the end, 1 mm back
    EXPECT_NEAR(r[5].y, 0, 1e-4);
    EXPECT_NEAR(r[9].x, 1, 1e-4);
    EXPECT_TRUE(
        qv_test::log_has("FIXEDRATIO: step=2.0mm  inVerts=22  totalLen=21.0mm  outPoints=10  expected=10"));
    EXPECT_FALSE(QvSatinStitch::EmbStFixedRatioLine(a, nullptr, 2.0f, run));
    EXPECT_EQ(run, nullptr);
    embst_destroy_list(a);
    embst_destroy_list(b);
}

TEST(SatinStitch, StrokesOfOneColourMakeOneRun)
{
    const preview same = pixels(drawing({{RED, {50, 50}, {250, 50}}, {RED, {50, 120}, {250, 160}}}));
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.colors, (std::vector<uint32_t>{RED}));
    EXPECT_EQ(count(same.kinds, EMBST_COLOR), 0);
    EXPECT_EQ(count(same.kinds, EMBST_END), 0);   // the preview has no end node
    EXPECT_EQ(count(same.kinds, EMBST_JUMP), 2);  // underlay to satin, once a stroke
    // back to an earlier colour opens a new run; white is a colour like any other
    const preview back = pixels(drawing(
        {{WHITE, {50, 50}, {250, 50}}, {BLUE, {50, 120}, {250, 120}}, {WHITE, {50, 200}, {250, 200}}}));
    EXPECT_EQ(back.colors, (std::vector<uint32_t>{WHITE, BLUE, WHITE}));
    EXPECT_EQ(count(back.kinds, EMBST_COLOR), 2);
    // the colour change sits at the position of the first point after it
    for (size_t i = 0; i + 1 < back.kinds.size(); i++) {
        if (back.kinds[i] == EMBST_COLOR) {
            EXPECT_FLOAT_EQ(back.points[i].x, back.points[i + 1].x);
            EXPECT_FLOAT_EQ(back.points[i].y, back.points[i + 1].y);
        }
    }
}

TEST(SatinStitch, StrokesWithoutRailsAreLeftOut)
{
    PathInfo none = drawing({{RED, {10, 10}, {10.2f, 10}}, {BLUE, {30, 30}, {30, 30}}});
    EXPECT_FALSE(pixels(none).ok);
    EXPECT_FALSE(QvSatinStitch::generateDst(none, g_paint_param, "/mnt/emb/none.dst", nullptr));
    EXPECT_EQ(qv_test::read_file("/mnt/emb/none.dst"), "");
    EXPECT_FALSE(QvSatinStitch::generateDst(PathInfo(), g_paint_param, "/mnt/emb/none.dst", nullptr));
    // a first stroke of two points: the design starts with the second stroke, no colour change
    const preview second = pixels(drawing({{RED, {10, 10}, {10.2f, 10}}, {BLUE, {50, 120}, {250, 120}}}));
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.colors, (std::vector<uint32_t>{BLUE}));
    EXPECT_EQ(second.kinds.front(), EMBST_STITCH);
    EXPECT_EQ(count(second.kinds, EMBST_COLOR), 0);
    EXPECT_GT(second.points.front().x, 40);
}

TEST(SatinStitch, PreviewStaysInViewPixelsAndCoversTheStroke)
{
    _EmbStParam p = g_paint_param;
    const preview v = pixels(drawing({{RED, {100, 300}, {500, 300}}}), p);
    ASSERT_TRUE(v.ok);
    float xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (const Vector2D& q : v.points) {
        xmin = std::min(xmin, q.x), xmax = std::max(xmax, q.x);
        ymin = std::min(ymin, q.y), ymax = std::max(ymax, q.y);
    }
    // pen 20: a column from y 290 to 310 along the stroke
    EXPECT_NEAR(xmin, 100, 1);
    EXPECT_NEAR(xmax, 500, 1);
    EXPECT_NEAR(ymin, 290, 1);
    EXPECT_NEAR(ymax, 310, 1);
}
