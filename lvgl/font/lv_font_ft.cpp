// The FreeType glyph engine, and HarfBuzz shaping over its faces.
//
// Threads: the toolkit's thread only.
#include "lv_font_ft.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "../misc/lv_fs.h"

namespace
{

// Renders letters or glyph indexes to 8-bit coverage and shapes text over the same faces. Setup
// hangs a record on the font's dsc, and glyphs are loaded into that record's cache at first use,
// failures included. Shaping yields glyph indexes, which the by-index calls then draw from the
// same cache. The set of live records tells whether a dsc still belongs to the engine and lets the
// final teardown free what is left; fonts set up before that teardown must be set up again before
// use.
struct glyph {
    lv_font_glyph_dsc_t dsc;
    std::vector<uint8_t> bitmap;
    bool found;
};

struct ft_font {
    FT_Face face = nullptr;
    uint16_t style = 0;
    hb_font_t* hb = nullptr;                     // made by the first shaping
    std::unordered_map<uint32_t, glyph> glyphs;  // by letter, and by glyph index | k_by_index; stay put
    // A null slot means not looked up yet; a letter the face lacks has an entry with found false.
    const glyph* latin[256] = {};                // those of the first letters, found at once
};

// Glyphs asked for by index share the cache with the letters, which stay below 0x110000.
const uint32_t k_by_index = 0x80000000u;
// Embedded bitmaps are refused so that glyphs come as outlines, which the italic and bold styles
// need.
const FT_Int32 k_load_flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

FT_Library s_lib = nullptr;
std::set<ft_font*> s_fonts;
hb_buffer_t* s_hb_buf = nullptr;  // reused by every shaping

bool lib_ready()
{
    if (!s_lib && FT_Init_FreeType(&s_lib) != 0)
        s_lib = nullptr;
    return s_lib != nullptr;
}

// The glyph of face index idx (0: none), cached under key.
const glyph& load_index(ft_font* f, uint32_t key, FT_UInt idx)
{
    auto it = f->glyphs.find(key);
    if (it != f->glyphs.end())
        return it->second;
    // References into an unordered_map survive later insertions; the latin table and the bitmap
    // pointers handed out depend on that.
    glyph& g = f->glyphs[key];
    // Index keys have the top bit set and stay out of this table: glyph index 65 is kept under
    // 0x80000041, the letter A under 0x41.
    if (key < 256)
        f->latin[key] = &g;
    g = glyph{};
    // The blank entry stays in the cache, so a glyph that failed is not tried again.
    if (idx == 0 || !f->face || FT_Load_Glyph(f->face, idx, k_load_flags) != 0)
        return g;
    FT_GlyphSlot slot = f->face->glyph;
    // Bold must be applied before rendering. The strength is in 1/64 pixel: at 16 pixels per em it
    // is 64, one whole pixel.
    if ((f->style & 2) && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, f->face->size->metrics.x_ppem * 4);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.found = true;
    // From 26.6 fixed point, rounded: 609 (about 9.5 pixels) gives 641 >> 6 = 10.
    g.dsc.adv_w = (uint16_t)((slot->advance.x + 32) >> 6);
    g.dsc.box_w = (uint16_t)bm.width;
    g.dsc.box_h = (uint16_t)bm.rows;
    g.dsc.ofs_x = (int16_t)slot->bitmap_left;
    // The offset is that of the bitmap's bottom edge from the baseline, y up: a top of 12 with 15
    // rows gives -3.
    g.dsc.ofs_y = (int16_t)(slot->bitmap_top - (int)bm.rows);
    g.dsc.bpp = 8;
    g.bitmap.resize((size_t)bm.width * bm.rows);
    // Copied row by row because FreeType's pitch may differ from the width, while the cached rows
    // are packed.
    for (unsigned y = 0; y < bm.rows; y++)
        memcpy(&g.bitmap[y * bm.width], bm.buffer + (long)y * bm.pitch, bm.width);
    return g;
}

const glyph& load_glyph(ft_font* f, uint32_t letter)
{
    if (letter < 256 && f->latin[letter])
        return *f->latin[letter];
    auto it = f->glyphs.find(letter);
    if (it != f->glyphs.end())
        return it->second;
    // Control characters such as newline are given index 0, so they have no glyph whatever the
    // face holds.
    FT_UInt idx = (letter < 0x20 || !f->face) ? 0 : FT_Get_Char_Index(f->face, letter);
    return load_index(f, letter, idx);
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
    // A space is found and has an advance but no pixels, so it gives null here.
    return g.found && !g.bitmap.empty() ? g.bitmap.data() : nullptr;
}

// The engine's record of font, or null for a font of another kind.
ft_font* ft_of(const lv_font_t* font)
{
    // The callback tells whose font it is before dsc is cast to the engine's type.
    if (!font || font->get_glyph_dsc != get_glyph_dsc)
        return nullptr;
    auto* f = (ft_font*)font->dsc;
    return f && s_fonts.count(f) ? f : nullptr;
}

// 26.6 fixed point to whole pixels, rounded.
int32_t px_of(hb_position_t v)
{
    // Halves round up: 96 (1.5) gives 2 and -96 gives -1.
    return (int32_t)((v + 32) >> 6);
}

}  // namespace

