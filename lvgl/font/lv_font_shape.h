// Shaping: a run of text of one direction turned into the glyphs its font
// draws for it (joined letter forms, ligatures, marks placed), by HarfBuzz
// over the font's FreeType face. Fonts without such a face, and letters the
// face lacks, keep one glyph a letter, drawn with the fallback fonts.
//
// Threads: the toolkit's thread only.
#pragma once

#include <vector>

#include "lv_font.h"

typedef struct {
    const lv_font_t* font;  // the font with the glyph (the face shaped, or the font asked)
    uint32_t index;         // glyph index in that font's face; 0: the glyph of `letter`
    uint32_t letter;        // the first letter of the glyph's cluster
    uint32_t cluster;       // byte offset of that letter in the run's text
    int16_t adv;            // advance in pixels
    int16_t ofs_x, ofs_y;   // offset in pixels, y up
} lv_font_shaped_glyph_t;

// Shapes the run txt[start .. start + run_len) (UTF-8) of one direction, the
// rest of txt[0..len) its context (letters join across a run's ends); *out
// gets the run's glyphs in visual order, left to right (for rtl the reverse
// of the text's order), their clusters offsets in txt.
void _lv_font_shape_run(const lv_font_t* font, const char* txt, uint32_t len, uint32_t start,
                        uint32_t run_len, bool rtl, std::vector<lv_font_shaped_glyph_t>* out);
// The picture of a shaped glyph; false when it has none (a blank).
bool _lv_font_get_shaped_glyph(const lv_font_shaped_glyph_t* g, lv_font_glyph_dsc_t* dsc,
                               const uint8_t** bitmap);
