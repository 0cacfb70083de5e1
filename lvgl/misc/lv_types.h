// Basic types of the toolkit: results, coordinates, points, areas, colours
// and opacities, with 32-bit colour in memory order B,G,R,A.
//
// Threads: plain value types and pure helpers, usable from any thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

// These are the value types and small helpers that the rest of the toolkit builds on. A 16-bit
// coordinate carries either a plain number or, marked by two type bits, a percentage or a content
// size, and the macros convert between these forms. Colours are built opaque, and darkening and
// lightening both go through one mixing function. Areas count both of their edges, which their
// width and height helpers take into account.
typedef uint8_t lv_res_t;
enum { LV_RES_INV = 0, LV_RES_OK = 1 };

typedef int16_t lv_coord_t;

// Bits 13 and 14 hold the type, which leaves plain values the range -8191 to 8191.
#define _LV_COORD_TYPE_SHIFT (13)
#define _LV_COORD_TYPE_MASK (3 << _LV_COORD_TYPE_SHIFT)
#define _LV_COORD_TYPE_SPEC (1 << _LV_COORD_TYPE_SHIFT)
#define _LV_COORD_PLAIN(x) ((x) & ~_LV_COORD_TYPE_MASK)
// Small negative numbers have both type bits set in two's complement, so they do not pass for
// special values, which have only bit 13.
#define LV_COORD_IS_SPEC(x) ((((x)&_LV_COORD_TYPE_MASK) == _LV_COORD_TYPE_SPEC))
#define LV_COORD_SET_SPEC(x) ((x) | _LV_COORD_TYPE_SPEC)
#define LV_COORD_MAX ((1 << _LV_COORD_TYPE_SHIFT) - 1)
#define LV_COORD_MIN (-LV_COORD_MAX)
// 2001 lies just above the codes used for percentages, so the two cannot be confused.
#define LV_SIZE_CONTENT LV_COORD_SET_SPEC(2001)
// Negative percentages are stored above 1000: -20 becomes 1020 and LV_COORD_GET_PCT turns it back
// with 1000 - 1020. This holds for -1000 to 1000. The argument is evaluated more than once.
#define LV_PCT(x) ((x) < 0 ? LV_COORD_SET_SPEC(1000 - (x)) : LV_COORD_SET_SPEC(x))
#define LV_COORD_IS_PCT(x) ((LV_COORD_IS_SPEC(x) && _LV_COORD_PLAIN(x) <= 2000))
#define LV_COORD_GET_PCT(x) (_LV_COORD_PLAIN(x) > 1000 ? 1000 - _LV_COORD_PLAIN(x) : _LV_COORD_PLAIN(x))
// The largest 16-bit coordinate; both type bits are set, so it does not count as special.
#define LV_RADIUS_CIRCLE 0x7FFF
#define LV_DPI_DEF 130

// These macros evaluate an argument twice, so it must have no side effects.
#define LV_MIN(a, b) ((a) < (b) ? (a) : (b))
#define LV_MAX(a, b) ((a) > (b) ? (a) : (b))
#define LV_ABS(x) ((x) > 0 ? (x) : (-(x)))
// If min is greater than max, min wins.
#define LV_CLAMP(min, val, max) (LV_MAX(min, (LV_MIN(val, max))))
#define LV_UNUSED(x) ((void)x)

typedef struct {
    lv_coord_t x;
    lv_coord_t y;
} lv_point_t;

// Corners are inclusive: a 10 x 10 area at the origin is 0,0 .. 9,9.
typedef struct {
    lv_coord_t x1;
    lv_coord_t y1;
    lv_coord_t x2;
    lv_coord_t y2;
} lv_area_t;

typedef uint8_t lv_opa_t;
// Percentages of 255, rounded down: 30 % is 76.5 and becomes 76.
enum {
    LV_OPA_TRANSP = 0,
    LV_OPA_0 = 0,
    LV_OPA_10 = 25,
    LV_OPA_20 = 51,
    LV_OPA_30 = 76,
    LV_OPA_40 = 102,
    LV_OPA_50 = 127,
    LV_OPA_60 = 153,
    LV_OPA_70 = 178,
    LV_OPA_80 = 204,
    LV_OPA_90 = 229,
    LV_OPA_100 = 255,
    LV_OPA_COVER = 255,
};
#define LV_OPA_MIN 2
#define LV_OPA_MAX 253

