// The design builder: inputs decoded, transformed, joined and bounded.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "design/qv_combine.h"
#include "design/qv_design_file.h"
#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "machine/qv_embparam.h"
#include "tests/common/test_root.h"
#include "tests/design/combine_fixture.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;
using combine_fixture::build;
using combine_fixture::build_files;
using combine_fixture::input;
using combine_fixture::served;
using combine_fixture::words;

namespace
{

class Combine : public ::testing::Test
{
protected:
    // The parameters are global, so a level left by another test would change the stitches built
    // here.
    void SetUp() override { g_emb_param.satincomplevel = 0; }
};

// Runs the decoder straight over the bytes in memory, without the builder, to get the words a
// build is compared with. A result of zero or below gives an empty list, so callers check the size
// before they trust a comparison.
words decoded(const std::string& file, int type = FILE_DST)
{
    words out(1 << 16);
    long n = read_design_image(type, (const uint8_t*)file.data(), (uint32_t)file.size(), out.data(),
                               (uint32_t)out.size());
    out.resize(n > 0 ? n : 0);
    return out;
}

// 900 records over seven blocks: every step size, colour changes and jumps
// on the block edges, and sequin runs that cross the edges at 170 and 341.
std::vector<stitch> mixed_design()
{
    std::vector<stitch> s;
    // 243 is 2 * 121 + 1, so both coordinates stay within -121 to 121. 37 and 53 share no factor
    // with 243, so 243 records in a row take each value once.
    for (int i = 0; i < 900; i++)
        s.push_back({kind::stitch, (i * 37) % 243 - 121, (i * 53) % 243 - 121});
    for (int i : {0, 169, 512, 600, 682})
        s[i].k = kind::jump;
    for (int i : {171, 513, 683})
        s[i].k = kind::color;
    for (int at : {165, 336}) {
        s[at] = {kind::sequin, 0, 0};  // sequin mode on
        // Within a run two jumps, the first and the seventh, move by 5; the others stand still.
        for (int i = at + 1; i < at + 12; i++)
            s[i] = {kind::jump, i == at + 1 || i == at + 7 ? 5 : 0, 0};
        s[at + 12] = {kind::sequin, 0, 0};  // and off
    }
    return s;
}

// The moves (x only) of a stream with its codes, as "J50" for 0xFF01 then
// x 50, "C0" for a colour change, "45" for a plain stitch.
std::vector<std::string> steps_x(const words& w)
{
    // A code is held back until the next move and written in front of it. A second code before
    // that move replaces the first, and a code with no move after it is dropped. Reading stops at
    // the end word.
    std::vector<std::string> out;
    std::string code;
    for (uint16_t v : w) {
        if (v == ST_END)
            break;
        if (v == ST_JUMP)
            code = "J";
        else if (v == ST_COLOR)
            code = "C";
        else if (st_is_code(v))
            code = "?";
        else {
            int16_t xy[2];
            GetXYFromData(v, xy);
            out.push_back(code + std::to_string(xy[0]));
            code.clear();
        }
    }
    return out;
}

}  // namespace

