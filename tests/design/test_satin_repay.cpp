// Satin pull compensation, alone and inside the design builder.
#include <gtest/gtest.h>

#include "design/qv_satin_repay.h"
#include "design/qv_satin_repay_core.h"
#include "design/qv_stitch.h"
#include "machine/qv_embparam.h"
#include "tests/design/combine_fixture.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;
using combine_fixture::point;
using combine_fixture::served;
using combine_fixture::words;

namespace
{

// A lead-in, n stitches zig-zagging across x by 40 with an advance of 4,
// then two stitches up and one to the side.
std::vector<stitch> column(int n)
{
    std::vector<stitch> s = {{kind::stitch, 0, 20}};
    for (int i = 0; i < n; i++)
        s.push_back({kind::stitch, i % 2 ? -40 : 40, 4});
    s.push_back({kind::stitch, 0, 30});
    s.push_back({kind::stitch, 0, 30});
    s.push_back({kind::stitch, 10, 0});
    return s;
}

// Needle points of the built design minus the drawn ones.
std::vector<point> offsets(const std::vector<stitch>& s, int repair, int level)
{
    g_emb_param.satincomplevel = (uint16_t)level;
    const std::string f = dst_file(s);
    served sv;
    sv.files = {{"S.DST", f}};
    _COMBINE_FLOWER in = combine_fixture::input("S.DST", f);
    in.repair = (int16_t)repair;
    combine_fixture::result r = combine_fixture::build(sv, {in});
    g_emb_param.satincomplevel = 0;
    EXPECT_EQ(r.rc, 0);
    words drawn;
    for (const stitch& st : s)
        drawn.push_back(st_move(st.x, st.y));
    std::vector<point> got = combine_fixture::positions(r.out), want = combine_fixture::positions(drawn);
    EXPECT_EQ(got.size(), want.size());
    std::vector<point> d;
    for (size_t i = 0; i < got.size() && i < want.size(); i++)
        d.push_back({got[i].x - want[i].x, got[i].y - want[i].y});
    return d;
}

std::vector<int> x_of(const std::vector<point>& p)
{
    std::vector<int> x;
    for (const point& q : p) {
        x.push_back(q.x);
        EXPECT_EQ(q.y, 0);
    }
    return x;
}

words moves(std::initializer_list<point> m)
{
    words w;
    for (const point& p : m)
        w.push_back(st_move(p.x, p.y));
    return w;
}

}  // namespace

TEST(Satin, AColumnIsPushedOutAtEveryNeedlePointAndComesBack)
{
    // lead-in, first point 2 out (3 x 40 / 44), eight points 3 out on their
    // side, the last 2 out, then exactly on the design again
    const std::vector<int> expect = {0, 2, -3, 3, -3, 3, -3, 3, -3, 3, -2, 0, 0, 0};
    EXPECT_EQ(x_of(offsets(column(10), 3, 0)), expect);
    EXPECT_EQ(x_of(offsets(column(10), 1, 2)), expect)
        << "the embroidery parameter adds to the design's repair";
    EXPECT_EQ(x_of(offsets(column(10), 0, 0)), std::vector<int>(14, 0));
    // the builder limits the sum to 8
    const std::vector<int> wide = {0, 7, -8, 8, -8, 8, -8, 8, -8, 8, -7, 0, 0, 0};
    EXPECT_EQ(x_of(offsets(column(10), 20, 3)), wide);
}

TEST(Satin, FiveAlternatingStitchesOpenNoColumn)
{
    EXPECT_EQ(x_of(offsets(column(5), 3, 0)), std::vector<int>(9, 0));
    const std::vector<int> six = {0, 2, -3, 3, -3, 3, -2, 0, 0, 0};
    EXPECT_EQ(x_of(offsets(column(6), 3, 0)), six);
}

