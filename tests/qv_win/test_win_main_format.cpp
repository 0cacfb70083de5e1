// The status column's and title bar's texts made from numbers.
#include <gtest/gtest.h>

#include "qv_win/win_main_format.h"

// Pins the exact texts and numbers the formatting functions return, with the limits of their input
// ranges. The tests use no fixture and share no state, so they run in any order without panel or
// board.
TEST(MainFormat, SizesAndLengthsInMillimetresAndInches)
{
    struct {
        uint32_t w, h;
        uint16_t unit;
        bool with_unit;
        const char* text;
    } sizes[] = {
        {1234, 567, 0, true, "123.4 x 56.7 (mm)"}, {1234, 567, 1, true, "4.86 x 2.23 (in)"},
        {1234, 567, 0, false, "123.4 x 56.7"},     {1234, 567, 7, true, "123.4 x 56.7 (mm)"},
        {0, 0, 0, true, "0.0 x 0.0 (mm)"},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(format_size_01mm(c.w, c.h, c.unit, c.with_unit), c.text);
    EXPECT_EQ(format_size_mm(400, 240, 0, true), "400 x 240 (mm)");
    EXPECT_EQ(format_size_mm(254, 127, 1, true), "10.00 x 5.00 (in)");
    EXPECT_EQ(format_len_01mm(-690, 0, false), "-69.0");
    EXPECT_EQ(format_len_01mm(254, 1, true), "1.00 in");
}

TEST(MainFormat, ColourSegmentLabels)
{
    // 0x80 adds F, 0x40 adds L and the low six bits are the needle: 0xC5 is 05FL. Special codes
    // such as 0xF7 come before that split, and needle 0 gives "--".
    struct {
        uint8_t byte;
        const char* label;
        uint8_t needle;
    } cases[] = {
        {0x85, "05F", 5}, {0xC5, "05FL", 5}, {0x45, "05L", 5}, {0x05, "05", 5}, {0x3F, "63", 63},
        {0xF7, "LS", 0},  {0xF6, "TP", 0},   {0xF5, "TW", 0},  {0x00, "--", 0}, {0x40, "--", 0},
    };
    for (const auto& c : cases) {
        // No row expects 99, so a needle left unwritten is noticed.
        uint8_t needle = 99;
        EXPECT_EQ(color_seg_label(c.byte, &needle), c.label) << int(c.byte);
        EXPECT_EQ(needle, c.needle) << int(c.byte);
    }
}

TEST(MainFormat, HoopNamesAngleTimeClockAndBacklight)
{
    EXPECT_EQ(hoop_name(0), "Hoop A");
    EXPECT_EQ(hoop_name(22), "Hoop W");
    EXPECT_EQ(hoop_name(23), "Hoop Other");
    EXPECT_EQ(hoop_name(200), "Hoop Other");
    EXPECT_EQ(shaft_angle_text(360), "360°");
    EXPECT_EQ(shaft_angle_text(361), "???");
    EXPECT_EQ(shaft_angle_text(400), "???");
    EXPECT_EQ(remaining_time_text(0), "00 : 00 : 00");
    // 359999 s is 99 h 59 min 59 s, the largest time shown.
    EXPECT_EQ(remaining_time_text(359999), "99 : 59 : 59");
    EXPECT_EQ(remaining_time_text(400000), "99 : 59 : 59");
    const clock_texts c = clock_texts_of(1767225570);  // 31 December 2025, 23:59:30 UTC
    EXPECT_EQ(c.year, "2025");
    EXPECT_EQ(c.time, "23:59");
    EXPECT_EQ(c.month, "31.Dec");
    EXPECT_EQ(c.week, "Wednesday");
    EXPECT_EQ(clock_texts_of(1767225630).month, "01.Jan") << "a minute later";
    struct {
        long setting;
        // The setting is clamped to 0..100, then halved, rounded up and added to 50: 1 gives 51,
        // 99 gives 100.
        int level;
    } levels[] = {{0, 50}, {1, 51}, {2, 51}, {99, 100}, {100, 100}, {250, 100}, {-20, 50}};
    for (const auto& l : levels)
        EXPECT_EQ(backlight_level(l.setting), l.level) << l.setting;
}
