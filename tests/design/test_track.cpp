// The hoop canvas and the live sewing track: scale and offsets, drawing
// forwards in thread colours and back in grey, the limits per call, the
// run states and the outline flag that stop it, the sewn time it feeds,
// the rebuild with its replay, and the hoop preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "design/qv_embdecode.h"
#include "design/qv_embdraw.h"
#include "design/qv_embmemory.h"
#include "design/qv_embtime.h"
#include "design/qv_track.h"
#include "design/qv_work_time.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_palette.h"
#include "tests/design/canvas_png.h"
#include "tests/design/design_fixture.h"
#include "tests/design/dst_fixture.h"

using design_fixture::mv;
using design_fixture::words;

namespace
{

const uint32_t RED = 0xFFFF0000, BLUE = 0xFF0000FF, GREEN = 0xFF00FF00;
const uint8_t PAL_RED = 180, PAL_BLUE = 5, PAL_GREEN = 30;  // palette indexes

// 200 x 100: two stitches right, a colour change, down, back left.
const words s_design = {mv(100, 0), mv(100, 0), ST_COLOR, mv(0, 0), mv(0, -100), mv(-100, 0), ST_END};

int s_redraws = 0;

class Track : public testing::Test
{
protected:
    void SetUp() override
    {
        design_fixture::reset_all();
        g_emb_param.change_color[0] = PAL_RED;  // needle 1
        g_emb_param.change_color[1] = PAL_BLUE;
        g_emb_param.change_color[2] = PAL_GREEN;
        g_emb_param.stitchnumber = 2;  // three needles
        s_redraws = 0;
        g_p_work_image_redraw = [] { s_redraws++; };
        g_output_sci.cmd_type = LINK_READY;
    }
    void TearDown() override
    {
        g_p_work_image_redraw = nullptr;
        g_output_sci.cmd_type = LINK_IDLE;
    }

    // A design drawn with 1-pixel lines (the maker's format), needles 1, 2.
    void load(const words& w, const char* name = "PLAIN.QVP")
    {
        design_fixture::load(w, name);
        g_emb_info.color[0] = 1;
        g_emb_info.color[1] = 2;
        run_state(MAC_STATE_STOP);
        InitTrackParam();
        memset(MEM_MAIN_IMAGE_BASE, 0, CANVAS_BYTES);
    }
    void run_state(uint8_t s)
    {
        g_mac_state.update([s](_MAC_STATE& m) { m.mac_state = s; });
    }
    uint32_t at(POINT design_point) const
    {
        const POINT p = track_to_canvas(g_emb_track, design_point);
        return MEM_MAIN_IMAGE_BASE[p.y * CANVAS_W + p.x];
    }
    // the middle of the segment between two design points
    uint32_t mid(POINT a, POINT b) const { return at({(a.x + b.x) / 2, (a.y + b.y) / 2}); }
    uint32_t stitches_sewn() const
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < EMB_TIME_BUCKETS; i++)
            n += EmbTimeBucket(&g_emb_time_work, i)->sti;
        return n;
    }
};

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(Track, ScaleAndOffsetsFitTheDesignInTheCanvas)
{
    struct row {
        int w, h;
        uint32_t rate;
        int16_t sx, sy;
    };
    const row rows[] = {
        {1000, 500, 622854, 6, 55},
        {200, 100, 3114270, 6, 55},
        {0, 0, 394u << 20, 106, 6},  // a zero-size record from a file: taken as 1 x 1, no division by 0
        {0, 300, 394u << 20, 106, 6},
    };
    for (const row& r : rows) {
        InitEmbInfo(1, &g_emb_info);
        g_emb_info.emb_base.cur_xplusa = (uint16_t)(r.w / 2);
        g_emb_info.emb_base.cur_xnegative = (uint16_t)(r.w - r.w / 2);
        g_emb_info.emb_base.cur_yplusa = (uint16_t)r.h;
        InitTrackParam();
        EXPECT_EQ(g_emb_track.x_rate, r.rate) << r.w << "x" << r.h;
        EXPECT_EQ(g_emb_track.y_rate, r.rate) << r.w << "x" << r.h;
        EXPECT_EQ(g_emb_track.screenxfloat, r.sx) << r.w << "x" << r.h;
        EXPECT_EQ(g_emb_track.screenyfloat, r.sy) << r.w << "x" << r.h;
        EXPECT_EQ(g_emb_track.memaddr, MEM_MAIN_IMAGE_BASE);
        EXPECT_EQ(g_emb_track.dataaddr, MEM_FILE_START);
    }
}

