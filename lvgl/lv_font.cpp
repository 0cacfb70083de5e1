// Font access with fallback fonts, and the built-in fonts.
//
// Threads: the toolkit's thread only.
#include "lv_font.h"

#include <string>

#include "lv_font_ft.h"

// Keeps four built-in fonts, each backed by a CJK font of the same pixel size, and looks up glyphs
// along the fallback chain. The file paths are read only when _lv_font_builtin_init runs, so
// lv_font_builtin_set_files has to come before it.
lv_font_t lv_font_montserrat_14;
lv_font_t lv_font_montserrat_16;
lv_font_t lv_font_montserrat_18;
lv_font_t lv_font_montserrat_22;

static std::string s_latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
static std::string s_cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// In the order of the sizes 14, 16, 18 and 22; the built-in fonts' fallback pointers lead into
// this array.
static lv_font_t s_cjk_fonts[4];

const lv_font_t* lv_font_default(void)
{
    return LV_FONT_DEFAULT;
}
const lv_font_t* lv_font_default_get()
{
    return LV_FONT_DEFAULT;
}

bool lv_font_get_glyph_dsc(const lv_font_t* font, lv_font_glyph_dsc_t* dsc_out, uint32_t letter,
                           uint32_t letter_next)
{
    *dsc_out = lv_font_glyph_dsc_t{};
    // The first font that has the letter wins. A null font skips the loop and returns false with
    // an empty record.
    for (const lv_font_t* f = font; f; f = f->fallback) {
        if (f->get_glyph_dsc && f->get_glyph_dsc(f, dsc_out, letter, letter_next)) {
            // The bitmap lookup does not follow fallbacks, so callers need to know which font
            // supplied the glyph.
            dsc_out->resolved_font = f;
            return true;
        }
    }
    *dsc_out = lv_font_glyph_dsc_t{};
    return false;
}

const uint8_t* lv_font_get_glyph_bitmap(const lv_font_t* font, uint32_t letter)
{
    return font && font->get_glyph_bitmap ? font->get_glyph_bitmap(font, letter) : nullptr;
}

uint16_t lv_font_get_glyph_width(const lv_font_t* font, uint32_t letter, uint32_t letter_next)
{
    lv_font_glyph_dsc_t g;
    if (!lv_font_get_glyph_dsc(font, &g, letter, letter_next))
        return 0;
    return g.adv_w;
}

void lv_font_builtin_set_files(const char* latin_ttf, const char* cjk_ttf)
{
    // A null argument keeps the present path; others are copied, so the caller's string need not
    // live on.
    if (latin_ttf)
        s_latin = latin_ttf;
    if (cjk_ttf)
        s_cjk = cjk_ttf;
}

// Built-in files are host paths, not panel paths: they bypass the path map.
static void setup_builtin(lv_font_t* font, lv_font_t* cjk, uint16_t px)
{
    _lv_ft_font_setup(font, s_latin.c_str(), nullptr, 0, px, 0, false);
    // Linked only if the CJK file opened, whether or not the Latin one did.
    if (_lv_ft_font_setup(cjk, s_cjk.c_str(), nullptr, 0, px, 0, false))
        font->fallback = cjk;
}

void _lv_font_builtin_init(void)
{
    setup_builtin(&lv_font_montserrat_14, &s_cjk_fonts[0], 14);
    setup_builtin(&lv_font_montserrat_16, &s_cjk_fonts[1], 16);
    setup_builtin(&lv_font_montserrat_18, &s_cjk_fonts[2], 18);
    setup_builtin(&lv_font_montserrat_22, &s_cjk_fonts[3], 22);
}

void _lv_font_builtin_deinit(void)
{
    lv_font_t* all[] = {&lv_font_montserrat_14, &lv_font_montserrat_16, &lv_font_montserrat_18,
                        &lv_font_montserrat_22, &s_cjk_fonts[0],        &s_cjk_fonts[1],
                        &s_cjk_fonts[2],        &s_cjk_fonts[3]};
    for (lv_font_t* f : all) {
        // Released while the record still holds its data; clearing it afterwards also cuts the
        // fallback link.
        _lv_ft_font_release(f);
        *f = lv_font_t{};
    }
}
