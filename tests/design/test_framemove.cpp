// Frame moves along the design: forwards and backwards by colours and by
// stitches from the board's current stitch, and the position of the
// current stitch.
#include <gtest/gtest.h>

#include <cstring>

#include "design/qv_framemove.h"
#include "machine/qv_macstate.h"
#include "tests/design/design_fixture.h"

using design_fixture::mv;
using design_fixture::words;

namespace
{

// Two directions, each by a whole colour or by a number of stitches.
enum class op { forward_colour, add, back_colour, sub };

// The board state a walk starts from. cur_stitch is an index into the words, so codes count as
// well as moves.
struct start {
    uint8_t run_state;
    uint32_t cur_stitch;
    uint16_t color_index;
    uint8_t sequins;
};

// Resets the whole state first so that nothing carries over from the previous row.
void set_start(const start& s)
{
    InitMacState(&g_mac_state);
    g_mac_state.update([&](_MAC_STATE& m) {
        m.mac_state = s.run_state;
        m.cur_stitch = s.cur_stitch;
        m.color_index = s.color_index;
        m.sequins_state = s.sequins;
    });
}

// n matters for add and sub; the colour walks find their own stopping place. The stream length is
// passed each time as the limit.
bool run(op o, const words& w, uint32_t n, _DSP_YUEKUANG* rec)
{
    switch (o) {
    case op::forward_colour: return HollowForwardAColor(w.data(), rec, (uint32_t)w.size());
    case op::add: return HollowAddStitch(w.data(), n, rec, (uint32_t)w.size());
    case op::back_colour: return HollowBackAColor(w.data(), rec, (uint32_t)w.size());
    case op::sub: return HollowSubStitch(w.data(), n, rec, (uint32_t)w.size());
    }
    return false;
}

// A jump (50, 0) then a stitch (0, -30).
const words s_jump_stitch = {ST_JUMP, mv(50, 0), mv(0, -30), ST_END};
// Three colours: 1, then 2 and a sequin-mode pair, then 3 along x.
const words s_colours = {mv(1, 0), ST_COLOR, mv(0, 0), mv(2, 0), ST_SEQUIN_MODE,
                         mv(0, 0), ST_COLOR, mv(0, 0), mv(3, 0), ST_END};

}  // namespace

// The record holds the displacement from the start and the state at the stopping place. Stepping 5
// stitches from word 0 of s_colours passes the moves at 0, 2, 3, 5 and 7, zero moves included, and
// stops at word 8 with x = 1 + 2 = 3.
TEST(FrameMove, WalksFillTheFramePositionRecord)
{
    // needles is the word index where the walk stops, colors the colour number there and piece the
    // sequin state. Each sequin code passed flips that state in either direction, and walking back
    // over a colour change lowers colors by one.
    struct row {
        const char* what;
        const words* w;
        start s;
        op o;
        uint32_t n;
        int x, y;
        uint16_t colors;
        uint32_t needles;
        uint8_t piece;
    };
    // A finished design walks forwards from word 0 with colour and sequin state 0, whatever the
    // board still reports. In the stopped state the walk begins at cur_stitch, and a colour change
    // right there does not end it: from word 1 it runs on to the next one at word 6.
    const uint8_t STOP = MAC_STATE_STOP, DONE = MAC_STATE_FINISHED;
    // clang-format off
    const row rows[] = {
        {"jump and stitch passed forwards",   &s_jump_stitch, {STOP, 0, 0, 0}, op::add,            2,   50, -30, 0, 3, 0},
        {"jump and stitch passed backwards",  &s_jump_stitch, {STOP, 3, 0, 0}, op::sub,            2,  -50,  30, 0, 1, 0},
        {"back a colour without one: word 0", &s_jump_stitch, {STOP, 3, 0, 0}, op::back_colour,    0,  -50,  30, 0, 0, 0},
        {"forward a colour without one: end", &s_jump_stitch, {STOP, 0, 0, 0}, op::forward_colour, 0,   50, -30, 0, 3, 0},
        {"standing on a colour change",       &s_colours,     {STOP, 1, 0, 0}, op::forward_colour, 0,    2,   0, 1, 6, 1},
        {"last colour stops on the end",      &s_colours,     {STOP, 6, 1, 1}, op::forward_colour, 0,    3,   0, 2, 9, 1},
        {"n stitches over two colours",       &s_colours,     {STOP, 0, 0, 0}, op::add,            5,    3,   0, 2, 8, 1},
        {"the end word stops early",          &s_colours,     {STOP, 0, 0, 0}, op::add,          100,    6,   0, 2, 9, 1},
        {"finished: forwards from word 0",    &s_colours,     {DONE, 6, 2, 1}, op::add,            1,    1,   0, 0, 1, 0},
        {"back from after a colour change",   &s_colours,     {STOP, 2, 1, 0}, op::back_colour,    0,    0,   0, 0, 1, 0},
        {"back more stitches than sewn",      &s_colours,     {STOP, 9, 2, 1}, op::sub,          100,   -6,   0, 0, 0, 0},
        {"back a colour over a sequin toggle",&s_colours,     {STOP, 6, 1, 0}, op::back_colour,    0,   -2,   0, 0, 1, 1},
    };
    // clang-format on
    for (const row& r : rows) {
        set_start(r.s);
        _DSP_YUEKUANG rec;
        // The pattern makes a field the walk forgot to set differ from the expected value.
        memset(&rec, 0xAB, sizeof(rec));
        rec.pad0 = 0;
        memset(rec.pad1, 0, sizeof(rec.pad1));
        ASSERT_TRUE(run(r.o, *r.w, r.n, &rec)) << r.what;
        EXPECT_EQ(rec.xcoor, r.x) << r.what;
        EXPECT_EQ(rec.ycoor, r.y) << r.what;
        EXPECT_EQ(rec.colors, r.colors) << r.what;
        EXPECT_EQ(rec.needles, r.needles) << r.what;
        EXPECT_EQ(rec.piecestatus, r.piece) << r.what;
        EXPECT_EQ(rec.pad0, 0) << r.what;
    }
}

