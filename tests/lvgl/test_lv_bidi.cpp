// Right-to-left text: Arabic, Persian and Arabic lines with digits and
// Latin words are drawn by labels, buttons and rollers in visual order with
// the glyphs that FriBidi and HarfBuzz give for them (worked out here on
// their own, from the font file), measured as drawn; right-to-left lines
// align right where the alignment is left to the text; a long Arabic text
// breaks into lines between its words.
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lv_test_env.h"
#include "lvgl/misc/lv_txt_shaped.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

using namespace lv_test;

namespace
{

const char* const k_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const k_sans_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A glyph where FriBidi and HarfBuzz put it: pen x from the line's left end.
struct ref_glyph {
    uint32_t index;
    int32_t x, ofs_x, ofs_y;
};

int32_t px_of(hb_position_t v)
{
    return (int32_t)((v + 32) >> 6);
}

// A font file at a pixel size, opened here without the toolkit, and the line
// layouts and pictures that FriBidi, HarfBuzz and FreeType make with it.
class reference
{
public:
    reference(const char* path, int px)
    {
        FT_Init_FreeType(&m_lib);
        if (FT_New_Face(m_lib, path, 0, &m_face) != 0)
            return;
        FT_Set_Pixel_Sizes(m_face, 0, (FT_UInt)px);
        m_hb = hb_ft_font_create_referenced(m_face);
        hb_ft_font_set_load_flags(m_hb, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        m_ascender = (int)((m_face->size->metrics.ascender + 63) >> 6);
    }
    ~reference()
    {
        if (m_hb)
            hb_font_destroy(m_hb);
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_lib);
    }
    reference(const reference&) = delete;
    reference& operator=(const reference&) = delete;

    bool ok() const { return m_hb != nullptr; }
    uint32_t glyph_of(uint32_t letter) const { return FT_Get_Char_Index(m_face, letter); }

    // The line as one paragraph in the direction of its first strong letter:
    // FriBidi's levels, the runs of one level reordered by rule L2 (from the
    // highest level down to the lowest odd one, every stretch of runs at that
    // level or above reversed), each shaped by HarfBuzz in the direction of
    // its level with the whole line as context.
    std::vector<ref_glyph> layout(const std::string& line, int32_t* width) const
    {
        std::vector<FriBidiChar> u;
        std::vector<int> at;  // byte offset of each letter
        for (size_t i = 0; i < line.size();) {
            at.push_back((int)i);
            uint32_t k = (uint32_t)i;
            u.push_back(_lv_txt_encoded_next(line.c_str(), &k));
            i = k;
        }
        at.push_back((int)line.size());
        const int n = (int)u.size();
        std::vector<FriBidiCharType> types((size_t)n);
        std::vector<FriBidiBracketType> brackets((size_t)n);
        std::vector<FriBidiLevel> levels((size_t)n);
        fribidi_get_bidi_types(u.data(), n, types.data());
        fribidi_get_bracket_types(u.data(), n, types.data(), brackets.data());
        FriBidiParType par = FRIBIDI_PAR_ON;
        EXPECT_NE(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &par, levels.data()),
                  0);
        struct run {
            int from, to;
            FriBidiLevel level;
        };
        std::vector<run> runs;
        for (int i = 0; i < n; i++) {
            if (runs.empty() || runs.back().level != levels[(size_t)i])
                runs.push_back({i, i + 1, levels[(size_t)i]});
            else
                runs.back().to = i + 1;
        }
        FriBidiLevel top = 0, low_odd = 255;
        for (const run& r : runs) {
            top = std::max(top, r.level);
            if (r.level % 2)
                low_odd = std::min(low_odd, r.level);
        }
        for (int lev = top; lev >= (int)low_odd && lev > 0; lev--) {
            for (size_t i = 0; i < runs.size();) {
                size_t j = i;
                while (j < runs.size() && runs[j].level >= lev)
                    j++;
                std::reverse(runs.begin() + (long)i, runs.begin() + (long)j);
                i = j == i ? i + 1 : j;
            }
        }
        std::vector<ref_glyph> out;
        int32_t pen = 0;
        for (const run& r : runs) {
            hb_buffer_t* b = hb_buffer_create();
            hb_buffer_add_utf8(b, line.c_str(), (int)line.size(), (unsigned)at[(size_t)r.from],
                               at[(size_t)r.to] - at[(size_t)r.from]);
            hb_buffer_set_direction(b, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_language(b, hb_language_from_string("und", -1));
            hb_buffer_guess_segment_properties(b);
            hb_shape(m_hb, b, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &count);
            for (unsigned g = 0; g < count; g++) {
                out.push_back({info[g].codepoint, pen, px_of(pos[g].x_offset), px_of(pos[g].y_offset)});
                pen += px_of(pos[g].x_advance);
            }
            hb_buffer_destroy(b);
        }
        *width = pen;
        return out;
    }