TEST_F(Combine, OneInputAsItIsGivesTheDecodersWords)
{
    // The same DST bytes are built as two file types, and a DSB file is added. With nothing to
    // transform, the builder must hand on exactly what the decoder gives for that type.
    const std::vector<stitch> s = mixed_design();
    const std::string dst = dst_file(s);
    std::vector<dsb_record> dsb_records;
    for (int i = 0; i < 400; i++)
        dsb_records.push_back({(uint8_t)(i % 7 == 0 ? 0xA1 : 0x80 | (i % 5 == 0 ? 0x02 : 0)),
                               (uint8_t)(i % 121), (uint8_t)((i * 7) % 130)});
    const struct {
        const char* name;
        std::string file;
        int type;
    } rows[] = {
        {"MIX.DST", dst, FILE_DST},
        {"MIX.QVP", dst, FILE_QVP},
        {"MIX.DSB", dsb_file(dsb_records), FILE_DSB},
    };
    for (const auto& r : rows) {
        qv_test::write_file(std::string("/mnt/emb/") + r.name, r.file);
        const words expect = decoded(r.file, r.type);
        // Two empty streams would also compare equal, so the decode has to yield more than the 400
        // records of the smallest design first.
        ASSERT_GT(expect.size(), 400u);
        combine_fixture::result b = build_files({input(r.name, r.file, r.type)});
        ASSERT_EQ(b.rc, 0) << r.name;
        EXPECT_EQ(b.out, expect) << r.name;
        EXPECT_EQ(b.sum.memory_totle, expect.size()) << "the end word counts";
        EXPECT_EQ(b.out.back(), ST_END);
        size_t moves = 0, colors = 0;
        for (uint16_t w : expect) {
            moves += !st_is_code(w);
            colors += w == ST_COLOR;
        }
        // The end word counts as one stitch, while code words do not count. A design with no
        // colour change has one colour, hence one more than the changes.
        EXPECT_EQ(b.sum.stitch_totle, moves + 1) << r.name;
        EXPECT_EQ(b.sum.color_times, colors + 1) << r.name;
        EXPECT_FALSE(design_file_is_open());
        EXPECT_EQ(b.job.bar_cur_progress, r.file.size());
    }
    // The extents and the end point summed up by the build must agree with those the fixture works
    // out from the records themselves.
    const header_fields h = fields_of(s);
    combine_fixture::result b = build_files({input("MIX.DST", dst)});
    EXPECT_EQ(b.sum.xplusa, h.xp);
    EXPECT_EQ(b.sum.xnegative, h.xn);
    EXPECT_EQ(b.sum.yplusa, h.yp);
    EXPECT_EQ(b.sum.ynegative, h.yn);
    EXPECT_EQ(b.sum.lastx, h.ax);
    EXPECT_EQ(b.sum.lasty, h.ay);
}

TEST_F(Combine, TwoInputsAreJoinedByOneColourChangeAndAJumpPath)
{
    const std::string a = dst_file({{kind::stitch, 20, 5}, {kind::stitch, 10, 5}});  // ends at (30, 10)
    const std::string b = dst_file({{kind::stitch, 7, 3}, {kind::stitch, -2, 1}});
    served s;
    s.files = {{"A.DST", a}, {"B.DST", b}};
    _COMBINE_FLOWER second = input("B.DST", b);
    // The offset is measured from the start of the first input. A ends at (30, 10) and B has to
    // start at (150, 0), so the path between them covers (120, -10) and goes out as two jumps of
    // (60, -5).
    second.xspace = 150;
    combine_fixture::result r = build(s, {input("A.DST", a), second});
    ASSERT_EQ(r.rc, 0);
    const words expect = {st_move(20, 5), st_move(10, 5),                             // A
                          ST_COLOR,       0x0000,                                     // the join
                          ST_JUMP,        st_move(60, -5), ST_JUMP, st_move(60, -5),  // (120, -10)
                          st_move(7, 3),  st_move(-2, 1),  ST_END};                   // B
    EXPECT_EQ(r.out, expect);
    // B starts exactly 150 to the right of A's start, wherever A ended
    const auto p = combine_fixture::positions(r.out);
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[4].x, 150);  // after the path
    EXPECT_EQ(p[4].y, 0);
    EXPECT_EQ(r.sum.color_times, 2);
    // One for the end word, two stitches of A, the zero move of the join, two path jumps and two
    // stitches of B.
    EXPECT_EQ(r.sum.stitch_totle, 1u + 2 + 1 + 2 + 2);
    // B starts at 150 and its first stitch reaches 7 further. In y the highest point is A's end at
    // 10, as B rises to 4.
    EXPECT_EQ(r.sum.xplusa, 157);
    EXPECT_EQ(r.sum.yplusa, 10);
    EXPECT_EQ(r.sum.lastx, 5);  // B's end relative to its own start
    EXPECT_EQ(r.sum.lasty, 4);
    // An input is opened, read and completed before the next one is opened, and the closing
    // request comes once, after the last input.
    const std::vector<std::string> order = {"open 0", "read 0", "read 0",     "complete 0", "open 1",
                                            "read 1", "read 1", "complete 1", "over"};
    EXPECT_EQ(s.requests, order);
    EXPECT_EQ(r.job.bar_progress, a.size() + b.size());
}

