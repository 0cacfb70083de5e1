// Area, colour-palette and small maths helpers.
//
// Threads: pure functions, any thread.
#include "lv_types.h"

#include <cmath>

// Rectangle arithmetic, range mapping, sine and palette colours. Both corners of an area belong to
// it, so x1 10 and x2 19 make a width of 10; this is behind each + 1 and - 1 below. An area whose
// second corner lies before its first is empty.
void lv_area_set(lv_area_t* area, lv_coord_t x1, lv_coord_t y1, lv_coord_t x2, lv_coord_t y2)
{
    area->x1 = x1;
    area->y1 = y1;
    area->x2 = x2;
    area->y2 = y2;
}

uint32_t lv_area_get_size(const lv_area_t* a)
{
    if (a->x2 < a->x1 || a->y2 < a->y1)
        return 0;
    return (uint32_t)(a->x2 - a->x1 + 1) * (uint32_t)(a->y2 - a->y1 + 1);
}

void lv_area_set_width(lv_area_t* a, lv_coord_t w)
{
    // From x1 10, width 5 gives x2 14. Width 0 gives x2 9, which lv_area_get_size counts as empty.
    a->x2 = (lv_coord_t)(a->x1 + w - 1);
}
void lv_area_set_height(lv_area_t* a, lv_coord_t h)
{
    a->y2 = (lv_coord_t)(a->y1 + h - 1);
}

void lv_area_move(lv_area_t* a, lv_coord_t x_ofs, lv_coord_t y_ofs)
{
    a->x1 = (lv_coord_t)(a->x1 + x_ofs);
    a->x2 = (lv_coord_t)(a->x2 + x_ofs);
    a->y1 = (lv_coord_t)(a->y1 + y_ofs);
    a->y2 = (lv_coord_t)(a->y2 + y_ofs);
}

// Grows each side by the given amount, so the width changes by twice w_extra; negative values
// shrink.
void lv_area_increase(lv_area_t* a, lv_coord_t w_extra, lv_coord_t h_extra)
{
    a->x1 = (lv_coord_t)(a->x1 - w_extra);
    a->x2 = (lv_coord_t)(a->x2 + w_extra);
    a->y1 = (lv_coord_t)(a->y1 - h_extra);
    a->y2 = (lv_coord_t)(a->y2 + h_extra);
}

bool _lv_area_intersect(lv_area_t* res, const lv_area_t* a1, const lv_area_t* a2)
{
    // Built in a local so that res may be one of the inputs. It is stored even without an overlap,
    // so check the return value before using it.
    lv_area_t r;
    r.x1 = LV_MAX(a1->x1, a2->x1);
    r.y1 = LV_MAX(a1->y1, a2->y1);
    r.x2 = LV_MIN(a1->x2, a2->x2);
    r.y2 = LV_MIN(a1->y2, a2->y2);
    *res = r;
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

// The result is the bounding box, so it also covers any gap between the two areas.
void _lv_area_join(lv_area_t* res, const lv_area_t* a1, const lv_area_t* a2)
{
    lv_area_t r;
    r.x1 = LV_MIN(a1->x1, a2->x1);
    r.y1 = LV_MIN(a1->y1, a2->y1);
    r.x2 = LV_MAX(a1->x2, a2->x2);
    r.y2 = LV_MAX(a1->y2, a2->y2);
    *res = r;
}

bool _lv_area_is_point_on(const lv_area_t* a, const lv_point_t* p, lv_coord_t radius)
{
    (void)radius;
    return p->x >= a->x1 && p->x <= a->x2 && p->y >= a->y1 && p->y <= a->y2;
}

bool _lv_area_is_on(const lv_area_t* a1, const lv_area_t* a2)
{
    // Areas that share only an edge pixel count as overlapping.
    return a1->x1 <= a2->x2 && a1->x2 >= a2->x1 && a1->y1 <= a2->y2 && a1->y2 >= a2->y1;
}

bool _lv_area_is_in(const lv_area_t* ain, const lv_area_t* aholder, lv_coord_t radius)
{
    (void)radius;
    return ain->x1 >= aholder->x1 && ain->y1 >= aholder->y1 && ain->x2 <= aholder->x2 &&
           ain->y2 <= aholder->y2;
}

bool _lv_area_is_equal(const lv_area_t* a, const lv_area_t* b)
{
    return a->x1 == b->x1 && a->x2 == b->x2 && a->y1 == b->y1 && a->y2 == b->y2;
}

int32_t lv_map(int32_t x, int32_t min_in, int32_t max_in, int32_t min_out, int32_t max_out)
{
    if (max_in >= min_in && x >= max_in)
        return max_out;
    if (max_in >= min_in && x <= min_in)
        return min_out;
    if (max_in <= min_in && x <= max_in)
        return max_out;
    if (max_in <= min_in && x >= min_in)
        return min_out;
    // Cannot be 0: with equal input limits, one of the tests above has already returned.
    int64_t d = (int64_t)max_in - min_in;
    return (int32_t)(((int64_t)x - min_in) * ((int64_t)max_out - min_out) / d + min_out);
}

int16_t lv_trigo_sin(int16_t angle)
{
    // angle is in degrees; 90 gives LV_TRIGO_SIN_MAX.
    double r = std::sin((double)angle * M_PI / 180.0);
    return (int16_t)std::lround(r * LV_TRIGO_SIN_MAX);
}

// clang-format off
static const uint32_t s_palette[_LV_PALETTE_LAST] = {
    0xF44336, 0xE91E63, 0x9C27B0, 0x673AB7, 0x3F51B5, 0x2196F3, 0x03A9F4, 0x00BCD4, 0x009688, 0x4CAF50,
    0x8BC34A, 0xCDDC39, 0xFFEB3B, 0xFFC107, 0xFF9800, 0xFF5722, 0x795548, 0x607D8B, 0x9E9E9E,
};
// clang-format on

lv_color_t lv_palette_main(lv_palette_t p)
{
    if (p >= _LV_PALETTE_LAST)
        return lv_color_black();
    return lv_color_hex(s_palette[p]);
}

lv_color_t lv_palette_lighten(lv_palette_t p, uint8_t lvl)
{
    static const uint8_t mix[5] = {45, 90, 140, 190, 230};
    // Levels 1 to 5 pick entries 0 to 4. Level 0 acts as 1 and higher levels as 5, so level 3
    // mixes with 140 and level 9 with 230.
    return lv_color_lighten(lv_palette_main(p), mix[LV_MIN(lvl, 5) > 0 ? LV_MIN(lvl, 5) - 1 : 0]);
}

lv_color_t lv_palette_darken(lv_palette_t p, uint8_t lvl)
{
    static const uint8_t mix[4] = {38, 76, 114, 152};
    // Same scheme with four levels: level 0 acts as 1, and level 9 uses 152.
    return lv_color_darken(lv_palette_main(p), mix[LV_MIN(lvl, 4) > 0 ? LV_MIN(lvl, 4) - 1 : 0]);
}
