// The FreeType glyph engine.
//
// Threads: the toolkit's thread only.
#include "lv_font_ft.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "../misc/lv_fs.h"

namespace
{

struct glyph {
    lv_font_glyph_dsc_t dsc;
    std::vector<uint8_t> bitmap;
    bool found;
};

struct ft_font {
    FT_Face face = nullptr;
    uint16_t style = 0;
    std::unordered_map<uint32_t, glyph> glyphs;  // its elements stay where they are
    const glyph* latin[256] = {};                // those of the first letters, found at once
};

FT_Library s_lib = nullptr;
std::set<ft_font*> s_fonts;

bool lib_ready()
{
    if (!s_lib && FT_Init_FreeType(&s_lib) != 0)
        s_lib = nullptr;
    return s_lib != nullptr;
}

const glyph& load_glyph(ft_font* f, uint32_t letter)
{
    if (letter < 256 && f->latin[letter])
        return *f->latin[letter];
    auto it = f->glyphs.find(letter);
    if (it != f->glyphs.end())
        return it->second;
    glyph& g = f->glyphs[letter];
    if (letter < 256)
        f->latin[letter] = &g;
    g = glyph{};
    FT_UInt idx = (letter < 0x20 || !f->face) ? 0 : FT_Get_Char_Index(f->face, letter);
    if (idx == 0 || FT_Load_Glyph(f->face, idx, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return g;
    FT_GlyphSlot slot = f->face->glyph;
    if ((f->style & 2) && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, f->face->size->metrics.x_ppem * 4);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.found = true;
    g.dsc.adv_w = (uint16_t)((slot->advance.x + 32) >> 6);
    g.dsc.box_w = (uint16_t)bm.width;
    g.dsc.box_h = (uint16_t)bm.rows;
    g.dsc.ofs_x = (int16_t)slot->bitmap_left;
    g.dsc.ofs_y = (int16_t)(slot->bitmap_top - (int)bm.rows);
    g.dsc.bpp = 8;
    g.bitmap.resize((size_t)bm.width * bm.rows);
    for (unsigned y = 0; y < bm.rows; y++)
        memcpy(&g.bitmap[y * bm.width], bm.buffer + (long)y * bm.pitch, bm.width);
    return g;
}

bool get_glyph_dsc(const lv_font_t* font, lv_font_glyph_dsc_t* dsc, uint32_t letter, uint32_t)
{
    auto* f = (ft_font*)font->dsc;
    if (!f)
        return false;
    const glyph& g = load_glyph(f, letter);
    if (!g.found)
        return false;
    *dsc = g.dsc;
    return true;
}

const uint8_t* get_glyph_bitmap(const lv_font_t* font, uint32_t letter)
{
    auto* f = (ft_font*)font->dsc;
    if (!f)
        return nullptr;
    const glyph& g = load_glyph(f, letter);
    return g.found && !g.bitmap.empty() ? g.bitmap.data() : nullptr;
}

}  // namespace

bool _lv_ft_font_setup(lv_font_t* font, const char* path, const void* mem, size_t mem_size, uint16_t px,
                       uint16_t style, bool map_path)
{
    *font = lv_font_t{};
    font->get_glyph_dsc = get_glyph_dsc;
    font->get_glyph_bitmap = get_glyph_bitmap;
    font->line_height = (lv_coord_t)px;
    font->base_line = 0;
    font->underline_position = -1;
    font->underline_thickness = 1;
    auto* f = new ft_font;
    f->style = style;
    font->dsc = f;
    s_fonts.insert(f);
    if (!lib_ready() || px == 0)
        return false;
    FT_Error err;
    if (mem) {
        err = FT_New_Memory_Face(s_lib, (const FT_Byte*)mem, (FT_Long)mem_size, 0, &f->face);
    } else {
        std::string real = !path ? std::string() : map_path ? _lv_fs_map_path(path) : std::string(path);
        err = FT_New_Face(s_lib, real.c_str(), 0, &f->face);
    }
    if (err != 0) {
        f->face = nullptr;
        return false;
    }
    FT_Set_Pixel_Sizes(f->face, 0, px);
    if (style & 1) {
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        FT_Set_Transform(f->face, &shear, nullptr);
    }
    const FT_Size_Metrics& m = f->face->size->metrics;
    lv_coord_t asc = (lv_coord_t)((m.ascender + 63) >> 6);
    lv_coord_t desc = (lv_coord_t)((-m.descender + 63) >> 6);
    font->line_height = (lv_coord_t)(asc + desc);
    font->base_line = desc;
    font->underline_position = (int8_t)(f->face->underline_position >> 6);
    font->underline_thickness = (int8_t)LV_MAX(1, f->face->underline_thickness >> 6);
    return true;
}

void _lv_ft_font_release(lv_font_t* font)
{
    auto* f = (ft_font*)font->dsc;
    if (!f || !s_fonts.count(f))
        return;
    if (f->face)
        FT_Done_Face(f->face);
    s_fonts.erase(f);
    delete f;
    font->dsc = nullptr;
}

void _lv_ft_deinit_all(void)
{
    for (ft_font* f : s_fonts) {
        if (f->face)
            FT_Done_Face(f->face);
        delete f;
    }
    s_fonts.clear();
    if (s_lib)
        FT_Done_FreeType(s_lib);
    s_lib = nullptr;
}