    // The glyphs drawn black on white by FreeType, the line's top at y 0 and
    // its left end at x 0: one grey level a pixel, w x h.
    std::vector<uint8_t> picture(const std::vector<ref_glyph>& glyphs, int w, int h) const
    {
        std::vector<double> white((size_t)w * h, 1.0);
        for (const ref_glyph& g : glyphs) {
            if (FT_Load_Glyph(m_face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
                FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_GlyphSlot s = m_face->glyph;
            const int left = g.x + g.ofs_x + s->bitmap_left;
            const int top = m_ascender - s->bitmap_top - g.ofs_y;
            for (unsigned r = 0; r < s->bitmap.rows; r++) {
                for (unsigned c = 0; c < s->bitmap.width; c++) {
                    const int x = left + (int)c, y = top + (int)r;
                    if (x >= 0 && x < w && y >= 0 && y < h)
                        white[(size_t)y * w + x] *= 1.0 - s->bitmap.buffer[r * s->bitmap.pitch + c] / 255.0;
                }
            }
        }
        std::vector<uint8_t> grey(white.size());
        for (size_t i = 0; i < white.size(); i++)
            grey[i] = (uint8_t)(white[i] * 255.0 + 0.5);
        return grey;
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
    hb_font_t* m_hb = nullptr;
    int m_ascender = 0;
};

// A grey picture and the box of its ink (pixels darker than 3/4 white).
struct picture {
    std::vector<uint8_t> grey;
    int w = 0, h = 0;
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;

    uint8_t at(int x, int y) const { return grey[(size_t)y * w + x]; }
    void find_ink()
    {
        x1 = w, y1 = h, x2 = -1, y2 = -1;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                if (at(x, y) < 192) {
                    x1 = std::min(x1, x);
                    x2 = std::max(x2, x);
                    y1 = std::min(y1, y);
                    y2 = std::max(y2, y);
                }
            }
        }
    }
};

// Pixels of two pictures, their ink boxes laid on each other, more than 24
// grey levels apart (the boxes' sizes must agree: -1 otherwise).
int ink_differences(const picture& a, const picture& b)
{
    if (a.x2 < 0 || b.x2 < 0 || a.x2 - a.x1 != b.x2 - b.x1 || a.y2 - a.y1 != b.y2 - b.y1)
        return -1;
    int bad = 0;
    for (int y = 0; y <= a.y2 - a.y1; y++)
        for (int x = 0; x <= a.x2 - a.x1; x++)
            bad += std::abs(a.at(a.x1 + x, a.y1 + y) - b.at(b.x1 + x, b.y1 + y)) > 24;
    return bad;
}

class BidiText : public env
{
protected:
    void TearDown() override
    {
        for (lv_font_t* f : m_fonts)
            lv_ft_font_destroy(f);
        env::TearDown();
    }

    // A FreeType font of the toolkit on a system font file (linked into the root).
    const lv_font_t* ft_font(const char* file, uint16_t px)
    {
        const std::string name = "/opt/fonts/" + std::string(strrchr(file, '/') + 1);
        qv_test::make_dirs("/opt/fonts");
        if (access(qv_path(name).c_str(), F_OK) != 0) {
            EXPECT_EQ(symlink(file, qv_path(name).c_str()), 0);
        }
        lv_ft_info_t info{};
        info.name = name.c_str();
        info.weight = px;
        EXPECT_TRUE(lv_ft_font_init(&info)) << file;
        m_fonts.push_back(info.font);
        return info.font;
    }

    // What the screen shows in area a, as grey levels (the green channel).
    picture shown(const lv_area_t& a)
    {
        refresh();
        picture p;
        p.w = lv_area_get_width(&a);
        p.h = lv_area_get_height(&a);
        p.grey.resize((size_t)p.w * p.h);
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++)
                p.grey[(size_t)y * p.w + x] = px((lv_coord_t)(a.x1 + x), (lv_coord_t)(a.y1 + y)).ch.green;
        p.find_ink();
        return p;
    }

