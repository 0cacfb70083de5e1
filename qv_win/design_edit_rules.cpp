/*
 * Formats the fields of a design record for display and computes how keys change them. An
 * orientation is kept in two parts: the low two bits of direction count quarter turns and bit 2
 * marks a mirrored design, while angle holds the fine part that is added to them.
 */
#include "qv_win/design_edit_rules.h"

#include <cstring>

#include "uilt/tstr.h"

namespace
{

constexpr int k_quarter = 90;
constexpr uint8_t k_directions = 8;
constexpr uint8_t k_mirrored = 4;  // directions 4..7 are mirrored

}  // namespace

std::string design_angle_text(uint8_t direction, uint16_t angle)
{
    // Direction 5 with angle 15 gives 15 + 90 * 1 = 105, shown with the M because 5 is at least 4.
    const int shown = angle + k_quarter * (direction & 3);
    return tprintf(direction >= k_mirrored ? "M%d\xC2\xB0" : "%d\xC2\xB0", shown);
}

std::string design_rate_text(int rate)
{
    return tprintf("%d%%", rate);
}

std::string design_repair_text(int repair)
{
    return tprintf("%.1f", repair / 10.0);
}

std::string design_spacing_text(int value)
{
    return tprintf("%.1fmm", value / 10.0);
}

std::string design_count_text(int count)
{
    return tprintf("%d", count);
}

std::string format_emb_repair_hint(uint16_t)
{
    return "\xC2\xB1 0.6mm";
}

uint16_t design_angle_for_popup(const _EMB_BASE& b)
{
    return (uint16_t)(b.angle + k_quarter * (b.direction & 3));
}

void design_angle_confirm(_EMB_BASE* b, uint16_t value)
{
    // 200 splits into direction 2 and angle 20. Up to 359 the direction stays within 0..3.
    b->direction = (uint8_t)(value / k_quarter);
    b->angle = (uint16_t)(value % k_quarter);
}

void design_rotate(_EMB_BASE* b, bool right)
{
    // Adding 7 modulo 8 steps back without going negative: 0 becomes 7. A right turn from 3 gives
    // 4, upright again but mirrored.
    b->direction = right ? (uint8_t)((b->direction + 1) % k_directions)
                         : (uint8_t)((b->direction + k_directions - 1) % k_directions);
    b->angle = 0;
}

int8_t design_array_step(int8_t kind, bool right)
{
    // The second modulo brings a negative kind into range: -1 becomes 3.
    const int k = ((kind % DESIGN_ARRAY_KINDS) + DESIGN_ARRAY_KINDS) % DESIGN_ARRAY_KINDS;
    return (int8_t)((k + (right ? 1 : DESIGN_ARRAY_KINDS - 1)) % DESIGN_ARRAY_KINDS);
}

int design_step(int value, int delta, int lo, int hi)
{
    const int v = value + delta;
    return v < lo ? lo : v > hi ? hi : v;
}

bool design_repeat_allowed(int xrepeat, int yrepeat, int src_colors)
{
    return (long)xrepeat * yrepeat * src_colors <= DESIGN_COLOURS_MAX;
}

bool design_has_changes(const _EMB_BASE& edited, const _EMB_BASE& record)
{
    return memcmp(&edited, &record, sizeof(_EMB_BASE)) != 0;
}
