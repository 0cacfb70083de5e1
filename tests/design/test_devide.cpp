// Splitting a stored design: hand-made DST files in the test root decoded
// through the browser's file path, the parts written as new designs with
// their sidecars, the numbers, the colour counts, the preview and the
// thumbnails in the colour cycle, and the failures that leave nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "design/qv_devide.h"
#include "design/qv_devide_image.h"
#include "design/qv_emb_store.h"
#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "design/qv_stitch.h"
#include "design/qv_view_buffers.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;

namespace
{

const std::string k_emb = "/mnt/emb/";

// n stitches zigzagging along x, with a colour change before each index
// of colors.
std::vector<stitch> zigzag(int n, const std::vector<int>& colors = {})
{
    std::vector<stitch> s;
    for (int i = 0; i < n; i++)
        s.push_back({kind::stitch, i % 2 ? -30 : 30, i % 4 < 2 ? 2 : -2});
    for (int i : colors)
        s[i].k = kind::color;
    return s;
}

class Devide : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_emb_param.satincomplevel = 0;
        qv_test::make_dirs(k_emb);
        for (const std::string& f : files())
            unlink(qv_path(k_emb + f).c_str());
    }
    // Stores the design as ROSE.DST and decodes it for splitting.
    void load(const std::vector<stitch>& s)
    {
        const std::string file = dst_file(s);
        qv_test::write_file(k_emb + "ROSE.DST", file);
        ASSERT_EQ(devidebuildflowerhandle(k_emb.c_str(), "ROSE.DST", (uint32_t)file.size()), ERROR_NOTHING);
    }
    static std::vector<std::string> files()
    {
        std::vector<std::string> out;
        for (int n = 1; n <= 4; n++) {
            char name[32];
            snprintf(name, sizeof(name), "devide%04d.DST", n);
            out.push_back(name);
            out.push_back(std::string(name) + ".inf");
        }
        return out;
    }
    static std::vector<std::string> present()
    {
        std::vector<std::string> out;
        for (const std::string& f : files())
            if (access(qv_path(k_emb + f).c_str(), F_OK) == 0)
                out.push_back(f);
        return out;
    }
    static _EMB_INFO sidecar(const std::string& name) { return read_sidecar(k_emb + name + ".inf"); }
};

typedef std::vector<std::string> names;

// The moves of a DST file's records up to the end record.
std::vector<std::pair<int, int>> moves_of(const std::string& file)
{
    std::vector<std::pair<int, int>> out;
    for (size_t at = 512; at + 3 <= file.size() && (uint8_t)file[at + 2] != 0xF3; at += 3) {
        int16_t x, y;
        DstDecode((const uint8_t*)file.data() + at, &x, &y);
        out.push_back({x, y});
    }
    return out;
}

TEST_F(Devide, TenThousandMovesSplitAtFourThousandMakeTwoDesignsWithSidecars)
{
    const std::vector<stitch> s = zigzag(10000);
    load(s);
    EXPECT_EQ(s_devide_info.flw_info.st, 10001);
    s_devide_info.devide_stitches = 4000;
    ASSERT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NOTHING);
    EXPECT_EQ(present(),
              (names{"devide0001.DST", "devide0001.DST.inf", "devide0002.DST", "devide0002.DST.inf"}));
    const std::string one = qv_test::read_file(k_emb + "devide0001.DST");
    const std::string two = qv_test::read_file(k_emb + "devide0002.DST");
    EXPECT_EQ(one.size(), 12516u);
    EXPECT_EQ(two.size(), 18516u);
    EXPECT_EQ(one.substr(one.size() - 4), std::string("\x00\x00\xF3\x1A", 4));
    // the records are the design's moves, cut at the split point
    const auto m1 = moves_of(one), m2 = moves_of(two);
    ASSERT_EQ(m1.size(), 4000u);
    ASSERT_EQ(m2.size(), 6000u);
    for (int i : {0, 3999})
        EXPECT_EQ(m1[i], std::make_pair(s[i].x, s[i].y));
    for (int i : {0, 5999})
        EXPECT_EQ(m2[i], std::make_pair(s[4000 + i].x, s[4000 + i].y));
    EXPECT_EQ(one.substr(0, 20), "LA:                \r");
    EXPECT_NE(one.find("ST:   4001"), std::string::npos);
    EXPECT_NE(two.find("ST:   6001"), std::string::npos);
    const _EMB_INFO i1 = sidecar("devide0001.DST"), i2 = sidecar("devide0002.DST");
    EXPECT_STREQ(i1.filepath, "/mnt/emb/");
    EXPECT_STREQ(i1.filename, "devide0001.DST");
    EXPECT_EQ(i1.emb_base.mem_No, 1);
    EXPECT_EQ(i1.emb_base.filesize, 12516u);
    EXPECT_EQ(i2.emb_base.filesize, 18516u);
    EXPECT_EQ(i1.emb_base.cur_stitches, 4001u);
    EXPECT_EQ(i2.emb_base.src_stitches, 6001u);
    EXPECT_EQ(i1.emb_base.cur_xplusa, 30);
    EXPECT_EQ(i1.emb_base.cur_xnegative, 0);  // the zigzag never goes left of its start
    EXPECT_EQ(i1.emb_base.cur_yplusa, 4);
}

