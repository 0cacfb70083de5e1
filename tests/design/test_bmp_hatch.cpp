// Picture hatching: the sweeps of the four layers and the cell patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/qv_bmp_hatch.h"

namespace
{

struct cmyk_picture {
    int w, h;
    std::vector<_CCMYK> px;
};

cmyk_picture uniform(int w, int h, _CCMYK c)
{
    return {w, h, std::vector<_CCMYK>((size_t)w * h, c)};
}

struct layer_run {
    std::vector<_C16Point> points;
    bool full = false;
};

// One layer of a picture with step s (pixels), into a buffer of cap points.
layer_run hatch(const cmyk_picture& p, int lyr, float s, size_t cap = 1 << 16)
{
    g_bmp_param = {(uint32_t)p.w, (uint32_t)p.h, (uint32_t)p.w * 10, (uint16_t)(s * 10), 10.0f};
    CreatStiSample(s);
    std::vector<_C16Point> buf(cap);
    const RECT r{0, 0, p.w, p.h};
    _C16Point* end = GetLyrBmpCrs(p.px.data(), buf.data(), buf.data() + cap, r, lyr, s);
    layer_run out;
    out.full = end == nullptr;
    if (end)
        buf.resize(end - buf.data());
    out.points = buf;
    return out;
}

// True when (x, y) in tenths lies within a tenth of v * 10 for some whole
// multiple v of stp.
bool on_multiple(int tenths, float stp)
{
    const float v = tenths / (10 * stp);
    return std::fabs(v - std::round(v)) * 10 * stp <= 1.01f;
}

// A yellow diagonal: x / wstp + y / hstp whole; cyan: x / wstp + (ht - y) / hstp.
bool on_diagonal(const _C16Point& p, float wstp, float hstp, float ht, bool cyan)
{
    const float y = cyan ? ht - p.y / 10.0f : p.y / 10.0f;
    const float k = p.x / 10.0f / wstp + y / hstp;
    return std::fabs(k - std::round(k)) < 0.02f;
}

}  // namespace

TEST(BmpHatch, WhitePictureGivesRunningStitchesAlongTheHatchLines)
{
    // 60 x 40 pixels, step 10: 6 x 4 cells of 10 x 10
    const cmyk_picture white = uniform(60, 40, {0, 0, 0, 0});
    const layer_run rows = hatch(white, BMP_LYR_BLACK, 10);
    ASSERT_FALSE(rows.full);
    EXPECT_EQ(rows.points.size(), 7u * 5u);  // every grid point once, nothing between
    for (const _C16Point& p : rows.points) {
        EXPECT_TRUE(on_multiple(p.x, 10) && on_multiple(p.y, 10)) << p.x << "," << p.y;
    }
    // rows alternate: the second row starts at the right edge
    EXPECT_EQ(rows.points[6].x, 600);
    EXPECT_EQ(rows.points[7].x, 600);
    EXPECT_EQ(rows.points[7].y, 100);
    const layer_run columns = hatch(white, BMP_LYR_MAGENTA, 10);
    EXPECT_EQ(columns.points.size(), 7u * 5u);
    EXPECT_EQ(columns.points[0].y, 400);  // the first column runs downwards
    EXPECT_EQ(columns.points[4].y, 0);
    for (int lyr : {BMP_LYR_YELLOW, BMP_LYR_CYAN}) {
        const layer_run d = hatch(white, lyr, 10);
        ASSERT_FALSE(d.full);
        for (size_t i = 0; i + 1 < d.points.size(); i++)
            EXPECT_TRUE(on_diagonal(d.points[i], 10, 10, 40, lyr == BMP_LYR_CYAN))
                << lyr << ": " << d.points[i].x << "," << d.points[i].y;
    }
}

TEST(BmpHatch, SweepsStartAndEndAtTheirCorners)
{
    const cmyk_picture p = uniform(57, 33, {200, 100, 180, 90});
    struct corner {
        int lyr;
        _C16Point first, last;
    };
    const corner corners[] = {
        {BMP_LYR_YELLOW, {0, 0}, {570, 330}},
        {BMP_LYR_CYAN, {0, 330}, {570, 0}},
        {BMP_LYR_BLACK, {0, 0}, {570, 330}},    // 5 rows: the fifth runs left to right
        {BMP_LYR_MAGENTA, {0, 330}, {570, 0}},  // 9 columns: the ninth runs downwards
    };
    for (const corner& c : corners) {
        const layer_run r = hatch(p, c.lyr, 7);
        ASSERT_FALSE(r.full);
        ASSERT_GE(r.points.size(), 2u);
        EXPECT_EQ(r.points.front().x, c.first.x) << c.lyr;
        EXPECT_EQ(r.points.front().y, c.first.y) << c.lyr;
        EXPECT_EQ(r.points.back().x, c.last.x) << c.lyr;
        EXPECT_EQ(r.points.back().y, c.last.y) << c.lyr;
        // pattern points of inner cells reach at most 0.9 steps past the picture
        for (const _C16Point& q : r.points) {
            EXPECT_TRUE(q.x >= -63 && q.x <= 633 && q.y >= -63 && q.y <= 393) << c.lyr;
        }
    }
}

