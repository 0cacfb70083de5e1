// Satin columns from glyph strokes, and the curve helpers they share with
// the running outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/qv_zmkcurve.h"
#include "design/qv_zmksatin.h"
#include "tests/design/zmk_fixture.h"

using namespace zmk_fixture;

namespace
{

using list = std::vector<SPOINTS>;

list pts(std::initializer_list<std::pair<float, float>> p)
{
    list l;
    for (auto& q : p)
        l.push_back(SPOINTS{0, q.first, q.second});
    return l;
}

float gap(const SPOINTS& a, const SPOINTS& b)
{
    return hypotf(b.x - a.x, b.y - a.y);
}

MAC_MEM_INFO info(float high, float density, float concour, float repair)
{
    MAC_MEM_INFO op{};
    op.ch_num = 1;
    op.orig = 1000;
    op.high = high;
    op.density = density;
    op.concour = concour;
    op.repair = repair;
    return op;
}

// The satin step on two rails of two points each, density 0.5 mm.
struct satin_run {
    list out = list(100), s1 = list(10), s2 = list(10);
    int n = 0, n1 = 0, n2 = 0;
};

satin_run satin(const list& r1, const list& r2)
{
    satin_run r;
    r.n = Satin2(r1.data(), r2.data(), 2, 2, 0.5f, r.out.data(), r.s1.data(), r.s2.data(), &r.n1, &r.n2);
    return r;
}

// The points of a glyph record, ratio 0.01 mm per font unit.
list generate(const std::string& rec, const MAC_MEM_INFO& op)
{
    static SPOINTS out[ZMK_STN_POINTS];
    setup_memory();  // the inset and compensation scratch lists
    int n = 0;
    EXPECT_EQ(CreateCharSatinInfo2((const uint8_t*)rec.data(), &op, 0.01f, out, &n), 1);
    return list(out, out + n);
}

// One upright column 10 mm long and 3 mm wide (font units x 0.01).
std::string column_glyph(const points& lead = {})
{
    return satin_glyph({{lead, chain({{0, 0}, {0, 1000}}), chain({{300, 0}, {300, 1000}})}});
}

}  // namespace

TEST(ZmkCurve, BezierSamplingTakesElevenPointsASegment)
{
    const list two = pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    list out(64);
    // clang-format off
    const struct { int num; int samples; } rows[] = {
        {3, 0}, {4, 11}, {5, 11}, {6, 11}, {7, 22},
    };
    // clang-format on
    for (const auto& r : rows)
        EXPECT_EQ(DiscreteBezier(two.data(), r.num, out.data()), r.samples) << r.num;
    DiscreteBezier(two.data(), 7, out.data());
    for (int i = 0; i < 11; i++)
        EXPECT_NEAR(out[i].x, 0.3f * i, 1e-5) << i;
    EXPECT_NEAR(out[10].x, out[11].x, 1e-5);  // the shared on-curve point twice
}

TEST(ZmkCurve, ArcLengthLookups)
{
    const list l = pts({{0, 0}, {4, 0}, {4, 3}});
    EXPECT_DOUBLE_EQ(GetSlotLen(l.data(), 3), 7.0);
    // clang-format off
    const struct { float d; int result; float x, y; } rows[] = {
        {0,   1, 0, 0},
        {2,   2, 2, 0},
        {4,   1, 4, 0},  // exactly on a point
        {5.5, 2, 4, 1.5},
        {7.5, 0, 0, 0},  // beyond the end
    };
    // clang-format on
    for (const auto& r : rows) {
        SPOINTS p{0, 0, 0};
        EXPECT_EQ(CorByDistFromOrigin(l.data(), 3, r.d, &p), r.result) << r.d;
        EXPECT_FLOAT_EQ(p.x, r.x) << r.d;
        EXPECT_FLOAT_EQ(p.y, r.y) << r.d;
    }
    SPOINTS p;
    EXPECT_EQ(CorByDistFromOrigin(l.data(), 1, 0, &p), 0);
    list rest(8);
    EXPECT_EQ(GetLastListByDis(l.data(), 3, 0, rest.data()), 3);
    ASSERT_EQ(GetLastListByDis(l.data(), 3, 2, rest.data()), 3);
    EXPECT_FLOAT_EQ(rest[0].x, 2);
    EXPECT_FLOAT_EQ(rest[1].x, 4);
    EXPECT_FLOAT_EQ(rest[2].y, 3);
    EXPECT_EQ(GetLastListByDis(l.data(), 3, 7, rest.data()), 0);
    EXPECT_EQ(GetLastListByDis(l.data(), 3, 9, rest.data()), 0);
}

TEST(ZmkSatin, EqualRailsGivePairsADensityApartOnBoth)
{
    const list r1 = pts({{0, 0}, {0, 10}}), r2 = pts({{3, 0}, {3, 10}});
    const satin_run run = satin(r1, r2);
    const list& out = run.out;
    const int n = run.n;
    ASSERT_EQ(n, 42);  // the starts, then 20 steps
    for (int i = 0; i < n; i += 2) {
        EXPECT_FLOAT_EQ(out[i].x, 0) << i;  // rail 1 first
        EXPECT_FLOAT_EQ(out[i + 1].x, 3) << i;
        EXPECT_NEAR(out[i].y, 0.25f * i, 1e-4) << i;
        EXPECT_NEAR(out[i + 1].y, 0.25f * i, 1e-4) << i;
    }
}