TEST_F(Track, ForwardsInThreadColoursAndBackInGrey)
{
    load(s_design);
    RealtimeDisplayTrack(6, 255);
    EXPECT_EQ(g_emb_track.memnums, 6u);
    EXPECT_EQ(g_emb_track.needles, 6u);  // five moves and the end word
    EXPECT_EQ(g_emb_info.emb_count.stitch_count, 6u);
    EXPECT_EQ(g_emb_track.color, 1);
    EXPECT_EQ(g_emb_track.curpoint.x, 100);
    EXPECT_EQ(g_emb_track.curpoint.y, 100);  // y grows downwards
    EXPECT_EQ(mid({0, 0}, {100, 0}), RED);
    EXPECT_EQ(mid({100, 0}, {200, 0}), RED);
    EXPECT_EQ(mid({200, 0}, {200, 100}), BLUE);
    EXPECT_EQ(mid({200, 100}, {100, 100}), BLUE);
    EXPECT_EQ(stitches_sewn(), 4u);              // the zero move adds nothing
    EXPECT_FLOAT_EQ(g_emb_work_time_sec, 1.0f);  // four 10 mm stitches at 360 a minute
    const POINT a = track_to_canvas(g_emb_track, {0, 0}), b = track_to_canvas(g_emb_track, {200, 100});
    EXPECT_TRUE(same_rect(g_emb_track.rect, {a.x - 1, a.y - 1, b.x + 1, b.y + 1}));
    EXPECT_EQ(s_redraws, 0);

    // back to word 1: the last three stitches turn grey, the colour drops
    RealtimeDisplayTrack(1, 255);
    EXPECT_EQ(g_emb_track.memnums, 1u);
    EXPECT_EQ(g_emb_track.needles, 1u);
    EXPECT_EQ(g_emb_track.color, 0);
    EXPECT_EQ(g_emb_track.curpoint.x, 100);
    EXPECT_EQ(g_emb_track.curpoint.y, 0);
    EXPECT_EQ(mid({100, 0}, {200, 0}), TRACK_BACK_COLOR);
    EXPECT_EQ(mid({200, 0}, {200, 100}), TRACK_BACK_COLOR);
    EXPECT_EQ(TRACK_BACK_COLOR, 0xFFE5E8EDu);
    EXPECT_EQ(mid({0, 0}, {100, 0}), RED);
    EXPECT_EQ(stitches_sewn(), 1u);
    EXPECT_EQ(g_emb_info.emb_count.stitch_count, 6u);  // never counted down
    EXPECT_EQ(s_redraws, 1);

    // forwards again: the stitch after the colour change is blue again
    RealtimeDisplayTrack(5, 255);
    EXPECT_EQ(mid({100, 0}, {200, 0}), RED);
    EXPECT_EQ(mid({200, 0}, {200, 100}), BLUE);
}

TEST_F(Track, EachCallHandlesAtMostCyclesPlusOneWords)
{
    load(s_design);
    RealtimeDisplayTrack(6, 2);
    EXPECT_EQ(g_emb_track.memnums, 3u);
    RealtimeDisplayTrack(6, 2);
    EXPECT_EQ(g_emb_track.memnums, 6u);
    RealtimeDisplayTrack(6, 2);  // nothing left: the changed area is empty
    EXPECT_TRUE(same_rect(g_emb_track.rect, TRACK_RECT_EMPTY));
    RealtimeDisplayTrack(100, TRACK_NO_LIMIT);  // never past the end word
    EXPECT_EQ(g_emb_track.memnums, 6u);
    EXPECT_EQ(g_mac_state.get().mac_state, MAC_STATE_STOP);
    // at the end word with the link lost the design counts as finished
    g_output_sci.cmd_type = LINK_LOST;
    RealtimeDisplayTrack(100, TRACK_NO_LIMIT);
    EXPECT_EQ(g_mac_state.get().mac_state, MAC_STATE_FINISHED);
}

