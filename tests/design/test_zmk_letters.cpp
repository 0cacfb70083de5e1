// Lettering designs from the generated fonts: read back by our own DST
// reader into the same stitches, and drawn to a picture in which the
// letters stand apart. QV_CANVAS_PNG_DIR=<folder> keeps the pictures to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "design/qv_zmklayout.h"
#include "tests/common/test_root.h"
#include "tests/design/canvas_png.h"
#include "tests/design/zmk_fixture.h"

using namespace zmk_fixture;

namespace
{

struct sample {
    int kind;
    std::u16string text;
    int gap;
    int letters;  // separate letters in the picture, 0 for joined script
};

// clang-format off
const sample s_samples[] = {
    {0,  u"Hello",    20, 5},
    {1,  u"Serif",    20, 5},
    {2,  u"Mono",     20, 4},
    {3,  u"Outline",  20, 7},
    {4,  u"Light",    20, 5},
    {5,  u"Roman",    20, 5},
    {6,  u"Typewr",   20, 6},
    {7,  u"Narrow",   20, 6},
    {8,  u"中国人民", 20, 4},
    {9,  u"\uFEE1\uFE8E\uFEE0\uFEB3", 0, 0},  // a word in shaped forms, in the order it is seen
    {10, u"Привет",   20, 6},
    {0,  u"Ünïcødé 42", 20, 9},
};
// clang-format on

// Runs of picture columns that hold ink.
int ink_runs(const picture& pic)
{
    int runs = 0;
    bool in = false;
    for (int x = 0; x < pic.w; x++) {
        bool ink = false;
        for (int y = 0; y < pic.h && !ink; y++)
            ink = pic.px[(size_t)y * pic.w + x] != 0xFFFFFFFF;
        runs += ink && !in;
        in = ink;
    }
    return runs;
}

struct walked {
    long moves = 0;
    int x = 0, y = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int largest = 0;
};

walked walk(const std::vector<uint16_t>& words)
{
    walked w;
    for (size_t i = 0; i < words.size() && words[i] != ST_END; i++) {
        if (st_is_code(words[i]))
            i++;
        int16_t xy[2];
        GetXYFromData(words[i], xy);
        w.moves++;
        w.x += xy[0], w.y += xy[1];
        w.xmin = std::min(w.xmin, w.x), w.xmax = std::max(w.xmax, w.x);
        w.ymin = std::min(w.ymin, w.y), w.ymax = std::max(w.ymax, w.y);
        w.largest = std::max({w.largest, std::abs((int)xy[0]), std::abs((int)xy[1])});
    }
    return w;
}

}  // namespace

TEST(ZmkLetters, DesignsOfTheGeneratedFontsReadBackAndDraw)
{
    setup_memory();
    const std::string dir = generated_fonts();
    int n = 0;
    for (const sample& s : s_samples) {
        ASSERT_TRUE(load_zmk_file_ex_new(dir, s.kind)) << s.kind;
        _ZMK_PARAM p = request(s.text, s.kind);
        p.gap = (uint16_t)s.gap;
        _ZMK_EMB emb{};
        const uint32_t size = BuildFontFlower_new(p, &emb, 1.0f);
        ASSERT_GT(size, 516u) << s.kind;
        const std::string file = design_bytes(size);

        _FLOWER_INFO info;
        ASSERT_EQ(JudgeDstDsbHead((const uint8_t*)file.data(), &info), 1) << s.kind;
        std::vector<uint16_t> words(2 * size);
        const long got =
            read_design_image(FILE_DST, (const uint8_t*)file.data(), size, words.data(), 2 * size);
        ASSERT_GT(got, 0) << s.kind;
        words.resize(got);
        EXPECT_EQ(words.back(), ST_END);
        // one move a record, ending where the header says, inside its extents
        const walked w = walk(words);
        EXPECT_EQ(w.moves, (long)(size - 516) / 3) << s.kind;
        EXPECT_EQ(w.x, emb.lastx);
        EXPECT_EQ(w.y, emb.lasty);
        EXPECT_EQ(w.xmax, info.xp);
        EXPECT_EQ(-w.xmin, info.xn);
        EXPECT_EQ(w.ymax, info.yp);
        EXPECT_EQ(-w.ymin, info.yn);
        EXPECT_LE(w.largest, ST_MAX_STEP);
        EXPECT_EQ(info.st, emb.st);

        const picture pic = draw_stitches(words, 1200, 400);
        if (s.letters) {
            EXPECT_EQ(ink_runs(pic), s.letters) << s.kind;
        }
        const std::string png = "zmk_" + std::to_string(n++) + "_kind" + std::to_string(s.kind);
        EXPECT_TRUE(canvas_png::write_argb(png, pic.px.data(), pic.w, pic.h));
    }
}

// The satin columns of a glyph of a loaded font (0 when the font lacks it).
int columns_of(char16_t code)
{
    const uint8_t* f = reinterpret_cast<const uint8_t*>(get_zmk_file());
    uint32_t entries = 0;
    memcpy(&entries, f + 8, 4);
    int columns = 0;
    for (uint32_t i = 0; i < entries; i++) {
        int32_t c = 0, at = 0;
        memcpy(&c, f + 512 + 8 * i, 4);
        memcpy(&at, f + 516 + 8 * i, 4);
        if (c == code) {
            int16_t n = 0;
            memcpy(&n, f + at + 2, 2);
            columns = n;
        }
    }
    return columns;
}

// A round letter is sewn as one satin column, its bends not cut into
// blocks that overlap; a letter with corners keeps a column to each side
// of a corner.
TEST(ZmkLetters, RoundLettersAreOneColumnAndCornersStaySplit)
{
    setup_memory();
    const std::string dir = generated_fonts();
    struct row {
        int kind;
        char16_t code;
        int least, most;
    };
    // clang-format off
    const row rows[] = {
        {0, u's', 1, 1}, {0, u'S', 1, 1}, {0, u'o', 1, 1}, {0, u'c', 1, 1},
        {1, u'S', 1, 1}, {2, u's', 1, 1}, {7, u's', 1, 1}, {7, u'S', 1, 1},
        {10, u's', 1, 1}, {10, u'S', 1, 1}, {10, u'\u0417', 1, 3},  // Cyrillic Ze
        {0, u'Z', 3, 3}, {0, u'L', 2, 2}, {0, u'N', 3, 3}, {0, u'7', 2, 2}, {0, u'V', 2, 2},
        {2, u'Z', 3, 3}, {10, u'Z', 3, 3},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind) + " code " + std::to_string((int)r.code));
        ASSERT_TRUE(load_zmk_file_ex_new(dir, r.kind));
        const int n = columns_of(r.code);
        EXPECT_GE(n, r.least);
        EXPECT_LE(n, r.most);
    }
}
