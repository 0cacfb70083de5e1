// The quick move and needle change pages' rules: the records of a
// high-speed float, the needle keys and the needle marker.
#include <gtest/gtest.h>

#include "qv_win/quick_move_rules.h"

TEST(QuickMoveRules, HighSpeedFloatRecords)
{
    _MAC_STATE st = {};
    st.cur_stitch = 700;
    st.sequins_state = 1;
    _EMB_TRACK track = {};
    track.curpoint = {-120, 45};
    _DSP_YUEKUANG rec = {};
    quick_float_start(&rec, st, track, true);
    EXPECT_EQ(rec.needles, 700u);
    EXPECT_EQ(rec.xcoor, -120);
    EXPECT_EQ(rec.ycoor, 45);
    EXPECT_EQ(rec.piecestatus, 1);

    st.mac_state = MAC_STATE_FINISHED;
    quick_float_start(&rec, st, track, true);
    EXPECT_EQ(rec.needles, 0u) << "forward from the end of the design starts at its beginning";
    EXPECT_EQ(rec.xcoor, 0);
    EXPECT_EQ(rec.ycoor, 0);
    EXPECT_EQ(rec.piecestatus, 0);
    quick_float_start(&rec, st, track, false);
    EXPECT_EQ(rec.needles, 700u);

    // the drawing reached (30, -15): 150 right and 60 up of the start
    track.curpoint = {30, -15};
    track.color = 3;
    quick_float_end(&rec, track, 912);
    EXPECT_EQ(rec.needles, 912u);
    EXPECT_EQ(rec.colors, 3);
    EXPECT_EQ(rec.xcoor, 150);
    EXPECT_EQ(rec.ycoor, 60);
}

TEST(NeedleChangeRules, KeysAndMarker)
{
    EXPECT_EQ(needle_keys_shown(11), 12);
    EXPECT_EQ(needle_keys_shown(0), 1);
    EXPECT_EQ(needle_keys_shown(14), 15);
    EXPECT_EQ(needle_keys_shown(40), 15);

    struct {
        uint8_t shown, reported, now, hide, show;
    } steps[] = {
        {0, 5, 5, 0, 5},                    // first report
        {5, 5, 5, 0, 0},                    // unchanged
        {5, 7, 7, 5, 7},                    // moved
        {7, 0, 0, 7, 0},                    // no needle: hidden
        {0, 0, 0, 0, 0}, {7, 16, 7, 0, 0},  // no marker for needle 16
    };
    for (const auto& s : steps) {
        uint8_t hide = 99, show = 99;
        EXPECT_EQ(needle_marker_follow(s.shown, s.reported, &hide, &show), s.now)
            << int(s.shown) << int(s.reported);
        EXPECT_EQ(hide, s.hide);
        EXPECT_EQ(show, s.show);
    }
}
