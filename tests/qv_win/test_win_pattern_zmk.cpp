// The lettering window in the panel program beside the simulated board:
// each visit's fresh start, the text taken from the keyboards (cut to 98
// bytes), the width limits and the height from a width, the arrows'
// limits, the language and font arrows, saving under the first free name
// with its sidecar, the full set of names, and a word typed by touch on
// the on-screen keyboard, saved and found in the design browser.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "design/qv_sidecar.h"
#include "design/qv_zmkoutput.h"
#include "drivers/qv_touch.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xswitch.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_touch_standin.h"
#include "qv_pop/pop_kb_ara.h"
#include "qv_pop/pop_kb_chi.h"
#include "qv_pop/pop_kb_rus.h"
#include "qv_win/win_pattern_zmk.h"
#include "tests/qv_win/browser_fixture.h"
#include "tests/qv_win/page_steps.h"
#include "uilt/tstr.h"

using namespace browser_test;

namespace
{

bool present(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

std::string text_of(const _ZMK_PARAM& p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p.character), n);
}

}  // namespace

class Lettering : public Browser
{
protected:
    void SetUp() override
    {
        Browser::SetUp();
        z = dynamic_cast<win_pattern_zmk*>(app->get_win("win_pattern_zmk"));
        ASSERT_NE(z, nullptr);
        m_unit = g_emb_param.unitconvertmode;
        app->show_win("win_pattern_zmk");
        ASSERT_EQ(shown_window(), "win_pattern_zmk");
    }
    void TearDown() override
    {
        g_emb_param.unitconvertmode = m_unit;
        Browser::TearDown();
    }
    // The text confirmed on the pinyin keyboard (Latin and Chinese lettering).
    void type(const std::string& text)
    {
        pop_kb_chi::active()->confirmed_text = text;
        z->keyboard_userInput_process_chi();
    }
    void press(xobj* w)
    {
        ASSERT_NE(w, nullptr);
        z->OnClicked(w, 0);
    }
    bool text_empty() const { return g_zmk_param.character[0] == 0 && g_zmk_param.character[1] == 0; }

    win_pattern_zmk* z = nullptr;
    uint16_t m_unit = 0;
};

TEST_F(Lettering, EveryWidgetOfTheLayoutIsFound)
{
    for (const xobj* w : std::vector<const xobj*>{z->txt_zmk_title,
                                                  z->btn_pattern,
                                                  z->btn_usb,
                                                  z->btn_font,
                                                  z->btn_paintview,
                                                  z->btn_font_back,
                                                  z->btn_font_save,
                                                  z->btn_txt_font_zh_and_en,
                                                  z->btn_txt_font_other,
                                                  z->btn_font_high_left,
                                                  z->txt_font_high,
                                                  z->btn_font_high_right,
                                                  z->btn_font_wide_left,
                                                  z->txt_font_wide,
                                                  z->btn_font_wide_right,
                                                  z->btn_font_distance_left,
                                                  z->txt_font_distance,
                                                  z->btn_font_distance_right,
                                                  z->btn_font_slope_left,
                                                  z->txt_font_slope,
                                                  z->btn_font_slope_right,
                                                  z->btn_font_dline_left,
                                                  z->txt_font_dline,
                                                  z->btn_font_dline_right,
                                                  z->btn_font_repair_left,
                                                  z->txt_font_repair,
                                                  z->btn_font_repair_right,
                                                  z->btn_font_blinew_left,
                                                  z->txt_font_blinew,
                                                  z->btn_font_blinew_right,
                                                  z->switch_font_color,
                                                  z->btn_zmk_type_left,
                                                  z->img_mult_zmk_type,
                                                  z->btn_zmk_type_right,
                                                  z->btn_zmk_language_left,
                                                  z->img_mult_zmk_language,
                                                  z->btn_zmk_language_right,
                                                  z->txt_zmk_size,
                                                  z->img_font})
        EXPECT_NE(w, nullptr);
    EXPECT_EQ(z->m_lv_dsc_font.header.w, (uint32_t)z->img_font->w());
    EXPECT_EQ(z->m_lv_dsc_font.data, get_zmk_image());
}

