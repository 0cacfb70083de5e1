// Labels and text: wrapping at the label's width agrees with
// lv_txt_get_size and with what is drawn; dots; recolour; glyph coverage
// of the built-in and FreeType fonts (Chinese included).
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "lv_test_env.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

using namespace lv_test;

// Code written for the toolkit may declare the built-in fonts itself.
LV_FONT_DECLARE(lv_font_montserrat_16)
LV_FONT_DECLARE(lv_font_montserrat_18)

namespace
{

// Builds labels on a test display and checks their size, their stored text and the pixels they
// leave. Expected sizes come from the library's own text measuring calls, so the numbers follow
// the default font instead of being fixed here. The ink helpers read pixels back through px(), so
// a test has to call refresh() before using them. Scrolling is checked without pixels, by stepping
// time and reading the label's text offset. The FreeType tests set up the font engine themselves
// and depend on a font installed on the machine.
const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class Label : public env
{
protected:
    // Rows of the area that hold a pixel darker than mid grey.
    std::vector<int> ink_rows(const lv_area_t& a) const
    {
        // Rows come out in rising order and without repeats, so front() and back() are the first
        // and last inked rows. The vector is empty when the area has no ink.
        std::vector<int> rows;
        for (int y = a.y1; y <= a.y2; y++) {
            for (int x = a.x1; x <= a.x2; x++) {
                if (px((lv_coord_t)x, (lv_coord_t)y).ch.green < 128) {
                    rows.push_back(y);
                    // One dark pixel is enough; going on would add the same row again.
                    break;
                }
            }
        }
        return rows;
    }
    // Counts dark pixels over the area, both edges included. Each comparison adds 0 or 1. Only
    // green is tested, so pure red counts as ink too.
    int ink(const lv_area_t& a) const
    {
        int n = 0;
        for (int y = a.y1; y <= a.y2; y++)
            for (int x = a.x1; x <= a.x2; x++)
                n += px((lv_coord_t)x, (lv_coord_t)y).ch.green < 128;
        return n;
    }
};

TEST_F(Label, DefaultTextAndContentSize)
{
    lv_obj_t* l = lv_label_create(lv_scr_act());
    EXPECT_STREQ(lv_label_get_text(l), "Text");
    lv_point_t s;
    // LV_COORD_MAX as the width limit rules out wrapping, which gives the natural one-line size.
    lv_txt_get_size(&s, "Text", LV_FONT_DEFAULT, 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(lv_obj_get_width(l), s.x);
    EXPECT_EQ(lv_obj_get_height(l), lv_font_get_line_height(LV_FONT_DEFAULT));
}

TEST_F(Label, WrapsAtItsWidthAsMeasuredAndDrawn)
{
    const char* txt = "The quick brown fox jumps over the lazy dog, again and again and again.";
    lv_obj_t* l = lv_label_create(lv_scr_act());
    lv_obj_set_pos(l, 20, 40);
    lv_obj_set_width(l, 200);
    lv_label_set_text(l, txt);
    lv_point_t s;
    // The limit of 200 has to equal the width set on the label, or the two would wrap at different
    // words.
    lv_txt_get_size(&s, txt, LV_FONT_DEFAULT, 0, 0, 200, LV_TEXT_FLAG_NONE);
    lv_coord_t lh = lv_font_get_line_height(LV_FONT_DEFAULT);
    EXPECT_LE(s.x, 200);
    // Line space is 0, so the measured height divided by the line height is the number of lines.
    EXPECT_GE(s.y / lh, 3);
    EXPECT_EQ(lv_obj_get_height(l), s.y);
    refresh();
    // Wider and taller than the label on purpose, so that ink outside it is found as well.
    lv_area_t whole = {0, 0, 799, 300};
    std::vector<int> rows = ink_rows(whole);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 40);
    // The label fills rows 40 to 40 + s.y - 1, so the first row below it must already be free of
    // ink.
    EXPECT_LT(rows.back(), 40 + s.y);
    EXPECT_GE(rows.back(), 40 + s.y - lh);  // the last line has ink
    // From x = 20 a width of 200 covers columns 20 to 219. The check starts at 221 and so leaves
    // column 220 out.
    lv_area_t right = {221, 0, 799, 300};
    EXPECT_EQ(ink(right), 0);
}

TEST_F(Label, FixedHeightClipsAndDotModeEndsInDots)
{
    const char* txt = "one two three four five six seven eight nine ten eleven twelve";
    lv_obj_t* l = lv_label_create(lv_scr_act());
    lv_obj_set_pos(l, 10, 10);
    lv_coord_t lh = lv_font_get_line_height(LV_FONT_DEFAULT);
    // Room for a single line, while the text needs several at a width of 120.
    lv_obj_set_size(l, 120, lh);
    lv_label_set_text(l, txt);
    refresh();
    // Starts at the first row under the label, where a second line would show if it were not
    // clipped.
    lv_area_t below = {0, (lv_coord_t)(10 + lh), 799, 200};
    EXPECT_EQ(ink(below), 0);
    lv_area_t line = {10, 10, 129, (lv_coord_t)(10 + lh - 1)};
    // Kept as the reference for the same area: replacing the end of the line with dots has to
    // change this count.
    int clipped = ink(line);
    lv_label_set_long_mode(l, LV_LABEL_LONG_DOT);
    refresh();
    EXPECT_GT(ink(line), 0);
    EXPECT_NE(ink(line), clipped);
    EXPECT_EQ(ink(below), 0);
}

TEST_F(Label, RecolorCommandsColourAndDoNotCount)
{
    lv_obj_t* l = lv_label_create(lv_scr_act());
    lv_label_set_recolor(l, true);
    lv_label_set_text(l, "#ff0000 RED# ok");
    lv_coord_t w_cmd = lv_obj_get_width(l);
    // The command and its closing mark take no room, which leaves the six characters "RED ok".
    lv_coord_t w_plain = lv_txt_get_width("RED ok", 6, LV_FONT_DEFAULT, 0, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(w_cmd, w_plain);
    refresh();
    bool red = false;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++) {
            lv_color_t c = px((lv_coord_t)x, (lv_coord_t)y);
            // White also has a high red value, so green must be low as well. The margins let
            // softened glyph edges pass.
            red |= c.ch.red > 200 && c.ch.green < 80;
        }
    EXPECT_TRUE(red);
}

TEST_F(Label, BuiltinFontsCoverThePanelAlphabets)
{
    const uint32_t letters[] = {'A', 0x00B0 /* ° */, 0x00B1 /* ± */, 0x0416 /* Ж */, 0x0628 /* ب */};
    for (const lv_font_t* f : {&lv_font_montserrat_16, &lv_font_montserrat_18}) {
        EXPECT_GT(lv_font_get_line_height(f), 14);
        for (uint32_t c : letters) {
            lv_font_glyph_dsc_t g;
            EXPECT_TRUE(lv_font_get_glyph_dsc(f, &g, c, 0)) << std::hex << c;
            EXPECT_GT(g.adv_w, 0) << std::hex << c;
        }
    }
    EXPECT_LT(lv_font_montserrat_16.line_height, lv_font_montserrat_18.line_height);
}

TEST_F(Label, FreetypeFontRendersChineseGlyphs)
{
    // Checked before anything is set up, so skipping leaves nothing to undo.
    if (access(kCjkFont, R_OK) != 0)
        GTEST_SKIP() << "no CJK font installed";
    // The font file as the panel names it: a system path under the root.
    qv_test::make_dirs("/opt/fonts");
    // symlink() fails if the name already exists, so this needs a root in which the link has not
    // been made yet.
    ASSERT_EQ(symlink(kCjkFont, qv_path("/opt/fonts/cjk.ttc").c_str()), 0);
    ASSERT_TRUE(lv_freetype_init(64, 1, 0));
    // The empty braces zero the fields that are not set below.
    lv_ft_info_t info{};
    info.name = "/opt/fonts/cjk.ttc";
    info.weight = 32;
    info.style = FT_FONT_STYLE_NORMAL;
    ASSERT_TRUE(lv_ft_font_init(&info));
    ASSERT_NE(info.font, nullptr);
    lv_obj_t* a = lv_label_create(lv_scr_act());
    lv_obj_set_style_text_font(a, info.font, 0);
    lv_label_set_text(a, "中");
    lv_obj_t* b = lv_label_create(lv_scr_act());
    lv_obj_set_style_text_font(b, info.font, 0);
    lv_label_set_text(b, "文");
    // Moved aside so that the two glyphs do not overlap and each can be counted alone.
    lv_obj_set_pos(b, 100, 0);
    EXPECT_GE(lv_obj_get_width(a), 24);
    refresh();
    lv_area_t ra = a->coords, rb = b->coords;
    int ia = ink(ra), ib = ink(rb);
    EXPECT_GT(ia, 40);
    EXPECT_GT(ib, 40);
    // Different letters, different shapes (not one placeholder box).
    int diff = 0;
    // Pixels are paired by their offset from each label's own corner. Two identical boxes would
    // give a difference of 0.
    for (int y = 0; y < lv_area_get_height(&ra); y++)
        for (int x = 0; x < lv_area_get_width(&ra); x++)
            diff += (px((lv_coord_t)(ra.x1 + x), (lv_coord_t)(ra.y1 + y)).ch.green < 128) !=
                    (px((lv_coord_t)(rb.x1 + x), (lv_coord_t)(rb.y1 + y)).ch.green < 128);
    EXPECT_GT(diff, 20);
    // The labels' styles point at the font, so they go first, then the font, then the engine.
    lv_obj_del(a);
    lv_obj_del(b);
    lv_ft_font_destroy(info.font);
    lv_freetype_destroy();
}

TEST_F(Label, FreetypeMissingFileFailsCleanly)
{
    lv_ft_info_t info{};
    info.name = "/opt/fonts/none.ttf";
    info.weight = 20;
    EXPECT_FALSE(lv_ft_font_init(&info));
    EXPECT_EQ(info.font, nullptr);
}

TEST_F(Label, StaticTextIsShownInPlace)
{
    static char buf[32] = "12";
    lv_obj_t* l = lv_label_create(lv_scr_act());
    lv_label_set_text_static(l, buf);
    // Compares addresses, not characters: the label must hand back the caller's buffer itself.
    EXPECT_EQ(lv_label_get_text(l), buf);
    lv_coord_t w2 = lv_obj_get_width(l);
    strcpy(buf, "12345");
    // Writing to the buffer does not tell the label anything; passing the pointer again makes it
    // measure the new text.
    lv_label_set_text_static(l, buf);
    EXPECT_GT(lv_obj_get_width(l), w2);
    lv_label_set_text(l, "copy");
    EXPECT_NE(lv_label_get_text(l), buf);
}

TEST_F(Label, StaticTextNullReleasesTheOwnedCopy)
{
    lv_obj_t* l = lv_label_create(lv_scr_act());
    lv_label_set_text(l, "owned");
    // Null takes the place of the copy made by the line above, and the label is then deleted in
    // that state.
    lv_label_set_text_static(l, nullptr);
    EXPECT_EQ(lv_label_get_text(l), nullptr);
    lv_obj_del(l);
}

}  // namespace