TEST_F(Track, NothingIsDrawnWhileTheBoardCannotSew)
{
    struct row {
        const char* what;
        uint8_t run_state;
        uint8_t special;
        uint16_t mem_No;
    };
    const row rows[] = {
        {"preparing", MAC_STATE_PREPARE, 0, 1},
        {"ready to embroider", MAC_STATE_READY, 0, 1},
        {"outline flag", MAC_STATE_STOP, 1, 1},
        {"no design", MAC_STATE_STOP, 0, 0},
    };
    for (const row& r : rows) {
        load(s_design);
        g_emb_info.emb_base.mem_No = r.mem_No;
        g_mac_state.update([&](_MAC_STATE& m) {
            m.mac_state = r.run_state;
            m.if_special = r.special;
        });
        RealtimeDisplayTrack(6, 255);
        EXPECT_EQ(g_emb_track.memnums, 0u) << r.what;
        for (int i = 0; i < CANVAS_PIXELS; i++)
            ASSERT_EQ(MEM_MAIN_IMAGE_BASE[i], 0u) << r.what;
    }
}

TEST_F(Track, StitchColourFollowsTheColourSequence)
{
    struct row {
        const char* what;
        std::vector<uint8_t> seq;
        uint32_t first, second;
    };
    const row rows[] = {
        {"needles 2 then 3", {2, 3}, BLUE, GREEN},
        {"sequence shorter than the colours", {3}, GREEN, GREEN},
        {"a laser segment first: needle slot by colour", {0xF7, 2}, RED, BLUE},
        {"needle 0 first", {0x80, 2}, RED, BLUE},
        {"an empty sequence", {}, RED, BLUE},
    };
    for (const row& r : rows) {
        load(s_design);
        memset(g_emb_info.color, 0, sizeof(g_emb_info.color));
        std::copy(r.seq.begin(), r.seq.end(), g_emb_info.color);
        RealtimeDisplayTrack(6, TRACK_NO_LIMIT);
        EXPECT_EQ(mid({0, 0}, {100, 0}), r.first) << r.what;
        EXPECT_EQ(mid({200, 0}, {200, 100}), r.second) << r.what;
    }
}

TEST_F(Track, RebuildReplaysColourToTheStopStitchAndGreyBack)
{
    load(s_design);
    const emb_extent ext = {200, 0, 0, 100};
    emb_draw_index_maps(MEM_FILE_START, (uint32_t)s_design.size(), ext, 0);
    g_mac_state.update([](_MAC_STATE& m) {
        m.mac_state = MAC_STATE_RUNNING;
        m.stop_stitch = 6;
        m.cur_stitch = 1;
    });
    InitMemMainImageBase();
    EXPECT_EQ(g_emb_track.memnums, 1u);
    EXPECT_EQ(mid({0, 0}, {100, 0}), RED);
    EXPECT_EQ(mid({100, 0}, {200, 0}), TRACK_BACK_COLOR);
    EXPECT_EQ(mid({200, 100}, {100, 100}), TRACK_BACK_COLOR);
    EXPECT_EQ(MEM_MAIN_IMAGE_BASE[13 * CANVAS_W + 300], GRID_COLOR);
    // the track lies exactly on the silhouette: sewn once, it covers it all
    int covered = 0;
    for (int r = 0; r < INDEX_MAP_H; r++)
        for (int c = 0; c < INDEX_MAP_W; c++)
            if (MEM_EMB_IMAGE_BASE[r * INDEX_MAP_W + c]) {
                const uint32_t px = MEM_MAIN_IMAGE_BASE[(r + 6) * CANVAS_W + c + 6];
                ASSERT_TRUE(px == RED || px == TRACK_BACK_COLOR) << c << "," << r;
                covered++;
            }
    EXPECT_GT(covered, 500);
    EXPECT_EQ(stitches_sewn(), 1u);

    // running, the board reports a stitch before the track: rebuild
    s_redraws = 0;
    g_emb_track.memnums = 5;
    RealtimeDisplayTrack(1, 5);
    EXPECT_EQ(g_emb_track.memnums, 1u);
    EXPECT_GE(s_redraws, 1);

    // stopped after the first stitch: the rest shows as silhouette
    g_mac_state.update([](_MAC_STATE& m) {
        m.mac_state = MAC_STATE_STOP;
        m.stop_stitch = m.cur_stitch = 1;
    });
    InitMemMainImageBase();
    EXPECT_EQ(mid({0, 0}, {100, 0}), RED);
    EXPECT_EQ(mid({100, 0}, {200, 0}), SILHOUETTE_COLOR);
    EXPECT_EQ(mid({200, 0}, {200, 100}), SILHOUETTE_COLOR);
}

