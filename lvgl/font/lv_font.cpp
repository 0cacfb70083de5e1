// Font access with fallback fonts, and the built-in fonts.
//
// Threads: the toolkit's thread only.
#include "lv_font.h"

#include <string>

#include "../misc/lv_log.h"
#include "lv_font_ft.h"

// Serves glyphs through chains of fonts. The built-in fonts are constant records whose callbacks
// forward to a Latin face in a mutable table and whose fallback is the CJK face beside it, so they
// exist before a font file is opened. Init fills the table from the two paths, and deinit releases
// and blanks it. A lookup walks the chain and notes the font that answered; the bitmap must then
// be asked of that font.
static std::string s_latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
static std::string s_cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// The faces behind the built-in fonts, loaded by lv_init().
struct builtin_face {
    lv_font_t latin;
    lv_font_t cjk;
};
// One pair for each built-in size; the font records and the init calls must use the same index.
// Until init the callbacks are null, which the forwarders take as no glyph.
static builtin_face s_faces[4];

static bool fwd_glyph_dsc(const lv_font_t* f, lv_font_glyph_dsc_t* d, uint32_t letter, uint32_t next)
{
    const lv_font_t& latin = ((const builtin_face*)f->dsc)->latin;
    // The face is passed on, not f, because the callee reads its own record from the dsc of the
    // font it gets.
    return latin.get_glyph_dsc && latin.get_glyph_dsc(&latin, d, letter, next);
}

static const uint8_t* fwd_glyph_bitmap(const lv_font_t* f, uint32_t letter)
{
    const lv_font_t& latin = ((const builtin_face*)f->dsc)->latin;
    return latin.get_glyph_bitmap ? latin.get_glyph_bitmap(&latin, letter) : nullptr;
}

// clang-format off
const lv_font_t lv_font_montserrat_14 = {fwd_glyph_dsc, fwd_glyph_bitmap, 17, 4, 0, -2, 1, &s_faces[0], &s_faces[0].cjk, nullptr};
const lv_font_t lv_font_montserrat_16 = {fwd_glyph_dsc, fwd_glyph_bitmap, 19, 4, 0, -2, 1, &s_faces[1], &s_faces[1].cjk, nullptr};
const lv_font_t lv_font_montserrat_18 = {fwd_glyph_dsc, fwd_glyph_bitmap, 22, 5, 0, -2, 1, &s_faces[2], &s_faces[2].cjk, nullptr};
const lv_font_t lv_font_montserrat_22 = {fwd_glyph_dsc, fwd_glyph_bitmap, 27, 6, 0, -2, 1, &s_faces[3], &s_faces[3].cjk, nullptr};
// clang-format on

const lv_font_t* lv_font_default(void)
{
    return LV_FONT_DEFAULT;
}

bool lv_font_get_glyph_dsc(const lv_font_t* font, lv_font_glyph_dsc_t* dsc_out, uint32_t letter,
                           uint32_t letter_next)
{
    *dsc_out = lv_font_glyph_dsc_t{};
    // The walk stops at the first font with the letter, so a fallback is asked only for what the
    // earlier ones lack.
    for (const lv_font_t* f = font; f; f = f->fallback) {
        if (f->get_glyph_dsc && f->get_glyph_dsc(f, dsc_out, letter, letter_next)) {
            dsc_out->resolved_font = f;
            return true;
        }
    }
    *dsc_out = lv_font_glyph_dsc_t{};
    return false;
}

const uint8_t* lv_font_get_glyph_bitmap(const lv_font_t* font, uint32_t letter)
{
    // No fallback walk here: pass the resolved_font of the descriptor, or a fallback's letter
    // yields null.
    return font && font->get_glyph_bitmap ? font->get_glyph_bitmap(font, letter) : nullptr;
}

uint16_t lv_font_get_glyph_width(const lv_font_t* font, uint32_t letter, uint32_t letter_next)
{
    lv_font_glyph_dsc_t g;
    if (!lv_font_get_glyph_dsc(font, &g, letter, letter_next))
        return 0;
    return g.adv_w;
}

const lv_font_t* _lv_font_face_of(const lv_font_t* font)
{
    // The forwarding callback marks a built-in font, and only then may dsc be read as a face pair.
    if (font && font->get_glyph_dsc == fwd_glyph_dsc)
        return &((const builtin_face*)font->dsc)->latin;
    return font;
}

void lv_font_builtin_set_files(const char* latin_ttf, const char* cjk_ttf)
{
    if (latin_ttf)
        s_latin = latin_ttf;
    if (cjk_ttf)
        s_cjk = cjk_ttf;
}

// Built-in files are host paths, not panel paths: they bypass the path map.
static void setup_builtin(const lv_font_t* font, builtin_face* face, uint16_t px)
{
    // A mismatch only warns; the constant record keeps its own line height.
    if (_lv_ft_font_setup(&face->latin, s_latin.c_str(), nullptr, 0, px, 0, false) &&
        face->latin.line_height != font->line_height)
        LV_LOG_WARN("font %s at %u px: line height %d, not %d", s_latin.c_str(), px, face->latin.line_height,
                    font->line_height);
    // The result is ignored: without this file the face simply has no glyphs.
    _lv_ft_font_setup(&face->cjk, s_cjk.c_str(), nullptr, 0, px, 0, false);
}

void _lv_font_builtin_init(void)
{
    setup_builtin(&lv_font_montserrat_14, &s_faces[0], 14);
    setup_builtin(&lv_font_montserrat_16, &s_faces[1], 16);
    setup_builtin(&lv_font_montserrat_18, &s_faces[2], 18);
    setup_builtin(&lv_font_montserrat_22, &s_faces[3], 22);
}

void _lv_font_builtin_deinit(void)
{
    for (builtin_face& f : s_faces) {
        // Release comes before blanking, as it finds the engine's record through dsc.
        _lv_ft_font_release(&f.latin);
        _lv_ft_font_release(&f.cjk);
        f.latin = lv_font_t{};
        f.cjk = lv_font_t{};
    }
}
