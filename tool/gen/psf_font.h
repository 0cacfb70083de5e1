// Console fonts in the PC Screen Font formats (version 1 and 2, with or
// without a Unicode table), and the turn of their glyphs into the text
// screen's column layout: a glyph w wide and h high as w columns from the
// left, each column top down in ceil(h/8) bytes, most significant bit
// first, the bits past row h clear.
//
// Threads: any; no state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct psf_font {
    int width = 0;
    int height = 0;
    int row_bytes = 0;  // bytes of one glyph row: ceil(width / 8)
    std::vector<std::vector<uint8_t>> glyphs;
    std::map<uint32_t, int> glyph_of;  // code point -> glyph (from the Unicode table)
};

// Parses a whole (uncompressed) font file. False with *err set for a file
// that is not one, is cut short or holds glyph numbers past its glyphs.
bool psf_parse(const std::vector<uint8_t>& bytes, psf_font* out, std::string* err);

// The glyph of a code point: the Unicode table's, else the glyph of the
// same number when the font has no table; -1 when there is none.
int psf_glyph_index(const psf_font& font, uint32_t code);

// One glyph in the column layout (width * ceil(height / 8) bytes).
std::vector<uint8_t> psf_glyph_columns(const psf_font& font, int glyph);