TEST_F(Devide, PartsTakeTheFirstFreeNumbersAndTheirOwnColourCounts)
{
    qv_test::write_file(k_emb + "devide0001.DST", "kept");
    qv_test::write_file(k_emb + "devide0003.DST", "kept too");
    // three colour changes before the split point, two after
    load(zigzag(100, {10, 20, 39, 60, 70}));
    s_devide_info.devide_stitches = 40;
    ASSERT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NOTHING);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0001.DST"), "kept");
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0003.DST"), "kept too");
    EXPECT_EQ(s_devide_info.flw_info.co, 6);
    EXPECT_EQ(s_devide_info.flw_info1.co, 4);
    EXPECT_EQ(s_devide_info.flw_info2.co, 3);
    EXPECT_EQ(sidecar("devide0002.DST").emb_base.cur_colors, 4);
    EXPECT_EQ(sidecar("devide0004.DST").emb_base.cur_colors, 3);
    EXPECT_NE(qv_test::read_file(k_emb + "devide0002.DST").find("CO:  4"), std::string::npos);
    EXPECT_EQ(moves_of(qv_test::read_file(k_emb + "devide0004.DST")).size(), 60u);
}

TEST_F(Devide, APointAtEitherEndOrNoTwoFreeNumbersSaveNothing)
{
    load(zigzag(50));
    for (int point : {0, 50, 51}) {
        s_devide_info.devide_stitches = point;
        EXPECT_FALSE(devide_point_inside(s_devide_info)) << point;
        EXPECT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NOTHING) << point;
        EXPECT_TRUE(present().empty()) << point;
    }
    // every number but 1000 taken: one free number is not enough
    for (int n = 1; n < 1000; n++) {
        char name[32];
        snprintf(name, sizeof(name), "devide%04d.DST", n);
        qv_test::write_file(k_emb + name, "x");
    }
    s_devide_info.devide_stitches = 25;
    EXPECT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NO_SPACE_IN_MEMORY);
    qv_test::write_file(k_emb + "devide1000.DST", "the last one");
    EXPECT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NO_SPACE_IN_MEMORY);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide1000.DST"), "the last one");
    EXPECT_FALSE(qv_test::log_has("devide1000.DST.inf"));
    for (int n = 1; n <= 1000; n++) {
        char name[32];
        snprintf(name, sizeof(name), "devide%04d.DST", n);
        unlink(qv_path(k_emb + name).c_str());
    }
}

TEST_F(Devide, AFailedSaveLeavesNoPartAndARepeatedSaveWorksFromTheDesign)
{
    load(zigzag(10000));
    s_devide_info.devide_stitches = 4000;
    // the second part (18,516 bytes) cannot be written whole
    bool result = true;
    ASSERT_TRUE(qv_test::with_file_size_limit(
        15000, [] { return builddevideembtoflash(&s_devide_info) == 0; }, &result));
    EXPECT_FALSE(result);
    EXPECT_TRUE(present().empty());
    ASSERT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NOTHING);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0001.DST").size(), 12516u);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0002.DST").size(), 18516u);
    // and once more from the same design: the next two numbers
    s_devide_info.devide_stitches = 9000;
    ASSERT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NOTHING);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0003.DST").size(), 512u + 3 * 9001 + 1);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0004.DST").size(), 512u + 3 * 1001 + 1);
}

TEST_F(Devide, ADesignLargerThanTheOutputImageIsRefusedBeforeAnythingIsWritten)
{
    // the output image holds the header and 5,242,709 records with the end
    // record and its closing byte
    for (uint32_t moves : {5242708u, 5242709u}) {
        std::vector<uint16_t> words(moves, st_move(1, 0));
        words.push_back(ST_END);
        _FLOWER_INFO info{};
        info.st = (int32_t)moves + 1, info.co = 1, info.xp = (int32_t)moves;
        durable_group group;
        const int rc =
            emb_store_add(group, "devide0001.DST", info, words.data(), words.data() + words.size());
        if (moves == 5242708u) {
            EXPECT_EQ(rc, ERROR_NOTHING);
            continue;  // dropped uncommitted: nothing stays
        }
        EXPECT_EQ(rc, ERROR_NO_SPACE_IN_MEMORY);
        EXPECT_TRUE(group.commit());  // nothing was added
    }
    EXPECT_TRUE(present().empty());
}

