// The simulated board's frame and needles: the moves of class 4, the jogs
// of class 8 at their speeds, and the needle of each colour of the colour
// sequence, on a clock of the test's own.
#include <gtest/gtest.h>

#include "sim/qv_sim_motion.h"

using namespace qv_sim;

namespace
{

// The design record (block 2/3) with its start point and, when given, its
// offset point.
std::vector<uint8_t> design_record(int32_t sx, int32_t sy, bool offset = false, int32_t ox = 0,
                                   int32_t oy = 0)
{
    std::vector<uint8_t> d(200, 0);
    auto put = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; i++)
            d[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
    };
    d[25] = offset ? 1 : 0;
    put(28, sx);
    put(32, sy);
    put(36, ox);
    put(40, oy);
    return d;
}

// The 20-byte frame-position record.
std::vector<uint8_t> position(int32_t x, int32_t y, uint16_t colour, uint32_t word)
{
    std::vector<uint8_t> d(20, 0);
    for (int i = 0; i < 4; i++) {
        d[i] = (uint8_t)((uint32_t)x >> (8 * i));
        d[4 + i] = (uint8_t)((uint32_t)y >> (8 * i));
        d[12 + i] = (uint8_t)(word >> (8 * i));
    }
    d[8] = (uint8_t)colour;
    d[9] = (uint8_t)(colour >> 8);
    return d;
}

struct motion_bench {
    machine_motion m;
    sim_status st;
    motion_clock::time_point now = motion_clock::time_point() + std::chrono::hours(1);

    motion_bench()
    {
        // needles 3 and 5 (float flag), a laser segment, needle 7
        std::vector<uint8_t> colours(1000, 0);
        colours[0] = 3, colours[1] = 0x85, colours[2] = 0xF7, colours[3] = 7;
        m.on_block(12, colours);
        m.on_block(3, design_record(100, -50, true, 300, 40));
        st.abs_frame_x = 10, st.abs_frame_y = 10;
    }
    void op(uint8_t sub, const std::vector<uint8_t>& data = {}) { EXPECT_TRUE(m.on_operate(sub, data, st)); }
    void run_ms(int ms)
    {
        now += std::chrono::milliseconds(ms);
        m.advance(st, now);
    }
};

}  // namespace

TEST(SimMotion, TheNeedleChangesOnCommandAndWithTheColours)
{
    motion_bench b;
    b.op(8, {5});
    EXPECT_EQ(b.st.cur_needle, 5);
    for (uint8_t bad : {0, 16}) {
        b.op(8, {bad});
        EXPECT_EQ(b.st.cur_needle, 5) << "no needle " << int(bad);
    }
    b.op(8);  // after the needle error popup: no needle named
    EXPECT_EQ(b.st.cur_needle, 5);

    struct {
        uint16_t colour;
        uint8_t needle;
    } colours[] = {{0, 3}, {1, 5}, {2, 5},
                   {3, 7}, {4, 3}, {6, 3}};  // a laser keeps the needle; the sequence repeats
    for (const auto& c : colours) {
        b.st.color_index = c.colour;
        b.run_ms(1);
        EXPECT_EQ(b.st.cur_needle, c.needle) << "colour " << c.colour;
    }
    b.op(8, {9});
    b.run_ms(1);
    EXPECT_EQ(b.st.cur_needle, 9) << "a command holds until the colour changes";
}

TEST(SimMotion, TheFrameGoesWhereTheMovesOfClassFourSendIt)
{
    struct {
        uint8_t sub;
        std::vector<uint8_t> data;
        uint8_t state;
        int32_t x, y;
        uint32_t stitch;
        uint16_t colour;
        uint8_t state_after;
        const char* what;
    } cases[] = {
        {16, position(30, -20, 2, 77), 5, 40, -10, 77, 2, 5, "forward: from where the frame stands"},
        {17, position(-5, 4, 0, 12), 2, 5, 14, 12, 0, 2, "back by stitches"},
        {16, position(30, -20, 1, 40), 4, 130, -70, 40, 1, 5, "at the end: walked from the design's start"},
        {19, position(7, 8, 0, 0), 2, 107, -42, 500, 3, 2,
         "to the current stitch: the design's start and the moves"},
        {0, {}, 4, 100, -50, 0, 0, 5, "to the origin: the first stitch, ready again"},
        {2, {}, 2, 300, 40, 500, 3, 2, "to the offset point"},
    };
    for (const auto& c : cases) {
        motion_bench b;
        b.st.mac_state = c.state;
        b.st.cur_stitch = 500, b.st.color_index = 3;
        b.op(c.sub, c.data);
        EXPECT_EQ(b.st.abs_frame_x, c.x) << c.what;
        EXPECT_EQ(b.st.abs_frame_y, c.y) << c.what;
        EXPECT_EQ(b.st.cur_stitch, c.stitch) << c.what;
        EXPECT_EQ(b.st.color_index, c.colour) << c.what;
        EXPECT_EQ(b.st.mac_state, c.state_after) << c.what;
    }

    motion_bench b;
    b.m.on_run(b.st);  // a float starts at (10, 10) and the frame runs on
    b.st.abs_frame_x = 900;
    b.op(23, position(-3, 6, 1, 60));
    EXPECT_EQ(b.st.abs_frame_x, 7) << "a float's end: from where the float began";
    EXPECT_EQ(b.st.abs_frame_y, 16);
    EXPECT_EQ(b.st.cur_needle, 5) << "and the needle of the colour there";

    b.st.cur_stitch = 321;
    b.m.on_stop(b.st);
    b.st.abs_frame_x = b.st.abs_frame_y = 0;
    b.st.cur_stitch = 0;
    b.op(4);
    EXPECT_EQ(b.st.abs_frame_x, 7) << "back to where it stopped";
    EXPECT_EQ(b.st.cur_stitch, 321u);
    EXPECT_FALSE(b.m.on_operate(9, {2}, b.st)) << "the hoop is no move";
}

TEST(SimMotion, AJogMovesTheFrameAtTheJogSpeedUntilItsStop)
{
    motion_bench b;
    b.st.move_method = 5;
    b.m.on_jog(1, b.st, b.now);  // up, fast
    b.run_ms(250);
    b.run_ms(250);
    EXPECT_EQ(b.st.abs_frame_y, 10 + JOG_FAST_SPEED / 2);
    EXPECT_EQ(b.st.abs_frame_x, 10);
    b.st.move_method = 1;
    b.m.on_jog(3, b.st, b.now);  // left, slow
    for (int i = 0; i < 100; i++)
        b.run_ms(10);  // a second in steps that carry their fractions
    EXPECT_EQ(b.st.abs_frame_x, 10 - JOG_SLOW_SPEED);
    b.m.on_jog(128, b.st, b.now);
    EXPECT_FALSE(b.m.jogging());
    b.run_ms(1000);
    EXPECT_EQ(b.st.abs_frame_x, 10 - JOG_SLOW_SPEED) << "stopped";

    b.st.move_method = 5;
    b.m.on_jog(4, b.st, b.now);  // right, until the end of the frame's travel
    b.run_ms(60000);
    EXPECT_EQ(b.st.abs_frame_x, FRAME_LIMIT);
}