TEST_F(Combine, JumpPathsBetweenInputsAreCutIntoPiecesOfSevenMillimetres)
{
    // As A returns to its start, the path to the second input is exactly xspace long and the
    // expected pieces can be read off it. Their ends are cut to whole units: 250 in four pieces
    // has its ends at 62, 125, 187 and 250, which gives steps of 62, 63, 62 and 63.
    const std::string a = dst_file({{kind::stitch, 10, 0}, {kind::stitch, -10, 0}});  // back at its start
    const struct {
        int16_t xspace;
        std::vector<std::string> path;
    } rows[] = {
        {100, {"J50", "J50"}},
        {70, {"J70"}},
        {0, {"J0"}},
        {-140, {"J-46", "J-47", "J-47"}},  // two pieces of exactly 70 are not shorter
        {250, {"J62", "J63", "J62", "J63"}},
    };
    for (const auto& row : rows) {
        served s;
        s.files = {{"A.DST", a}};
        _COMBINE_FLOWER second = input("A.DST", a);
        second.xspace = row.xspace;
        combine_fixture::result r = build(s, {input("A.DST", a), second});
        ASSERT_EQ(r.rc, 0);
        std::vector<std::string> st = steps_x(r.out);
        // Two moves of A, the join, the path and two moves of the second input. The size is
        // checked first because the slice below relies on it.
        ASSERT_EQ(st.size(), 2 + 1 + row.path.size() + 2) << row.xspace;
        EXPECT_EQ(st[2], "C0");
        EXPECT_EQ(std::vector<std::string>(st.begin() + 3, st.end() - 2), row.path) << row.xspace;
    }
}

// The result counts the values written, not the points: 100 in two pieces gives three points,
// start included, and so 6 values. A line of no length still gives its start and its end.
TEST(AverLine, PointsOfThePieces)
{
    const struct {
        int ex, ey;
        std::vector<int16_t> points;
    } rows[] = {
        {100, 0, {0, 0, 50, 0, 100, 0}},        {70, 0, {0, 0, 70, 0}}, {0, 0, {0, 0, 0, 0}},
        {0, 140, {0, 0, 0, 46, 0, 93, 0, 140}},  // two pieces of exactly 70 are not shorter
        {120, 10, {0, 0, 60, 5, 120, 10}},
    };
    for (const auto& r : rows) {
        int16_t pts[64];
        int n = AverLine(0, 0, r.ex, r.ey, pts, COMBINE_JUMP_STEP, 64);
        EXPECT_EQ(std::vector<int16_t>(pts, pts + (n > 0 ? n : 0)), r.points) << r.ex << "," << r.ey;
    }
    // Four values hold two points, too few for a line of 1000 cut into pieces of at most 70. That
    // is reported as -1.
    int16_t few[4];
    EXPECT_EQ(AverLine(0, 0, 1000, 0, few, COMBINE_JUMP_STEP, 4), -1);
}

