// The FreeType glyph engine behind every font: a face at a pixel size with
// its rendered glyphs cached (8 bits of coverage a pixel).
//
// Threads: the toolkit's thread only.
#pragma once

#include <stddef.h>

#include "lv_font.h"

// Fills font with a face (from the file path, or from mem when not NULL)
// at px pixels; style bit 1 italic, bit 2 bold. False when the face cannot
// be opened (font then has no glyphs but a line height of px). map_path:
// the path goes through the file-system path map first.
bool _lv_ft_font_setup(lv_font_t* font, const char* path, const void* mem, size_t mem_size, uint16_t px,
                       uint16_t style, bool map_path);
// Releases what _lv_ft_font_setup() made (not font itself).
void _lv_ft_font_release(lv_font_t* font);
// Releases every face still open and the library.
void _lv_ft_deinit_all(void);
