// The colour preview job on designs built by code: which path a request
// takes (swap, light refresh, full build), a request during a build, the
// segment colours, designs of many colour changes, the empty preview, the
// timer, and the time a step may take, on a fake clock across its wrap (the
// steps' real times are the colour preview benchmark's figures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "design/qv_color_preview.h"
#include "design/qv_embmemory.h"
#include "design/qv_stitch.h"
#include "machine/qv_embparam.h"
#include "machine/qv_palette.h"
#include "tests/design/design_fixture.h"
#include "uilt/log.h"

using design_fixture::mv;
using design_fixture::words;

namespace
{

// The fake clock moves 1 ms every s_reads_per_ms readings of it, as if the
// work between two readings took that long.
unsigned s_fake_ms = 0;
unsigned s_reads = 0;
const unsigned s_reads_per_ms = 64;
unsigned fake_clock()
{
    if (++s_reads % s_reads_per_ms == 0)
        s_fake_ms = (s_fake_ms + 1) % MS_WRAP;
    return s_fake_ms;
}

// The colours page as far as the job sees it.
class page : public color_preview
{
public:
    bool timer = false;
    int timer_starts = 0, timer_stops = 0;
    std::vector<bool> overlay;
    int invalidates = 0, refreshes = 0;
    uint8_t seq[COLOR_SEGMENTS] = {};
    uint16_t needles[128] = {};

    page()
    {
        m_set_color_in = seq;
        m_needle_color_in = needles;
        initmem_job_reset();
    }

protected:
    void start_initmem_timer_if_needed() override
    {
        if (!timer)
            timer_starts++;
        timer = true;
    }
    void stop_initmem_timer() override
    {
        if (timer)
            timer_stops++;
        timer = false;
    }
    void preview_overlay_visible(bool v) override { overlay.push_back(v); }
    void preview_invalidate_work() override { invalidates++; }
    void preview_refresh_now() override { refreshes++; }
};

// Block k: a stroke of four stitches along x at its own height, then the
// colour change (none after the last).
words blocks(int n)
{
    words w;
    for (int k = 0; k < n; k++) {
        for (int i = 0; i < 4; i++)
            w.push_back(mv(100, 0));
        w.push_back(mv(-100, 0));
        for (int i = 0; i < 3; i++)
            w.push_back(mv(-100, 0));
        w.push_back(mv(0, -60));
        if (k + 1 < n)
            w.push_back(ST_COLOR);
    }
    w.push_back(ST_END);
    return w;
}

// The distinct colour numbers in the first entries of a raw map.
std::set<uint16_t> numbers(const uint16_t* map)
{
    std::set<uint16_t> s;
    for (int i = 0; i < COLOR_RAW_USED; i++)
        if (map[i])
            s.insert(map[i] & 0x0FFF);
    return s;
}

class ColorPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        design_fixture::reset_all();
        initmem_invalidate_caches();
        clear_color_view_front_buffers();
        memset(MEM_COLOR_REPLAY_BASE_RAW, 0, sizeof(MEM_COLOR_REPLAY_BASE_RAW));
        memset(MEM_COLOR_REPLAY_ACTIVE_RAW, 0, sizeof(MEM_COLOR_REPLAY_ACTIVE_RAW));
        g_emb_param.stitchnumber = 5;  // six needles
        s_fake_ms = 1000;
        s_reads = 1;
        g_color_preview_clock = fake_clock;
        for (int i = 0; i < 6; i++)
            p.needles[i] = (uint16_t)(i * 40 + 5);
    }
    void TearDown() override
    {
        g_color_preview_clock = ms;
        g_color_preview_touched = nullptr;
    }

    // Flushes as the timer would, 20 ms apart, until the job is done.
    int run_to_end(int max_flushes = 100000)
    {
        int n = 0;
        do {
            p.flush_pending_initmem_if_needed();
            s_fake_ms += 20;
        } while ((p.m_initmem_job_active || p.m_pending_initmem) && ++n < max_flushes);
        return n;
    }
    // A design of n zigzag stitches split once for segment 0, so that the
    // next request for it is a light refresh.
    void split_once(int n, int dx, int dy, int every)
    {
        words w;
        for (int i = 0; i < n; i++)
            w.push_back(mv(i % 2 ? dx : -dx, i % every ? dy : -dy));
        w.push_back(ST_END);
        load(w);
        prebuild_color_replay_raw();
        p.m_blink_target_index = 0;
        p.schedule_initmem_refresh("start_color_blink");
        run_to_end();
    }
    void load(const words& w)
    {
        design_fixture::load(w);
        g_emb_info.emb_base.filesize = 4321;
        g_emb_info.emb_base.src_stitches = (uint32_t)w.size();
    }

    page p;
};

}  // namespace

