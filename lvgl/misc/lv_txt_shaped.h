// Lines of right-to-left text: a line's directional runs (lv_bidi) in
// visual order, each shaped by its font (lv_font_shape), with the pen
// position of every glyph; and the advances of a text's letters as shaped,
// by which such text is broken into lines. Lines are broken on the text in
// its logical order; each line is then laid out on its own.
//
// Threads: the toolkit's thread only (the work buffers are shared).
#pragma once

#include <vector>

#include "../font/lv_font_shape.h"
#include "lv_bidi.h"
#include "lv_txt.h"

typedef struct {
    lv_font_shaped_glyph_t glyph;
    uint32_t at;  // byte offset of the glyph's cluster in the line's text
    int32_t x;    // pen position from the line's left edge
} lv_txt_glyph_t;

// Whether a line is laid out here rather than letter by letter: it holds
// right-to-left text, or its base direction is right to left.
static inline bool _lv_txt_line_is_shaped(const char* txt, uint32_t len, lv_base_dir_t base_dir)
{
    return base_dir == LV_BASE_DIR_RTL || _lv_bidi_has_rtl(txt, len);
}

// Lays out the line txt[0..len) in base direction base_dir (AUTO: the
// line's own) into *out, left to right, letter_space after every cluster;
// returns the line's width. Its line break, and with LV_TEXT_FLAG_RECOLOR
// the recolour commands (read from state *cmd on, which advances; null: a
// fresh state), are not laid out.
lv_coord_t _lv_txt_shape_line(const char* txt, uint32_t len, const lv_font_t* font, lv_coord_t letter_space,
                              lv_base_dir_t base_dir, lv_text_flag_t flag, lv_text_cmd_state_t* cmd,
                              std::vector<lv_txt_glyph_t>* out);
// The advance of every letter of txt[0..len) as shaped, each paragraph in
// its own base direction: (*adv)[i] for the letter at byte i, 0 for the
// other letters of its cluster, for recolour commands and line breaks.
// *adv has len + 1 entries (the last 0).
void _lv_txt_shaped_advances(const char* txt, uint32_t len, const lv_font_t* font, lv_text_flag_t flag,
                             std::vector<int32_t>* adv);
