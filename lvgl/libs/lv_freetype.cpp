// FreeType fonts.
//
// Threads: the toolkit's thread only.
#include "lv_freetype.h"

#include "../font/lv_font_ft.h"

// Hands out heap-allocated fonts backed by the FreeType engine, which opens its library at the
// first font, so the library-wide calls here keep no state.
bool lv_freetype_init(uint16_t max_faces, uint16_t max_sizes, uint32_t max_bytes)
{
    (void)max_faces;
    (void)max_sizes;
    (void)max_bytes;
    return true;
}

void lv_freetype_destroy(void) {}

bool lv_ft_font_init(lv_ft_info_t* info)
{
    if (!info || (!info->name && !info->mem) || info->weight == 0)
        return false;
    auto* font = new lv_font_t;
    if (!_lv_ft_font_setup(font, info->name, info->mem, info->mem_size, info->weight, info->style, true)) {
        // A failed setup still leaves an engine record, which must go before the font.
        _lv_ft_font_release(font);
        delete font;
        info->font = nullptr;
        return false;
    }
    info->font = font;
    return true;
}

void lv_ft_font_destroy(lv_font_t* font)
{
    if (!font)
        return;
    _lv_ft_font_release(font);
    delete font;
}
