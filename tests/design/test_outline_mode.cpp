// Outline mode: switching it on, the board's flag, the active design and
// track, the outline's own design record and needle colour, the outline's
// pictures and live track, and the mapping of the board's stitch onto it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "design/qv_embmemory.h"
#include "design/qv_outline_mode.h"
#include "machine/qv_macstate.h"
#include "machine/qv_palette.h"
#include "tests/common/test_root.h"
#include "tests/design/canvas_png.h"
#include "tests/design/design_fixture.h"

using design_fixture::mv;
using design_fixture::words;

namespace
{

// A 100 x 100 square of 2.0 mm stitches in two colours.
words square()
{
    words w;
    for (int i = 0; i < 5; i++)
        w.push_back(mv(20, 0));
    for (int i = 0; i < 5; i++)
        w.push_back(mv(0, 20));
    w.insert(w.end(), {ST_COLOR, mv(0, 0)});
    for (int i = 0; i < 5; i++)
        w.push_back(mv(-20, 0));
    for (int i = 0; i < 5; i++)
        w.push_back(mv(0, -20));
    w.push_back(ST_END);
    return w;
}

class OutlineMode : public testing::Test
{
protected:
    void SetUp() override
    {
        design_fixture::reset_all();
        Outline_InitContext();
        g_emb_param.change_color[0] = 180;  // needle 1 red
        g_emb_param.change_color[2] = 5;    // needle 3 blue
    }
    void load_square(uint8_t first_colour)
    {
        design_fixture::load(square());
        g_emb_info.color[0] = first_colour;
        g_emb_info.color[1] = 1;
        g_mac_state.update([](_MAC_STATE& m) { m.mac_state = MAC_STATE_STOP; });
    }
    void board_flag(uint8_t v)
    {
        g_mac_state.update([v](_MAC_STATE& m) { m.if_special = v; });
    }
};

int count(const uint32_t* canvas, uint32_t colour)
{
    int n = 0;
    for (int i = 0; i < CANVAS_PIXELS; i++)
        n += canvas[i] == colour;
    return n;
}

}  // namespace

TEST_F(OutlineMode, NoOutlineNoMode)
{
    EXPECT_FALSE(Outline_SetMode(true));
    EXPECT_TRUE(qv_test::log_has("[OUTLINE_FLOW] set mode: req=1 valid=0 enabled=0"));
    EXPECT_FALSE(Outline_IsEnabled());
    EXPECT_EQ(g_mac_state.get().if_special, 0);
    EXPECT_FALSE(Outline_RebuildFromCurrentDesign());  // no design loaded
    EXPECT_TRUE(qv_test::log_has("[OUTLINE_FLOW] rebuild abort: no file"));
    board_flag(1);  // the board's flag alone needs a valid outline
    EXPECT_FALSE(Outline_IsEnabled());
    EXPECT_EQ(Outline_GetActiveFileData(), MEM_FILE_START);
}

TEST_F(OutlineMode, RebuildGivesTheOutlineItsOwnRecordAndColour)
{
    load_square(3);
    ASSERT_TRUE(Outline_RebuildFromCurrentDesign());
    EXPECT_EQ(g_outline_ctx.stitch_count, 23u);  // approach, 20 runs, end word
    EXPECT_EQ(g_outline_ctx.stitch_bytes, 46u);
    const _EMB_BASE& b = g_outline_ctx.outline_info.emb_base;
    EXPECT_EQ(b.cur_colors, 1);
    EXPECT_EQ(b.src_colors, 1);
    EXPECT_EQ(b.memory_totle, 23u);
    EXPECT_EQ(b.cur_stitches, 23u);
    EXPECT_EQ(b.cur_xplusa, 100);  // the design's extents stay
    EXPECT_EQ(g_outline_ctx.outline_info.color[0], 3);
    EXPECT_EQ(g_outline_ctx.outline_info.color[1], 0);
    EXPECT_EQ(g_outline_ctx.outline_param.change_color[0], 5);  // needle 3's colour
    EXPECT_EQ(g_outline_ctx.outline_param.change_color[2], 0);
    EXPECT_TRUE(g_outline_preview_valid);
    EXPECT_GT(count(Outline_GetPreviewImageData(), OUTLINE_BASE_COLOR), 200);
    EXPECT_TRUE(qv_test::log_has("[OUTLINE_FLOW] rebuild end valid=1 stitches=23 bytes=46"));

    // a design whose colour sequence starts with 0
    load_square(0);
    ASSERT_TRUE(Outline_RebuildFromCurrentDesign());
    EXPECT_EQ(g_outline_ctx.outline_info.color[0], 1);
    EXPECT_EQ(g_outline_ctx.outline_param.change_color[0], 180);  // the design's entry 0
}