// The font is overwritten without being released, so one already set up must be released first.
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
    // Registered before anything can fail, so callers must release the font after a false result
    // too.
    s_fonts.insert(f);
    if (!lib_ready() || px == 0)
        return false;
    FT_Error err;
    if (mem) {
        // FreeType does not copy the data: mem must outlive the face.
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
        // Shifts x by 0x366A / 0x10000, about 0.21 pixel for each pixel of height; FreeType
        // applies it at each glyph load.
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        FT_Set_Transform(f->face, &shear, nullptr);
    }
    const FT_Size_Metrics& m = f->face->size->metrics;
    // Both parts round up so that no row is cut off. FreeType's descender is negative below the
    // baseline: -242 gives 305 >> 6 = 4.
    lv_coord_t asc = (lv_coord_t)((m.ascender + 63) >> 6);
    lv_coord_t desc = (lv_coord_t)((-m.descender + 63) >> 6);
    font->line_height = (lv_coord_t)(asc + desc);
    font->base_line = desc;
    font->underline_position = (int8_t)(f->face->underline_position >> 6);
    font->underline_thickness = (int8_t)LV_MAX(1, f->face->underline_thickness >> 6);
    return true;
}

bool _lv_ft_get_glyph_dsc_by_index(const lv_font_t* font, lv_font_glyph_dsc_t* dsc, uint32_t index)
{
    ft_font* f = ft_of(font);
    if (!f || index == 0)
        return false;
    const glyph& g = load_index(f, index | k_by_index, index);
    if (!g.found)
        return false;
    *dsc = g.dsc;
    dsc->resolved_font = font;
    return true;
}

const uint8_t* _lv_ft_get_glyph_bitmap_by_index(const lv_font_t* font, uint32_t index)
{
    ft_font* f = ft_of(font);
    if (!f || index == 0)
        return nullptr;
    const glyph& g = load_index(f, index | k_by_index, index);
    return g.found && !g.bitmap.empty() ? g.bitmap.data() : nullptr;
}

bool _lv_ft_shape(const lv_font_t* font, const char* txt, uint32_t len, uint32_t start, uint32_t run_len,
                  bool rtl, std::vector<lv_ft_shaped_glyph_t>* out)
{
    out->clear();
    ft_font* f = ft_of(font);
    if (!f || !f->face)
        return false;
    if (!f->hb) {
        // Made once and kept with the record; it takes its scale from the face, whose size setup
        // has already set.
        f->hb = hb_ft_font_create_referenced(f->face);
        // advances as the glyphs are loaded for drawing (hinted)
        hb_ft_font_set_load_flags(f->hb, k_load_flags);
    }
    if (!s_hb_buf)
        s_hb_buf = hb_buffer_create();
    hb_buffer_t* buf = s_hb_buf;
    hb_buffer_reset(buf);
    // The whole text is given with the run as a range, so letters join across its ends and
    // clusters stay offsets in txt.
    hb_buffer_add_utf8(buf, txt, (int)len, start, (int)run_len);
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // the script from the letters; no language, so that the locale plays no part
    hb_buffer_set_language(buf, hb_language_from_string("und", -1));
    // Fills in only what is still unset, so it must follow the direction and language.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(f->hb, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    out->resize(n);
    for (unsigned i = 0; i < n; i++) {
        lv_ft_shaped_glyph_t& g = (*out)[i];
        g.index = info[i].codepoint;
        g.cluster = info[i].cluster;
        g.x_advance = px_of(pos[i].x_advance);
        g.x_offset = px_of(pos[i].x_offset);
        g.y_offset = px_of(pos[i].y_offset);
    }
    return true;
}

static void done_font(ft_font* f)
{
    if (f->hb)
        hb_font_destroy(f->hb);
    if (f->face)
        FT_Done_Face(f->face);
    delete f;
}

void _lv_ft_font_release(lv_font_t* font)
{
    auto* f = (ft_font*)font->dsc;
    // A stale pointer is only compared with the set, not followed, so releasing after the teardown
    // does nothing.
    if (!f || !s_fonts.count(f))
        return;
    s_fonts.erase(f);
    done_font(f);
    font->dsc = nullptr;
}

void _lv_ft_deinit_all(void)
{
    // Faces go before the library that owns them. A later setup opens the library again.
    for (ft_font* f : s_fonts)
        done_font(f);
    s_fonts.clear();
    if (s_hb_buf)
        hb_buffer_destroy(s_hb_buf);
    s_hb_buf = nullptr;
    if (s_lib)
        FT_Done_FreeType(s_lib);
    s_lib = nullptr;
}