// Each stitch the board sews counts once for the design: a rebuild draws
// the sewn part again without counting it, but counts what the board sewed
// while the track was not drawn; after going back, stitches sewn again
// count again.
TEST_F(Track, TheDesignsStitchesCountOncePerStitchSewn)
{
    load(s_design);
    const emb_extent ext = {200, 0, 0, 100};
    emb_draw_index_maps(MEM_FILE_START, (uint32_t)s_design.size(), ext, 0);
    const auto at_word = [](uint8_t state, uint32_t word) {
        g_mac_state.update([=](_MAC_STATE& m) {
            m.mac_state = state;
            m.cur_stitch = word;
            m.stop_stitch = 0;
        });
    };
    struct step {
        const char* what;
        uint8_t state;
        uint32_t word;
        bool rebuild;    // else the live track follows the word
        uint32_t track;  // the word the track stands on then
        uint32_t counted;
    };
    const step steps[] = {
        {"sewn up to the colour change", MAC_STATE_RUNNING, 3, false, 3, 2},
        {"stopped, drawn again", MAC_STATE_STOP, 3, true, 3, 2},
        {"waiting after the stop, drawn without the track", MAC_STATE_READY, 3, true, 0, 2},
        {"started again, drawn", MAC_STATE_RUNNING, 3, true, 3, 2},
        {"sewn to the end meanwhile, then drawn", MAC_STATE_FINISHED, 6, true, 6, 6},
        {"the end drawn again", MAC_STATE_FINISHED, 6, true, 6, 6},
        {"the end drawn again, live", MAC_STATE_FINISHED, 6, false, 6, 6},
        {"back to the first stitch", MAC_STATE_STOP, 1, false, 1, 6},
        {"sewn again to the end", MAC_STATE_RUNNING, 6, false, 6, 11},
        {"back to the start by the origin key, drawn", MAC_STATE_READY, 0, true, 0, 11},
        {"started, drawn", MAC_STATE_RUNNING, 0, true, 0, 11},
        {"sewn once more", MAC_STATE_RUNNING, 6, false, 6, 17},
    };
    for (const step& s : steps) {
        at_word(s.state, s.word);
        if (s.rebuild)
            InitMemMainImageBase();
        else
            RealtimeDisplayTrack(s.word, TRACK_NO_LIMIT);
        EXPECT_EQ(g_emb_track.memnums, s.track) << s.what;
        EXPECT_EQ(g_emb_info.emb_count.stitch_count, s.counted) << s.what;
    }
}