TEST_F(ColorPreview, PathsByWhatTheCachesHold)
{
    load(blocks(4));
    prebuild_color_replay_raw();
    EXPECT_EQ(initmem_geom_cache().blink_idx, -1);
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_BASE_RAW_BACK), (std::set<uint16_t>{1, 2, 3, 4}));

    // first blink on a prepared design: only the map is split, no replay
    p.m_blink_target_index = 1;
    p.schedule_initmem_refresh("start_color_blink");
    p.reset_stage_counts();
    run_to_end();
    EXPECT_GT(p.m_stage_chunks[INITMEM_SWAP], 0u);
    EXPECT_EQ(p.m_stage_chunks[INITMEM_REPLAY], 0u);
    EXPECT_EQ(p.m_stage_chunks[INITMEM_PROBE], 0u);
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_ACTIVE_RAW), (std::set<uint16_t>{2}));
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_BASE_RAW), (std::set<uint16_t>{1, 3, 4}));
    EXPECT_EQ(initmem_geom_cache().blink_idx, 1);
    ASSERT_FALSE(p.overlay.empty());
    EXPECT_TRUE(p.overlay.back()) << "the overlay shows the target when the build ends";
    EXPECT_TRUE(p.m_blink_visible);

    // another target on the same design: a swap through the segment map
    p.m_blink_target_index = 3;
    p.schedule_initmem_refresh("start_color_blink");
    p.reset_stage_counts();
    run_to_end();
    EXPECT_GT(p.m_stage_chunks[INITMEM_SWAP], 0u);
    EXPECT_EQ(p.m_stage_chunks[INITMEM_REPLAY], 0u);
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_ACTIVE_RAW), (std::set<uint16_t>{4}));
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_BASE_RAW), (std::set<uint16_t>{1, 2, 3}));

    // the same target again, reopened: the light refresh re-splits only it
    p.schedule_initmem_refresh("start_color_blink");
    p.reset_stage_counts();
    run_to_end();
    EXPECT_GT(p.m_stage_chunks[INITMEM_LIGHT_PREPARE], 0u);
    EXPECT_GT(p.m_stage_chunks[INITMEM_REPLAY], 0u);
    EXPECT_EQ(p.m_stage_chunks[INITMEM_SWAP], 0u);
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_ACTIVE_RAW), (std::set<uint16_t>{4}));
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_BASE_RAW), (std::set<uint16_t>{1, 2, 3}));

    // a new design: probe and replay from the start, on the fast track
    load(blocks(3));
    g_emb_info.emb_base.mem_No = 2;
    p.m_blink_target_index = 0;
    p.schedule_initmem_refresh("needle_assign_or_replace");
    p.flush_pending_initmem_if_needed();
    EXPECT_EQ(p.m_initmem_job_stage, INITMEM_PROBE);
    run_to_end();
    EXPECT_EQ(initmem_probe_mem_no(), 2);
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_ACTIVE_RAW), (std::set<uint16_t>{1}));
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_BASE_RAW), (std::set<uint16_t>{2, 3}));
}