TEST(ZmkSatin, AConvergingRailGetsShortenedStitches80And64Percent)
{
    // rail 2 is a tenth as long: the follower advances 0.05 a step
    const list r1 = pts({{0, 0}, {10, 0}}), r2 = pts({{0, 5}, {1, 5}});
    const satin_run run = satin(r1, r2);
    const list& out = run.out;
    const int n = run.n;
    ASSERT_GE(n, 30);
    const float want[] = {0.8f, 0.64f, 0.8f, 0.64f, 0.8f, 0.64f, 1.0f,
                          0.8f, 0.64f, 0.8f, 0.64f, 0.8f, 0.64f, 1.0f};
    for (int k = 0; k < 14; k++) {
        const SPOINTS& g = out[2 * (k + 1)];
        const SPOINTS& f = out[2 * (k + 1) + 1];
        const SPOINTS full{0, 0.05f * (k + 1), 5};  // the follower's point at its position
        EXPECT_NEAR(g.x, 0.5f * (k + 1), 1e-4) << k;
        EXPECT_NEAR(gap(g, f) / gap(g, full), want[k], 1e-3) << k;
    }
}

TEST(ZmkSatin, ARailThatRunsOutHandsBackTheRestOfBoth)
{
    const list r1 = pts({{0, 0}, {0, 1.2f}}), r2 = pts({{3, 0}, {3, 1.0f}});
    const satin_run run = satin(r1, r2);
    EXPECT_EQ(run.n, 6);
    ASSERT_EQ(run.n1, 2);
    ASSERT_EQ(run.n2, 2);
    EXPECT_NEAR(run.s1[0].y, 1.0f, 1e-5);  // from the last pair on
    EXPECT_NEAR(run.s2[0].y, 1.0f / 1.2f, 1e-5);
}

TEST(ZmkSatin, TheUnderlayStepFollowsTheLetterSize)
{
    // clang-format off
    const struct { float high; float step; } rows[] = {
        {8, 1}, {20, 2}, {32, 2.5f}, {5, 1}, {40, 2.5f},
    };
    // clang-format on
    for (const auto& r : rows) {
        const list p = generate(column_glyph(), info(r.high, 0.5f, 0.9f, 0));
        // no lead path: the column starts with its underlay
        ASSERT_GT(p.size(), 3u);
        EXPECT_NEAR(p[0].x, 0.9f, 1e-4) << r.high;
        EXPECT_NEAR(p[0].y, 0, 1e-4) << r.high;
        EXPECT_NEAR(gap(p[0], p[1]), r.step, 1e-4) << r.high;
    }
}

TEST(ZmkSatin, InsetAndCompensationOnlyWhenAsked)
{
    // clang-format off
    const struct { float concour, repair; size_t underlay; float left; } rows[] = {
        {0,    0,    0,  0},     // no underlay, satin on the rails
        {0.9f, 0,    11, 0},     // 10 mm up and down at 2 mm, the satin on the rails
        {0,    0.3f, 0,  -0.3f}, // compensation moves both ends out
        {0,    -0.3f, 0, 0},     // negative compensation is not applied
    };
    // clang-format on
    for (const auto& r : rows) {
        const list p = generate(column_glyph(), info(20, 0.5f, r.concour, r.repair));
        ASSERT_GT(p.size(), r.underlay + 2);
        const SPOINTS& a = p[r.underlay];
        const SPOINTS& b = p[r.underlay + 1];
        EXPECT_NEAR(a.x, r.left, 1e-4) << r.concour << " " << r.repair;
        EXPECT_NEAR(b.x, 3 - r.left, 1e-4) << r.concour << " " << r.repair;
        EXPECT_NEAR(a.y, 0, 1e-4);
    }
}

TEST(ZmkSatin, ALeadPathRunsAheadOfTheColumnAtTwoMillimetres)
{
    const list p = generate(column_glyph(chain({{-700, 0}, {0, 0}})), info(20, 0.5f, 0, 0));
    ASSERT_GT(p.size(), 6u);
    const float want[] = {-7, -5, -3, -1};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(p[i].x, want[i], 1e-4) << i;
        EXPECT_EQ(p[i].func_type, 0);
    }
    EXPECT_NEAR(p[4].x, 0, 1e-4);  // then the satin
    EXPECT_NEAR(p[5].x, 3, 1e-4);
}

TEST(ZmkSatin, RepeatedPairsGoButTheLastPairStays)
{
    // clang-format off
    const struct { list in; size_t left; } rows[] = {
        // a pair repeated twice within 0.3 x density: both copies go but the very last pair
        {pts({{0, 0}, {3, 0}, {0, 0.1f}, {3, 0.1f}, {0, 0.05f}, {3, 0.05f}}), 4},
        {pts({{0, 0}, {3, 0}, {0, 0.1f}, {3, 0.1f}}), 4},  // only two pairs: the last stays
        {pts({{0, 0}, {3, 0}, {0, 1}, {3, 1}, {0, 2}, {3, 2}}), 6},
        {pts({{0, 0}, {3, 0}, {0, 0.1f}, {3, 2}, {0, 3}, {3, 3}}), 6},  // one end moved on
    };
    // clang-format on
    for (const auto& r : rows) {
        list l = r.in;
        const int n = DeleteRepeatLine(l.data(), (int)l.size(), 0.5f);
        EXPECT_EQ(n, (int)r.left);
        EXPECT_EQ(l[n - 1].y, r.in.back().y);
    }
}