TEST_F(Track, HoopPreviewPlacesTheDesignInTheHoop)
{
    load(s_design);
    _EMB_FRAME& hoop = g_frame_param[g_mac_state.get().frame_type];
    hoop.x_size = 100;  // mm
    hoop.y_size = 50;
    emb_draw_index_maps(MEM_FILE_START, (uint32_t)s_design.size(), {200, 0, 0, 100}, 0);
    InitMemMoveImageBase();
    std::set<uint32_t> colours;
    for (int i = 0; i < CANVAS_PIXELS; i++)
        if (MEM_MAIN_MOVE_BASE[i] >> 24 == 0xFF)
            colours.insert(MEM_MAIN_MOVE_BASE[i]);
    EXPECT_EQ(colours, (std::set<uint32_t>{RED, BLUE}));
    // cross-hair at the needle: hoop 596 x 298 on screen, centred
    const int cx = 0 + 298 + 1 + 6, cy = 49 + 149 + 1 + 6;
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[(cy + 1) * CANVAS_W + cx], CROSS_WHITE);
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[cy * CANVAS_W + cx - 20], CROSS_BLACK);
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[(cy - 20) * CANVAS_W + cx + 1], CROSS_BLACK);
    // the design's first stitch runs right from the needle
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[(cy + 1) * CANVAS_W + cx + 30], RED);

    // the frame moved 10 mm right and 5 mm up: the design follows
    g_mac_state.update([](_MAC_STATE& m) {
        m.abs_frame_x = 100;
        m.abs_frame_y = 50;
    });
    InitMemMoveImageBase();
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[(cy + 1 - 29) * CANVAS_W + cx + 59], CROSS_WHITE);
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[(cy + 1 - 29) * CANVAS_W + cx + 59 + 30], RED);

    // sewn to its end: the frame travelled 10 mm right and 10 mm down along
    // the design, which stays where it was sewn; the needle is at its end
    std::vector<uint32_t> placed(MEM_MAIN_MOVE_BASE, MEM_MAIN_MOVE_BASE + CANVAS_PIXELS);
    g_mac_state.update([](_MAC_STATE& m) {
        m.mac_state = MAC_STATE_FINISHED;
        m.cur_stitch = 6;
        m.abs_frame_x = 100 + 100;
        m.abs_frame_y = 50 - 100;
    });
    InitMemMoveImageBase();
    int moved = 0, kept = 0;
    for (int i = 0; i < CANVAS_PIXELS; i++) {
        if (placed[i] >> 24 == 0xFE || MEM_MAIN_MOVE_BASE[i] >> 24 == 0xFE)
            continue;  // grid and the two cross-hairs
        moved += placed[i] != MEM_MAIN_MOVE_BASE[i];
        kept += placed[i] >> 24 == 0xFF;
    }
    EXPECT_EQ(moved, 0) << "design pixels that moved after the end";
    EXPECT_GT(kept, 100);
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[(cy + 29 + 1) * CANVAS_W + cx + 119], CROSS_WHITE)
        << "the needle at the design's last stitch";
    g_mac_state.update([](_MAC_STATE& m) {
        m.mac_state = MAC_STATE_STOP;
        m.cur_stitch = 0;
    });

    // a design wider than its hoop shows whole, at the scale of the larger
    // of the two (its map is drawn at that scale), beside a smaller hoop
    hoop.x_size = 10;
    g_mac_state.update([](_MAC_STATE& m) { m.abs_frame_x = m.abs_frame_y = 0; });
    emb_draw_index_maps(MEM_FILE_START, (uint32_t)s_design.size(), {200, 0, 0, 100}, 0);
    InitMemMoveImageBase();
    const float scale = 396.0f / 500;  // spans 200 x 500 (0.1 mm): the hoop's height sets it
    const int hoop_w = (int)(100 * scale), hoop_left = (597 - hoop_w - 1) / 2 + 6;
    const int needle_x = (int)((597 - hoop_w - 1) / 2 + hoop_w / 2.0f + 1.0f + 6);
    std::set<uint32_t> outside;
    for (int i = 0; i < CANVAS_PIXELS; i++)
        if (MEM_MAIN_MOVE_BASE[i] >> 24 == 0xFF && i % CANVAS_W > hoop_left + hoop_w + 2)
            outside.insert(MEM_MAIN_MOVE_BASE[i]);
    EXPECT_EQ(outside, (std::set<uint32_t>{RED, BLUE})) << "the part right of the hoop is drawn";
    int right = 0;
    for (int x = 0; x < CANVAS_W; x++)
        for (int y = 0; y < CANVAS_H; y++)
            if (MEM_MAIN_MOVE_BASE[y * CANVAS_W + x] == BLUE)
                right = std::max(right, x);
    EXPECT_NEAR(right, needle_x + 200 * scale, 3) << "to its far end, 20 mm right of the needle";
}

