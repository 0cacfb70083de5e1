// Outline generation: the hull of the needle points, its polygon, the
// running-stitch outline design and the cutting of long steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_outline.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/design/design_fixture.h"

using design_fixture::mv;
using design_fixture::words;

namespace
{

// The outline design up to and including its end word.
words outline_words()
{
    words w;
    for (uint32_t i = 0; i < G_OUTLINE_DATA_WORDS; i++) {
        w.push_back(g_outline_data[i]);
        if (g_outline_data[i] == ST_END)
            break;
    }
    return w;
}

// The polygon in g_outline, terminator pair included.
std::vector<std::pair<int, int>> polygon_points()
{
    std::vector<std::pair<int, int>> p;
    for (uint32_t i = 0; i < G_OUTLINE_POINTS; i++) {
        p.push_back({g_outline[i][0], g_outline[i][1]});
        if (g_outline[i][0] == OUTLINE_TERMINATOR)
            break;
    }
    return p;
}

words build(const words& design)
{
    // CONVERT leaves the hull polygon in g_outline, and GenerateOutLineData reads it from there to
    // fill g_outline_data, so this order is fixed.
    CONVERT(design.data(), (uint32_t)design.size());
    GenerateOutLineData();
    return outline_words();
}

words repeat(uint16_t w, int n)
{
    return words(n, w);
}

words join(std::initializer_list<words> parts)
{
    words out;
    for (const words& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const uint16_t T = (uint16_t)OUTLINE_TERMINATOR;

}  // namespace

// Each side is five moves of 20, and the polygon returns to its first corner, hence 5 points in
// the log for four corners. The outline opens with two zero moves, since the first corner is the
// origin, and then makes the 20 runs. The logged 44 bytes are these 22 words at 2 bytes each; the
// end word is not counted.
TEST(Outline, SquareGivesFourHullPointsAndRunsOfTwoMillimetres)
{
    const words square = join({{mv(0, 0)},
                               repeat(mv(20, 0), 5),
                               repeat(mv(0, 20), 5),
                               repeat(mv(-20, 0), 5),
                               repeat(mv(0, -20), 5),
                               {ST_END}});
    const words out = build(square);
    const std::vector<std::pair<int, int>> expect_poly = {{0, 0},   {100, 0}, {100, 100},
                                                          {0, 100}, {0, 0},   {T, T}};
    EXPECT_EQ(polygon_points(), expect_poly);
    const words expect = join({{mv(0, 0), mv(0, 0)},
                               repeat(mv(20, 0), 5),
                               repeat(mv(0, 20), 5),
                               repeat(mv(-20, 0), 5),
                               repeat(mv(0, -20), 5),
                               {ST_END}});
    EXPECT_EQ(out, expect);
    EXPECT_TRUE(qv_test::log_has("[OUTLINE_FLOW] ProcessOutline end points=5"));
    EXPECT_TRUE(qv_test::log_has("GenerateOutLineData used: 44 bytes / Max: 86016 bytes"));
}

// The hull starts at (50, 0) and not at the origin, so the needle has to travel 50 units before it
// sews. That travel is cut into 20 + 20 + 10, each piece behind its own jump code, and a zero move
// follows before the edges.
TEST(Outline, ApproachToTheFirstHullPointIsMadeOfJumps)
{
    // the design starts with a jump of 5.0 mm, then a 40 x 40 square
    const words design = join({{ST_JUMP, mv(50, 0)},
                               repeat(mv(20, 0), 2),
                               repeat(mv(0, 20), 2),
                               repeat(mv(-20, 0), 2),
                               repeat(mv(0, -20), 2),
                               {ST_END}});
    const words out = build(design);
    const words expect = join({{ST_JUMP, mv(20, 0), ST_JUMP, mv(20, 0), ST_JUMP, mv(10, 0), mv(0, 0)},
                               repeat(mv(20, 0), 2),
                               repeat(mv(0, 20), 2),
                               repeat(mv(-20, 0), 2),
                               repeat(mv(0, -20), 2),
                               {ST_END}});
    EXPECT_EQ(out, expect);
}

TEST(Outline, SmallAndDegenerateDesigns)
{
    struct row {
        const char* what;
        words design;
        std::vector<std::pair<int, int>> polygon;
        words outline;
    };
    // Approaches as short as (10, 0) and (5, 5) are plain moves without a jump code. With two
    // points the polygon runs there and back, each 30-unit edge cut into 20 + 10. In the last row
    // the path visits (5, 5), (6, 6), (7, 6) and (7, 8); (7, 6) stays although it is one unit from
    // (6, 6), because it is two from (5, 5).
    const row rows[] = {
        {"no moves: only the terminator's x", {ST_END}, {{T, 0}}, {ST_END}},
        {"two distinct points",
         {mv(10, 0), mv(30, 0), ST_END},
         {{10, 0}, {40, 0}, {10, 0}, {T, T}},
         {mv(10, 0), mv(0, 0), mv(20, 0), mv(10, 0), mv(-20, 0), mv(-10, 0), ST_END}},
        {"collinear points are not kept",
         {mv(50, 0), mv(50, 0), mv(0, 100), mv(-100, -100), ST_END},
         {{0, 0}, {100, 0}, {100, 100}, {0, 0}, {T, T}},
         {mv(0, 0), mv(0, 0), mv(20, 0), mv(20, 0), mv(20, 0), mv(20, 0), mv(20, 0), mv(0, 20), mv(0, 20),
          mv(0, 20), mv(0, 20), mv(0, 20), mv(-20, -20), mv(-20, -20), mv(-20, -20), mv(-20, -20),
          mv(-20, -20), ST_END}},
        {"points within 0.1 mm of the last one are dropped",
         {mv(5, 5), mv(1, 1), mv(1, 0), mv(0, 2), ST_END},
         {{5, 5}, {7, 6}, {7, 8}, {5, 5}, {T, T}},
         {mv(5, 5), mv(0, 0), mv(2, 1), mv(0, 2), mv(-2, -3), ST_END}},
    };
    for (const row& r : rows) {
        // Without moves only the terminator's x is written, so a y left by an earlier design would
        // show up in the first row's {T, 0}.
        memset(g_outline, 0, sizeof(g_outline));
        const words out = build(r.design);
        EXPECT_EQ(polygon_points(), r.polygon) << r.what;
        EXPECT_EQ(out, r.outline) << r.what;
    }
}

// A step is cut every 20 units along its larger axis; the other axis gets its share rounded toward
// zero, and the last piece takes what remains. For (45, 10) the share is 10 * 20 / 45 = 4, so two
// pieces of (20, 4) leave (5, 2). An exact multiple such as 60 leaves no empty piece at the end.
TEST(Outline, LongStepsAreCutOnTheirLargerAxis)
{
    struct row {
        int dx, dy;
        words pieces;
    };
    // clang-format off
    const row rows[] = {
        { 40,  10, {mv(20, 5), mv(20, 5)}},
        { 45,  10, {mv(20, 4), mv(20, 4), mv(5, 2)}},
        {-45,  10, {mv(-20, 4), mv(-20, 4), mv(-5, 2)}},
        { 10,  45, {mv(4, 20), mv(4, 20), mv(2, 5)}},
        {  0, -45, {mv(0, -20), mv(0, -20), mv(0, -5)}},
        { 60,   0, {mv(20, 0), mv(20, 0), mv(20, 0)}},
        {  7,   3, {mv(7, 3)}},
        {  0,   0, {}},
    };
    // clang-format on
    for (const row& r : rows) {
        uint16_t buf[16] = {};
        uint16_t* end = DivideLine(buf, buf + 16, r.dx, r.dy, 20, 0, 0);
        EXPECT_EQ(words(buf, end), r.pieces) << r.dx << "," << r.dy;
        end = DivideLine(buf, buf + 16, r.dx, r.dy, 20, 1, ST_JUMP);
        words coded;
        for (uint16_t p : r.pieces)
            coded.insert(coded.end(), {ST_JUMP, p});
        EXPECT_EQ(words(buf, end), coded) << r.dx << "," << r.dy << " with the jump code";
    }
    // a piece and its code go in together or not at all
    uint16_t buf[5] = {};
    // 100 units make five pieces, or ten words with their codes. Two pairs fit into the five
    // words, and the fifth word stays unused because a code must not stand without its move.
    uint16_t* end = DivideLine(buf, buf + 5, 100, 0, 20, 1, ST_JUMP);
    EXPECT_EQ(end - buf, 4);
}

// Four corners plus the repeated first one make 5 points, so small[10] is the x of the sixth pair,
// the terminator. The 40 bytes passed with the odd address would have room for 40 / 4 - 4 = 6
// points, so that refusal is due to the address alone.
TEST(Outline, PolygonAndOutlineStopAtTheirBuffers)
{
    std::vector<Countour_point> hull = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    int16_t small[24];  // 48 bytes: room for 48 / 4 - 4 = 8 points
    EXPECT_EQ(loading_hull_to_outline(hull, small, sizeof(small)), 5);
    EXPECT_EQ(small[10], OUTLINE_TERMINATOR);
    EXPECT_EQ(loading_hull_to_outline(hull, small, 20), 1);  // 20 bytes: one point
    EXPECT_EQ(loading_hull_to_outline(hull, nullptr, 48), 0);
    EXPECT_EQ(
        loading_hull_to_outline(hull, reinterpret_cast<int16_t*>(reinterpret_cast<char*>(small) + 1), 40), 0);
    EXPECT_TRUE(qv_test::log_has("Error: g_outline address is not aligned to 2 bytes!"));

    // a polygon whose edges need more words than the outline buffer holds
    for (int i = 0; i < 30; i++) {
        // 29 edges of 30000 units at 20 units a move need 43,500 words, while the 86016 bytes
        // named in the log hold 43,008.
        g_outline[i][0] = (int16_t)(i % 2 ? 30000 : 0);
        g_outline[i][1] = 0;
    }
    g_outline[30][0] = g_outline[30][1] = OUTLINE_TERMINATOR;
    GenerateOutLineData();
    // The last word is kept for the end code, so an outline that is cut off is still terminated.
    EXPECT_EQ(g_outline_data[G_OUTLINE_DATA_WORDS - 1], ST_END);
    for (uint32_t i = 0; i + 1 < G_OUTLINE_DATA_WORDS; i++)
        ASSERT_NE(g_outline_data[i], ST_END) << i;
}

TEST(Outline, CollectionWarnsAboutFarPointsAndAMissingEnd)
{
    const words far = join({repeat(mv(121, 0), 83), {mv(121, 0)}});  // reaches 10,164 without an end word
    std::vector<Countour_point> points;
    // The point number in the log counts from 0, so point 82 is the 83rd move: 83 * 121 = 10043.
    // Far points are reported but kept, which is why all 84 are counted.
    EXPECT_EQ(ExtractPoints(points, far.data(), (uint32_t)far.size()), 84u);
    EXPECT_TRUE(qv_test::log_has("Warning: Coordinate out of expected range: (10043, 0) at point 82"));
    EXPECT_TRUE(
        qv_test::log_has("ExtractPoints warning: reach MEM_FILE_SIZE bound before EMB_END, stop parsing."));
}

namespace
{

// The dump tests' debug folder, gone again (with the dump folder setting as
// it was) when the test ends.
class OutlineDump : public ::testing::Test
{
protected:
    const std::string dir = "/opt/qv_outline_debug/";
    const std::string m_saved_dir = g_outline_debug_dir;
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT. A folder left behind would break the check
        // that nothing is dumped without it.
        qv_remove_tree(qv_path(dir));
        g_outline_debug_dir = m_saved_dir;
    }
};

}  // namespace

TEST_F(OutlineDump, HullIsDumpedOnlyWhenTheDebugFolderExists)
{
    g_outline_debug_dir = dir;
    const words tri = {mv(10, 0), mv(0, 10), mv(-10, -10), ST_END};
    CONVERT(tri.data(), (uint32_t)tri.size());
    EXPECT_EQ(qv_test::read_file(dir + OUTLINE_DUMP_NAME), "");
    qv_test::make_dirs(dir);
    CONVERT(tri.data(), (uint32_t)tri.size());
    const std::string dump = qv_test::read_file(dir + OUTLINE_DUMP_NAME);
    // An 8-byte count, then two 4-byte coordinates for each of the 3 points. The polygon's closing
    // point is not part of the dump.
    ASSERT_EQ(dump.size(), 8u + 3 * 8);
    uint64_t count;
    int32_t pts[6];
    memcpy(&count, dump.data(), 8);
    memcpy(pts, dump.data() + 8, sizeof(pts));
    EXPECT_EQ(count, 3u);
    const int32_t expect[6] = {0, 0, 10, 0, 10, 10};
    EXPECT_EQ(memcmp(pts, expect, sizeof(pts)), 0);
}

// The disk fills while the dump is written: no torn dump is left behind.
TEST_F(OutlineDump, HullDumpIsWholeOrNotThere)
{
    qv_test::make_dirs(dir);
    const std::vector<Countour_point> hull = {{0, 0}, {10, 0}, {10, 10}};
    bool ok = true;
    // 20 bytes end the write after the count, one point and half of the next. ok starts as true,
    // so finding it false shows that the save itself reported the failure.
    ASSERT_TRUE(qv_test::with_file_size_limit(
        20, [&] { return SaveallPointsBinary(hull, dir + OUTLINE_DUMP_NAME); }, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(qv_test::read_file(dir + OUTLINE_DUMP_NAME), "") << "no part of a dump";
    EXPECT_TRUE(SaveallPointsBinary(hull, dir + OUTLINE_DUMP_NAME));
    EXPECT_EQ(qv_test::read_file(dir + OUTLINE_DUMP_NAME).size(), 8u + 3 * 8);
}

TEST(Outline, HullOfTheDesignIsTheHullOfAllItsPoints)
{
    // the polygon the hull of every collected point gives, sorted whole
    auto expected = [](const words& d) {
        // Works in a buffer of its own, so g_outline still holds what CONVERT produced when the
        // two polygons are compared.
        std::vector<Countour_point> points;
        ExtractPoints(points, d.data(), (uint32_t)d.size());
        const std::vector<Countour_point> hull = AndrewConvexHull(points);
        std::vector<int16_t> poly(G_OUTLINE_POINTS * 2, 0);
        loading_hull_to_outline(hull, poly.data(), poly.size() * sizeof(int16_t));
        std::vector<std::pair<int, int>> p;
        for (size_t i = 0; i + 1 < poly.size(); i += 2) {
            p.push_back({poly[i], poly[i + 1]});
            if (poly[i] == OUTLINE_TERMINATOR)
                break;
        }
        return p;
    };
    uint32_t r = 5;
    auto rnd = [&](int lo, int hi) {
        // The fixed seed repeats the same steps from run to run, and unsigned arithmetic may wrap.
        // The shift drops the low bits, which have short periods in a generator of this kind.
        r = r * 1103515245u + 12345u;
        return lo + (int)((r >> 8) % (uint32_t)(hi - lo + 1));
    };
    words dense;  // many points in every column, back and forth over the same ones
    for (int i = 0; i < 20000; i++)
        dense.push_back(mv(rnd(-9, 9), rnd(-5, 5)));
    words wide;  // wider than a column table: sorted whole
    for (int i = 0; i < 9000; i++)
        wide.push_back(mv(127, rnd(-3, 3)));
    struct row {
        const char* what;
        words design;
    };
    // After the two large designs come the shapes where a hull degenerates or the order matters:
    // all points on one line, points visited twice, and a path whose first point is not the
    // leftmost, (10, 0) and then (5, 3).
    const row rows[] = {
        {"dense fill", join({dense, {ST_END}})},
        {"wider than the column table", join({wide, dense, {ST_END}})},
        {"vertical line", join({repeat(mv(0, 5), 40), repeat(mv(0, -7), 10), {ST_END}})},
        {"horizontal line", join({repeat(mv(5, 0), 40), {ST_END}})},
        {"diagonal line", join({repeat(mv(3, 3), 30), repeat(mv(-3, -3), 12), {ST_END}})},
        {"two points, right to left", {mv(10, 0), mv(-5, 3), ST_END}},
        {"three points", {mv(10, 0), mv(0, 10), ST_END}},
        {"two points and a return", {mv(10, 0), mv(-10, 0), mv(10, 0), ST_END}},
        {"two columns", join({repeat(mv(0, 4), 10), {mv(6, 0)}, repeat(mv(0, -4), 12), {ST_END}})},
    };
    for (const row& rw : rows) {
        CONVERT(rw.design.data(), (uint32_t)rw.design.size());
        EXPECT_EQ(polygon_points(), expected(rw.design)) << rw.what;
    }
}
