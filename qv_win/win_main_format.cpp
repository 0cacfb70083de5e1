/*
 * Builds display texts from raw numbers, each function standing alone. The size and length
 * functions scale to millimetres first and divide by 25.4 only in inch mode. Hoop types, angles
 * and colour bytes outside the known range get a fallback text, while remaining times and
 * brightness are clamped.
 */
#include "qv_win/win_main_format.h"

#include "design/qv_colorseg.h"
#include "design/qv_embtime.h"
#include "uilt/tstr.h"

namespace
{

constexpr double k_mm_per_inch = 25.4;
constexpr uint8_t k_named_hoops = 23;  // "A" .. "W"
constexpr uint16_t k_angle_max = 360;

// clang-format off
const char* const k_months[] = {".Jan", ".Feb", ".Mar", ".Apr", ".May", ".Jun",
                                ".Jul", ".Aug", ".Sep", ".Oct", ".Nov", ".Dec"};
const char* const k_days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// clang-format on

std::string inches_pair(double w_mm, double h_mm, bool with_unit)
{
    return tprintf(with_unit ? "%.2f x %.2f (in)" : "%.2f x %.2f", w_mm / k_mm_per_inch,
                   h_mm / k_mm_per_inch);
}

}  // namespace

std::string format_size_01mm(uint32_t w, uint32_t h, uint16_t unit_mode, bool with_unit)
{
    if (unit_mode == UNIT_MODE_INCH)
        return inches_pair(w / 10.0, h / 10.0, with_unit);
    return tprintf(with_unit ? "%.1f x %.1f (mm)" : "%.1f x %.1f", w / 10.0, h / 10.0);
}

std::string format_size_mm(uint32_t w, uint32_t h, uint16_t unit_mode, bool with_unit)
{
    if (unit_mode == UNIT_MODE_INCH)
        return inches_pair(w, h, with_unit);
    return tprintf(with_unit ? "%u x %u (mm)" : "%u x %u", w, h);
}

std::string format_len_01mm(int32_t len, uint16_t unit_mode, bool with_unit)
{
    if (unit_mode == UNIT_MODE_INCH)
        return tprintf(with_unit ? "%.2f in" : "%.2f", len / 10.0 / k_mm_per_inch);
    return tprintf(with_unit ? "%.1f mm" : "%.1f", len / 10.0);
}

// *needle is zeroed before the type is looked at, so it stays 0 for special segments, unknown
// types and a normal segment without a needle.
std::string color_seg_label(uint8_t byte, uint8_t* needle)
{
    const Color_Seg_Meta m = ParseColorSegByte(byte);
    *needle = 0;
    switch (m.type) {
    case SEG_LASER: return "LS";
    case SEG_TAPE: return "TP";
    case SEG_TOWEL: return "TW";
    case SEG_NORMAL:
        if (m.needle_id == 0)
            return "--";
        *needle = m.needle_id;
        return tprintf("%02u%s%s", m.needle_id, m.mode_f ? "F" : "", m.mode_l ? "L" : "");
    default: return "--";
    }
}

std::string hoop_name(uint8_t frame_type)
{
    if (frame_type >= k_named_hoops)
        return "Hoop Other";
    // Type 0 gives 'A' and type 22 gives 'W'; the test above keeps later types from running past
    // the named letters.
    return tprintf("Hoop %c", 'A' + frame_type);
}

std::string shaft_angle_text(uint16_t angle)
{
    return angle <= k_angle_max ? tprintf("%u°", angle) : std::string("???");
}

std::string remaining_time_text(uint32_t seconds)
{
    if (seconds > EMB_TIME_MAX_SEC)
        seconds = EMB_TIME_MAX_SEC;
    // For 3725 seconds: 3725 / 3600 = 1, 3725 / 60 % 60 = 62 % 60 = 2 and 3725 % 60 = 5, so "01 :
    // 02 : 05".
    return tprintf("%02u : %02u : %02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

clock_texts clock_texts_of(time_t t)
{
    tm u;
    gmtime_r(&t, &u);
    clock_texts c;
    // tm_year counts from 1900.
    c.year = tprintf("%d", u.tm_year + 1900);
    c.time = tprintf("%d:%02d", u.tm_hour, u.tm_min);
    c.month = tprintf("%02d%s", u.tm_mday, k_months[u.tm_mon % 12]);
    c.week = k_days[u.tm_wday % 7];
    return c;
}

int backlight_level(long v)
{
    if (v < 0)
        v = 0;
    if (v > BRIGHTNESS_MAX)
        v = BRIGHTNESS_MAX;
    // Adding 1 before halving rounds odd settings up: 1 gives 51, 99 gives 100, and 100 stays at
    // 100.
    return static_cast<int>((v + 1) / 2) + 50;
}
