// Build-time generator of the calibration screen's four fixed-width bitmap
// fonts (12, 16, 24 and 32 pixels high, half as wide), rendered from a
// monospaced outline font with FreeType into the column layout of
// drivers/qv_lcd.h.
//
//   qv_gen_lcd_fonts FONT.ttf OUT.cpp
//
// Threads: a single-threaded program.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

namespace
{

struct font_size {
    int size;          // cell height; the width is size / 2
    int entry_bytes;   // bytes of one table entry
    const char* name;  // table name
};

const font_size k_sizes[] = {
    {12, 12, "asc2_1206"},
    {16, 16, "asc2_1608"},
    {24, 36, "asc2_2412"},
    {32, 128, "asc2_3216"},
};
const int k_first = 32;
const int k_last = 126;

// The largest pixel size whose glyphs fit the cell; the baseline row.
int fit(FT_Face face, int size, int* baseline)
{
    for (int px = size; px > 4; px--) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        const FT_Size_Metrics& m = face->size->metrics;
        const int adv = static_cast<int>(m.max_advance >> 6);
        const int asc = static_cast<int>(m.ascender >> 6);
        const int desc = static_cast<int>(-m.descender >> 6);
        if (adv <= size / 2 && asc + desc <= size) {
            *baseline = (size - asc - desc) / 2 + asc;
            return px;
        }
    }
    return 0;
}

// The glyph as a cell of size/2 x size pixels, row-major.
std::vector<bool> render(FT_Face face, int ch, int size, int baseline)
{
    const int w = size / 2;
    std::vector<bool> cell(static_cast<size_t>(w * size), false);
    if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return cell;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int left = face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; r++) {
        for (unsigned c = 0; c < bm.width; c++) {
            const bool on = bm.buffer[r * static_cast<unsigned>(bm.pitch) + c / 8] & (0x80 >> (c % 8));
            const int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
            if (on && x >= 0 && x < w && y >= 0 && y < size)
                cell[static_cast<size_t>(y * w + x)] = true;
        }
    }
    return cell;
}

// Column by column, ceil(size/8) bytes a column, top pixel first (MSB).
std::vector<unsigned> encode(const std::vector<bool>& cell, int size, int entry_bytes)
{
    const int w = size / 2, col_bytes = (size + 7) / 8;
    std::vector<unsigned> out(static_cast<size_t>(entry_bytes), 0);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < size; y++)
            if (cell[static_cast<size_t>(y * w + x)])
                out[static_cast<size_t>(x * col_bytes + y / 8)] |= 0x80u >> (y % 8);
    return out;
}

bool write_table(FILE* out, FT_Face face, const font_size& fs)
{
    int baseline = 0;
    if (fit(face, fs.size, &baseline) == 0)
        return false;
    fprintf(out, "const uint8_t %s[95][%d] = {\n", fs.name, fs.entry_bytes);
    for (int ch = k_first; ch <= k_last; ch++) {
        std::vector<unsigned> bytes = encode(render(face, ch, fs.size, baseline), fs.size, fs.entry_bytes);
        fprintf(out, "    {");
        for (size_t i = 0; i < bytes.size(); i++)
            fprintf(out, "%s0x%02X", i ? "," : "", bytes[i]);
        fprintf(out, "},  // %d\n", ch);
    }
    fprintf(out, "};\n\n");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: qv_gen_lcd_fonts FONT.ttf OUT.cpp\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0) {
        fprintf(stderr, "qv_gen_lcd_fonts: cannot open %s\n", argv[1]);
        return 1;
    }
    FILE* out = fopen(argv[2], "w");
    if (!out)
        return 1;
    fprintf(out, "// Generated at build time by qv_gen_lcd_fonts from %s.\n#include \"drivers/qv_lcd.h\"\n\n",
            argv[1]);
    bool ok = true;
    for (const font_size& fs : k_sizes)
        ok = write_table(out, face, fs) && ok;
    ok = fclose(out) == 0 && ok;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok ? 0 : 1;
}
