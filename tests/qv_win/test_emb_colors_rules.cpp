// The colours page's rules: the selection it opens with, the list rows,
// the float, low, needle, delete and laser keys on its copies, the laser
// mark, light colours and the stitches of each segment.
#include <gtest/gtest.h>

#include <cstring>

#include "design/qv_stitch.h"
#include "machine/qv_palette.h"
#include "qv_win/emb_colors_rules.h"

namespace
{

// Zeroed working arrays stand in for the page's copies, so the rules run without a window. The
// arrays share the segment as index, except needle_colour, which goes by needle. A test fills a
// few entries, calls a rule on them and checks both the result and the neighbours that must stay
// unchanged.
struct copies {
    // One byte per segment: 0 is unassigned, 0x80 is the float flag, 0x40 the low flag and the low
    // bits are the needle, so 0xC5 is needle 5 with both. 0xF7 marks a laser segment.
    uint8_t seq[COLORS_SEGMENTS] = {};
    _LASER_COLOR_INFO laser[COLORS_SEGMENTS] = {};
    // Indexed from 0 while needles count from 1: needle 5 finds its colour in entry 4.
    uint16_t needle_colour[128] = {};
    uint32_t stitches[COLORS_SEGMENTS] = {};
};

}  // namespace

TEST(ColorsRules, OpeningSelection)
{
    copies c;
    // The second argument is the number of segments in use; with 0 there is nothing to select,
    // even though the bytes are all unassigned.
    EXPECT_EQ(colors_first_free(c.seq, 0), COLORS_NO_SELECTION) << "no colours, no selection";
    EXPECT_EQ(colors_first_free(c.seq, 5), 0) << "segment 0 unassigned";
    memset(c.seq, 0x01, 5);
    EXPECT_EQ(colors_first_free(c.seq, 5), 4) << "all assigned: the last";
    c.seq[3] = 0;
    EXPECT_EQ(colors_first_free(c.seq, 5), 3);
}

TEST(ColorsRules, RowsShowTheSegment)
{
    copies c;
    c.needle_colour[4] = 77;
    const uint8_t seq[] = {0x85, 0xC5, 0xF7, 0x05, 0x00, 0x00};
    memcpy(c.seq, seq, sizeof(seq));
    c.stitches[0] = 120;
    c.laser[3] = {0, 0, 5, 0};
    // The last three values are six segments, segment 0 selected and replace mode off.
    colors_view v = {c.seq, c.needle_colour, c.stitches, c.laser, 6, 0, false};
    struct {
        int index;
        const char *needle, *mode;
        // Row 2 holds 0xF7, which has the float and low bits set, yet needle and mode show "-":
        // the special value must be recognised before the flags are read. Row 3 is an ordinary
        // needle that has the laser mark through its laser values alone.
        bool laser, clickable, highlighted;
    } rows[] = {
        {0, "5", "F", false, true, true},  {1, "5", "FL", false, true, false},
        {2, "-", "-", true, true, false},  {3, "5", "-", true, true, false},
        {4, "-", "-", false, true, false}, {5, "-", "-", false, false, false},
    };
    for (const auto& r : rows) {
        const colors_row row = colors_row_of(v, r.index);
        EXPECT_EQ(row.needle, r.needle) << r.index;
        EXPECT_EQ(row.mode, r.mode) << r.index;
        EXPECT_EQ(row.laser, r.laser) << r.index;
        EXPECT_EQ(row.clickable, r.clickable) << r.index << ": only the first free segment of the unassigned";
        EXPECT_EQ(row.highlighted, r.highlighted) << r.index;
    }
    EXPECT_EQ(colors_row_of(v, 0).number, "001");
    EXPECT_EQ(colors_row_of(v, 0).stitches, "120");
    EXPECT_EQ(colors_row_of(v, 0).swatch, Get216Color(77) & 0xFFFFFF);
    EXPECT_EQ(colors_row_of(v, 2).swatch, COLORS_SWATCH_NONE);
    // Needles are compared without their flags, so 0x85, 0xC5 and 0x05 all count as needle 5.
    v.replace = true;
    EXPECT_TRUE(colors_row_of(v, 1).highlighted) << "replace mode marks every segment of the needle";
    EXPECT_TRUE(colors_row_of(v, 3).highlighted);
    EXPECT_FALSE(colors_row_of(v, 2).highlighted);
    // A page holds six rows and an empty list still has one page. The last call takes a row index:
    // 12 / 6 + 1 = 3.
    EXPECT_EQ(colors_pages_text(0), "1");
    EXPECT_EQ(colors_pages_text(6), "1");
    EXPECT_EQ(colors_pages_text(7), "2");
    EXPECT_EQ(colors_page_text(12), "3");
}