#define LV_COLOR_DEPTH 32
// On a little-endian machine full reads as 0xAARRGGBB, which lv_color_hex relies on to match the
// channels.
typedef union {
    struct {
        uint8_t blue;
        uint8_t green;
        uint8_t red;
        uint8_t alpha;
    } ch;
    uint32_t full;
} lv_color32_t;
typedef lv_color32_t lv_color_t;
static_assert(sizeof(lv_color_t) == 4, "32-bit colour");

static inline lv_color_t lv_color_make(uint8_t r, uint8_t g, uint8_t b)
{
    lv_color_t c;
    c.ch.red = r;
    c.ch.green = g;
    c.ch.blue = b;
    c.ch.alpha = 0xFF;
    return c;
}
static inline lv_color_t lv_color_hex(uint32_t c)
{
    lv_color_t r;
    // Any alpha in the top byte of c is overridden: 0x212121 becomes 0xFF212121.
    r.full = c | 0xFF000000u;
    return r;
}
static inline lv_color_t lv_color_hex3(uint32_t c)
{
    // Each hex digit is doubled: 0xF80 gives red 0xFF, green 0x88 and blue 0x00.
    return lv_color_make((uint8_t)(((c >> 4) & 0xF0) | ((c >> 8) & 0xF)),
                         (uint8_t)((c & 0xF0) | ((c & 0xF0) >> 4)), (uint8_t)((c & 0xF) | ((c & 0xF) << 4)));
}
static inline uint32_t lv_color_to32(lv_color_t c)
{
    return c.full;
}
static inline lv_color_t lv_color_white(void)
{
    return lv_color_make(0xFF, 0xFF, 0xFF);
}
static inline lv_color_t lv_color_black(void)
{
    return lv_color_make(0, 0, 0);
}
// Mix of c1 and c2: mix = 255 gives c1, 0 gives c2.
static inline lv_color_t lv_color_mix(lv_color_t c1, lv_color_t c2, uint8_t mix)
{
    lv_color_t r;
    // The weights add up to 255 and the 127 rounds to nearest. Mixing 100 and 200 at 127 gives
    // 38427 / 255 = 150. The products are computed as int, so they do not overflow a byte.
    r.ch.red = (uint8_t)((c1.ch.red * mix + c2.ch.red * (255 - mix) + 127) / 255);
    r.ch.green = (uint8_t)((c1.ch.green * mix + c2.ch.green * (255 - mix) + 127) / 255);
    r.ch.blue = (uint8_t)((c1.ch.blue * mix + c2.ch.blue * (255 - mix) + 127) / 255);
    // The alpha of both inputs is ignored.
    r.ch.alpha = 0xFF;
    return r;
}
static inline lv_color_t lv_color_darken(lv_color_t c, lv_opa_t lvl)
{
    // lvl is the share of black: 0 keeps the colour and 255 gives black. A channel of 200 at
    // LV_OPA_30 becomes 140.
    return lv_color_mix(lv_color_black(), c, lvl);
}
static inline lv_color_t lv_color_lighten(lv_color_t c, lv_opa_t lvl)
{
    // The same with white, so a higher lvl is paler.
    return lv_color_mix(lv_color_white(), c, lvl);
}

typedef enum {
    LV_PALETTE_RED,
    LV_PALETTE_PINK,
    LV_PALETTE_PURPLE,
    LV_PALETTE_DEEP_PURPLE,
    LV_PALETTE_INDIGO,
    LV_PALETTE_BLUE,
    LV_PALETTE_LIGHT_BLUE,
    LV_PALETTE_CYAN,
    LV_PALETTE_TEAL,
    LV_PALETTE_GREEN,
    LV_PALETTE_LIGHT_GREEN,
    LV_PALETTE_LIME,
    LV_PALETTE_YELLOW,
    LV_PALETTE_AMBER,
    LV_PALETTE_ORANGE,
    LV_PALETTE_DEEP_ORANGE,
    LV_PALETTE_BROWN,
    LV_PALETTE_BLUE_GREY,
    LV_PALETTE_GREY,
    // Equals the number of colours above it, as they count up from 0; new ones must go before it.
    _LV_PALETTE_LAST,
    LV_PALETTE_NONE = 0xff,
} lv_palette_t;
lv_color_t lv_palette_main(lv_palette_t p);
lv_color_t lv_palette_lighten(lv_palette_t p, uint8_t lvl);
lv_color_t lv_palette_darken(lv_palette_t p, uint8_t lvl);