TEST(Satin, CompensationVectors)
{
    const struct {
        int x1, y1, x2, y2, repair, cx, cy;
    } rows[] = {
        {0, 0, 40, 4, 3, 2, 0},   {0, 0, -40, -4, 3, -2, 0}, {0, 0, 0, -10, 3, 0, -3},
        {0, 0, 30, 30, 3, 1, 1},  {0, 4, -40, 4, 3, -3, 0},  {0, 0, 100, 0, 3, 3, 0},
        {0, 0, 100, 1, 3, 0, 0},                           // longer than 10.0 mm
        {0, 0, 10, 0, -3, -2, 0},                          // a quarter of the stitch at most
        {0, 0, 3, 0, -3, 0, 0},   {0, 0, 0, 3, -1, 0, 0},  // too short to narrow
        {0, 0, 0, 4, -1, 0, -1},  {0, 0, 40, 0, -3, -3, 0},  {0, 0, 5, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        int16_t c[2] = {99, 99};
        GetRepayPoint(r.x1, r.y1, r.x2, r.y2, r.repair, c);
        EXPECT_EQ(c[0], r.cx) << r.x2 << "," << r.y2 << " repair " << r.repair;
        EXPECT_EQ(c[1], r.cy) << r.x2 << "," << r.y2 << " repair " << r.repair;
    }
}

TEST(Satin, InsideAColumn)
{
    // a column widening past 10.0 mm: from the stitch whose mean direction is
    // longer than that on, no new compensation, but the last one comes off
    const words staged = moves(
        {{90, 4}, {-92, 4}, {94, 4}, {-96, 4}, {98, 4}, {-100, 4}, {102, 4}, {-104, 4}, {106, 4}, {-108, 4}});
    const repay_view v{staged.data(), (uint32_t)staged.size()};
    EXPECT_TRUE(JudgeStainStitchs(v, 0, false));
    EXPECT_TRUE(JudgeStainStitchs(v, 9, true)) << "backwards: the six ending here";
    EXPECT_FALSE(JudgeStainStitchs(v, 5, false)) << "words past the staged ones are no moves";
    _REPAY rp;
    InitRepayInfo(&rp);
    const int expect_x[] = {92, -97, 100, -102, 104, -103, 102};
    for (uint32_t at = 0; at < 7; at++) {
        int16_t xy[2];
        GetXYFromData(staged[at], xy);
        GetRepayFromData(&rp, xy, v, at, 3);
        EXPECT_EQ(xy[0], expect_x[at]) << at;
        EXPECT_EQ(xy[1], 4) << at;
    }
    EXPECT_TRUE(rp.ifstrin);
    EXPECT_EQ(rp.recx, 0);
    // a zero move inside a column stays zero and leaves the state alone
    InitRepayInfo(&rp);
    int16_t first[2] = {90, 4};
    GetRepayFromData(&rp, first, v, 0, 3);
    int16_t zero[2] = {0, 0};
    GetRepayFromData(&rp, zero, v, 1, 3);
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(zero[1], 0);
    EXPECT_TRUE(rp.ifstrin);
    EXPECT_EQ(rp.recx, 2);
    EXPECT_FALSE(JudgeStainStitchSingle(v, 0, 1)) << "no words before the first";
}

TEST(Satin, CompensationIsTheSinglePrecisionQuotientForEveryStitchItMeets)
{
    // the stitches a compensation can meet (within 10.0 mm) and every repair
    // the builder passes, against the quotient as single precision gives it
    int checked = 0;
    for (int r = -3; r <= 8; r++) {
        for (int dx = -100; dx <= 100; dx++) {
            for (int dy = -99; dy <= 100; dy += 3) {
                const int q = dx * dx + dy * dy;
                int rr = r, ex = 0, ey = 0;
                if (rr < 0 && q > 15)
                    for (int i = 0; i < 30 && 16 * rr * rr > q; i++)
                        rr++;
                if (rr != 0 && q <= 10000 && (r > 0 || q > 15)) {
                    const int ax = abs(dx), ay = abs(dy);
                    if (dx == 0) {  // vertical, a zero stitch included
                        ey = rr;
                    } else if (dy == 0) {
                        ex = rr;
                    } else {
                        ex = (int)((float)rr * (float)ax / (float)(ax + ay));
                        ey = (int)((float)rr * (float)ay / (float)(ax + ay));
                    }
                    ex = dx < 0 ? -ex : ex;
                    ey = dy < 0 ? -ey : ey;
                }
                int16_t c[2];
                GetRepayPoint(0, 0, dx, dy, r, c);
                ASSERT_EQ(c[0], ex) << dx << "," << dy << " repair " << r;
                ASSERT_EQ(c[1], ey) << dx << "," << dy << " repair " << r;
                checked++;
            }
        }
    }
    EXPECT_GT(checked, 100000);
}

TEST(Satin, TheBuildersTableGivesTheVectorOfEveryStitch)
{
    // every repair the builder passes, every stitch a column can hold
    satin_impl::repay_table t;
    for (int r = -3; r <= 8; r++) {
        t.fill(r);
        for (int dx = -130; dx <= 130; dx++) {
            for (int dy = -130; dy <= 130; dy++) {
                int16_t c[2];
                GetRepayPoint(0, 0, dx, dy, r, c);
                const satin_impl::move m = t(dx, dy);
                ASSERT_TRUE(m.x == c[0] && m.y == c[1]) << dx << "," << dy << " repair " << r;
            }
        }
    }
}