TEST(FrameMove, RefusedWalksLeaveTheRecordUnchanged)
{
    // Going back needs something sewn and is refused in the finished and ready states, even at
    // stitch 5. Going forwards needs a word before the end word, which s_colours has at index 9;
    // 500 lies beyond its 10 words.
    struct row {
        const char* what;
        start s;
        op o;
    };
    // clang-format off
    const row rows[] = {
        {"back a colour at stitch 0",          {MAC_STATE_STOP, 0, 0, 0},     op::back_colour},
        {"back stitches at stitch 0",          {MAC_STATE_STOP, 0, 0, 0},     op::sub},
        {"back when finished",                 {MAC_STATE_FINISHED, 5, 1, 0}, op::sub},
        {"back when ready to embroider",       {MAC_STATE_READY, 5, 1, 0},    op::back_colour},
        {"forwards from the end word",         {MAC_STATE_STOP, 9, 2, 0},     op::add},
        {"forwards from beyond the stream",    {MAC_STATE_STOP, 500, 2, 0},   op::forward_colour},
    };
    // clang-format on
    for (const row& r : rows) {
        set_start(r.s);
        _DSP_YUEKUANG rec;
        memset(&rec, 0x5A, sizeof(rec));
        // A full copy, so that the comparison catches a walk that writes some fields before it
        // refuses.
        _DSP_YUEKUANG before = rec;
        EXPECT_FALSE(run(r.o, s_colours, 3, &rec)) << r.what;
        EXPECT_EQ(memcmp(&rec, &before, sizeof(rec)), 0) << r.what;
    }
}

TEST(FrameMove, ResetPositionSumsTheMovesBeforeTheCurrentStitch)
{
    _DSP_YUEKUANG rec = {};
    rec.colors = 7;
    // Stitch 4 sums words 0 to 3: 1 + 0 + 2 = 3. The current word itself is not included.
    set_start({MAC_STATE_STOP, 4, 1, 0});
    ResetEmbPos(s_colours.data(), &rec, (uint32_t)s_colours.size());
    EXPECT_EQ(rec.xcoor, 3);
    EXPECT_EQ(rec.ycoor, 0);
    EXPECT_EQ(rec.colors, 7);  // only the displacement is filled
    set_start({MAC_STATE_STOP, 500, 1, 0});
    ResetEmbPos(s_colours.data(), &rec, (uint32_t)s_colours.size());
    // The record still held 3 from the first call, so 6 rather than 9 also shows that the position
    // is set anew and not added to.
    EXPECT_EQ(rec.xcoor, 6);  // stops at the end word
}
