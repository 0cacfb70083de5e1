// Loading a design for work: the inputs laid out from the design record,
// the area limit, and the build from a real file into the main buffer.
#include <gtest/gtest.h>

#include "design/qv_embdecode.h"
#include "design/qv_embmemory.h"
#include "design/qv_stitch.h"
#include "design/qv_workdesign.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "tests/common/test_root.h"
#include "tests/design/combine_fixture.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;

namespace
{

// InitEmbInfo fills a whole design record with defaults. The emb_base part is copied out by value
// before the record is freed, so the result stands on its own, and filesize is then taken from the
// bytes of the file under test.
_EMB_BASE base_of(const std::string& file)
{
    _EMB_INFO* info = new _EMB_INFO;
    InitEmbInfo(1, info);
    _EMB_BASE b = info->emb_base;
    delete info;
    b.filesize = (uint32_t)file.size();
    return b;
}

// The equality operator is what lets EXPECT_EQ compare single points and whole vectors of them.
struct xy {
    int32_t x, y;
    bool operator==(const xy& o) const { return x == o.x && y == o.y; }
};

// CombineCoorConvert changes the coordinates in place. They are parameters passed by value here,
// so the caller's numbers stay as they were. The record starts zeroed, so both rates have to be
// set before the call.
xy turned(int32_t x, int32_t y, uint8_t dir)
{
    _COMBINE_FLOWER f{};
    f.dir = dir;
    f.xrate = f.yrate = 100;
    CombineCoorConvert(&x, &y, &f);
    return {x, y};
}

}  // namespace

// The test point (10, 3) has two coordinates of different size, neither zero, so a mirror or a
// quarter turn always moves it to a different place and a wrong orientation cannot pass unnoticed.
TEST(WorkDesign, MirroredPairsTakeTheMirroredOrientation)
{
    // The table is its own inverse, as a mirror must be: 1 goes to 7 and 7 back to 1, 0 to 4 and 4
    // back to 0.
    const uint8_t left_right[8] = {4, 7, 6, 5, 0, 3, 2, 1};
    for (int type = 1; type <= 3; type++) {
        for (uint8_t dir = 0; dir < 8; dir++) {
            _EMB_BASE b = base_of("");
            b.repeat_type = (int8_t)type;
            b.direction = dir;
            b.xtransition = 500;
            b.ytransition = -200;
            _COMBINE_FLOWER in[4];
            ASSERT_EQ(work_design_inputs(b, "/mnt/emb/", "M.DST", FILE_DST, in, 4), 2);
            EXPECT_EQ(in[0].dir, dir);
            EXPECT_EQ(in[1].xspace, 500);
            EXPECT_EQ(in[1].yspace, -200);
            if (type == 1) {
                EXPECT_EQ(in[1].dir, left_right[dir]) << (int)dir;
            }
            // the second copy is the first mirrored: x (1), y (2) or both (3)
            const xy a = turned(10, 3, in[0].dir), m = turned(10, 3, in[1].dir);
            // The type works as two bits: bit 1 negates x, bit 2 negates y, and type 3 has both.
            // If the first copy turns the point to (10, 3), type 2 wants (10, -3) and type 3 wants
            // (-10, -3).
            const xy want = {type & 1 ? -a.x : a.x, type & 2 ? -a.y : a.y};
            EXPECT_EQ(m, want) << "type " << type << " dir " << (int)dir;
        }
    }
    EXPECT_EQ(work_design_mirror_dir(2, 1), 5) << "top-bottom";
    // Type 0 mirrors nothing, so the orientation comes back unchanged.
    EXPECT_EQ(work_design_mirror_dir(0, 5), 5);
    EXPECT_EQ(work_design_mirror_dir(1, 9), 9) << "an unknown orientation stays";
}

// With 3 copies across and 2 down, priority 0 steps x fastest and priority 1 steps y fastest. Copy
// 4, counted from 0, therefore lies at (100, 50) in the first case and at (200, 0) in the second.
TEST(WorkDesign, RepeatsAreLaidOutRowByRowOrColumnByColumn)
{
    const struct {
        uint8_t priority;
        std::vector<xy> starts;
    } rows[] = {
        {0, {{0, 0}, {100, 0}, {200, 0}, {0, 50}, {100, 50}, {200, 50}}},
        {1, {{0, 0}, {0, 50}, {100, 0}, {100, 50}, {200, 0}, {200, 50}}},
    };
    for (const auto& r : rows) {
        _EMB_BASE b = base_of("");
        b.xrepeat = 3;
        b.yrepeat = 2;
        b.xtransition = 100;
        b.ytransition = 50;
        b.prority_dir = r.priority;
        b.xrepair = 2;
        _COMBINE_FLOWER in[8];
        ASSERT_EQ(work_design_inputs(b, "/mnt/emb/", "R.DST", FILE_DSB, in, 8), 6);
        std::vector<xy> got;
        for (int i = 0; i < 6; i++) {
            got.push_back({in[i].xspace, in[i].yspace});
            EXPECT_EQ(in[i].file_type, FILE_DSB);
            EXPECT_EQ(in[i].repair, 2);
        }
        EXPECT_EQ(got, r.starts) << "priority " << (int)r.priority;
        // Six copies do not fit in five places. The answer is 0, not a shortened list, so a caller
        // has to take 0 as a failure.
        EXPECT_EQ(work_design_inputs(b, "/mnt/emb/", "R.DST", FILE_DST, in, 5), 0)
            << "more than there is room for";
    }
}