TEST_F(ColorPreview, ShadedDesignNeverTakesTheLightPath)
{
    load(blocks(3));
    MEM_EMB_IMAGE_BASE[5000] = 0x3001;  // a shade tier in the main preview
    prebuild_color_replay_raw();
    EXPECT_TRUE(initmem_probe_use_3d());
    p.m_blink_target_index = 2;
    p.schedule_initmem_refresh("start_color_blink");
    run_to_end();
    p.schedule_initmem_refresh("start_color_blink");
    p.reset_stage_counts();
    run_to_end();
    EXPECT_EQ(p.m_stage_chunks[INITMEM_LIGHT_PREPARE], 0u);
    EXPECT_EQ(p.m_stage_chunks[INITMEM_REPLAY], 0u) << "the cached maps are reused";
    EXPECT_GT(p.m_stage_chunks[INITMEM_EXPAND], 0u);
    bool shaded = false;
    for (int i = 0; i < COLOR_RAW_USED; i++)
        shaded |= (MEM_COLOR_REPLAY_BASE_RAW[i] >> 12) != 0;
    EXPECT_TRUE(shaded) << "a shaded design is replayed with shaded lines";
}

TEST_F(ColorPreview, RequestDuringTheViewStageRestartsTheJob)
{
    load(blocks(4));
    prebuild_color_replay_raw();
    p.seq[1] = 0x02;  // segment 1 on needle 2
    p.m_blink_target_index = 0;
    p.schedule_initmem_refresh("start_color_blink");
    run_to_end();
    p.schedule_initmem_refresh("start_color_blink");  // a light refresh, in 4 ms steps
    for (int i = 0; i < 100000 && p.m_initmem_job_stage != INITMEM_VIEW; i++) {
        p.flush_pending_initmem_if_needed();
        s_fake_ms += 20;
    }
    ASSERT_EQ(p.m_initmem_job_stage, INITMEM_VIEW);
    const uint32_t before[2] = {MEM_COLOR_IMAGE_VIEW_BASE[0], MEM_COLOR_IMAGE_VIEW_ACTIVE[0]};

    p.needles[1] = 200;  // the palette pick that arrives meanwhile
    p.schedule_initmem_refresh("needle_palette_pick");
    EXPECT_TRUE(p.m_initmem_job_restart);
    EXPECT_FALSE(p.m_blink_visible);
    EXPECT_FALSE(p.overlay.back()) << "the overlay hides while the picture is rebuilt";
    EXPECT_EQ(MEM_COLOR_IMAGE_VIEW_BASE[0], before[0]) << "nothing reached the front yet";
    EXPECT_EQ(MEM_COLOR_IMAGE_VIEW_ACTIVE[0], before[1]);
    p.flush_pending_initmem_if_needed();
    EXPECT_FALSE(p.m_initmem_job_restart);
    EXPECT_FALSE(p.m_pending_initmem);
    EXPECT_EQ(p.m_initmem_job_stage, INITMEM_EXPAND) << "begun again: the same maps, expanded afresh";
    run_to_end();
    EXPECT_EQ(initmem_palette_cache().needle_color[1], 200);
    const uint32_t want = Get216Color(200);
    bool seen = false;
    for (int i = 0; i < COLOR_VIEW_PIXELS && !seen; i++)
        seen = MEM_COLOR_IMAGE_VIEW_BASE[i] == want;
    EXPECT_TRUE(seen) << "segment 1 in needle 2's new colour";
}

TEST_F(ColorPreview, SegmentColoursFollowTheSequenceAndTheNeedles)
{
    load(blocks(5));
    p.seq[0] = 0x03;  // needle 3
    p.seq[1] = 0xC2;  // needle 2, float and low
    p.seq[2] = 0xF7;  // laser: its default needle (2 mod 6) + 1
    p.seq[3] = 0x09;  // needle 9 is beyond six needles: default needle 4
    p.seq[4] = 0x00;  // unassigned: default needle 5
    p.ensure_palette_cache(5);
    const int needle_of[5] = {3, 2, 3, 4, 5};
    for (int s = 0; s < 5; s++) {
        const uint32_t base = Get216Color((uint8_t)p.needles[needle_of[s] - 1]);
        EXPECT_EQ(initmem_segment_colour(s, 0), base) << s;
        for (int t = 1; t < 16; t++)
            EXPECT_EQ(initmem_segment_colour(s, t), shaded_colour(base, (uint8_t)t)) << s << " " << t;
    }
    // tier 1 is the dark edge: red and blue less 96, green less 100
    const uint32_t c = Get216Color((uint8_t)p.needles[2]);
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    EXPECT_EQ(initmem_segment_colour(0, 1), 0xFF000000u | (uint32_t)std::max(r - 96, 0) << 16 |
                                                (uint32_t)std::max(g - 100, 0) << 8 |
                                                (uint32_t)std::max(b - 96, 0));
    EXPECT_TRUE(initmem_palette_cache().valid);
    p.needles[0] = 7;
    EXPECT_NE(memcmp(initmem_palette_cache().needle_color, p.needles, sizeof(p.needles)), 0);
    p.ensure_palette_cache(5);
    EXPECT_EQ(initmem_palette_cache().needle_color[0], 7) << "a changed input recomputes";
}