namespace
{

TEST_F(Label, ScrollModesSlideATextWiderThanTheLabel)
{
    lv_obj_t* l = lv_label_create(lv_scr_act());
    lv_obj_set_width(l, 100);
    lv_obj_set_style_anim_speed(l, 100, 0);
    lv_label_set_long_mode(l, LV_LABEL_LONG_SCROLL);
    lv_label_set_text(l, "a text much wider than one hundred pixels");
    auto* lab = (lv_label_t*)l;
    EXPECT_EQ(lab->offset.x, 0);
    EXPECT_EQ(lv_obj_get_height(l), lv_font_get_line_height(LV_FONT_DEFAULT));
    // At 100 pixels per second this is roughly 100 pixels of travel; the check below asks for only
    // half of it.
    step(1000);
    EXPECT_LT(lab->offset.x, -50);
    lv_coord_t tw = lv_txt_get_width(lv_label_get_text(l), 1000, LV_FONT_DEFAULT, 0, LV_TEXT_FLAG_NONE);
    // At 100 - tw the text's right end meets the label's right edge. For a text 300 wide that is
    // -200, and plain scrolling stops there.
    EXPECT_GE(lab->offset.x, 100 - tw);
    lv_label_set_text(l, "short");
    // A text that fits has nothing to scroll, so the old offset is dropped at once and must stay 0
    // as time passes.
    EXPECT_EQ(lab->offset.x, 0);
    step(500);
    EXPECT_EQ(lab->offset.x, 0);
    lv_label_set_long_mode(l, LV_LABEL_LONG_SCROLL_CIRCULAR);
    lv_label_set_text(l, "a text much wider than one hundred pixels");
    step(2500);
    EXPECT_LT(lab->offset.x, 100 - tw);  // goes past the end, round to the copy
    refresh();
}

}  // namespace
