// The FreeType glyph engine behind every font: a face at a pixel size with
// its rendered glyphs cached (8 bits of coverage a pixel), by letter or by
// glyph index, and HarfBuzz shaping over the face.
//
// Threads: the toolkit's thread only.
#pragma once

#include <stddef.h>

#include <vector>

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

// The glyph of face index `index` of a font this engine made; false for
// another kind of font, index 0 or a glyph the face cannot render.
bool _lv_ft_get_glyph_dsc_by_index(const lv_font_t* font, lv_font_glyph_dsc_t* dsc, uint32_t index);
const uint8_t* _lv_ft_get_glyph_bitmap_by_index(const lv_font_t* font, uint32_t index);

// One glyph of a shaped run: the face's glyph index (0: the face lacks the
// letter), the byte offset of its cluster in the run's text, and its advance
// and offsets in whole pixels (y up).
typedef struct {
    uint32_t index;
    uint32_t cluster;
    int32_t x_advance;
    int32_t x_offset;
    int32_t y_offset;
} lv_ft_shaped_glyph_t;

// Shapes the run txt[start .. start + run_len) of one direction, the rest of
// txt[0..len) its context, with HarfBuzz over the face of font: *out gets
// the run's glyphs in visual order, left to right (clusters are offsets in
// txt). False (and *out empty) when font is not one this engine made or
// has no face.
bool _lv_ft_shape(const lv_font_t* font, const char* txt, uint32_t len, uint32_t start, uint32_t run_len,
                  bool rtl, std::vector<lv_ft_shaped_glyph_t>* out);
