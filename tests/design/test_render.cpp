// The renderer's primitives: grid, 1-pixel and shaded lines into both
// canvas kinds, gradients and shade codes, clipping, and the hoop-corner
// test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "design/qv_render.h"
#include "tests/common/test_root.h"

namespace
{

uint8_t shade(uint16_t e)
{
    return (uint8_t)(e >> INDEX_SHADE_SHIFT);
}

}  // namespace

// Compares each pixel with the grid worked out from its coordinates. Columns run from 1 to 609 in
// steps of 32, which is 608 / 32 + 1 = 20 lines; rows run from 13 to 397, which is 384 / 32 + 1 =
// 13.
TEST(Render, GridOfTheHoopCanvas)
{
    std::vector<uint32_t> c(CANVAS_PIXELS, 0);
    DrawGridLine(c.data(), CANVAS_W, CANVAS_H, GRID_CELL, GRID_CELL);
    int rows = 0, cols = 0;
    for (int y = 0; y < CANVAS_H; y++) {
        const bool row = y >= 13 && y <= 397 && (y - 13) % 32 == 0;
        rows += row;
        for (int x = 0; x < CANVAS_W; x++) {
            const bool col = x >= 1 && x <= 609 && (x - 1) % 32 == 0;
            // Columns are counted on a single row, otherwise each would be counted once per canvas
            // line.
            if (y == 0)
                cols += col;
            ASSERT_EQ(c[y * CANVAS_W + x], row || col ? GRID_COLOR : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(rows, 13);
    EXPECT_EQ(cols, 20);
    EXPECT_EQ(GRID_COLOR, 0xFEF8F8F8u);
}

TEST(Render, ShadedLineColoursRampAtBothEnds)
{
    uint32_t g[20];
    get_gradient(0xFF808080, g, 20, 5);
    // The edge is 0x80 - 96 = 0x20, and the five entries climb by 19 (0x13) up to 0x6C. The jump
    // to the full 0x80 comes with the first middle entry.
    const uint32_t ramp[5] = {0xFF202020, 0xFF333333, 0xFF464646, 0xFF595959, 0xFF6C6C6C};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(g[i], ramp[i]) << i;
        EXPECT_EQ(g[19 - i], ramp[i]) << i;
    }
    for (int i = 5; i < 15; i++)
        EXPECT_EQ(g[i], 0xFF808080u) << i;

    // drawn: the row above the line holds each point's own entry
    std::vector<uint32_t> c(CANVAS_PIXELS, 0);
    const RECT area = {0, 0, CANVAS_W - 1, CANVAS_H - 1};
    // A horizontal line of 20 points gets a ramp of 5: 20 / sqrt(20 * 20 + 1) * 5 + 0.5 is about
    // 5.49, cut to 5. That makes the table g above the one the line is drawn with.
    Mem3DLine1({100, 50}, {119, 50}, &area, c.data(), 0xFF808080);
    // Rows 49 and 51 are checked rather than row 50, because on the line itself the brush of the
    // next point overwrites the pixel of the one before.
    for (int k = 0; k < 20; k++) {
        EXPECT_EQ(c[49 * CANVAS_W + 100 + k], g[k]) << k;
        EXPECT_EQ(c[51 * CANVAS_W + 100 + k], g[k]) << k;
    }
    EXPECT_EQ(c[50 * CANVAS_W + 99], g[0]);
    EXPECT_EQ(c[50 * CANVAS_W + 120], g[19]);
    EXPECT_EQ(c[48 * CANVAS_W + 110], 0u);

    // the dark end of pale and of mixed colours
    struct row {
        uint32_t base, edge;
    };
    // A channel loses 96 at the edge: 0xC8 becomes 0x68 and 0xFF becomes 0x9F. Green 0x62 is below
    // its threshold and drops to 0, not to 98 - 96 = 2. It stays 0 because the other channels are
    // not 0.
    const row rows[] = {
        {0xFF404040, 0xFF010101},  // every dark channel 0 becomes 1
        {0xFFC862C8, 0xFF680068},  // green 98: its threshold is 100
        {0xFFFFFFFF, 0xFF9F9F9F},
    };
    for (const row& r : rows) {
        get_gradient(r.base, g, 20, 5);
        EXPECT_EQ(g[0], r.edge) << std::hex << r.base;
    }
}

TEST(Render, IndexMapLinesCarryShadeCodes)
{
    uint16_t g[16];
    // Seven points have no room for two ramps of 4, so the ramp shrinks to 3 on both sides of one
    // full-colour point. The codes name the ramp length as well as the position: length 3 uses 4
    // to 6, length 4 uses 7 to 10, and 0 is full colour.
    mem_get_gradient(g, 7, 4);
    EXPECT_EQ(std::vector<uint16_t>(g, g + 7), (std::vector<uint16_t>{4, 5, 6, 0, 6, 5, 4}));
    mem_get_gradient(g, 11, 4);
    EXPECT_EQ(std::vector<uint16_t>(g, g + 11), (std::vector<uint16_t>{7, 8, 9, 10, 0, 0, 0, 10, 9, 8, 7}));
    mem_get_gradient(g, 1, 5);
    EXPECT_EQ(g[0], 0);  // one point: no ramp

    // an 11-point line of 26 degrees or more gets shadowstep 4; its middle
    // points are full colour with code 10 on their sides
    std::vector<uint16_t> m(INDEX_MAP_W * INDEX_MAP_H, 0);
    const RECT area = {0, 0, INDEX_MAP_W - 1, INDEX_MAP_H - 1};
    const int x0 = 20, y0 = 30;
    // The box is 11 by 6 points, so the ramp is 11 / sqrt(157) * 5 + 0.5, about 4.9, cut to 4. The
    // walk passes (4,2) and (5,2) in its full-colour middle, which is why the pixels above and
    // below them are probed further down.
    Mem3DLine2({x0, y0}, {x0 + 10, y0 + 5}, &area, m.data(), 0x1003);  // only the colour bits are kept
    auto at = [&](int x, int y) { return m[(y0 + y) * INDEX_MAP_W + x0 + x]; };
    int written = 0;
    for (uint16_t e : m)
        if (e) {
            written++;
            EXPECT_EQ(e & INDEX_COLOR_MASK, 3);
        }
    // The walk has 11 points; anything beyond that comes from the side pixels of the brush.
    EXPECT_GT(written, 11);
    EXPECT_EQ(shade(at(4, 2)), 0);
    EXPECT_EQ(shade(at(4, 1)), 10);
    EXPECT_EQ(shade(at(4, 3)), 10);
    EXPECT_EQ(shade(at(5, 1)), 10);
    EXPECT_EQ(shade(at(0, -1)), 7);  // the start's own entry, above it
    EXPECT_EQ(shade(at(-1, 0)), 7);

    // code and ramp position map both ways
    for (int L = 1; L <= 5; L++)
        for (int i = 0; i < L; i++) {
            int l2, i2;
            ASSERT_TRUE(shade_of_code(shade_code(i, L), &l2, &i2));
            EXPECT_EQ(l2, L);
            EXPECT_EQ(i2, i);
        }
}

// A line from a point to itself must still draw. The plain line sets one pixel, the shaded ones
// set the point and its four neighbours, all in full colour since one point has no ramp.
TEST(Render, SinglePointLines)
{
    std::vector<uint32_t> c(CANVAS_PIXELS, 0);
    std::vector<uint16_t> m(CANVAS_PIXELS, 0);
    const RECT area = {0, 0, CANVAS_W - 1, CANVAS_H - 1};
    MemLine({5, 5}, {5, 5}, &area, c.data(), 0xFF123456);
    Mem3DLine1({50, 50}, {50, 50}, &area, c.data(), 0xFF808080);
    Mem3DLine2({50, 50}, {50, 50}, &area, m.data(), 9);
    int argb = 0, idx = 0;
    for (int i = 0; i < CANVAS_PIXELS; i++) {
        argb += c[i] != 0;
        idx += m[i] != 0;
    }
    EXPECT_EQ(argb, 1 + 5);
    EXPECT_EQ(idx, 5);
    for (int d : {-CANVAS_W, -1, 0, 1, CANVAS_W}) {
        EXPECT_EQ(c[50 * CANVAS_W + 50 + d], 0xFF808080u);
        EXPECT_EQ(m[50 * CANVAS_W + 50 + d], 9);
    }
    MemLine({1, 1}, {2, 2}, &area, nullptr, 1);  // a null canvas draws nothing
}

TEST(Render, NothingIsWrittenOutsideTheArea)
{
    // a 100 x 50 canvas between two guard bands
    const int W = 100, H = 50, GUARD = 2 * W;
    // right and bottom are inclusive, hence W - 1 and H - 1.
    const RECT area = {0, 0, W - 1, H - 1};
    struct seg {
        POINT a, b;
    };
    const seg segs[] = {
        {{-500, -300}, {2000, 900}}, {{-10, 25}, {200, 25}}, {{50, -40}, {50, 400}},
        {{-300, -300}, {-1, -1}},    {{500, 10}, {400, 40}}, {{-100, 0}, {50, 200}},
        {{99, 49}, {-80, -100}},     {{30, 20}, {31, 21}},
    };
    std::vector<uint32_t> c(GUARD + W * H + GUARD, 0xDEADBEEF);
    std::vector<uint16_t> m(GUARD + W * H + GUARD, 0xBEEF);
    for (const seg& s : segs) {
        // The canvas pointer starts GUARD entries into the buffer, so a write up to two rows above
        // or below the canvas lands in a band and changes its fill value.
        MemLine(s.a, s.b, &area, c.data() + GUARD, 0xFF00FF00);
        Mem3DLine1(s.a, s.b, &area, c.data() + GUARD, 0xFF0000FF);
        MemLine2(s.a, s.b, &area, m.data() + GUARD, 1);
        Mem3DLine2(s.a, s.b, &area, m.data() + GUARD, 2);
    }
    for (int i = 0; i < GUARD; i++) {
        ASSERT_EQ(c[i], 0xDEADBEEF) << i;
        ASSERT_EQ(c[GUARD + W * H + i], 0xDEADBEEF) << i;
        ASSERT_EQ(m[i], 0xBEEF) << i;
        ASSERT_EQ(m[GUARD + W * H + i], 0xBEEF) << i;
    }
    // a pulled-in end point the walk cannot reach ends at the guard
    EXPECT_TRUE(qv_test::log_has("MemLine warning: break by guard"));
    // an end point outside is pulled onto the border
    std::vector<uint32_t> d(W * H, 0);
    MemLine({10, 10}, {10, 500}, &area, d.data(), 0xFF00FF00);
    EXPECT_EQ(d[(H - 1) * W + 10], 0xFF00FF00u);
}

namespace
{

// The line walk and the brush as plainly as they can be written: walk
// terms from the ends as given, ends pulled in, a walk along that slope
// until the pulled-in end or the guard, the brush at every point.
template <class T>
void reference_line(POINT s, POINT e, const RECT& a, T* buf, bool shaded, bool index, T value)
{
    // Takes the area to be as wide as the buffer's rows; both ends are inclusive, so 0 to 99 gives
    // a stride of 100.
    const int stride = a.right - a.left + 1;
    // These terms have to be computed before CutInScreen changes the ends. The line keeps its
    // original slope that way, but the walk may then pass by the pulled-in end, which is what the
    // guard is for.
    const int dx = std::abs(e.x - s.x), sx = s.x < e.x ? 1 : -1;
    const int dy = std::abs(e.y - s.y), sy = s.y < e.y ? 1 : -1;
    int err = (dx > dy ? dx : -dy) / 2;
    CutInScreen(&s.x, &s.y, &a);
    CutInScreen(&e.x, &e.y, &a);
    const int xabs = std::abs(s.x - e.x) + 1, yabs = std::abs(s.y - e.y) + 1;
    const int step = std::max(xabs, yabs);
    // step / diagonal lies between about 0.71 and 1, so the ramp length is 4 for steep slopes near
    // the diagonal and 5 for lines close to an axis.
    const int shadow = (int)((float)step / std::sqrt((float)(xabs * xabs + yabs * yabs)) * 5.0f + 0.5f);
    std::vector<uint32_t> argb(step);
    std::vector<uint16_t> codes(step);
    get_gradient(value, argb.data(), (uint16_t)step, (uint8_t)shadow);
    mem_get_gradient(codes.data(), (uint16_t)step, (uint8_t)shadow);
    auto set = [&](int x, int y, T v) {
        if (x >= a.left && x <= a.right && y >= a.top && y <= a.bottom)
            buf[y * stride + x] = v;
    };
    auto entry = [&](int k) -> T {
        // A walk that misses its end takes more than step points; the extra ones reuse the last
        // entry instead of reading past the tables.
        k = std::min(k, step - 1);
        if (!shaded)
            return index ? (T)(value & 0x0FFF) : value;
        return index ? (T)((value & 0x0FFF) | codes[k] << 12) : (T)argb[k];
    };
    // For the 100 x 60 area of the tests this is (99 + 59 + 8) * 8 = 1328 steps.
    const int guard = (std::abs(a.right - a.left) + std::abs(a.bottom - a.top) + 8) * 8;
    int x = s.x, y = s.y;
    for (int k = 0;; k++) {
        const T v = entry(k);
        set(x, y, v);
        if (shaded) {
            T side = v;
            // In an index line the full-colour middle still gets darker sides, with the innermost
            // code of the ramp: codes[3] = 10 for 11 points and a ramp of 4. The start is left
            // out, so a single point keeps plain sides.
            if (index && k > 0 && codes[std::min(k, step - 1)] == 0)
                side = (T)((value & 0x0FFF) | (shadow - 1 < step ? codes[shadow - 1] : 0) << 12);
            // Compares the distances still to go, not the whole line, so the choice can change on
            // the way. The two arms across the longer direction take the side value, the two along
            // it the point's own.
            const bool y_longer = std::abs(e.x - x) < std::abs(e.y - y);
            set(x - 1, y, y_longer ? side : v);
            set(x + 1, y, y_longer ? side : v);
            set(x, y - 1, y_longer ? v : side);
            set(x, y + 1, y_longer ? v : side);
        }
        // Tested after drawing, so the end point is painted too and a line of one point is not
        // skipped.
        if ((x == e.x && y == e.y) || k + 1 > guard)
            break;
        // Both tests need the error from before this step; the x step changes err, and testing
        // that value would bend the line. With dx 10 and dy 5 err starts at 5: the first step
        // moves x only and leaves 0, the second moves both and returns to 5.
        const int e2 = err;
        if (e2 > -dx) {
            err -= dy;
            x += sx;
        }
        if (e2 < dy) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

TEST(Render, LinesMatchTheWalkAndBrushWrittenPlainly)
{
    const RECT area = {0, 0, 99, 59};
    const int N = 100 * 60;
    // The canvases are not cleared between segments, so overlapping lines are compared as well.
    // The assertions stop at the first segment that differs.
    std::vector<uint32_t> c1(N, 0), c2(N, 0);
    std::vector<uint16_t> m1(N, 0), m2(N, 0);
    unsigned r = 12345;
    auto rnd = [&](int lo, int hi) {
        // A fixed seed gives the same segments on every run. The low 8 bits are dropped because
        // they repeat quickly in such a generator; lo and hi are both possible results.
        r = r * 1103515245u + 12345u;
        return lo + (int)((r >> 8) % (unsigned)(hi - lo + 1));
    };
    for (int i = 0; i < 3000; i++) {
        // mostly inside, some near the border, some far outside
        const int spread = i % 10 == 0 ? 300 : (i % 3 == 0 ? 8 : 0);
        const POINT a = {rnd(-spread, 99 + spread), rnd(-spread, 59 + spread)};
        const POINT b = {a.x + rnd(-25, 25), a.y + rnd(-25, 25)};
        const uint32_t colour = 0xFF000000u | (uint32_t)rnd(0, 0xFFFFFF);
        // The range goes past 0x0FFF on purpose, so the masking of the colour bits is exercised
        // too.
        const uint16_t index = (uint16_t)rnd(1, 0xFFFF);
        switch (i % 4) {
        case 0:
            Mem3DLine1(a, b, &area, c1.data(), colour);
            reference_line<uint32_t>(a, b, area, c2.data(), true, false, colour);
            break;
        case 1:
            Mem3DLine2(a, b, &area, m1.data(), index);
            reference_line<uint16_t>(a, b, area, m2.data(), true, true, index);
            break;
        case 2:
            MemLine(a, b, &area, c1.data(), colour);
            reference_line<uint32_t>(a, b, area, c2.data(), false, false, colour);
            break;
        default:
            MemLine2(a, b, &area, m1.data(), index);
            reference_line<uint16_t>(a, b, area, m2.data(), false, true, index);
            break;
        }
        ASSERT_EQ(c1, c2) << "segment " << i << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y
                          << ")";
        ASSERT_EQ(m1, m2) << "segment " << i << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y
                          << ")";
    }
}

namespace
{

// Where the plain walk of the segment stops: the pulled-in end, or the
// point reached when the guard ends it (false).
bool reference_stop(POINT s, POINT e, const RECT& a, POINT* at)
{
    const int dx = std::abs(e.x - s.x), sx = s.x < e.x ? 1 : -1;
    const int dy = std::abs(e.y - s.y), sy = s.y < e.y ? 1 : -1;
    int err = (dx > dy ? dx : -dy) / 2;
    CutInScreen(&s.x, &s.y, &a);
    CutInScreen(&e.x, &e.y, &a);
    const int guard = (std::abs(a.right - a.left) + std::abs(a.bottom - a.top) + 8) * 8;
    int x = s.x, y = s.y;
    // Must stop at the same point as reference_line: k counts from 1 here and is compared
    // directly, there it counts from 0 and k + 1 is compared. Equal ends skip the loop and return
    // true.
    for (int k = 1; x != e.x || y != e.y; k++) {
        if (k > guard) {
            *at = {x, y};
            return false;
        }
        const int e2 = err;
        if (e2 > -dx) {
            err -= dy;
            x += sx;
        }
        if (e2 < dy) {
            err += dx;
            y += sy;
        }
    }
    *at = {x, y};
    return true;
}

}  // namespace

TEST(Render, AWalkThatMissesItsEndIsLoggedWhereTheGuardStopsIt)
{
    const RECT area = {0, 0, 99, 59};
    unsigned r = 777;
    auto rnd = [&](int lo, int hi) {
        r = r * 1103515245u + 12345u;
        return lo + (int)((r >> 8) % (unsigned)(hi - lo + 1));
    };
    int missed = 0;
    for (int i = 0; i < 400; i++) {
        // ends beyond the border on every side, short and long, steep and flat
        const int spread = i % 2 ? 40 : 400;
        const POINT a = {rnd(-spread, 99 + spread), rnd(-spread, 59 + spread)};
        const POINT b = {a.x + rnd(-spread, spread), a.y + rnd(-spread / 4, spread / 4)};
        // b differs from a by at most a quarter as much in y as in x, which gives mostly flat
        // lines; swapping x and y on every third one gives steep ones.
        const POINT s = i % 3 ? a : POINT{a.y, a.x}, e = i % 3 ? b : POINT{b.y, b.x};
        POINT at;
        if (reference_stop(s, e, area, &at))
            continue;
        missed++;
        // The message names the pulled-in end together with the point where the walk stood, so the
        // end is cut here in the same way.
        POINT end = e;
        CutInScreen(&end.x, &end.y, &area);
        char line[160];
        snprintf(line, sizeof(line),
                 "MemLine warning: break by guard start=(%d,%d) end=(%d,%d) area=(0,0,99,59)", at.x, at.y,
                 end.x, end.y);
        // The same text may have been logged before, so the count has to grow by exactly one
        // rather than be one.
        const size_t before = qv_test::log_count(line);
        std::vector<uint32_t> c(100 * 60, 0);
        MemLine(s, e, &area, c.data(), 0xFF00FF00);
        ASSERT_EQ(qv_test::log_count(line), before + 1)
            << line << " for (" << s.x << "," << s.y << ")-(" << e.x << "," << e.y << ")";
    }
    EXPECT_GT(missed, 50) << "the table holds walks that miss their end";
}

TEST(Render, HoopCornerTest)
{
    const RECT hoop = {100, 100, 299, 249};
    const RECT canvas = {0, 0, CANVAS_W - 1, CANVAS_H - 1};
    struct row {
        const char* what;
        POINT org;
        bool out;
    };
    // clang-format off
    const row rows[] = {
        {"centre",                        {200, 175}, false},
        {"inside the top-left rounding",  {110, 110}, false},
        {"beyond the top-left arc",       {102, 102}, true},
        {"above the top-left arc",        {129,  99}, true},
        {"beyond the top-right arc",      {297, 102}, true},
        {"beyond the bottom-right arc",   {297, 247}, true},
        {"beyond the bottom-left arc",    {102, 247}, true},
        {"on the left edge, middle",      {101, 175}, false},
    };
    // clang-format on
    for (const row& r : rows)
        EXPECT_EQ(IsOutFrame(hoop, &canvas, &r.org, nullptr, CANVAS_W, 30), r.out) << r.what;

    // design pixels on an arc: translucent ones count, grid and opaque do not
    std::vector<uint32_t> c(CANVAS_PIXELS, 0);
    const POINT inside = {200, 175};
    const int arc_top = 100 * CANVAS_W + 129;  // top of the top-left arc
    struct px {
        uint32_t v;
        bool out;
    };
    // The origin is well inside, so a true result can come from the pixel alone. The grid colour
    // has alpha 0xFE and is not opaque either, so it has to be told apart by its value.
    for (const px& p : {px{0x80FF0000, true}, px{GRID_COLOR, false}, px{0xFF00FF00, false}, px{0, false}}) {
        c[arc_top] = p.v;
        EXPECT_EQ(IsOutFrame(hoop, &canvas, &inside, c.data(), CANVAS_W, 30), p.out) << std::hex << p.v;
    }
    // The loop left this pixel at 0. It is set again so that the two false results below come from
    // the missing area and the zero last argument, not from an empty arc.
    c[arc_top] = 0x80FF0000;
    EXPECT_FALSE(IsOutFrame(hoop, nullptr, &inside, c.data(), CANVAS_W, 30));  // no area: no pixel is read
    EXPECT_FALSE(IsOutFrame(hoop, &canvas, &inside, c.data(), CANVAS_W, 0));
}