TEST(ColorsRules, FloatLowAndNeedleKeys)
{
    copies c;
    const uint8_t seq[] = {0x02, 0x03, 0x02, 0xF7, 0x00, 0x02};
    memcpy(c.seq, seq, sizeof(seq));
    EXPECT_FALSE(colors_toggle_flag(c.seq, 3, COLOR_BYTE_FLOAT, false)) << "float on a laser segment";
    EXPECT_EQ(c.seq[3], 0xF7);
    // With the last argument true the change reaches other segments of needle 2, but stops at the
    // unassigned segment 4.
    EXPECT_TRUE(colors_toggle_flag(c.seq, 0, COLOR_BYTE_FLOAT, true));
    EXPECT_EQ(c.seq[0], 0x82);
    EXPECT_EQ(c.seq[2], 0x82) << "the same needle before the first unassigned segment";
    EXPECT_EQ(c.seq[5], 0x02) << "beyond the first unassigned segment";
    // With false just the given segment changes, and the float flag stays: 0x82 becomes 0xC2.
    EXPECT_TRUE(colors_toggle_flag(c.seq, 0, COLOR_BYTE_LOW, false));
    EXPECT_EQ(c.seq[0], 0xC2);
    EXPECT_EQ(c.seq[2], 0x82);

    int next = -1;
    // The three special values block a needle key, and the byte must survive the attempt.
    for (uint8_t special : {0xF7, 0xF6, 0xF5}) {
        c.seq[3] = special;
        EXPECT_EQ(colors_assign_needle(c.seq, 3, 4, false, 6, &next), COLORS_NEEDLE_BLOCKED);
        EXPECT_EQ(c.seq[3], special);
    }
    EXPECT_EQ(colors_assign_needle(c.seq, 4, 4, true, 6, &next), COLORS_NEEDLE_NOTHING)
        << "replace mode on an unassigned segment assigns nothing";
    EXPECT_EQ(c.seq[4], 0);
    // Replacing swaps the needle bits and keeps each segment's own flags: 0xC2 becomes 0xC7 and
    // 0x82 becomes 0x87. Unlike the flag keys it carries on past the unassigned segment 4.
    EXPECT_EQ(colors_assign_needle(c.seq, 0, 7, true, 6, &next), COLORS_NEEDLE_REPLACED);
    EXPECT_EQ(c.seq[0], 0xC7) << "F and L kept";
    EXPECT_EQ(c.seq[2], 0x87);
    EXPECT_EQ(c.seq[5], 0x07) << "replace reaches every segment of the needle";
    EXPECT_EQ(c.seq[1], 0x03);
    EXPECT_EQ(colors_assign_needle(c.seq, 4, 9, false, 6, &next), COLORS_NEEDLE_ASSIGNED);
    EXPECT_EQ(c.seq[4], 9);
    EXPECT_EQ(next, 5);
    EXPECT_EQ(colors_assign_needle(c.seq, 5, 1, false, 6, &next), COLORS_NEEDLE_ASSIGNED);
    EXPECT_EQ(next, 0) << "after the last segment the first";
    EXPECT_EQ(colors_assign_needle(c.seq, COLORS_NO_SELECTION, 1, false, 6, &next), COLORS_NEEDLE_NOTHING);
}

