// Text layout: UTF-8 decoding, line breaking at a width, text sizes, and the
// "#RRGGBB text#" recolour commands.
//
// Threads: the toolkit's thread only (uses the fonts' glyph caches).
#pragma once

#include "../font/lv_font.h"

typedef uint8_t lv_text_flag_t;
enum {
    LV_TEXT_FLAG_NONE = 0x00,
    LV_TEXT_FLAG_RECOLOR = 0x01,
    LV_TEXT_FLAG_EXPAND = 0x02,
    LV_TEXT_FLAG_FIT = 0x04,
};

typedef uint8_t lv_text_cmd_state_t;
enum { LV_TEXT_CMD_STATE_WAIT, LV_TEXT_CMD_STATE_PAR, LV_TEXT_CMD_STATE_IN };

#define LV_TXT_COLOR_CMD "#"
#define LV_TXT_ENC_UTF8 1

void lv_txt_get_size(lv_point_t* size_res, const char* text, const lv_font_t* font, lv_coord_t letter_space,
                     lv_coord_t line_space, lv_coord_t max_width, lv_text_flag_t flag);
lv_coord_t lv_txt_get_width(const char* txt, uint32_t length, const lv_font_t* font, lv_coord_t letter_space,
                            lv_text_flag_t flag);
// Byte length of the line starting at txt when wrapped at max_width.
uint32_t _lv_txt_get_next_line(const char* txt, const lv_font_t* font, lv_coord_t letter_space,
                               lv_coord_t max_width, lv_coord_t* used_width, lv_text_flag_t flag);
// True when c is part of a recolour command (and so not drawn).
bool _lv_txt_is_cmd(lv_text_cmd_state_t* state, uint32_t c);
// Decodes the UTF-8 letter at txt[*i] and advances *i.
uint32_t _lv_txt_encoded_next(const char* txt, uint32_t* i);
uint32_t _lv_txt_get_encoded_length(const char* txt);
