// The font generator's reading of console fonts and its turn of glyphs into
// the text screen's column layout, on small fonts built byte by byte, and
// the layout of the tables the build generated.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tool/gen/psf_font.h"
#include "tool/qv_bsp/qv_lcd.h"

namespace
{

void le32(std::vector<uint8_t>* b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A version 2 font of two 10 x 3 glyphs (two bytes a row): glyph 0 empty,
// glyph 1 with the first column and the last row set; its table maps 'B'
// (and the sequence "e" + U+0301) to glyph 1.
std::vector<uint8_t> psf2()
{
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    le32(&b, 0);   // version
    le32(&b, 32);  // header size
    le32(&b, 1);   // flags: a Unicode table
    le32(&b, 2);   // glyphs
    le32(&b, 6);   // bytes a glyph
    le32(&b, 3);   // height
    le32(&b, 10);  // width
    b.insert(b.end(), {0, 0, 0, 0, 0, 0});
    b.insert(b.end(), {0x80, 0x00, 0x80, 0x00, 0xFF, 0xC0});
    b.insert(b.end(), {'A', 0xFF});
    b.insert(b.end(), {'B', 0xFE, 'e', 0xCC, 0x81, 0xFF});
    return b;
}

// A version 1 font: 256 glyphs of 8 x 2, glyph 0x41 with the top row set, no table.
std::vector<uint8_t> psf1()
{
    std::vector<uint8_t> b = {0x36, 0x04, 0x00, 2};
    b.resize(4 + 256 * 2, 0);
    b[4 + 0x41 * 2] = 0xFF;
    return b;
}

}  // namespace

TEST(PsfFont, VersionTwoGlyphsTurnIntoColumnsThroughTheUnicodeTable)
{
    psf_font f;
    std::string err;
    ASSERT_TRUE(psf_parse(psf2(), &f, &err)) << err;
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(psf_glyph_index(f, 'A'), 0);
    EXPECT_EQ(psf_glyph_index(f, 'B'), 1);
    EXPECT_EQ(psf_glyph_index(f, 'e'), -1) << "only in a sequence";
    std::vector<uint8_t> cols = psf_glyph_columns(f, 1);
    ASSERT_EQ(cols.size(), 10u) << "ten columns of one byte";
    EXPECT_EQ(cols[0], 0xE0) << "first column: all three rows, from the top";
    for (int x = 1; x < 10; x++)
        EXPECT_EQ(cols[static_cast<size_t>(x)], 0x20) << "the last row only, column " << x;
}

TEST(PsfFont, VersionOneWithoutTableUsesGlyphNumbers)
{
    psf_font f;
    std::string err;
    ASSERT_TRUE(psf_parse(psf1(), &f, &err)) << err;
    EXPECT_EQ(psf_glyph_index(f, 'A'), 0x41);
    std::vector<uint8_t> cols = psf_glyph_columns(f, 0x41);
    ASSERT_EQ(cols.size(), 8u);
    for (uint8_t c : cols)
        EXPECT_EQ(c, 0x80);
}

TEST(PsfFont, BrokenFilesAreRefused)
{
    std::vector<uint8_t> cut = psf2();
    cut.resize(40);
    std::vector<uint8_t> table = psf2();
    table.resize(table.size() - 1);  // the last glyph's entry never ends
    std::vector<uint8_t> one = psf1();
    one.resize(100);
    const std::vector<std::vector<uint8_t>> files = {{}, {'x', 'y', 'z', 'w'}, cut, table, one};
    for (const auto& b : files) {
        psf_font f;
        std::string err;
        EXPECT_FALSE(psf_parse(b, &f, &err)) << b.size();
        EXPECT_FALSE(err.empty());
    }
}

TEST(PsfFont, TheGeneratedTablesKeepTheLayout)
{
    using namespace tool;
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(asc2_1206[0][i], 0) << "the blank is empty";
    bool any = false;
    for (int i = 0; i < 36; i++)
        any = any || asc2_2412['A' - 0x20][i] != 0;
    EXPECT_TRUE(any);
    for (int c = 0; c < 95; c++) {
        for (int i = 1; i < 12; i += 2)
            EXPECT_EQ(asc2_1206[c][i] & 0x0F, 0) << "rows past 12 unused, character " << c;
        for (int i = 64; i < 128; i++)
            EXPECT_EQ(asc2_3216[c][i], 0) << "the second half of a size-32 record, character " << c;
    }
}