TEST(ColorsRules, DeleteAndLaserValues)
{
    copies c;
    memset(c.seq, 0x01, 10);
    for (int i = 0; i < 10; i++)
        c.laser[i] = {1, 2, 3, 4};
    // Deleting clears the given segment and everything after it, in the sequence and the laser
    // values alike, so no laser mark is left behind on an empty segment.
    colors_delete_tail(c.seq, c.laser, 4);
    EXPECT_EQ(c.seq[3], 1);
    EXPECT_EQ(c.seq[4], 0);
    EXPECT_EQ(c.laser[3].lasermaxlight, 1);
    EXPECT_FALSE(colors_laser_any(c.laser[4]));
    colors_delete_tail(c.seq, c.laser, 0);
    for (int i = 0; i < COLORS_SEGMENTS; i++) {
        ASSERT_EQ(c.seq[i], 0) << i;
        ASSERT_FALSE(colors_laser_any(c.laser[i])) << i;
    }

    _LASER_COLOR_INFO session = {800, 100, 500, 50};
    c.seq[0] = 0x03;
    // Nonzero values turn the segment into a laser segment, replacing needle 3, and are also
    // remembered in session.
    colors_laser_apply(c.seq, c.laser, 0, {900, 10, 400, 40}, &session);
    EXPECT_EQ(c.seq[0], 0xF7);
    EXPECT_EQ(session.lasermaxlight, 900);
    EXPECT_TRUE(is_laser_color_enabled(c.seq, c.laser, 0));
    colors_laser_apply(c.seq, c.laser, 0, {0, 0, 0, 0}, &session);
    EXPECT_EQ(c.seq[0], 0x01) << "a laser segment without values goes back to needle 1";
    EXPECT_EQ(session.lasermaxlight, 900) << "the session keeps the last values";
    c.seq[1] = 0x05;
    colors_laser_apply(c.seq, c.laser, 1, {0, 0, 0, 0}, &session);
    EXPECT_EQ(c.seq[1], 0x05) << "any other segment stays";
    EXPECT_FALSE(is_laser_color_enabled(c.seq, c.laser, 1));
    EXPECT_FALSE(is_laser_color_enabled(c.seq, c.laser, 1000));
    // A single nonzero laser value is not enough for a mark while the sequence byte is 0.
    c.laser[2] = {0, 0, 0, 7};
    EXPECT_FALSE(is_laser_color_enabled(c.seq, c.laser, 2)) << "an unassigned segment has no mark";
}

TEST(ColorsRules, LightColoursAndSegmentStitches)
{
    struct {
        // The two greys enclose the limit: 0x94 still counts as dark, 0x96 as light.
        uint32_t colour;
        bool light;
    } colours[] = {{0xFFFFFF, true},  {0x000000, false}, {0xFFFF00, true},
                   {0x0000FF, false}, {0x949494, false}, {0x969696, true}};
    for (const auto& c : colours)
        EXPECT_EQ(rgbdark(c.colour), c.light) << std::hex << c.colour;

    // 3 stitches, a colour change with the move that follows it (not
    // counted), 2 stitches; a change followed by a code, 1 stitch
    const uint16_t w[] = {st_move(1, 0), st_move(1, 0), st_move(1, 0), ST_COLOR,
                          st_move(5, 5), st_move(1, 0), st_move(1, 0), ST_COLOR,
                          ST_JUMP,       st_move(9, 9), ST_END,        st_move(1, 1)};
    uint32_t counts[COLORS_SEGMENTS] = {};
    // The length is counted in 16-bit words, not bytes.
    GetEmbColorStitch(w, counts, sizeof(w) / 2);
    EXPECT_EQ(counts[0], 3u);
    EXPECT_EQ(counts[1], 2u);
    // ST_JUMP takes the place directly after the colour change, so the move (9, 9) behind it
    // counts as a stitch. The move after ST_END doesn't.
    EXPECT_EQ(counts[2], 1u);
    EXPECT_EQ(counts[3], 0u);
}