// A word holds at most 121 per axis, so a scaled step may need several. The leading parts are
// jumps and the last part keeps the kind of the original record, which means a colour change still
// happens once. The last part also takes the remainder: 100 at 200% is 200, sent as 66, 66 and 68.
TEST_F(Combine, LongStepsAreSplitIntoPartsOfAtMost121)
{
    const struct {
        stitch st;
        uint8_t rate;
        uint16_t angle;
        std::vector<std::string> expect;  // empty: only the bound is checked
    } rows[] = {
        {{kind::stitch, 100, 0}, 200, 0, {"J66", "J66", "68"}},
        {{kind::color, 65, 0}, 200, 0, {"J43", "J43", "C44"}},
        {{kind::jump, 100, 0}, 200, 0, {"J66", "J66", "J68"}},
        {{kind::stitch, 121, 121}, 200, 45, {}},
        {{kind::stitch, 121, -121}, 255, 45, {}},
        {{kind::stitch, -121, 121}, 255, 30, {}},
    };
    for (const auto& row : rows) {
        const std::string f = dst_file({row.st});
        served s;
        s.files = {{"L.DST", f}};
        _COMBINE_FLOWER in = input("L.DST", f);
        // The rate is a byte, so 255 is the largest scale there is. Turned by 45 degrees, a
        // diagonal step of 121 by 121 falls on one axis: at 200% that is about 342, far above the
        // limit for one word.
        in.xrate = in.yrate = row.rate;
        in.angle = row.angle;
        combine_fixture::result r = build(s, {in});
        ASSERT_EQ(r.rc, 0);
        if (!row.expect.empty()) {
            EXPECT_EQ(steps_x(r.out), row.expect);
        }
        int sx = 0, sy = 0;
        for (uint16_t w : r.out) {
            if (st_is_code(w))
                continue;
            int16_t xy[2];
            GetXYFromData(w, xy);
            EXPECT_LE(abs(xy[0]), 121) << row.rate << "% " << row.angle;
            EXPECT_LE(abs(xy[1]), 121) << row.rate << "% " << row.angle;
            sx += xy[0];
            sy += xy[1];
        }
        // The design has a single record, so its step is also its end point, and transforming that
        // point gives the sum the parts must reach.
        int32_t tx = row.st.x, ty = row.st.y;
        CombineCoorConvert(&tx, &ty, &in);
        EXPECT_EQ(sx, tx) << "the parts add up to the transformed step";
        EXPECT_EQ(sy, ty);
    }
}

// dir 0 to 3 are quarter turns, and 4 to 7 negate x first and then make the same turns: (10, 3)
// with dir 5 becomes (-10, 3) and then (-3, -10). A dir of 9 changes nothing. Scaling comes with
// rounding down, so half of -3 is -2 and half of 3 is 1.
TEST(CombineTransform, OrientationScaleAndRotation)
{
    const struct {
        uint8_t dir, rate;
        uint16_t angle;
        int x, y, ex, ey;
    } rows[] = {
        {0, 100, 0, 10, 0, 10, 0},    {1, 100, 0, 10, 0, 0, 10},       {2, 100, 0, 10, 0, -10, 0},
        {3, 100, 0, 10, 0, 0, -10},   {4, 100, 0, 10, 3, -10, 3},      {5, 100, 0, 10, 3, -3, -10},
        {6, 100, 0, 10, 3, 10, -3},   {7, 100, 0, 10, 3, 3, 10},       {9, 100, 0, 10, 3, 10, 3},
        {0, 50, 0, -3, 3, -2, 1},  // the shift rounds towards minus infinity
        {0, 200, 90, 100, 0, 0, 200}, {0, 100, 180, 30, 40, -30, -40},
    };
    for (const auto& r : rows) {
        _COMBINE_FLOWER f{};
        f.dir = r.dir;
        f.xrate = f.yrate = r.rate;
        f.angle = r.angle;
        int32_t x = r.x, y = r.y;
        CombineCoorConvert(&x, &y, &f);
        EXPECT_EQ(x, r.ex) << "dir " << (int)r.dir << " rate " << (int)r.rate << " angle " << r.angle;
        EXPECT_EQ(y, r.ey) << "dir " << (int)r.dir << " rate " << (int)r.rate << " angle " << r.angle;
    }
}

TEST_F(Combine, ATurnedInputTurnsItsStitches)
{
    const std::string f = dst_file({{kind::stitch, 10, 0}, {kind::jump, 0, -20}});
    served s;
    s.files = {{"T.DST", f}};
    _COMBINE_FLOWER in = input("T.DST", f);
    // One quarter turn takes (x, y) to (-y, x), so the jump of (0, -20) becomes (20, 0) and keeps
    // its code.
    in.dir = 1;
    combine_fixture::result r = build(s, {in});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, (words{st_move(0, 10), ST_JUMP, st_move(20, 0), ST_END}));
}