TEST_F(OutlineMode, TheModeOrTheBoardsFlagMakesTheOutlineActive)
{
    load_square(1);
    ASSERT_TRUE(Outline_RebuildFromCurrentDesign());
    EXPECT_FALSE(Outline_IsEnabled());
    EXPECT_EQ(Outline_GetActiveFileData(), MEM_FILE_START);
    EXPECT_EQ(Outline_GetActiveStitchTotal(), g_emb_info.emb_base.memory_totle);
    EXPECT_EQ(Outline_GetActiveTrack(), &g_emb_track);

    board_flag(1);
    EXPECT_TRUE(Outline_IsEnabled());
    EXPECT_EQ(Outline_GetActiveFileData(), g_outline_data);
    EXPECT_EQ(Outline_GetActiveStitchTotal(), 23u);
    EXPECT_EQ(Outline_GetActiveTrack(), Outline_GetTrack());
    board_flag(0);

    EXPECT_TRUE(Outline_SetMode(true));
    EXPECT_EQ(g_mac_state.get().if_special, 1);
    EXPECT_EQ(Outline_GetActiveFileData(), g_outline_data);
    // switching on draws the base map over the design's silhouette
    EXPECT_GT(count(MEM_MAIN_IMAGE_BASE, OUTLINE_BASE_COLOR), 200);
    EXPECT_FALSE(Outline_SetMode(false));
    EXPECT_EQ(g_mac_state.get().if_special, 0);
    EXPECT_FALSE(Outline_IsEnabled());
}

TEST_F(OutlineMode, BoardStitchMapsOntoTheOutline)
{
    g_emb_info.emb_base.memory_totle = 10000;
    g_outline_ctx.stitch_count = 400;
    struct row {
        uint32_t stitch, word;
    };
    const row rows[] = {{5000, 200}, {300, 300}, {401, 400}, {402, 400}, {10000, 400}, {0, 0}, {20000, 400}};
    for (const row& r : rows)
        EXPECT_EQ(outline_map_stitch_to_preview(r.stitch), r.word) << r.stitch;
    g_emb_info.emb_base.memory_totle = 0;  // a record from a file: no division by 0
    EXPECT_EQ(outline_map_stitch_to_preview(5000), 400u);
    g_outline_ctx.stitch_count = 0;
    EXPECT_EQ(outline_map_stitch_to_preview(5000), 0u);
}

TEST_F(OutlineMode, LiveOutlineFollowsTheBoardAndRedrawsWhenItGoesBack)
{
    load_square(3);
    ASSERT_TRUE(Outline_RebuildFromCurrentDesign());
    ASSERT_TRUE(Outline_SetMode(true));
    const uint32_t blue = Get216Color(5);
    const uint32_t total = g_emb_info.emb_base.memory_totle;  // 24 words: the board counts the design's
    Outline_RealtimeDisplayByMode(total, 5);
    EXPECT_EQ(Outline_GetTrack()->memnums, 23u);
    const int full = count(MEM_MAIN_IMAGE_BASE, blue);
    EXPECT_GT(full, 300);
    EXPECT_LT(Outline_GetTrack()->rect.left, Outline_GetTrack()->rect.right);
    EXPECT_EQ(g_emb_track.memnums, 0u);  // the normal track stays put

    ASSERT_TRUE(
        canvas_png::write_argb("outline_hoop_canvas", MEM_MAIN_IMAGE_BASE, CANVAS_W, CANVAS_H, 0x404850));
    Outline_RealtimeDisplayByMode(7, 5);  // back: the base map first, then up to word 7
    EXPECT_EQ(Outline_GetTrack()->memnums, 7u);
    const int part = count(MEM_MAIN_IMAGE_BASE, blue);
    EXPECT_GT(part, 0);
    EXPECT_LT(part, full / 2);
    EXPECT_GT(count(MEM_MAIN_IMAGE_BASE, OUTLINE_BASE_COLOR), 0);
}

TEST_F(OutlineMode, HoopPreviewShowsTheOutline)
{
    load_square(1);
    _EMB_FRAME& hoop = g_frame_param[g_mac_state.get().frame_type];
    hoop.x_size = 50;
    hoop.y_size = 50;
    ASSERT_TRUE(Outline_RebuildFromCurrentDesign());
    ASSERT_TRUE(Outline_SetMode(true));
    InitMemMoveImageBase();
    ASSERT_TRUE(
        canvas_png::write_argb("outline_hoop_preview", MEM_MAIN_MOVE_BASE, CANVAS_W, CANVAS_H, 0x404850));
    EXPECT_GT(count(MEM_MAIN_MOVE_BASE, OUTLINE_PREVIEW_COLOR),
              250);  // four edges of 79 pixels, the cross-hair over one corner
    EXPECT_GT(count(MEM_MAIN_MOVE_BASE, CROSS_WHITE), 30);
    Outline_SetMode(false);
    InitMemMoveImageBase();
    EXPECT_EQ(count(MEM_MAIN_MOVE_BASE, OUTLINE_PREVIEW_COLOR), 0);
}