TEST_F(ColorPreview, ManyColourChangesColourByTheirCount)
{
    // 1,000 colour changes without stitches, then four strokes: colour
    // numbers 1001..1004 on a design of four colours per repeat
    words w;
    for (int k = 0; k < 1000; k++)
        w.push_back(ST_COLOR);
    const words tail = blocks(4);
    w.insert(w.end(), tail.begin(), tail.end());
    load(w);
    g_emb_info.emb_base.src_colors = 4;
    for (int s = 0; s < 4; s++)
        p.seq[s] = (uint8_t)(s + 1);
    p.m_blink_target_index = 1;  // (1001 - 1) mod 4 = 0, so colour number 1002 blinks
    p.schedule_initmem_refresh("start_color_blink");
    run_to_end();
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_ACTIVE_RAW), (std::set<uint16_t>{1002}));
    EXPECT_EQ(numbers(MEM_COLOR_REPLAY_BASE_RAW), (std::set<uint16_t>{1001, 1003, 1004}));
    // each colour number shows in the colour of its segment, count mod 4
    for (uint16_t n = 1001; n <= 1004; n++) {
        const uint16_t* map = n == 1002 ? MEM_COLOR_REPLAY_ACTIVE_RAW : MEM_COLOR_REPLAY_BASE_RAW;
        const uint32_t* layer =
            n == 1002 ? MEM_COLOR_IMAGE_BASE_LAYER_ACTIVE : MEM_COLOR_IMAGE_BASE_LAYER_BASE;
        int i = 0;
        while (i < COLOR_RAW_USED && (map[i] & 0x0FFF) != n)
            i++;
        ASSERT_LT(i, COLOR_RAW_USED) << n;
        const int x = i % INDEX_MAP_W + COLOR_LAYER_OFFSET, y = i / INDEX_MAP_W + COLOR_LAYER_OFFSET;
        const int seg = (n - 1) % 4;
        EXPECT_EQ(layer[y * CANVAS_W + x], Get216Color((uint8_t)p.needles[seg])) << n;
    }
}

TEST_F(ColorPreview, NothingToDrawShowsTheEmptyBackground)
{
    struct {
        const char* what;
        uint16_t mem_no, colours, width;
    } cases[] = {
        {"no design", 0, 3, 400},
        {"no colours", 1, 0, 400},
        {"no size", 1, 3, 0},
    };
    for (const auto& c : cases) {
        load(blocks(3));
        prebuild_color_replay_raw();
        g_emb_info.emb_base.mem_No = c.mem_no;
        g_emb_info.emb_base.src_colors = c.colours;
        if (c.width == 0)
            g_emb_info.emb_base.cur_xplusa = g_emb_info.emb_base.cur_xnegative = 0;
        MEM_COLOR_IMAGE_VIEW_BASE[1234] = 0xFF123456;
        p.m_blink_target_index = 0;
        p.schedule_initmem_refresh("start_color_blink");
        EXPECT_TRUE(p.timer) << c.what;
        p.flush_pending_initmem_if_needed();
        EXPECT_FALSE(p.m_initmem_job_active) << c.what;
        EXPECT_FALSE(p.timer) << c.what << ": the timer stops";
        EXPECT_FALSE(p.overlay.back()) << c.what;
        EXPECT_FALSE(initmem_geom_cache().valid) << c.what;
        EXPECT_TRUE(std::all_of(MEM_COLOR_IMAGE_VIEW_BASE, MEM_COLOR_IMAGE_VIEW_BASE + COLOR_VIEW_PIXELS,
                                [](uint32_t v) { return v == COLOR_VIEW_EMPTY; }))
            << c.what;
        EXPECT_TRUE(std::all_of(MEM_COLOR_IMAGE_VIEW_ACTIVE, MEM_COLOR_IMAGE_VIEW_ACTIVE + COLOR_VIEW_PIXELS,
                                [](uint32_t v) { return v == 0; }))
            << c.what;
    }
}