TEST_F(Combine, EveryStepNearAndFarIsTheTransformOfItsPoints)
{
    // stitches about the start, a run of 80s taking the needle 108 m away,
    // and stitches there: every output step is the difference of the
    // transformed points, whatever way the builder works them out
    std::vector<stitch> s;
    // A fixed seed gives the same design on each run, so a failure can be repeated.
    uint32_t seed = 7;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        // Yields whole numbers from -range to range, both ends included.
        return (int)((seed >> 16) % (2 * range + 1)) - range;
    };
    for (int i = 0; i < 300; i++)
        s.push_back({kind::stitch, next(80), next(80)});
    // The y steps cycle through -1, 0 and 1 and cancel out, so the run goes straight along x.
    for (int i = 0; i < 13500; i++)
        s.push_back({kind::stitch, 80, i % 3 - 1});
    for (int i = 0; i < 300; i++)
        s.push_back({kind::stitch, next(80), next(80)});
    const std::string f = dst_file(s);
    // No rate is above 100 and a step of 80 by 80 is about 113 long, so no turn can push it over
    // 121. Nothing is split, and one output word per record can be expected.
    const struct {
        uint8_t dir, xrate, yrate;
        uint16_t angle;
    } rows[] = {{0, 100, 100, 0}, {5, 73, 91, 30}, {2, 100, 100, 217}, {7, 50, 50, 45}, {3, 100, 60, 0}};
    for (const auto& row : rows) {
        served sv;
        sv.files = {{"F.DST", f}};
        _COMBINE_FLOWER in = input("F.DST", f);
        in.dir = row.dir;
        in.xrate = row.xrate;
        in.yrate = row.yrate;
        in.angle = row.angle;
        const combine_fixture::result r = build(sv, {in}, 1 << 16);
        ASSERT_EQ(r.rc, 0);
        words want;
        // The expected steps are differences of transformed absolute points, which keeps rounding
        // errors from adding up. With steps of 3 at 50%, the points 1, 3 and 4 give steps of 1, 2
        // and 1, while transforming each step alone would give 1 each time and drift away.
        int32_t ax = 0, ay = 0, lx = 0, ly = 0;
        for (const stitch& st : s) {
            ax += st.x;
            ay += st.y;
            int32_t x = ax, y = ay;
            CombineCoorConvert(&x, &y, &in);
            want.push_back(st_move(x - lx, y - ly));
            lx = x;
            ly = y;
        }
        want.push_back(ST_END);
        EXPECT_EQ(r.out, want) << "dir " << (int)row.dir << " angle " << row.angle;
    }
}

TEST_F(Combine, EveryRefusedRequestEndsTheBuildAtOnce)
{
    const std::string f = dst_file({{kind::stitch, 1, 1}});
    // Each row refuses one kind of request, and the list of requests has to stop at the refused
    // one. After a refused read, for example, the input is not completed and the closing request
    // is not made.
    const struct {
        FILE_DECODE_HANDLE fail;
        const char* line;
        std::vector<std::string> requests;
    } rows[] = {
        {DECODE_OPEN, "CFTM: DECODE_OPEN failed for file 0", {"open 0"}},
        {DECODE_READ, "CFTM: failed at line ~1383", {"open 0", "read 0"}},
        {DECODE_COMPLETE, "CFTM: DECODE_COMPLETE failed", {"open 0", "read 0", "read 0", "complete 0"}},
        {DECODE_OVER, "CFTM: DECODE_OVER failed", {"open 0", "read 0", "read 0", "complete 0", "over"}},
    };
    for (const auto& row : rows) {
        served s;
        s.files = {{"F.DST", f}};
        s.fail_on = row.fail;
        combine_fixture::result r = build(s, {input("F.DST", f)});
        EXPECT_EQ(r.rc, 200);
        EXPECT_EQ(s.requests, row.requests);
        EXPECT_TRUE(qv_test::log_has(row.line)) << row.line;
    }
}