TEST_F(Track, HoopPreviewShadesTheEdgesOfStitches)
{
    load(s_design);
    _EMB_FRAME& hoop = g_frame_param[g_mac_state.get().frame_type];
    hoop.x_size = 100;
    hoop.y_size = 50;
    emb_draw_index_maps(MEM_FILE_START, (uint32_t)s_design.size(), {200, 0, 0, 100}, 1);
    InitMemMoveImageBase();
    std::set<uint32_t> colours;
    for (int i = 0; i < CANVAS_PIXELS; i++)
        if (MEM_MAIN_MOVE_BASE[i] >> 24 == 0xFF)
            colours.insert(MEM_MAIN_MOVE_BASE[i]);
    EXPECT_TRUE(colours.count(RED) && colours.count(BLUE));
    EXPECT_TRUE(colours.count(0xFF9F0000));  // the outermost step of a red ramp
    EXPECT_TRUE(colours.count(0xFF00009F));
}

namespace
{

// A two-colour flower made as a DST file: a ring of satin petals, a colour
// change, a zigzag-filled centre.
std::string flower_dst()
{
    using dst_fixture::kind;
    std::vector<dst_fixture::stitch> s;
    int x = 0, y = 0;
    auto go = [&](kind k, int tx, int ty) {
        while (x != tx || y != ty) {
            const int dx = std::max(-60, std::min(60, tx - x)), dy = std::max(-60, std::min(60, ty - y));
            s.push_back({k, dx, dy});
            x += dx;
            y += dy;
            k = kind::stitch;
        }
    };
    for (int a = 0; a < 360; a += 6) {
        const double r = 300 + 120 * std::cos(a * 5 * M_PI / 180);  // five petals
        const double t = a * M_PI / 180;
        go(kind::stitch, (int)(r * std::cos(t)), (int)(r * std::sin(t)));
        go(kind::stitch, (int)(0.4 * r * std::cos(t + 0.05)), (int)(0.4 * r * std::sin(t + 0.05)));
    }
    s.push_back({kind::color, 0, 0});
    for (int row = -100; row <= 100; row += 8) {
        go(kind::stitch, -100, row);
        go(kind::stitch, 100, row + 4);
    }
    return dst_fixture::dst_file(s);
}

}  // namespace