// One bit per side, so directions can be joined with | and tested with &.
typedef enum {
    LV_DIR_NONE = 0x00,
    LV_DIR_LEFT = (1 << 0),
    LV_DIR_RIGHT = (1 << 1),
    LV_DIR_TOP = (1 << 2),
    LV_DIR_BOTTOM = (1 << 3),
    LV_DIR_HOR = LV_DIR_LEFT | LV_DIR_RIGHT,
    LV_DIR_VER = LV_DIR_TOP | LV_DIR_BOTTOM,
    LV_DIR_ALL = LV_DIR_HOR | LV_DIR_VER,
} lv_dir_t;

typedef enum {
    LV_ALIGN_DEFAULT = 0,
    LV_ALIGN_TOP_LEFT,
    LV_ALIGN_TOP_MID,
    LV_ALIGN_TOP_RIGHT,
    LV_ALIGN_BOTTOM_LEFT,
    LV_ALIGN_BOTTOM_MID,
    LV_ALIGN_BOTTOM_RIGHT,
    LV_ALIGN_LEFT_MID,
    LV_ALIGN_RIGHT_MID,
    LV_ALIGN_CENTER,
    LV_ALIGN_OUT_TOP_LEFT,
    LV_ALIGN_OUT_TOP_MID,
    LV_ALIGN_OUT_TOP_RIGHT,
    LV_ALIGN_OUT_BOTTOM_LEFT,
    LV_ALIGN_OUT_BOTTOM_MID,
    LV_ALIGN_OUT_BOTTOM_RIGHT,
    LV_ALIGN_OUT_LEFT_TOP,
    LV_ALIGN_OUT_LEFT_MID,
    LV_ALIGN_OUT_LEFT_BOTTOM,
    LV_ALIGN_OUT_RIGHT_TOP,
    LV_ALIGN_OUT_RIGHT_MID,
    LV_ALIGN_OUT_RIGHT_BOTTOM,
} lv_align_t;

typedef enum { LV_ANIM_OFF = 0, LV_ANIM_ON } lv_anim_enable_t;

// Areas
void lv_area_set(lv_area_t* area, lv_coord_t x1, lv_coord_t y1, lv_coord_t x2, lv_coord_t y2);
static inline void lv_area_copy(lv_area_t* dest, const lv_area_t* src)
{
    *dest = *src;
}
static inline lv_coord_t lv_area_get_width(const lv_area_t* a)
{
    // Both edges belong to the area, hence the + 1: 0 to 9 is 10 wide, and x2 = x1 - 1 is empty.
    return (lv_coord_t)(a->x2 - a->x1 + 1);
}
static inline lv_coord_t lv_area_get_height(const lv_area_t* a)
{
    return (lv_coord_t)(a->y2 - a->y1 + 1);
}
uint32_t lv_area_get_size(const lv_area_t* a);
void lv_area_set_width(lv_area_t* a, lv_coord_t w);
void lv_area_set_height(lv_area_t* a, lv_coord_t h);
void lv_area_move(lv_area_t* a, lv_coord_t x_ofs, lv_coord_t y_ofs);
void lv_area_increase(lv_area_t* a, lv_coord_t w_extra, lv_coord_t h_extra);
bool _lv_area_intersect(lv_area_t* res, const lv_area_t* a1, const lv_area_t* a2);
void _lv_area_join(lv_area_t* res, const lv_area_t* a1, const lv_area_t* a2);
bool _lv_area_is_point_on(const lv_area_t* a, const lv_point_t* p, lv_coord_t radius);
bool _lv_area_is_on(const lv_area_t* a1, const lv_area_t* a2);
bool _lv_area_is_in(const lv_area_t* ain, const lv_area_t* aholder, lv_coord_t radius);
bool _lv_area_is_equal(const lv_area_t* a, const lv_area_t* b);

// Maps x from [min_in, max_in] to [min_out, max_out] in 64-bit arithmetic.
int32_t lv_map(int32_t x, int32_t min_in, int32_t max_in, int32_t min_out, int32_t max_out);
int16_t lv_trigo_sin(int16_t angle);
static inline int16_t lv_trigo_cos(int16_t angle)
{
    // The cosine is the sine a quarter turn further on, in whole degrees.
    return lv_trigo_sin((int16_t)(angle + 90));
}
#define LV_TRIGO_SIN_MAX 32767
// Shifting by 15 divides by 32768, one more than the maximum, so 100 * 32767 >> 15 gives 99 rather
// than 100.
#define LV_TRIGO_SHIFT 15
