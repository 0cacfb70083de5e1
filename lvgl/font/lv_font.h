// Fonts: the font record with its glyph callbacks, and the built-in fonts
// (DejaVu Sans at 16 and 18 px stands in for Montserrat 16 and 18; glyphs it
// lacks, such as Chinese, come from a CJK fallback face when installed).
//
// Threads: the toolkit's thread only.
#pragma once

#include "../misc/lv_types.h"

typedef struct {
    uint16_t adv_w;
    uint16_t box_w;
    uint16_t box_h;
    int16_t ofs_x;
    int16_t ofs_y;
    uint8_t bpp;
    uint8_t is_placeholder : 1;
    const struct _lv_font_t* resolved_font;
} lv_font_glyph_dsc_t;

typedef uint8_t lv_font_subpx_t;
enum { LV_FONT_SUBPX_NONE, LV_FONT_SUBPX_HOR, LV_FONT_SUBPX_VER, LV_FONT_SUBPX_BOTH };

typedef struct _lv_font_t {
    bool (*get_glyph_dsc)(const struct _lv_font_t*, lv_font_glyph_dsc_t*, uint32_t letter,
                          uint32_t letter_next);
    const uint8_t* (*get_glyph_bitmap)(const struct _lv_font_t*, uint32_t);
    lv_coord_t line_height;
    lv_coord_t base_line;
    uint8_t subpx : 2;
    int8_t underline_position;
    int8_t underline_thickness;
    const void* dsc;
    const struct _lv_font_t* fallback;
    void* user_data;
} lv_font_t;

bool lv_font_get_glyph_dsc(const lv_font_t* font, lv_font_glyph_dsc_t* dsc_out, uint32_t letter,
                           uint32_t letter_next);
const uint8_t* lv_font_get_glyph_bitmap(const lv_font_t* font, uint32_t letter);
uint16_t lv_font_get_glyph_width(const lv_font_t* font, uint32_t letter, uint32_t letter_next);
static inline lv_coord_t lv_font_get_line_height(const lv_font_t* font)
{
    return font->line_height;
}

// Line metrics are those of DejaVu Sans at the size (ascender + descender
// rounded up, and the descender).
extern const lv_font_t lv_font_montserrat_14;
extern const lv_font_t lv_font_montserrat_16;
extern const lv_font_t lv_font_montserrat_18;
extern const lv_font_t lv_font_montserrat_22;
#define LV_FONT_DEFAULT (&lv_font_montserrat_16)
#define LV_FONT_DECLARE(font_name) extern const lv_font_t font_name;
const lv_font_t* lv_font_default(void);

// Files of the built-in fonts (defaults: Debian's DejaVu Sans and WenQuanYi
// Micro Hei); set before lv_init().
void lv_font_builtin_set_files(const char* latin_ttf, const char* cjk_ttf);
void _lv_font_builtin_init(void);
// The font whose face draws font's own letters: a built-in font's face, or
// font itself.
const lv_font_t* _lv_font_face_of(const lv_font_t* font);
void _lv_font_builtin_deinit(void);
