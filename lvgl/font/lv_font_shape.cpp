// Shaping of text runs.
//
// Threads: the toolkit's thread only.
#include "lv_font_shape.h"

#include <algorithm>

#include "../misc/lv_txt.h"
#include "lv_font_ft.h"

// One glyph a letter, for a font without a face to shape with.
static void letter_glyphs(const lv_font_t* font, const char* txt, uint32_t start, uint32_t end, bool rtl,
                          std::vector<lv_font_shaped_glyph_t>* out)
{
    // Stops at the run's end or at a terminating zero; the decoder moves i past each letter.
    for (uint32_t i = start; i < end && txt[i];) {
        const uint32_t at = i;
        const uint32_t letter = _lv_txt_encoded_next(txt, &i);
        const uint16_t w = lv_font_get_glyph_width(font, letter, 0);
        // Index 0 marks a glyph to be drawn by letter, through the fallback chain.
        out->push_back({font, 0, letter, at, (int16_t)w, 0, 0});
    }
    // Letters were collected in text order, but the output is in visual order.
    if (rtl)
        std::reverse(out->begin(), out->end());
}

void _lv_font_shape_run(const lv_font_t* font, const char* txt, uint32_t len, uint32_t start,
                        uint32_t run_len, bool rtl, std::vector<lv_font_shaped_glyph_t>* out)
{
    out->clear();
    // A built-in font is a forwarding record that the shaper would refuse, so its Latin face is
    // shaped instead.
    const lv_font_t* face = _lv_font_face_of(font);
    static std::vector<lv_ft_shaped_glyph_t> s_shaped;  // reused: shaping runs on one thread
    if (!_lv_ft_shape(face, txt, len, start, run_len, rtl, &s_shaped)) {
        letter_glyphs(font, txt, start, start + run_len, rtl, out);
        return;
    }
    out->reserve(s_shaped.size());
    for (const lv_ft_shaped_glyph_t& s : s_shaped) {
        // A copy, because decoding advances the offset while the glyph must keep the cluster's
        // start.
        uint32_t at = s.cluster;
        const uint32_t letter = _lv_txt_encoded_next(txt, &at);
        lv_font_shaped_glyph_t g = {
            face, s.index, letter, s.cluster, (int16_t)s.x_advance, (int16_t)s.x_offset, (int16_t)s.y_offset};
        if (s.index == 0) {
            // the face lacks it: the letter from the font asked, its fallbacks included
            g.font = font;
            // The shaped advance and offsets belong to the face's missing-glyph box, so they are
            // replaced along with the font.
            g.adv = (int16_t)lv_font_get_glyph_width(font, letter, 0);
            g.ofs_x = 0;
            g.ofs_y = 0;
        }
        out->push_back(g);
    }
}

bool _lv_font_get_shaped_glyph(const lv_font_shaped_glyph_t* g, lv_font_glyph_dsc_t* dsc,
                               const uint8_t** bitmap)
{
    // By letter, the bitmap comes from the font that answered, which may be a fallback. An index
    // has meaning only in the face that was shaped, so that path has no fallback.
    if (g->index == 0) {
        if (!lv_font_get_glyph_dsc(g->font, dsc, g->letter, 0))
            return false;
        *bitmap = lv_font_get_glyph_bitmap(dsc->resolved_font, g->letter);
    } else {
        if (!_lv_ft_get_glyph_dsc_by_index(g->font, dsc, g->index))
            return false;
        *bitmap = _lv_ft_get_glyph_bitmap_by_index(g->font, g->index);
    }
    // False for a space, whose advance the caller must still apply.
    return *bitmap != nullptr && dsc->box_w > 0 && dsc->box_h > 0;
}
