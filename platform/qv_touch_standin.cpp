/*
 * Works backwards from a screen point to the controller reading that gives it, then packs both
 * axes into one event value. The scales must be formed and rounded as the reader does it, or a
 * point could come back one pixel off. With the default ranges, point (100, 200) gives y reading
 * 160 and x reading 1280 - 200 = 1080, so the value is 0x043800A0, or 0x843800A0 while pressed.
 */
#include "platform/qv_touch_standin.h"

#include <cmath>

#include "platform/qv_evdev_seam.h"

namespace
{

const int k_screen_w = 800;
const int k_screen_h = 1280;
const uint16_t k_ev_syn = 0;
const uint16_t k_ev_abs = 3;
const uint16_t k_touch_code = 24;
const int k_reading_max = 0x7FFF;  // 15 bits for x, 16 for y

// The smallest reading r with (int)(scale * r) == want, searched around the
// exact quotient in the same single-precision arithmetic as the reader.
int reading_for(int want, float scale, int limit)
{
    // Starts two below the rounded-up quotient to absorb rounding in scale. For want 1 and scale
    // 0.625 it tries 0, 1 and 2; 2 gives 1.25, cut to 1.
    int r = static_cast<int>(std::ceil(want / static_cast<double>(scale))) - 2;
    for (int i = 0; i < 6; i++, r++) {
        if (r >= 0 && r <= limit && static_cast<int>(scale * r) == want)
            return r;
    }
    // None of the six readings matched: the last position is brought into 0..limit.
    return r < 0 ? 0 : (r > limit ? limit : r);
}

}  // namespace

std::vector<uint8_t> qv_touch_standin_reply(uint16_t x_max, uint16_t y_max)
{
    std::vector<uint8_t> reply(16, 0);
    reply[0] = static_cast<uint8_t>(x_max);
    reply[1] = static_cast<uint8_t>(x_max >> 8);
    reply[2] = static_cast<uint8_t>(y_max);
    reply[3] = static_cast<uint8_t>(y_max >> 8);
    return reply;
}

int32_t qv_touch_standin_value(int sx, int sy, bool pressed, uint16_t x_max, uint16_t y_max)
{
    const float x_res = static_cast<float>(k_screen_w / static_cast<double>(x_max));
    const float y_res = static_cast<float>(k_screen_h / static_cast<double>(y_max));
    int ry = reading_for(sx, x_res, 0xFFFF);
    int from_end = reading_for(sy, y_res, k_reading_max);  // x_max - raw x
    // Turns the distance from the far end into the raw x; a point beyond the range would go
    // negative and is held at 0.
    int rx = x_max - from_end;
    rx = rx < 0 ? 0 : (rx > k_reading_max ? k_reading_max : rx);
    uint32_t v = static_cast<uint32_t>(rx) << 16 | static_cast<uint32_t>(ry);
    if (pressed)
        v |= 0x80000000u;
    return static_cast<int32_t>(v);
}

bool qv_touch_standin_send(int fd, int sx, int sy, bool pressed)
{
    const qv_input_record recs[2] = {
        qv_evdev_record(k_ev_abs, k_touch_code, qv_touch_standin_value(sx, sy, pressed)),
        qv_evdev_record(k_ev_syn, 0, 0),
    };
    return qv_evdev_write(fd, recs, 2);
}