// The reach is the spacing times (repeats - 1) plus the extent on the side the copies move
// towards, and 30000 units of 0.1 mm is the last value allowed. Three copies at -10000 with a
// negative extent of 10001 give 20000 + 10001 = 30001, one too many.
TEST(WorkDesign, TheRepeatLayoutStaysWithinThreeMetres)
{
    const struct {
        uint8_t repeats;
        int16_t transition;
        uint16_t plus, negative;
        bool ok;
    } rows[] = {
        {1, 0, 0, 30000, true},       {1, 0, 0, 30001, false},  // without a spacing the negative side counts
        {1, 0, 30001, 0, true},       {2, 15000, 15000, 0, true},      {2, 15000, 15001, 0, false},
        {3, -10000, 0, 10001, false}, {3, -10000, 30000, 10000, true}, {3, 10000, 10001, 0, false},
        {3, 10000, 10000, 0, true},
    };
    for (const auto& r : rows) {
        // Each row is run once on x and once on y, with the other axis left at its defaults, so
        // both axes must obey the same limit.
        for (bool on_x : {true, false}) {
            _EMB_BASE b = base_of("");
            (on_x ? b.xrepeat : b.yrepeat) = r.repeats;
            (on_x ? b.xtransition : b.ytransition) = r.transition;
            (on_x ? b.src_xplusa : b.src_yplusa) = r.plus;
            (on_x ? b.src_xnegative : b.src_ynegative) = r.negative;
            EXPECT_EQ(work_design_area_ok(b), r.ok) << (on_x ? "x " : "y ") << (int)r.repeats << " x "
                                                    << r.transition << " + " << r.plus << "/" << r.negative;
        }
    }
}

TEST(WorkDesign, BuildsARepeatedDesignIntoTheMainBuffer)
{
    g_emb_param.satincomplevel = 0;
    const std::string f = dst_file({{kind::stitch, 30, 0}, {kind::stitch, 0, 20}, {kind::jump, -10, 5}});
    qv_test::write_file("/mnt/emb/R.DST", f);
    _EMB_BASE b = base_of(f);
    b.xrepeat = 2;
    b.yrepeat = 2;
    b.xtransition = 400;
    b.ytransition = 300;
    ASSERT_EQ(work_design_build("/mnt/emb/", "R.DST", &b), 0u);
    EXPECT_EQ(b.cur_colors, 4);
    // The design reaches 30 to the right and 20 + 5 = 25 up. The second column adds 400 and the
    // second row 300, which gives 430 and 325.
    EXPECT_EQ(b.cur_xplusa, 430);
    EXPECT_EQ(b.cur_yplusa, 325);
    const std::vector<uint16_t> w(MEM_FILE_START, MEM_FILE_START + b.memory_totle);
    EXPECT_EQ(w.back(), ST_END);
    // each copy's first stitch ends 30 to the right of its own start
    std::vector<combine_fixture::point> p = combine_fixture::positions(w);
    std::vector<xy> firsts = {{0, 0}};  // the first copy starts at the origin
    // Writing the bound as i + 1 < size keeps the loop from wrapping round when there are no
    // points, since size() is unsigned.
    for (size_t i = 0; i + 1 < p.size(); i++)
        if (p[i + 1].x - p[i].x == 30 && p[i + 1].y == p[i].y)
            firsts.push_back({p[i].x, p[i].y});  // the point before a copy's first stitch
    EXPECT_EQ(firsts, (std::vector<xy>{{0, 0}, {400, 0}, {0, 300}, {400, 300}}));
    // the wrong kind of file, a layout too large
    EXPECT_EQ(work_design_build("/mnt/emb/", "R.TXT", &b), (uint32_t)ERROR_ILLEGAL_FILE);
    // The spacing alone is now over the limit of 30000, whatever the size of the design.
    b.xtransition = 30001;
    EXPECT_EQ(work_design_build("/mnt/emb/", "R.DST", &b), (uint32_t)ERROR_FILE_AREA_LIMIT);
}

TEST(WorkDesign, SelectingForWorkPlacesTheDesignInTheCurrentHoop)
{
    const std::string f = dst_file({{kind::stitch, 5, 5}});
    qv_test::write_file("/mnt/emb/P.DST", f);
    g_mac_state.update([](_MAC_STATE& s) {
        s.frame_type = PARAM_FRAME_A;
        s.abs_frame_x = 123;
        s.abs_frame_y = -45;
    });
    g_frame_param[PARAM_FRAME_A].x_center = 10;
    g_frame_param[PARAM_FRAME_A].y_center = 5;
    g_frame_param[PARAM_FRAME_A].y_size = 300;
    _EMB_BASE b = base_of(f);
    ASSERT_EQ(work_design_select("/mnt/emb/", "P.DST", &b), 0u);
    EXPECT_EQ(b.if_start, 1);
    EXPECT_EQ(b.xstart, 123);
    EXPECT_EQ(b.ystart, -45);
    EXPECT_EQ(b.xoffset, 100);
    // The hoop's centre is scaled by ten, so 10 becomes an x offset of 100 and 5 adds 50 here. The
    // sum is 1500 + 50 - 40 = 1510.
    EXPECT_EQ(b.yoffset, 300 * 5 + 50 - 40);
    EXPECT_EQ(b.if_offset, 1);
    // The same record is used again, with if_start already 1. The new frame position of 999 must
    // not replace xstart, while the offsets are worked out afresh for the other hoop and become 0.
    g_mac_state.update([](_MAC_STATE& s) {
        s.frame_type = PARAM_FRAME_OTHER;
        s.abs_frame_x = 999;
    });
    ASSERT_EQ(work_design_select("/mnt/emb/", "P.DST", &b), 0u);
    EXPECT_EQ(b.xstart, 123) << "the start point is kept once set";
    EXPECT_EQ(b.xoffset, 0);
    EXPECT_EQ(b.yoffset, 0);
}
