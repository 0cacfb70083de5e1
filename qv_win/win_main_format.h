// The texts of the main window's status column and title bar, made from
// numbers: sizes and lengths in millimetres or inches, the colour-segment
// labels, hoop names, the shaft angle, the remaining time, the clock, and
// the backlight level of a brightness setting.
//
// Threads: any (pure).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Unit mode of the embroidery parameters: 1 inches, anything else mm.
constexpr uint16_t UNIT_MODE_INCH = 1;

// Sizes in 0.1 mm: "123.4 x 56.7 (mm)" or "4.86 x 2.23 (in)", without the
// unit when with_unit is false.
std::string format_size_01mm(uint32_t w, uint32_t h, uint16_t unit_mode, bool with_unit);
// Sizes in mm: "400 x 300 (mm)" or inches as above.
std::string format_size_mm(uint32_t w, uint32_t h, uint16_t unit_mode, bool with_unit);
// A length in 0.1 mm: "12.5 mm" or "0.49 in".
std::string format_len_01mm(int32_t len, uint16_t unit_mode, bool with_unit);

// The label of a colour-sequence byte: "05", "05F", "05L", "05FL", "LS",
// "TP", "TW", "--"; *needle is the needle whose colour backs it (0: black).
std::string color_seg_label(uint8_t byte, uint8_t* needle);

// "Hoop A" .. "Hoop W" for frame types 0 to 22, "Hoop Other" for the rest.
std::string hoop_name(uint8_t frame_type);

// The main-shaft angle: "%d°" below 361, "???" otherwise; normal colour
// only at exactly 100.
std::string shaft_angle_text(uint16_t angle);
constexpr uint16_t SHAFT_ANGLE_HOME = 100;

// Hours, minutes and seconds, "%02d : %02d : %02d", at most 99:59:59.
std::string remaining_time_text(uint32_t seconds);

// The title-bar clock of a time, in UTC.
struct clock_texts {
    std::string year;   // "2025"
    std::string time;   // "23:59"
    std::string month;  // "31.Dec"
    std::string week;   // "Wednesday"
};
clock_texts clock_texts_of(time_t t);

// The backlight level of a brightness setting: ceil(v / 2) + 50 with v
// clamped to 0..100 first, so 50..100.
int backlight_level(long v);
constexpr int BRIGHTNESS_MAX = 100;
