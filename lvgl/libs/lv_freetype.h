// FreeType fonts: a face file (or memory image) at a pixel size ("weight")
// and style, made into a font record.
//
// Threads: the toolkit's thread only.
#pragma once

#include <stddef.h>

#include "../font/lv_font.h"

typedef enum {
    FT_FONT_STYLE_NORMAL = 0,
    FT_FONT_STYLE_ITALIC = 1 << 0,
    FT_FONT_STYLE_BOLD = 1 << 1,
} LV_FT_FONT_STYLE;

typedef struct {
    const char* name;  // file path of the system (goes through the path map)
    const void* mem;   // or a memory image of the file
    size_t mem_size;
    lv_font_t* font;  // filled by lv_ft_font_init()
    uint16_t weight;  // pixel size
    uint16_t style;   // LV_FT_FONT_STYLE bits
} lv_ft_info_t;

bool lv_freetype_init(uint16_t max_faces, uint16_t max_sizes, uint32_t max_bytes);
void lv_freetype_destroy(void);
// True when the face opened; info->font is then set.
bool lv_ft_font_init(lv_ft_info_t* info);
void lv_ft_font_destroy(lv_font_t* font);