    static picture drawn(const reference& ref, const std::vector<ref_glyph>& glyphs, int w, int h)
    {
        picture p;
        p.w = w;
        p.h = h;
        p.grey = ref.picture(glyphs, w, h);
        p.find_ink();
        return p;
    }

    // A black-on-white label showing text in font at (x, y), sized to its text.
    lv_obj_t* label(const char* text, const lv_font_t* font, lv_coord_t x, lv_coord_t y)
    {
        lv_obj_t* l = lv_label_create(lv_scr_act());
        lv_obj_set_style_text_font(l, font, 0);
        lv_obj_set_style_text_color(l, lv_color_black(), 0);
        lv_obj_set_pos(l, x, y);
        lv_label_set_text(l, text);
        return l;
    }

    std::vector<lv_font_t*> m_fonts;
};

struct line_case {
    const char* what;
    const char* text;
    // the letters of the first glyphs from the left, in their presentation
    // forms (0 ends), where the font maps those forms to the shaped glyphs
    uint32_t forms[6];
};

// clang-format off
const line_case k_lines[] = {
    {"an Arabic word",           "تشغيل",                             {0xFEDE, 0xFEF4, 0xFED0, 0xFEB8, 0xFE97, 0}},
    {"an Arabic line",           "عمود الدوران الرئيسي يدور للخلف",   {0}},
    {"lam-alef",                 "لا يوجد اتصال",                     {0}},
    {"Persian with a ZWNJ",      "پیکربندی دستگاه‌ها",                {0}},
    {"Persian",                  "زبان فارسی",                         {0}},
    {"Arabic, digits and Latin", "السرعة 850 rpm على المحور X1",      {0}},
    {"a bracket and a number",   "الإطار (+X) رقم 12",                {0}},
    {"Latin first",              "DST: ملف التصميم",                  {0}},
};
// clang-format on

TEST_F(BidiText, LinesAreDrawnInVisualOrderWithTheGlyphsOfFriBidiAndHarfBuzz)
{
    struct font_case {
        const char* file;
        int px;
        const lv_font_t* font;
    } fonts[] = {
        {k_sans, 22, &lv_font_montserrat_22},  // a built-in font, drawn by its DejaVu face
        {k_sans_bold, 28, nullptr},            // a FreeType font as the panel makes them
    };
    fonts[1].font = ft_font(k_sans_bold, 28);
    for (const font_case& f : fonts) {
        reference ref(f.file, f.px);
        ASSERT_TRUE(ref.ok()) << f.file;
        for (const line_case& c : k_lines) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(f.px) + " px");
            int32_t width = 0;
            const std::vector<ref_glyph> want = ref.layout(c.text, &width);
            // the layout the toolkit draws: the same glyphs at the same pens
            std::vector<lv_txt_glyph_t> got;
            const lv_coord_t w = _lv_txt_shape_line(c.text, (uint32_t)strlen(c.text), f.font, 0,
                                                    LV_BASE_DIR_AUTO, LV_TEXT_FLAG_NONE, nullptr, &got);
            EXPECT_EQ(w, width);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); i++) {
                EXPECT_EQ(got[i].glyph.index, want[i].index) << "glyph " << i;
                EXPECT_EQ(got[i].x, want[i].x) << "glyph " << i;
            }
            for (size_t i = 0; i < 6 && c.forms[i]; i++)
                EXPECT_EQ(want[i].index, ref.glyph_of(c.forms[i])) << "form " << i;
            // measured as drawn: a label sized to its text is the line's width
            lv_obj_t* l = label(c.text, f.font, 40, 100);
            lv_obj_update_layout(l);
            EXPECT_EQ(lv_obj_get_width(l), width);
            lv_point_t size;
            lv_txt_get_size(&size, c.text, f.font, 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
            EXPECT_EQ(size.x, width);
            // and drawn as FreeType draws those glyphs there
            const int h = lv_font_get_line_height(f.font);
            const picture screen = shown({0, 100, 799, (lv_coord_t)(100 + h - 1)});
            const picture expected = drawn(ref, want, 800, h);
            EXPECT_EQ(ink_differences(screen, expected), 0);
            EXPECT_EQ(screen.x1 - 40, expected.x1) << "the line starts at the label's left";
            lv_obj_del(l);
        }
    }
}