TEST(BmpHatch, InkLevelThresholdsOfEachLayer)
{
    // one inner cell: level k writes the k interior pattern points and the end
    struct row {
        int lyr;
        uint8_t ink;
        int level;
    };
    const row rows[] = {
        {BMP_LYR_YELLOW, 42, 0}, {BMP_LYR_YELLOW, 43, 1},  {BMP_LYR_CYAN, 42, 0},
        {BMP_LYR_CYAN, 43, 1},   {BMP_LYR_MAGENTA, 33, 0}, {BMP_LYR_MAGENTA, 34, 1},
        {BMP_LYR_BLACK, 38, 0},  {BMP_LYR_BLACK, 39, 1},   {BMP_LYR_BLACK, 128, 3},
        {BMP_LYR_BLACK, 255, 5}, {BMP_LYR_YELLOW, 255, 5}, {BMP_LYR_MAGENTA, 200, 4},
    };
    g_bmp_param = {40, 40, 400, 100, 10.0f};
    CreatStiSample(10);
    for (const row& r : rows) {
        _CCMYK c{};
        (r.lyr == BMP_LYR_YELLOW    ? c.m_y
         : r.lyr == BMP_LYR_MAGENTA ? c.m_m
         : r.lyr == BMP_LYR_CYAN    ? c.m_c
                                    : c.m_k) = r.ink;
        const cmyk_picture p = uniform(40, 40, c);
        for (uint8_t flag : {0, 1}) {
            const _CStiPoint last{flag, 10, 10}, cur{flag, 20, 10};
            _C16Point buf[16];
            _C16Point* end = GetPosSti(last, cur, cur, p.px.data(), buf, buf + 16, 10, 1, r.lyr, 40, 40);
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(end - buf, r.level + 1) << r.lyr << " ink " << (int)r.ink;
            EXPECT_EQ(end[-1].x, 200);  // the cell's end exactly
            EXPECT_EQ(end[-1].y, 100);
        }
    }
}

TEST(BmpHatch, BorderCellsStayPlainAndInnerCellsFollowTheInk)
{
    // 6 x 4 cells: the rows' first and last cells and the bottom and top rows
    // touch the border; the other 3 rows x 4 cells take the level
    struct row {
        uint8_t k;
        int level;
    };
    for (row r : {row{0, 0}, row{39, 1}, row{128, 3}, row{255, 5}}) {
        const layer_run rows = hatch(uniform(60, 40, {0, 0, 0, r.k}), BMP_LYR_BLACK, 10);
        EXPECT_EQ(rows.points.size(), 35u + 3u * 4u * r.level) << (int)r.k;
    }
    // a picture narrower than one step still gets one cell per row
    const layer_run narrow = hatch(uniform(6, 40, {0, 0, 0, 255}), BMP_LYR_BLACK, 10);
    EXPECT_EQ(narrow.points.size(), 2u * 5u);
    EXPECT_EQ(narrow.points[1].x, 60);
}

TEST(BmpHatch, InkIsReadWhereItLiesInThePicture)
{
    // black ink only in the picture's top-left quarter (rows 0..19 of 40,
    // columns 0..29 of 60): only cells there get pattern points off the rows
    cmyk_picture p = uniform(60, 40, {0, 0, 0, 0});
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++)
            p.px[(size_t)y * 60 + x].m_k = 255;
    const layer_run r = hatch(p, BMP_LYR_BLACK, 10);
    int off_row = 0;
    for (const _C16Point& q : r.points) {
        if (on_multiple(q.y, 10))
            continue;
        off_row++;
        EXPECT_GE(q.y, 200 - 100) << q.x << "," << q.y;  // the upper half, y upwards
        EXPECT_LE(q.x, 300 + 100) << q.x << "," << q.y;
    }
    EXPECT_GT(off_row, 0);
}

TEST(BmpHatch, FullBufferEndsTheLayer)
{
    const cmyk_picture p = uniform(60, 40, {90, 120, 150, 180});
    for (int lyr = 0; lyr < BMP_LAYERS; lyr++) {
        const layer_run whole = hatch(p, lyr, 10);
        ASSERT_FALSE(whole.full);
        // one point short: the last write would reach the end of the buffer
        const layer_run cut = hatch(p, lyr, 10, whole.points.size());
        EXPECT_TRUE(cut.full) << lyr;
        for (size_t i = 0; i + 1 < whole.points.size(); i++) {
            ASSERT_EQ(cut.points[i].x, whole.points[i].x) << lyr << " " << i;
            ASSERT_EQ(cut.points[i].y, whole.points[i].y) << lyr << " " << i;
        }
        EXPECT_FALSE(hatch(p, lyr, 10, whole.points.size() + 1).full);
    }
}