// The colour of the first design pixel of a canvas row, 0 when none.
uint32_t first_pixel(const uint32_t* canvas, int width, int row, int from = 0)
{
    for (int x = from; x < width; x++)
        if (canvas[row * width + x] != 0 && (canvas[row * width + x] >> 24) == 0xFF)
            return canvas[row * width + x];
    return 0;
}

// The preview pixel at (x, y) shows white, or the base colour with the
// shade its index map cell holds.
void expect_preview(int x, int y, uint32_t base, const std::string& what)
{
    const uint32_t px = MEM_DEVIDE_COMBINE_IMAGE_BASE[y * CANVAS_W + x];
    const uint16_t cell = MEM_DEVIDE_COMBINE_BASE1[(y - 6) * INDEX_MAP_W + (x - 6)];
    ASSERT_NE(cell, 0) << what;
    if (base == 0xFFFFFFFF)
        EXPECT_EQ(px, 0xFFFFFFFF) << what;
    else
        EXPECT_EQ(px, shaded_colour(base, (uint8_t)(cell >> 12))) << what;
}

TEST_F(Devide, PreviewShowsTheHighlightedPartInColourAndTheRestWhite)
{
    // one horizontal line: the first half one colour, the second another
    std::vector<stitch> s;
    for (int i = 0; i < 40; i++)
        s.push_back({i == 20 ? kind::color : kind::stitch, 50, 0});
    load(s);
    devide_keep_whole_design();
    const int row = 6 + 2 + 197;  // the line's row: centred in the map, under the canvas offset
    const uint32_t white = 0xFFFFFFFF, c0 = Get216Color(187), c1 = Get216Color(5);
    struct {
        int point, mode;
        uint32_t left, right;  // the line's colour near its start and near its end
    } cases[] = {
        {0, 0, white, white},  // nothing chosen yet: the whole design white
        {0, 1, c0, c1},
        {20, 0, c0, white},
        {20, 1, white, c1},
    };
    for (const auto& c : cases) {
        s_devide_info.devide_stitches = c.point;
        s_devide_info.devide_mode = (uint16_t)c.mode;
        devideembdrawmemory(&s_devide_info);
        InitMemDevideImageBase(&s_devide_info);
        const std::string what = std::to_string(c.point) + " " + std::to_string(c.mode);
        for (int dy : {-1, 0, 1}) {
            expect_preview(100, row + dy, c.left, what);
            expect_preview(500, row + dy, c.right, what);
        }
        EXPECT_EQ(MEM_DEVIDE_COMBINE_IMAGE_BASE[(row - 40) * CANVAS_W + 100], DEVIDE_BACKDROP)
            << "nothing off the line";
    }
}

TEST_F(Devide, ThumbnailDrawsColourBlocksInTheCycle)
{
    // sixteen colour blocks, each a line of its own row: the sixteenth
    // comes round to the cycle's first colour again
    std::vector<stitch> s;
    for (int b = 0; b < 16; b++) {
        s.push_back({b ? kind::color : kind::stitch, 0, -20});
        s.push_back({kind::stitch, 100, 0});
        s.push_back({kind::jump, -100, 0});
    }
    load(s);
    s_devide_info.devide_stitches = 47;
    ASSERT_EQ(builddevideembtoflash(&s_devide_info), ERROR_NOTHING);
    const _EMB_INFO info = sidecar("devide0001.DST");
    const uint32_t* thumb = reinterpret_cast<const uint32_t*>(info.image);
    std::vector<uint32_t> seen;
    for (int y = 0; y < 153; y++) {
        const uint32_t c = first_pixel(thumb, 125, y);
        if (c && (seen.empty() || seen.back() != c))
            seen.push_back(c);
    }
    ASSERT_EQ(seen.size(), 16u);
    for (int b = 0; b < 16; b++)
        EXPECT_EQ(seen[b], Get216Color(DEVIDE_COLOR_CYCLE[b % 15])) << b;
    const uint8_t cycle[15] = {187, 5, 30, 210, 71, 154, 6, 36, 69, 120, 129, 209, 215, 0, 198};
    EXPECT_EQ(memcmp(DEVIDE_COLOR_CYCLE, cycle, 15), 0);
}

}  // namespace