TEST_F(BidiText, ButtonsAndRollersDrawTheirRightToLeftTextsAsLabelsDo)
{
    reference ref(k_sans, 22);
    ASSERT_TRUE(ref.ok());
    const char* const texts[] = {"تشغيل", "السرعة 850 rpm"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        int32_t width = 0;
        const picture expected = drawn(ref, ref.layout(text, &width), 800, 40);
        lv_obj_t* btn = lv_btn_create(lv_scr_act());
        lv_obj_set_pos(btn, 100, 300);
        lv_obj_set_size(btn, 400, 60);
        lv_obj_set_style_bg_color(btn, lv_color_white(), 0);
        lv_obj_set_style_shadow_width(btn, 0, 0);
        lv_obj_t* caption = label(text, &lv_font_montserrat_22, 0, 0);
        lv_obj_set_parent(caption, btn);
        lv_obj_center(caption);
        EXPECT_EQ(ink_differences(shown({100, 300, 499, 359}), expected), 0) << "button";
        lv_obj_del(btn);

        lv_obj_t* roller = lv_roller_create(lv_scr_act());
        lv_obj_set_style_text_font(roller, &lv_font_montserrat_22, 0);
        for (lv_part_t part : {LV_PART_MAIN, LV_PART_SELECTED}) {
            lv_obj_set_style_text_color(roller, lv_color_black(), part);
            lv_obj_set_style_bg_color(roller, lv_color_white(), part);
        }
        lv_obj_set_style_border_width(roller, 0, 0);
        lv_roller_set_options(roller, (std::string("1\n") + text + "\n3").c_str(), LV_ROLLER_MODE_NORMAL);
        lv_roller_set_selected(roller, 1, LV_ANIM_OFF);
        lv_obj_set_pos(roller, 100, 500);
        lv_obj_set_width(roller, 400);
        lv_roller_set_visible_row_count(roller, 1);
        lv_obj_update_layout(roller);
        lv_area_t a;
        lv_obj_get_coords(roller, &a);
        EXPECT_EQ(ink_differences(shown(a), expected), 0) << "roller";
        lv_obj_del(roller);
    }
}

TEST_F(BidiText, RightToLeftLinesAlignRightWhereTheAlignmentIsLeftToTheText)
{
    enum side { left, centre, right };
    struct align_case {
        const char* text;
        lv_text_align_t align;
        lv_base_dir_t dir;
        side ink;
    };
    // clang-format off
    const align_case cases[] = {
        {"تشغيل الآلة", LV_TEXT_ALIGN_AUTO,   LV_BASE_DIR_AUTO, right},
        {"ملف DST",     LV_TEXT_ALIGN_AUTO,   LV_BASE_DIR_AUTO, right},   // first strong letter Arabic
        {"DST ملف",     LV_TEXT_ALIGN_AUTO,   LV_BASE_DIR_AUTO, left},    // first strong letter Latin
        {"Start",       LV_TEXT_ALIGN_AUTO,   LV_BASE_DIR_AUTO, left},
        {"12 + 3",      LV_TEXT_ALIGN_AUTO,   LV_BASE_DIR_AUTO, left},    // no strong letter
        {"تشغيل الآلة", LV_TEXT_ALIGN_LEFT,   LV_BASE_DIR_AUTO, left},    // the widget's own alignment
        {"تشغيل الآلة", LV_TEXT_ALIGN_CENTER, LV_BASE_DIR_AUTO, centre},
        {"Start",       LV_TEXT_ALIGN_RIGHT,  LV_BASE_DIR_AUTO, right},
        {"Start",       LV_TEXT_ALIGN_AUTO,   LV_BASE_DIR_RTL,  right},   // the widget's own direction
        {"تشغيل الآلة", LV_TEXT_ALIGN_AUTO,   LV_BASE_DIR_LTR,  left},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lv_obj_t* l = label(c.text, &lv_font_montserrat_22, 100, 200);
        lv_obj_set_width(l, 500);
        lv_obj_set_style_text_align(l, c.align, 0);
        lv_obj_set_style_base_dir(l, c.dir, 0);
        const picture p = shown({100, 200, 599, 230});
        ASSERT_GE(p.x2, 0) << "no ink";
        const int from_left = p.x1, from_right = 499 - p.x2;
        switch (c.ink) {
        case left:
            EXPECT_LE(from_left, 3);
            EXPECT_GT(from_right, 100);
            break;
        case right:
            EXPECT_LE(from_right, 3);
            EXPECT_GT(from_left, 100);
            break;
        case centre: EXPECT_NEAR(from_left, from_right, 3); break;
        }
        lv_obj_del(l);
    }
}