TEST(BmpHatch, PatternsAreTheBaseTurnedForEachLayer)
{
    CreatStiSample(10);
    const _CStiPoint* black = bmp_pattern(g_sti_style[0], 1);
    EXPECT_FLOAT_EQ(black[1].x, 6.7f);
    EXPECT_FLOAT_EQ(black[1].y, -9.0f);
    // black, flag 1: reversed; magenta flag 1: turned a quarter clockwise
    const _CStiPoint* back = bmp_pattern(g_sti_style[1], 1);
    EXPECT_FLOAT_EQ(back[0].x, 10);
    EXPECT_FLOAT_EQ(back[2].x, 0);
    const _CStiPoint* down = bmp_pattern(g_sti_style[3], 0);
    EXPECT_NEAR(down[1].x, 0, 1e-5);
    EXPECT_NEAR(down[1].y, -10, 1e-5);
    // yellow flag 1 runs down-right, cyan flag 1 down-left
    const _CStiPoint* yellow = bmp_pattern(g_sti_style[4], 0);
    EXPECT_NEAR(yellow[1].x, 7.0710678f, 1e-4);
    EXPECT_NEAR(yellow[1].y, -7.0710678f, 1e-4);
    const _CStiPoint* cyan = bmp_pattern(g_sti_style[6], 0);
    EXPECT_NEAR(cyan[1].x, -7.0710678f, 1e-4);
    EXPECT_NEAR(cyan[1].y, -7.0710678f, 1e-4);
    EXPECT_NEAR(bmp_pattern(g_sti_style[7], 5)[6].x, 0, 1e-5);  // reversed: ends at the origin
}

TEST(BmpHatch, DiagonalClippingAndGeometryHelpers)
{
    const RECT r{0, 0, 60, 40};
    _CStiPoint a, b;
    // yellow k = 0 is the corner alone; a line past the far corner misses
    EXPECT_EQ(GetCrsPt(r, {0, 0, 0}, {0, 0, 0}, &a, &b, BMP_LYR_YELLOW), 1);
    EXPECT_EQ(GetCrsPt(r, {0, 110, 0}, {0, 0, 110}, &a, &b, BMP_LYR_YELLOW), 0);
    // through the far corner exactly: one point
    EXPECT_EQ(GetCrsPt(r, {0, 100, 0}, {0, 0, 100}, &a, &b, BMP_LYR_YELLOW), 1);
    EXPECT_FLOAT_EQ(a.x, 60);
    EXPECT_FLOAT_EQ(a.y, 40);
    // past the right edge and the top edge
    ASSERT_EQ(GetCrsPt(r, {0, 80, 0}, {0, 0, 80}, &a, &b, BMP_LYR_YELLOW), 2);
    EXPECT_FLOAT_EQ(a.x, 60);
    EXPECT_FLOAT_EQ(a.y, 20);
    EXPECT_FLOAT_EQ(b.x, 40);
    EXPECT_FLOAT_EQ(b.y, 40);
    // cyan: the far end on the bottom edge
    ASSERT_EQ(GetCrsPt(r, {0, 50, 40}, {0, 0, -10}, &a, &b, BMP_LYR_CYAN), 2);
    EXPECT_FLOAT_EQ(a.x, 50);
    EXPECT_FLOAT_EQ(b.x, 10);
    EXPECT_FLOAT_EQ(b.y, 0);

    float x, y;
    EXPECT_EQ(BmpOffsetFromTo(1, 1, 1, 1, 5, &x, &y), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(BmpOffsetFromTo(0, 0, 3, 4, 2.5f, &x, &y), 1);
    EXPECT_NEAR(x, 1.5f, 1e-5);
    EXPECT_NEAR(y, 2.0f, 1e-5);
    EXPECT_FLOAT_EQ(VctAglOffx(0, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(VctAglOffx(0, 0, 0, -2), (float)(3 * M_PI / 2));
    EXPECT_FLOAT_EQ(VctAglOffx(0, 0, -2, 0), (float)M_PI);
    EXPECT_NEAR(VctAglOffx(0, 0, 1, -1), (float)(7 * M_PI / 4), 1e-6);
    PointToRoll(1, 1, 2, 1, (float)(M_PI / 2), &x, &y);
    EXPECT_NEAR(x, 1, 1e-6);
    EXPECT_NEAR(y, 2, 1e-6);
}