TEST_F(Lettering, EveryVisitStartsWithoutADesign)
{
    press(z->btn_zmk_language_right);
    type("Rose");
    press(z->btn_font_slope_right);
    press(z->btn_font_blinew_right);
    press(z->switch_font_color);
    ASSERT_GT(z->cur_width(), 0);
    app->show_win("win_pattern_udisk");
    EXPECT_FALSE(win_pattern_zmk::g_zmk_status);
    app->show_win("win_pattern_zmk");
    pass(2);
    EXPECT_TRUE(win_pattern_zmk::g_zmk_status);
    EXPECT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_ZMK);
    EXPECT_EQ(z->btn_txt_font_zh_and_en->txt(), "Please type the pattern");
    EXPECT_EQ(z->btn_txt_font_other->txt(), "Please type the pattern");
    EXPECT_TRUE(z->btn_txt_font_zh_and_en->is_show());
    EXPECT_EQ(z->btn_font_save->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(z->txt_font_wide->txt(), "0.0");
    EXPECT_EQ(z->txt_font_high->txt(), "0.0");
    for (qvbtn2* arrow :
         {z->btn_font_wide_left, z->btn_font_wide_right, z->btn_font_high_left, z->btn_font_high_right})
        EXPECT_EQ(arrow->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(z->txt_font_slope->txt(), "0");
    EXPECT_EQ(z->txt_font_blinew->txt(), "0.5");
    EXPECT_EQ(z->txt_font_dline->txt(), "0.9");
    EXPECT_EQ(z->txt_font_distance->txt(), "0.0");
    EXPECT_EQ(z->txt_font_repair->txt(), "0.0");
    EXPECT_EQ(z->txt_zmk_size->txt(), "");
    EXPECT_EQ(z->switch_font_color->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(g_zmk_param.zmk_language, 0);
    EXPECT_EQ(g_zmk_param.zmk_type, 0);
    EXPECT_EQ(g_zmk_param.height, 200);
    EXPECT_EQ(z->btn_font->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(z->btn_pattern->get_state(), QV_STATE_DEFAULT);
    EXPECT_TRUE(text_empty());
}

// A text builds the design and enables save; blanks or nothing take it
// away again. A text beginning with U+4E00 is a text.
TEST_F(Lettering, ATextBuildsTheDesignAndBlanksDropIt)
{
    struct row {
        int language_steps;
        const char* text;
    };
    for (const row& r : {row{0, "Rose"}, row{1, "\xE4\xB8\x80\xE4\xBA\x8C"}}) {
        SCOPED_TRACE(r.text);
        app->show_win("win_pattern_zmk");
        for (int i = 0; i < r.language_steps; i++)
            press(z->btn_zmk_language_right);
        type(r.text);
        EXPECT_EQ(z->btn_txt_font_zh_and_en->txt(), r.text);
        EXPECT_GT(g_zmk_emb.file_size, 512u);
        EXPECT_GT(z->cur_width(), 0);
        EXPECT_EQ(z->txt_font_wide->txt(), tprintf("%.1f", z->cur_width() / 10.0));
        EXPECT_EQ(z->txt_zmk_size->txt(),
                  tprintf("w:%.1f  h:%.1f", z->cur_width() / 10.0, z->cur_height() / 10.0));
        EXPECT_EQ(z->btn_font_high_left->get_state(), QV_STATE_DEFAULT);
        pass(2);
        EXPECT_EQ(z->btn_font_save->get_state(), QV_STATE_DEFAULT);
        // the preview holds the drawing
        const uint32_t* px = reinterpret_cast<const uint32_t*>(get_zmk_image());
        const size_t n = (size_t)z->img_font->w() * z->img_font->h();
        EXPECT_TRUE(std::any_of(px, px + n, [](uint32_t p) { return p != 0; }));
        type("   ");
        EXPECT_EQ(z->btn_txt_font_zh_and_en->txt(), "Please type the pattern");
        EXPECT_TRUE(text_empty());
        EXPECT_EQ(g_zmk_emb.file_size, 0u);
        pass(2);
        EXPECT_EQ(z->btn_font_save->get_state(), QV_STATE_DISABLE);
    }
}

// The preview keeps a margin between the design and the edges of its box:
// a letter that is taller than wide (its height fills the picture), and a
// line that is wider than tall (its width does).
TEST_F(Lettering, ThePreviewKeepsAMarginRoundTheDesign)
{
    const xobj* box = z->p_xwin->ByName("cont_font_view");
    ASSERT_NE(box, nullptr);
    for (const char* text : {"s", "Lettering in a long line"}) {
        SCOPED_TRACE(text);
        type(text);
        ASSERT_GT(g_zmk_emb.file_size, 0u);
        const std::vector<uint32_t> px = screen_area(box);
        int x0 = box->w(), y0 = box->h(), x1 = -1, y1 = -1;
        for (int y = 0; y < box->h(); y++)
            for (int x = 0; x < box->w(); x++)
                if ((px[(size_t)y * box->w() + x] & 0xFFFFFF) != 0xFFFFFF) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "the design shows";
        const int margin = std::min({x0, y0, box->w() - 1 - x1, box->h() - 1 - y1});
        EXPECT_GE(margin, 12) << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

// The UTF-16LE text keeps 98 bytes and two zero bytes, whatever the
// keyboard (the Arabic one after shaping).
TEST_F(Lettering, TheTextIsCutTo98BytesAndEndedByTwoZeroBytes)
{
    struct row {
        const char* keyboard;
        int language_steps;
        std::string letter;  // UTF-8, one unit
        uint8_t lo;          // its first byte as the text holds it (shaped for Arabic)
    };
    const row rows[] = {
        {"latin", 0, "a", 'a'},
        {"cyrillic", 3, "\xD0\xB0", 0x30},  // U+0430
        {"arabic", 2, "\xD8\xA8", 0x92},    // U+0628, its medial form U+FE92 inside the text
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keyboard);
        app->show_win("win_pattern_zmk");
        for (int i = 0; i < r.language_steps; i++)
            press(z->btn_zmk_language_right);
        std::string text;
        for (int i = 0; i < 60; i++)
            text += r.letter;
        if (r.language_steps == 0) {
            type(text);
        } else if (r.language_steps == 3) {
            pop_kb_rus::active()->confirmed_text = text;
            z->keyboard_userInput_process_rus();
        } else {
            pop_kb_ara::active()->confirmed_text = text;
            z->keyboard_userInput_process_ara();
        }
        EXPECT_EQ(g_zmk_param.character[2], r.lo);
        EXPECT_NE(g_zmk_param.character[96], 0);
        EXPECT_EQ(g_zmk_param.character[98], 0);
        EXPECT_EQ(g_zmk_param.character[99], 0);
        for (size_t i = 100; i < sizeof(g_zmk_param.character); i++)
            ASSERT_EQ(g_zmk_param.character[i], 0) << i;
    }
}

// The keyboard hands its Arabic text over in display order; its caption gets
// it in reading order, which the label draws from left to right as the
// keyboard showed it.
TEST_F(Lettering, TheArabicTextIsShownAsTheKeyboardShowedIt)
{
    app->show_win("win_pattern_zmk");
    press(z->btn_zmk_language_right);
    press(z->btn_zmk_language_right);
    pop_kb_ara::active()->confirmed_text = " الب";
    z->keyboard_userInput_process_ara();
    EXPECT_EQ(z->btn_txt_font_other->txt(), "بلا ");
}

TEST_F(Lettering, TheWidthKeepsTheHeightWithinItsLimitsAndGivesTheHeight)
{
    int lo = 0, hi = 0;
    z->get_wide_limits(&lo, &hi);
    EXPECT_EQ(lo, 10) << "without a design";
    EXPECT_EQ(hi, 3000);
    g_zmk_emb.xp = g_zmk_emb.xn = 200;  // 400 x 100 (0.1 mm)
    g_zmk_emb.yp = g_zmk_emb.yn = 50;
    z->get_wide_limits(&lo, &hi);
    EXPECT_EQ(lo, 200);
    EXPECT_EQ(hi, 4000);
    z->set_height_by_wide(800);
    EXPECT_EQ(g_zmk_param.height, 200);
    EXPECT_TRUE(z->m_size_fixed);
    EXPECT_EQ(z->m_fix_axis, 1);
    EXPECT_EQ(z->m_fix_target, 800);
    EXPECT_EQ(z->m_fix_dir, 1);
    EXPECT_EQ(z->m_fix_entry, 400);
    EXPECT_EQ(z->txt_font_high->txt(), "20.0");
    z->set_height_by_wide(100);  // a quarter: 25, held at the smallest height
    EXPECT_EQ(g_zmk_param.height, 50);
    EXPECT_EQ(z->m_fix_dir, -1);
    // a long, low design: the widest width is held at 30,000
    g_zmk_emb.xp = g_zmk_emb.xn = 1500;
    g_zmk_emb.yp = g_zmk_emb.yn = 25;
    z->get_wide_limits(&lo, &hi);
    EXPECT_EQ(lo, 3000);
    EXPECT_EQ(hi, 30000);
}

TEST_F(Lettering, TheArrowsStopAtTheInputsLimits)
{
    _ZMK_PARAM& p = g_zmk_param;
    struct row {
        const char* what;
        qvbtn2 *down, *up;
        std::function<int()> get;
        std::function<void(int)> set;
        int min, max;
    };
    const row rows[] = {
        {"spacing", z->btn_font_distance_left, z->btn_font_distance_right, [&] { return (int)p.gap; },
         [&](int v) { p.gap = (uint16_t)v; }, 0, 1000},
        {"slant", z->btn_font_slope_left, z->btn_font_slope_right, [&] { return (int)p.angle; },
         [&](int v) { p.angle = (int8_t)v; }, -45, 45},
        {"inset", z->btn_font_dline_left, z->btn_font_dline_right, [&] { return (int)p.marginbottom; },
         [&](int v) { p.marginbottom = (uint8_t)v; }, 5, 20},
        {"compensation", z->btn_font_repair_left, z->btn_font_repair_right, [&] { return (int)p.improve; },
         [&](int v) { p.improve = (int8_t)v; }, -3, 3},
        {"density", z->btn_font_blinew_left, z->btn_font_blinew_right, [&] { return (int)p.density; },
         [&](int v) { p.density = (uint8_t)v; }, 2, 20},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        r.set(r.max - 1);
        press(r.up);
        EXPECT_EQ(r.get(), r.max);
        press(r.up);
        EXPECT_EQ(r.get(), r.max);
        r.set(r.min + 1);
        press(r.down);
        EXPECT_EQ(r.get(), r.min);
        press(r.down);
        EXPECT_EQ(r.get(), r.min);
    }
    EXPECT_EQ(z->txt_font_slope->txt(), "-45");
    EXPECT_EQ(z->txt_font_repair->txt(), "-0.3");
    // the height arrows step the design's own height, held within 50 .. 1000
    struct height_row {
        int design, delta, height;
    };
    for (const height_row& h :
         {height_row{1000, 1, 1000}, height_row{50, -1, 50}, height_row{300, -1, 299}}) {
        g_zmk_emb.yp = h.design;
        g_zmk_emb.yn = 0;
        press(h.delta > 0 ? z->btn_font_high_right : z->btn_font_high_left);
        EXPECT_EQ(g_zmk_param.height, h.height) << h.design;
        EXPECT_TRUE(z->m_size_fixed);
        EXPECT_EQ(z->m_fix_axis, 0);
        EXPECT_EQ(z->m_fix_dir, h.delta);
        EXPECT_EQ(z->m_fix_entry, h.design);
    }
}

TEST_F(Lettering, AHeightOrAWidthTypedOnTheKeypadIsTheDesignsSize)
{
    type("Rose");
    ASSERT_GT(z->cur_height(), 0);
    script_popups([](xwin_inf* top) { return page_steps::type_number(top, "300"); });
    press(z->txt_font_high);
    EXPECT_EQ(g_zmk_param.height, 300);
    EXPECT_TRUE(z->m_size_fixed);
    EXPECT_EQ(z->m_fix_axis, 0);
    EXPECT_NEAR(z->cur_height(), 300, 3);
    script_popups([](xwin_inf* top) { return page_steps::type_number(top, "900"); });
    press(z->txt_font_wide);
    EXPECT_EQ(z->m_fix_axis, 1);
    EXPECT_EQ(z->m_fix_target, 900);
    EXPECT_NEAR(z->cur_width(), 900, 3);
    EXPECT_EQ(z->txt_font_wide->txt(), tprintf("%.1f", z->cur_width() / 10.0));
}

TEST_F(Lettering, TheLanguageArrowsCycleThroughTheScriptsAndDropTheText)
{
    struct step {
        uint8_t language, font;
        bool other_field;
    };
    const std::vector<step> right = {{1, 8, false}, {2, 9, true}, {3, 10, true}, {0, 0, false}};
    const std::vector<step> left = {{3, 10, true}, {2, 9, true}, {1, 8, false}, {0, 0, false}};
    for (const auto& run :
         {std::make_pair(z->btn_zmk_language_right, right), std::make_pair(z->btn_zmk_language_left, left)}) {
        for (const step& s : run.second) {
            g_zmk_param.character[0] = 'A';  // a text and its design
            g_zmk_emb.xp = g_zmk_emb.yp = 100;
            g_zmk_emb.file_size = 600;
            press(run.first);
            SCOPED_TRACE((int)s.language);
            EXPECT_EQ(g_zmk_param.zmk_language, s.language);
            EXPECT_EQ(g_zmk_param.zmk_type, s.font);
            EXPECT_EQ(z->img_mult_zmk_language->get_img_id(), s.language);
            EXPECT_EQ(z->img_mult_zmk_type->get_img_id(), s.font);
            EXPECT_EQ(z->btn_txt_font_other->is_show(), s.other_field);
            EXPECT_EQ(z->btn_txt_font_zh_and_en->is_show(), !s.other_field);
            EXPECT_TRUE(text_empty());
            EXPECT_EQ(g_zmk_emb.file_size, 0u);
            EXPECT_EQ(z->txt_font_wide->txt(), "0.0");
            EXPECT_EQ(z->btn_txt_font_zh_and_en->txt(), "Please type the pattern");
        }
    }
    // Latin lettering has eight fonts round; the other scripts one each
    press(z->btn_zmk_type_left);
    EXPECT_EQ(g_zmk_param.zmk_type, 7);
    press(z->btn_zmk_type_right);
    EXPECT_EQ(g_zmk_param.zmk_type, 0);
    press(z->btn_zmk_language_right);
    press(z->btn_zmk_type_right);
    EXPECT_EQ(g_zmk_param.zmk_type, 8);
}

TEST_F(Lettering, SavingTakesTheFirstFreeNameAndWritesItsSidecar)
{
    const uint32_t stored = win_pattern_udisk::calculate_totalStitches(k_emb.c_str());
    clear_popups();
    press(z->btn_font_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60444"})) << "nothing typed";
    qv_test::write_file(k_emb + "ZMK0001.DST", design());
    qv_test::write_file(k_emb + "ZMK0002.DST", design());
    type("Ab");
    clear_popups();
    press(z->btn_font_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 6 60043"}));
    EXPECT_EQ(z->saved_name(), "ZMK0003.DST");
    ASSERT_TRUE(present(k_emb + "ZMK0003.DST.inf"));
    EXPECT_EQ(qv_test::read_file(k_emb + "ZMK0003.DST"),
              std::string(reinterpret_cast<const char*>(g_zmk_emb.file_buff), g_zmk_emb.file_size));
    std::unique_ptr<_EMB_INFO> r(new _EMB_INFO());
    ASSERT_TRUE(read_emb_sidecar(k_emb.c_str(), "ZMK0003.DST", r.get()));
    const _EMB_BASE& e = r->emb_base;
    EXPECT_STREQ(r->filepath, "/mnt/emb/");
    EXPECT_STREQ(r->filename, "ZMK0003.DST");
    EXPECT_EQ(e.mem_No, 1);
    EXPECT_EQ(e.filesize, g_zmk_emb.file_size);
    EXPECT_EQ(e.src_stitches, (uint32_t)g_zmk_emb.st);
    EXPECT_EQ(e.cur_stitches, e.src_stitches);
    EXPECT_EQ(e.src_colors, g_zmk_emb.co);
    EXPECT_EQ(e.src_xplusa + e.src_xnegative, z->cur_width());
    EXPECT_EQ(e.cur_ynegative, g_zmk_emb.yn);
    EXPECT_EQ(e.xrate, 100);
    const uint32_t* thumb = reinterpret_cast<const uint32_t*>(r->image);
    EXPECT_TRUE(std::any_of(thumb, thumb + ZMK_THUMB_W * ZMK_THUMB_H, [](uint32_t p) { return p != 0; }));
    EXPECT_EQ(win_pattern_udisk::calculate_totalStitches(k_emb.c_str()), stored + e.src_stitches);
}

// The sidecar goes into place before the design: a sidecar that cannot be
// written saves no lettering design without it.
TEST_F(Lettering, ASidecarThatCannotBeWrittenSavesNoDesign)
{
    qv_test::make_dirs(k_emb + "ZMK0001.DST.inf.tmp");
    type("Ab");
    clear_popups();
    press(z->btn_font_save);
    EXPECT_EQ(z->saved_name(), "");
    EXPECT_FALSE(present(k_emb + "ZMK0001.DST"));
    EXPECT_TRUE(popups().empty()) << "no word of a save";
    ASSERT_EQ(rmdir(qv_path(k_emb + "ZMK0001.DST.inf.tmp").c_str()), 0);
    press(z->btn_font_save);
    EXPECT_EQ(z->saved_name(), "ZMK0001.DST");
    EXPECT_TRUE(present(k_emb + "ZMK0001.DST.inf"));
}

// The names are searched up to ZMK1000.DST; with all of them taken the
// design memory is full and nothing is overwritten.
TEST_F(Lettering, WithEveryNameTakenTheMemoryIsFull)
{
    for (int n = 1; n <= 1000; n++)
        qv_test::write_file(k_emb + tprintf("ZMK%04d.DST", n), "taken");
    type("Ab");
    clear_popups();
    press(z->btn_font_save);
    EXPECT_EQ(z->saved_name(), "");
    EXPECT_EQ(qv_test::read_file(k_emb + "ZMK1000.DST"), "taken");
    EXPECT_FALSE(present(k_emb + "ZMK1001.DST"));
    EXPECT_TRUE(until([this] {
        for (const std::string& p : popups())
            if (p.find("60200") != std::string::npos)
                return true;
        return false;
    }));
}

namespace
{

// The pointer read as pressed at (x, y), or as released.
bool pointer_is(bool pressed, int x, int y)
{
    for (lv_indev_t* i = lv_indev_get_next(nullptr); i; i = lv_indev_get_next(i)) {
        if (lv_indev_get_type(i) != LV_INDEV_TYPE_POINTER)
            continue;
        lv_point_t p;
        lv_indev_get_point(i, &p);
        if (pressed && i->proc.state == LV_INDEV_STATE_PRESSED && p.x == x && p.y == y)
            return true;
        if (!pressed && i->proc.state == LV_INDEV_STATE_RELEASED)
            return true;
    }
    return false;
}

// A finger on the keys of an open keyboard, one touch record at a time:
// each call of the popup script takes the next step once the toolkit has
// read the one before (the popup's own loop runs in between), and keeps
// the popup open; the last key closes it.
struct typist {
    int fd;
    std::vector<const xobj*> keys;
    size_t next = 0;
    bool down = false;

    bool operator()(xwin_inf*)
    {
        if (next >= keys.size() || qv_tp_drain_pending())
            return true;
        const xobj* k = keys[next];
        const int x = k->x() + k->w() / 2, y = k->y() + k->h() / 2;
        if (!down) {
            if (pointer_is(false, 0, 0) && qv_touch_standin_send(fd, x, y, true))
                down = true;
        } else if (pointer_is(true, x, y) && qv_touch_standin_send(fd, x, y, false)) {
            down = false;
            next++;
        }
        return true;
    }
};

}  // namespace

// The operator's way: the lettering tab of the browser, the text field,
// the word typed key by key on the keyboard, save, and the memory tab,
// every step a touch.
TEST_F(Lettering, AWordTypedByTouchIsSavedAndListedInTheBrowser)
{
    app->show_win("win_main");
    // a key at a quarter of its width: the touch filter keeps a point that
    // moved only a few pixels from the last one (the keyboard's OK lies
    // right above save)
    auto touch = [this](const xobj* w) {
        ASSERT_NE(w, nullptr);
        press_read(w->x() + w->w() / 4, w->y() + w->h() / 2);
        release_read();
    };
    touch(widget<qvbtn2>("btn_enter_select_pattern"));
    ASSERT_TRUE(until([this] { return shown_window() == "win_pattern_udisk"; }));
    touch(b->btn_font);
    ASSERT_TRUE(until([this] { return shown_window() == "win_pattern_zmk"; }));
    // the keys of the Latin page of the pinyin keyboard, locked to English
    pop_kb_chi* kb = pop_kb_chi::active();
    ASSERT_NE(kb, nullptr);
    std::vector<const xobj*> keys;
    for (char c : std::string("rose"))
        for (qvbtn2* k : kb->btn_26_)
            if (kb_label(k) == std::string(1, c))
                keys.push_back(k);
    ASSERT_EQ(keys.size(), 4u);
    keys.push_back(kb->btn_yes);
    const int fd = qv_evdev_open_writer("/dev/input/event1");
    ASSERT_GE(fd, 0);
    script_popups(typist{fd, keys});
    touch(z->btn_txt_font_zh_and_en);
    const bool typed = until([this] { return z->btn_txt_font_zh_and_en->txt() == "rose"; }, 20000);
    script_popups(nullptr);
    ASSERT_TRUE(typed);
    EXPECT_EQ(text_of(g_zmk_param, 10), std::string("r\0o\0s\0e\0\0\0", 10));
    ASSERT_TRUE(until([this] { return z->btn_font_save->get_state() == QV_STATE_DEFAULT; }));
    touch(z->btn_font_save);
    ASSERT_TRUE(until([] { return present(k_emb + "ZMK0001.DST.inf"); }));
    touch(z->btn_pattern);
    ASSERT_TRUE(until([this] {
        return shown_window() == "win_pattern_udisk" &&
               win_pattern_udisk::win_pattern_view == WIN_PATTERN_FLASH;
    }));
    std::vector<std::string> shown = page();
    const auto at = std::find(shown.begin(), shown.end(), "ZMK0001.DST");
    ASSERT_NE(at, shown.end());
    int cell = 0;
    while (cell < PATTERN_CELLS && this->cell(cell) != "ZMK0001.DST")
        cell++;
    EXPECT_TRUE(until([this, cell] { return !thumbnail_empty(cell); })) << "the sidecar's thumbnail";
    close(fd);
}