TEST_F(ColorPreview, TimerStepsAndTheirSpacing)
{
    load(blocks(4));
    prebuild_color_replay_raw();
    p.m_blink_target_index = 0;
    p.schedule_initmem_refresh("start_color_blink");
    run_to_end();
    ASSERT_FALSE(p.timer) << "a finished job stops its timer";
    EXPECT_EQ(p.timer_starts, 1);
    EXPECT_EQ(p.refreshes, 1) << "the finished picture is drawn at once";

    // a light refresh runs off the fast track: a step only more than 15 ms
    // after the last one ended
    p.schedule_initmem_refresh("start_color_blink");
    EXPECT_TRUE(p.timer);
    p.flush_pending_initmem_if_needed();
    ASSERT_TRUE(p.m_initmem_job_active);
    ASSERT_FALSE(p.m_initmem_job_fast_track);
    const uint32_t last = p.m_last_initmem_step_ms;
    auto chunks = [&] {
        uint32_t n = 0;
        for (uint32_t c : p.m_stage_chunks)
            n += c;
        return n;
    };
    const uint32_t done = chunks();
    s_fake_ms = (last + 15) % MS_WRAP, s_reads = 1;
    p.flush_pending_initmem_if_needed();
    EXPECT_EQ(chunks(), done);
    EXPECT_EQ(p.m_last_initmem_step_ms, last);
    s_fake_ms = (last + 16) % MS_WRAP, s_reads = 1;
    p.flush_pending_initmem_if_needed();
    EXPECT_GT(chunks(), done);
}

// A job begun waits one step gap before its first step, on the fast track
// too, so that what asked for it is drawn first; then the fast track steps
// at every flush.
TEST_F(ColorPreview, AJobsFirstStepWaitsOneGapOnTheFastTrackToo)
{
    load(blocks(3));
    p.m_blink_target_index = 0;
    p.reset_stage_counts();
    p.schedule_initmem_refresh("needle_assign_or_replace");
    p.flush_pending_initmem_if_needed();
    ASSERT_TRUE(p.m_initmem_job_active);
    ASSERT_TRUE(p.m_initmem_job_fast_track) << "nothing cached: the fast track";
    auto chunks = [&] {
        uint32_t n = 0;
        for (uint32_t c : p.m_stage_chunks)
            n += c;
        return n;
    };
    EXPECT_EQ(chunks(), 0u);
    const uint32_t begun = p.m_last_initmem_step_ms;
    s_fake_ms = (begun + 15) % MS_WRAP, s_reads = 1;
    p.flush_pending_initmem_if_needed();
    EXPECT_EQ(chunks(), 0u);
    s_fake_ms = (begun + 16) % MS_WRAP, s_reads = 1;
    p.flush_pending_initmem_if_needed();
    EXPECT_GT(chunks(), 0u);
    const uint32_t first = chunks();
    if (p.m_initmem_job_active && p.m_initmem_job_fast_track) {
        p.flush_pending_initmem_if_needed();
        EXPECT_GT(chunks(), first) << "no gap after the first step";
    }
    run_to_end();
    EXPECT_FALSE(p.m_initmem_job_active);
}