TEST_F(Combine, AFullOutputFailsWith200AndNeverWritesPastItsEnd)
{
    const std::string a = dst_file(mixed_design());
    const std::string b = dst_file({{kind::stitch, 5, 5}});
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    const size_t all = 8 * page;
    // One page more than the output area is mapped, and that last page is then closed to access.
    // Outputs are placed so that their last word ends right at it.
    uint8_t* mem =
        (uint8_t*)mmap(nullptr, all + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    ASSERT_EQ(mprotect(mem + all, page, PROT_NONE), 0);  // any write past the output faults
    const size_t first_words = decoded(a).size() - 1;    // A without its end word
    // A full output at the join is reported as a failed read of the second input, with 0 bytes of
    // it read so far.
    const std::string join_line =
        "CFTM: DECODE_READ failed, fil_cur_size=0 file_size=" + std::to_string(b.size());
    // The last row has room for A and one more word, but the join takes two, a colour change and a
    // zero move. The other rows run full in the first word, in the middle of A and at the end
    // word.
    const struct {
        size_t words;
        int inputs;
        std::string line;
    } rows[] = {
        {1, 1, "CFTM: pNewFlower overflow at line ~1653"},
        {500, 1, "CFTM: pNewFlower overflow at line ~1653"},
        {first_words, 1, "CFTM: pNewFlower overflow at line ~1653"},  // no room for the end word
        {first_words + 1, 2, join_line},                              // none for the join
    };
    for (const auto& row : rows) {
        // The output starts this far below the closed page, so it has to fit into the mapped area.
        ASSERT_LE(row.words * 2, all);
        served s;
        s.files = {{"A.DST", a}, {"B.DST", b}};
        std::vector<_COMBINE_FLOWER> in = {input("A.DST", a), input("B.DST", b)};
        in.resize(row.inputs);
        EXPECT_EQ(combine_fixture::build_into(s, in, (uint16_t*)(mem + all - row.words * 2), row.words), 200)
            << row.words;
        EXPECT_TRUE(qv_test::log_has(row.line)) << row.line;
        // A failed build must not make the closing request, as that belongs to a finished design.
        EXPECT_EQ(std::count(s.requests.begin(), s.requests.end(), "over"), 0);
    }
    munmap(mem, all + page);
}

TEST_F(Combine, ASatinDesignFillsAnyOutputWithTheStartOfItsStream)
{
    // columns whose compensated leaving stitch needs two halves, once after a
    // stitch and once after a colour change; the second input turned
    std::vector<stitch> s = {{kind::stitch, 0, 20}};
    // Twelve stitches that swing by 96 from side to side while moving on by 4 form a satin column.
    const auto column = [&s] {
        for (int i = 0; i < 12; i++)
            s.push_back({kind::stitch, i % 2 ? -96 : 96, 4});
    };
    column();
    s.push_back({kind::stitch, 121, 0});
    s.push_back({kind::jump, 5, 0});
    column();
    s.push_back({kind::color, 121, 0});
    s.push_back({kind::stitch, 10, 10});
    const std::string f = dst_file(s);
    served sv;
    sv.files = {{"S.DST", f}};
    std::vector<_COMBINE_FLOWER> in = {input("S.DST", f), input("S.DST", f)};
    // The compensation is set for each input here, while the global level stays at 0 from SetUp.
    for (_COMBINE_FLOWER& i : in)
        i.repair = 8;
    in[1].dir = 1;
    in[1].xspace = 300;
    const combine_fixture::result whole = build(sv, in);
    ASSERT_EQ(whole.rc, 0);
    // each stitch leaving a column is 128 long and goes out as two halves of 64
    EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), st_move(64, 0)), 4);
    EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), st_move(0, 64)), 4);
    const size_t page = (size_t)sysconf(_SC_PAGESIZE), n_all = whole.out.size();
    ASSERT_LE(n_all * 2, page);
    uint8_t* mem =
        (uint8_t*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);  // any write past the output faults
    // Tries each output size from one word up to the full stream, so the room runs out once at
    // every word, including between the two halves of a split stitch. A short output must fail and
    // yet hold the first n words of the whole stream; the full size alone succeeds.
    for (size_t n = 1; n <= n_all; n++) {
        uint16_t* out = (uint16_t*)(mem + page) - n;
        // A new source for each size, so that no build starts from requests recorded by an earlier
        // one.
        served room;
        room.files = sv.files;
        ASSERT_EQ(combine_fixture::build_into(room, in, out, n), n < n_all ? 200 : 0) << n;
        ASSERT_TRUE(std::equal(out, out + n, whole.out.begin())) << n << " words";
    }
    munmap(mem, 2 * page);
}