TEST_F(Track, GeneratedDesignRendersToPictures)
{
    const std::string file = flower_dst();
    _FLOWER_INFO head;
    ASSERT_EQ(JudgeDstDsbHead((const uint8_t*)file.data(), &head), 1);
    const long n = read_design_image(FILE_DST, (const uint8_t*)file.data(), (uint32_t)file.size(),
                                     MEM_FILE_START, MEM_FILE_START_WORDS);
    ASSERT_GT(n, 100);
    words w(MEM_FILE_START, MEM_FILE_START + n);
    load(w, "FLOWER.DST");  // shaded stitches
    const design_fixture::extent e = design_fixture::extent_of(w);
    EXPECT_EQ(e.xp, head.xp);
    EXPECT_EQ(e.yn, head.yn);
    _EMB_FRAME& hoop = g_frame_param[g_mac_state.get().frame_type];
    hoop.x_size = 150;
    hoop.y_size = 100;
    _COMBINE_INFO built;  // as the design builder leaves its summary
    InitCombineInfo(&built, MEM_FILE_START, MEM_FILE_START_SIZE);
    built.complete_emb_info.memory_totle = (uint32_t)n;
    built.complete_emb_info.xplusa = (uint16_t)head.xp;
    built.complete_emb_info.xnegative = (uint16_t)head.xn;
    built.complete_emb_info.yplusa = (uint16_t)head.yp;
    built.complete_emb_info.ynegative = (uint16_t)head.yn;
    buildembdrawmemory(&built, 1);
    // sewn to two thirds, then moved back to one half
    g_mac_state.update([&](_MAC_STATE& m) {
        m.stop_stitch = (uint32_t)(n * 2 / 3);
        m.cur_stitch = (uint32_t)(n / 2);
    });
    InitMemMainImageBase();
    InitMemMoveImageBase();
    ASSERT_TRUE(canvas_png::write_argb("hoop_canvas", MEM_MAIN_IMAGE_BASE, CANVAS_W, CANVAS_H, 0x404850));
    ASSERT_TRUE(canvas_png::write_argb("hoop_preview", MEM_MAIN_MOVE_BASE, CANVAS_W, CANVAS_H, 0x404850));
    ASSERT_TRUE(
        canvas_png::write_index_map("track_map", MEM_EMB_IMAGE_BASE, INDEX_MAP_W, INDEX_MAP_H, INDEX_MAP_W));
    FILE* png = fopen(canvas_png::path_of("hoop_canvas").c_str(), "rb");
    ASSERT_NE(png, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(fread(sig, 1, 8, png), 8u);
    fclose(png);
    EXPECT_EQ(memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);

    // every sewn pixel (opaque) lies on the track map, shifted by 6
    int sewn = 0, grey = 0, silhouette = 0, red = 0;
    for (int y = 0; y < CANVAS_H; y++)
        for (int x = 0; x < CANVAS_W; x++) {
            const uint32_t px = MEM_MAIN_IMAGE_BASE[y * CANVAS_W + x];
            silhouette += px == SILHOUETTE_COLOR;
            grey += px == TRACK_BACK_COLOR;
            red += px == RED;
            if (px >> 24 == 0xFF) {
                sewn++;
                ASSERT_TRUE(x >= 6 && y >= 6 && MEM_EMB_IMAGE_BASE[(y - 6) * INDEX_MAP_W + x - 6] != 0)
                    << x << "," << y;
            }
        }
    EXPECT_GT(sewn, 1000);
    EXPECT_GT(grey, 100);
    EXPECT_GT(red, 100);
    EXPECT_GT(silhouette, 100);  // the last third is not sewn yet
    EXPECT_EQ(MEM_MAIN_IMAGE_BASE[13 * CANVAS_W + 1], GRID_COLOR);
    // the preview holds both thread colours
    int blue = 0;
    for (int i = 0; i < CANVAS_PIXELS; i++)
        blue += MEM_MAIN_MOVE_BASE[i] == BLUE;
    EXPECT_GT(blue, 20);
}

// A design record read from a file may hold zero colours, zero repeats and
// a zero size: the track, the canvas and the preview draw all the same.
TEST_F(Track, ZeroCountsInTheRecordDivideNothingByZero)
{
    load(s_design);
    _EMB_BASE& b = g_emb_info.emb_base;
    b.cur_colors = b.src_colors = 0;
    b.xrepeat = b.yrepeat = 0;
    g_emb_param.stitchnumber = 0;
    g_frame_param[g_mac_state.get().frame_type] = {0, 0, 100, 50, 0, 0, 0, {}};
    emb_draw_index_maps(MEM_FILE_START, (uint32_t)s_design.size(), {200, 0, 0, 100}, 1);
    RealtimeDisplayTrack(6, TRACK_NO_LIMIT);
    EXPECT_EQ(mid({0, 0}, {100, 0}), RED);
    EXPECT_EQ(mid({200, 0}, {200, 100}), RED);  // one colour per copy: the sequence's first
    InitMemMoveImageBase();
    InitMemMainImageBase();
    b.cur_xplusa = b.cur_xnegative = b.cur_yplusa = b.cur_ynegative = 0;
    InitMemMainImageBase();
    InitMemMoveImageBase();
    g_frame_param[g_mac_state.get().frame_type] = {};  // a hoop of no size: the grid only
    InitMemMoveImageBase();
    EXPECT_EQ(MEM_MAIN_MOVE_BASE[13 * CANVAS_W + 5], GRID_COLOR);
}