// A touch ends a step after its first chunk, on the fast track too, and
// so does one that ended during it: the tap's pass comes next.
TEST_F(ColorPreview, ATouchEndsAStepAfterItsFirstChunk)
{
    load(blocks(3));
    // what the screen reports when the step begins, then after each chunk
    static bool s_at_start, s_later;
    static int s_asked;
    const auto screen = [] { return s_asked++ == 0 ? s_at_start : s_later; };
    auto chunks = [&] {
        uint32_t n = 0;
        for (uint32_t c : p.m_stage_chunks)
            n += c;
        return n;
    };
    struct {
        bool at_start, later;
        bool one_chunk;
    } cases[] = {{false, false, false}, {true, true, true}, {false, true, true}, {true, false, true}};
    for (const auto& c : cases) {
        initmem_invalidate_caches();
        p.schedule_initmem_refresh("needle_assign_or_replace");
        ASSERT_TRUE(p.initmem_job_begin());
        ASSERT_TRUE(p.m_initmem_job_fast_track) << "nothing cached: the fast track";
        p.reset_stage_counts();
        s_at_start = c.at_start, s_later = c.later, s_asked = 0;
        g_color_preview_touched = screen;
        g_color_preview_clock = [] { return s_fake_ms; };  // the budget never runs out
        p.initmem_job_step(s_fake_ms, INITMEM_FAST_BUDGET_MS);
        if (c.one_chunk) {
            EXPECT_EQ(chunks(), 1u) << c.at_start << c.later;
            EXPECT_TRUE(p.m_initmem_job_active);
        } else {
            EXPECT_GT(chunks(), 1u);
            EXPECT_FALSE(p.m_initmem_job_active) << "untouched, the fast step builds it all";
        }
        g_color_preview_touched = nullptr;
        g_color_preview_clock = fake_clock;
        run_to_end();
        EXPECT_FALSE(p.m_initmem_job_active);
    }
}

// The step ends at its first deadline check after the budget, also when the
// millisecond clock wraps in the middle of the step.
TEST_F(ColorPreview, StepsEndAtTheirBudgetAcrossTheClockWrap)
{
    split_once(20000, 60, 30, 3);

    s_fake_ms = MS_WRAP - 10;
    p.schedule_initmem_refresh("start_color_blink");
    ASSERT_TRUE(p.initmem_job_begin());
    int steps = 0;
    while (p.m_initmem_job_active && steps < 100000) {
        const unsigned start = s_fake_ms;
        p.initmem_job_step(start, INITMEM_BUDGET_MS);
        EXPECT_LE(ms_elapsed_at(s_fake_ms, start), INITMEM_BUDGET_MS + 1) << "step " << steps;
        steps++;
    }
    EXPECT_FALSE(p.m_initmem_job_active);
    EXPECT_GT(steps, 3) << "the build is sliced";
    EXPECT_LT(s_fake_ms, 1000u) << "the clock wrapped during the build";
}

TEST_F(ColorPreview, MappingTheBuffersKeepsWhatTheyHold)
{
    load(blocks(4));
    prebuild_color_replay_raw();
    p.m_blink_target_index = 1;
    p.schedule_initmem_refresh("start_color_blink");
    run_to_end();
    const std::vector<uint32_t> view(MEM_COLOR_IMAGE_VIEW_BASE,
                                     MEM_COLOR_IMAGE_VIEW_BASE + COLOR_VIEW_PIXELS);
    const std::vector<uint32_t> active(MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK,
                                       MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK + COLOR_VIEW_PIXELS);
    const std::vector<uint16_t> raw(MEM_COLOR_REPLAY_BASE_RAW, MEM_COLOR_REPLAY_BASE_RAW + CANVAS_PIXELS);
    ASSERT_TRUE(std::any_of(raw.begin(), raw.end(), [](uint16_t v) { return v != 0; }));
    map_color_view_buffers();
    EXPECT_TRUE(std::equal(view.begin(), view.end(), MEM_COLOR_IMAGE_VIEW_BASE));
    EXPECT_TRUE(std::equal(active.begin(), active.end(), MEM_COLOR_IMAGE_VIEW_ACTIVE_BACK));
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), MEM_COLOR_REPLAY_BASE_RAW));
}