TEST_F(Combine, AnInputWithoutAnEndRecordStillEndsAndCompletes)
{
    std::vector<stitch> s;
    for (int i = 0; i < 170; i++)
        s.push_back({kind::stitch, 3, i % 2 ? 1 : -1});
    // 170 records take 510 bytes, and the two loose bytes fill up 512 behind the header of 512.
    // They are less than a record and must not turn into a stitch.
    std::string cut = dst_file(s, {false, false}) + std::string("\x01\x02", 2);  // 1,024 bytes
    ASSERT_EQ(cut.size(), 1024u);
    const std::string header_only = dst_file({}, {false, false});
    ASSERT_EQ(header_only.size(), 512u);
    const struct {
        const char* name;
        std::string file;
        size_t stitches;
        std::vector<std::string> requests;
    } rows[] = {
        {"CUT.DST", cut, 170, {"open 0", "read 0", "read 0", "complete 0", "over"}},
        {"HEAD.DST", header_only, 0, {"open 0", "read 0", "complete 0", "over"}},
    };
    for (const auto& row : rows) {
        served sv;
        sv.files = {{row.name, row.file}};
        combine_fixture::result r = build(sv, {input(row.name, row.file)});
        ASSERT_EQ(r.rc, 0) << row.name;
        // The builder adds the end word the file lacks, so even a header with no records gives one
        // word.
        ASSERT_EQ(r.out.size(), row.stitches + 1);
        EXPECT_EQ(r.out.back(), ST_END);
        EXPECT_EQ(sv.requests, row.requests) << row.name;
        // and through the real file: no file left open
        qv_test::write_file(std::string("/mnt/emb/") + row.name, row.file);
        combine_fixture::result f = build_files({input(row.name, row.file)});
        EXPECT_EQ(f.rc, 0);
        EXPECT_EQ(f.out, r.out);
        EXPECT_FALSE(design_file_is_open());
    }
    EXPECT_TRUE(qv_test::log_has("ends at its size 1024 without an end record"));
}

TEST_F(Combine, TheFileCallbackReadsInChunksAndReportsWhatItCannotOpen)
{
    const std::string f = dst_file(mixed_design());
    qv_test::write_file("/mnt/emb/CH.DST", f);
    // the path may already hold the name
    _COMBINE_FLOWER in = input("CH.DST", f);
    // The name must not be appended a second time here, or the open would fail.
    in.path = "/mnt/emb/CH.DST";
    combine_fixture::result r = build_files({in});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, decoded(f));
    // a file shorter than its recorded size fails the build and is closed
    _COMBINE_FLOWER longer = input("CH.DST", f);
    // The build reads up to the size in the record, not up to the end of the file, so it asks for
    // bytes that are not there.
    longer.file_size = (uint32_t)f.size() + 4096;
    EXPECT_EQ(build_files({longer}).rc, 200) << "a recorded size above the file's makes a read come short";
    EXPECT_FALSE(design_file_is_open());
    // The same mismatch from the other side: the record keeps the full size, while the stored file
    // is cut to 1500 bytes.
    qv_test::write_file("/mnt/emb/SHORT.DST", f.substr(0, 1500));
    _COMBINE_FLOWER shorter = input("SHORT.DST", f);
    EXPECT_EQ(build_files({shorter}).rc, 200);
    EXPECT_FALSE(design_file_is_open());
    _COMBINE_FLOWER missing = input("NONE.DST", f);
    EXPECT_EQ(build_files({missing}).rc, 200);
    // The log shows the path and the name apart as well as the joined name that was tried.
    EXPECT_TRUE(qv_test::log_has("buildembcallback DECODE_OPEN FAILED: path=[/mnt/emb/] name=[NONE.DST] "
                                 "open_name=[/mnt/emb/NONE.DST]"));
}