TEST_F(BidiText, ALongArabicTextBreaksBetweenWordsAsMeasuredAndEachLineIsDrawnInItsOrder)
{
    const std::string text = "عمود الدوران الرئيسي لا يدور لأن مشغل المحرك أبلغ عن إنذار، "
                             "افحص التوصيلات ثم أعد تشغيل الآلة";
    const lv_coord_t w = 300;
    const lv_font_t* font = &lv_font_montserrat_22;
    const lv_coord_t h = lv_font_get_line_height(font);
    const lv_coord_t gap = 24;  // keeps the lines' marks and tails apart
    lv_obj_t* l = label(text.c_str(), font, 200, 100);
    lv_obj_set_style_text_line_space(l, gap, 0);
    lv_obj_set_width(l, w);
    lv_label_set_long_mode(l, LV_LABEL_LONG_WRAP);
    lv_obj_update_layout(l);
    reference ref(k_sans, 22);
    ASSERT_TRUE(ref.ok());

    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const uint32_t n = _lv_txt_get_next_line(text.c_str() + at, font, 0, w, nullptr, LV_TEXT_FLAG_NONE);
        ASSERT_GT(n, 0u);
        lines.push_back(text.substr(at, n));
        at += n;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lv_obj_get_height(l), (lv_coord_t)(lines.size() * (h + gap) - gap));
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        SCOPED_TRACE("line " + std::to_string(i) + ": " + line);
        // broken after a blank, never inside a word; full as the drawn widths allow
        if (i + 1 < lines.size()) {
            EXPECT_EQ(line.back(), ' ');
            const std::string& next = lines[i + 1];
            const std::string more = line + next.substr(0, next.find(' '));
            EXPECT_GT(lv_txt_get_width(more.c_str(), (uint32_t)more.size(), font, 0, LV_TEXT_FLAG_NONE), w);
        }
        int32_t width = 0;
        const std::vector<ref_glyph> want = ref.layout(line, &width);  // its blank at the left end
        EXPECT_LE(width, w);
        // each line on its own, in its own order, against the right edge
        const lv_coord_t top = (lv_coord_t)(100 + i * (h + gap));
        const picture p = shown({200, top, (lv_coord_t)(200 + w - 1), (lv_coord_t)(top + h - 1)});
        const picture e = drawn(ref, want, w, h);
        EXPECT_EQ(ink_differences(p, e), 0);
        EXPECT_LE(w - 1 - p.x2, 3);
    }
}

TEST_F(BidiText, ADotModeLabelKeepsAsMuchRightToLeftTextAsFitsAndEndsInDotsAtItsLeft)
{
    const char* text = "عمود الدوران الرئيسي لا يدور لأن مشغل المحرك أبلغ عن إنذار";
    const lv_font_t* font = &lv_font_montserrat_22;
    lv_obj_t* l = label(text, font, 100, 200);
    lv_obj_set_size(l, 300, lv_font_get_line_height(font));
    lv_label_set_long_mode(l, LV_LABEL_LONG_DOT);
    const picture p = shown({100, 200, 399, (lv_coord_t)(200 + lv_font_get_line_height(font) - 1)});
    ASSERT_GE(p.x2, 0);
    EXPECT_LE(299 - p.x2, 3) << "right-aligned";
    // the letters kept are measured as drawn: the next one would not have fitted
    const lv_coord_t one_letter = lv_font_get_glyph_width(font, 0x0645, 0);  // a wide one
    EXPECT_LE(p.x1, one_letter) << "room left for more letters";
    // the dots, at the left end: three runs of ink, each a few pixels tall
    const lv_coord_t dots = lv_txt_get_width("...", 3, font, 0, LV_TEXT_FLAG_NONE);
    int runs = 0, tallest = 0;
    bool in_run = false;
    for (int x = p.x1; x < p.x1 + dots - 3; x++) {  // the dots less their bearings
        int ink = 0;
        for (int y = 0; y < p.h; y++)
            ink += p.at(x, y) < 160;
        tallest = std::max(tallest, ink);
        runs += ink > 0 && !in_run;
        in_run = ink > 0;
    }
    EXPECT_EQ(runs, 3);
    EXPECT_LE(tallest, 5);
}

}  // namespace
