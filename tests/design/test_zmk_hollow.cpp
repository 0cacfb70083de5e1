// Running outlines from glyph contours.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/qv_zmkhollow.h"
#include "tests/design/zmk_fixture.h"

using namespace zmk_fixture;

namespace
{

using list = std::vector<SPOINTS>;

const SPOINTS k_no_link{255, 0, 0};

// The points of an outline glyph, 0.01 mm per font unit, step 2 mm, 3 passes.
list sew(const std::string& rec, SPOINTS link = k_no_link, int passes = 3)
{
    static SPOINTS out[ZMK_STN_POINTS];
    setup_memory();
    const int n = CreateCharHollowInfo2((const uint8_t*)rec.data(), 0.01f, 2.0f, link, 0, passes,
                                        link.func_type != 255, out);
    return list(out, out + n);
}

// A closed square contour of side s (font units) at x0 whose corners have
// their handles on them.
points square(int x0, int s)
{
    return corners({{x0, 0}, {x0 + s, 0}, {x0 + s, s}, {x0, s}, {x0, 0}});
}

bool same(const SPOINTS& a, const SPOINTS& b)
{
    return fabsf(a.x - b.x) < 1e-4f && fabsf(a.y - b.y) < 1e-4f && a.func_type == b.func_type;
}

}  // namespace

TEST(ZmkHollow, ASmoothContourIsSewnAtEvenSteps)
{
    // 10 mm straight, its joint smooth (handles off the on-curve point)
    const list p = sew(outline_glyph({chain({{0, 0}, {500, 0}, {1000, 0}})}), k_no_link, 1);
    ASSERT_GE(p.size(), 6u);
    for (int i = 0; i < 5; i++)
        EXPECT_NEAR(p[i].x, 2.0f * i, 1e-3) << i;
    EXPECT_TRUE(p.size() == 6 || p.size() == 7);  // 10 itself when the sum reaches it exactly
    EXPECT_NEAR(p.back().x, 10, 1e-4);            // then the last control point
    for (const SPOINTS& q : p)
        EXPECT_EQ(q.func_type, 0);
}

TEST(ZmkHollow, ASquareIsCutAtEveryCorner)
{
    // sides of 3 mm at step 2: one stitch each side (3 / 2 + 0.5 = 2 pieces of 1.5)
    const list p = sew(outline_glyph({square(0, 300)}), k_no_link, 1);
    const std::pair<float, float> corner[] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}};
    for (auto c : corner) {
        bool hit = false;
        for (const SPOINTS& q : p)
            hit = hit || (fabsf(q.x - c.first) < 1e-4f && fabsf(q.y - c.second) < 1e-4f);
        EXPECT_TRUE(hit) << c.first << "," << c.second;
    }
}

TEST(ZmkHollow, TwoContoursAreSewnThreeTimesEachWithAJumpBetween)
{
    const list one = sew(outline_glyph({square(0, 300)}), k_no_link, 1);
    const list two = sew(outline_glyph({square(1000, 300)}), k_no_link, 1);
    const list p = sew(outline_glyph({square(0, 300), square(1000, 300)}));
    const size_t k = one.size(), m = two.size();
    ASSERT_EQ(p.size(), 3 * k + 1 + 3 * m);
    for (size_t i = 0; i < 3 * k; i++)
        EXPECT_TRUE(same(p[i], one[i % k])) << i;
    EXPECT_EQ(p[3 * k].func_type, 1);  // the jump to the second contour's first point
    EXPECT_NEAR(p[3 * k].x, 10, 1e-4);
    for (size_t i = 0; i < 3 * m; i++)
        EXPECT_TRUE(same(p[3 * k + 1 + i], two[i % m])) << i;
}

TEST(ZmkHollow, TheLastContourGoesOnTowardsTheNextCharacter)
{
    const list plain = sew(outline_glyph({square(0, 300)}));
    const size_t pass = plain.size() / 3;
    // clang-format off
    const struct { SPOINTS link; size_t extra; } rows[] = {
        {{255, 0, 0},   0},  // the last character: no link
        {{1, 0, 0},     pass / 2},  // the next glyph starts at its left, level with the bottom: (3, 0)
        {{1, -300, 0},  0},  // nearest to the pass's first point: nothing added
    };
    // clang-format on
    for (const auto& r : rows) {
        const list p = sew(outline_glyph({square(0, 300)}), r.link);
        ASSERT_GE(p.size(), plain.size());
        const size_t extra = p.size() - plain.size();
        if (r.link.func_type == 255 || r.link.x < 0) {
            EXPECT_EQ(extra, r.extra);
            continue;
        }
        // the needle stops at the pass point nearest to (3, 0), the square's corner
        ASSERT_GT(extra, 0u);
        for (size_t i = 0; i < extra; i++)
            EXPECT_TRUE(same(p[plain.size() + i], plain[i])) << i;
        EXPECT_NEAR(plain[extra].x, 3, 1e-4);
        EXPECT_NEAR(plain[extra].y, 0, 1e-4);
    }
}

TEST(ZmkHollow, TurnsAndNearestPoints)
{
    // clang-format off
    const struct { float fx, fy, sx, sy, tx, ty; double turn; } rows[] = {
        {0, 0, 1, 0, 2, 0, 0},             // straight on
        {0, 0, 1, 0, 1, 1, M_PI / 2},      // a right angle
        {0, 0, 1, 0, 0, 0, 3.1415926},     // back the same way
        {0, 0, 0, 0, 1, 1, 0},             // a leg without length
    };
    // clang-format on
    for (const auto& r : rows)
        EXPECT_NEAR(GetLineOffAgl(r.fx, r.fy, r.sx, r.sy, r.tx, r.ty), r.turn, 1e-6);
    const SPOINTS l[] = {{0, 0, 0}, {0, 5, 0}, {0, 1, 1}, {0, 1, 1}};
    EXPECT_EQ(FindNearFromDest(l, 4, SPOINTS{0, 1.1f, 1}), 2);  // the first of two equally near
    EXPECT_EQ(FindNearFromDest(l, 0, SPOINTS{0, 1, 1}), 0);
}
