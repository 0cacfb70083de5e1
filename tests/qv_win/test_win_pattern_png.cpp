// The design browser's pictures in the panel program beside the simulated
// board: the picture-edit view with its width and stitch length in
// millimetres and inches, the conversion saved once per edit as the next
// "bmp%04u.QVP" with its sidecar, the full set of names, and a U-disk
// picture made the picture of a hoop slot, every key a touch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "design/qv_sidecar.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "lvgl/lvgl.h"
#include "machine/qv_embparam.h"
#include "qv_win/win_main_emb_frame.h"
#include "qv_win/win_set_param_frame.h"
#include "qv_zpp/qv_msg.h"
#include "tests/common/picture_fixture.h"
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

// The width of a BMP file's picture, 0 for none.
int32_t bmp_width(const std::string& sys_path)
{
    const std::string f = qv_test::read_file(sys_path);
    int32_t w = 0;
    if (f.size() >= 26 && f.compare(0, 2, "BM") == 0)
        memcpy(&w, f.data() + 18, 4);
    return w;
}

std::string config_up(const std::string& entry)
{
    user_xml* cfg = user_xml::Inst(e_param_config);
    const std::string v = cfg ? cfg->get_val(entry, "up") : "";
    if (cfg)
        user_xml::Release();
    return v;
}

}  // namespace

class Pictures : public Browser
{
protected:
    void SetUp() override
    {
        Browser::SetUp();
        m_unit = g_emb_param.unitconvertmode;
        g_emb_param.unitconvertmode = 0;
    }
    void TearDown() override
    {
        g_emb_param.unitconvertmode = m_unit;
        win_main_emb_frame::frame_view = FRAME_WIN_CONFIG;
        win_set_param_frame::sel_frame_type = m_sel_frame;
        Browser::TearDown();
    }
    // The picture-edit view of the U-disk picture.
    void edit(const std::string& name)
    {
        open(WIN_PATTERN_USB);
        tap_cell(name);
        click(b->btn_png_edit);
        ASSERT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_PNG_EDIT);
    }
    std::string size_text() const { return b->btn_png_size->txt(); }
    std::string step_text() const { return b->txt_png_length->txt(); }

    uint16_t m_unit = 0;
    uint8_t m_sel_frame = win_set_param_frame::sel_frame_type;
};

TEST_F(Pictures, TheEditViewShowsThePictureWithItsWidthAndStitchLength)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}, {"ROSE.DST", design()}});
    edit("ROSE.jpg");
    for (xobj* w : std::initializer_list<xobj*>{b->cont_png_view, b->cont_png_edit, b->cont_png_color})
        EXPECT_TRUE(w->is_show()) << w->name();
    for (xobj* w : std::initializer_list<xobj*>{b->cont_pattern, b->cont_mult_select, b->btn_png_edit,
                                                b->cont_file_search, b->btn_pattern_list_pre})
        EXPECT_FALSE(w->is_show()) << w->name();
    // scaled to fit the background, the aspect kept
    EXPECT_EQ(b->canvas_zoom->w(), 610u);
    EXPECT_EQ(b->canvas_zoom->h(), 406u);
    EXPECT_EQ(b->txt_png_size_title->txt(), "图片刺绣尺寸(mm)");
    EXPECT_EQ(size_text(), "250");
    EXPECT_EQ(step_text(), "2.0");
    // inches; a new visit of the view starts at 250 mm and 2.0 mm again
    click(b->btn_png_length_right);
    g_emb_param.unitconvertmode = 1;
    edit("ROSE.jpg");
    EXPECT_EQ(b->txt_png_size_title->txt(), "图片刺绣尺寸(in)");
    EXPECT_EQ(b->txt_png_step_title->txt(), "图片刺绣针长(in)");
    EXPECT_EQ(size_text(), "9.84");
    EXPECT_EQ(step_text(), "0.08");
    EXPECT_EQ(win_pattern_udisk::png_step_01mm(), 20);
    // back to the U-disk's pictures
    click(b->btn_back);
    EXPECT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_USB);
    EXPECT_TRUE(b->cont_pattern->is_show());
    EXPECT_FALSE(b->cont_png_view->is_show());
}

// The captions of the size and stitch-length row are whole in the language
// chosen on the language window: every character of them has a glyph in
// the font that draws it, and a language chosen later is followed.
TEST_F(Pictures, TheSizeRowsCaptionsAreWholeInTheLanguageChosen)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}});
    const auto choose = [this](int lang) {
        app->show_win("win_set_user_language");
        const xwin_inf* inf = app->get_win_inf("win_set_user_language");
        ASSERT_NE(inf, nullptr);
        const xobj* key = inf->p_xwin->ByName("btn_lang" + std::to_string(lang));
        ASSERT_NE(key, nullptr);
        if (!key->is_show())
            tap(inf->p_xwin->ByName("btn_page_right"));
        tap(key);
        ASSERT_TRUE(until([lang] { return xtxt::s_lang_id == lang; }));
    };
    const auto whole = [](xtxt* t) {
        const lv_font_t* font = t && t->style_inf() ? t->style_inf()->lv_font() : nullptr;
        if (!font)
            return false;
        const std::string s = t->txt();
        for (uint32_t i = 0; i < s.size();) {
            const uint32_t c = _lv_txt_encoded_next(s.c_str(), &i);
            lv_font_glyph_dsc_t g;
            if (c != ' ' && !lv_font_get_glyph_dsc(font, &g, c, 0))
                return false;
        }
        return true;
    };
    struct row {
        int lang;
        uint16_t unit;
        const char* size;
        const char* step;
    };
    const row rows[] = {
        {0, 0, "图片刺绣尺寸(mm)", "图片刺绣针长(mm)"},
        {0, 1, "图片刺绣尺寸(in)", "图片刺绣针长(in)"},
        {1, 0, "Size (mm)", "Step (mm)"},
        {1, 1, "Size (in)", "Step (in)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        choose(r.lang);
        g_emb_param.unitconvertmode = r.unit;
        edit("ROSE.jpg");
        EXPECT_EQ(b->txt_png_size_title->txt(), r.size);
        EXPECT_EQ(b->txt_png_step_title->txt(), r.step);
        EXPECT_TRUE(whole(b->txt_png_size_title)) << b->txt_png_size_title->txt();
        EXPECT_TRUE(whole(b->txt_png_step_title)) << b->txt_png_step_title->txt();
    }
    // the language changed while the view waits behind the settings
    g_emb_param.unitconvertmode = 0;
    edit("ROSE.jpg");
    choose(0);
    EXPECT_EQ(b->txt_png_size_title->txt(), "图片刺绣尺寸(mm)");
    EXPECT_TRUE(whole(b->txt_png_size_title));
}

// The width keypad edits tenths of an inch (9.8 in for 2500) or whole
// millimetres.
TEST_F(Pictures, TheWidthKeypadEditsTenthsOfAnInchOrMillimetres)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}});
    struct row {
        uint16_t unit;
        int shown;  // what the keypad starts from
        const char* typed;
        int32_t width;
        const char* text;
    };
    const row rows[] = {
        {1, 98, "98", 2489, "9.80"},
        {0, 250, "300", 3000, "300"},
        {0, 250, "75", 750, "75"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        g_emb_param.unitconvertmode = r.unit;
        edit("ROSE.jpg");
        int shown = -1;
        script_popups([&shown, &r](xwin_inf* top) {
            auto* p = dynamic_cast<pop_number*>(top->p_call);
            if (p && p->m_p_cur_val)
                shown = *static_cast<uint16_t*>(p->m_p_cur_val);
            return page_steps::type_number(top, r.typed);
        });
        click(b->btn_png_size);
        script_popups(nullptr);
        EXPECT_EQ(shown, r.shown);
        EXPECT_EQ(win_pattern_udisk::png_size_01mm(), r.width);
        EXPECT_EQ(size_text(), r.text);
        EXPECT_EQ(b->btn_png_size->get_state(), QV_STATE_DEFAULT);
    }
}

TEST_F(Pictures, TheStitchLengthStepsBy5AndGoesRound)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}});
    edit("ROSE.jpg");
    struct row {
        bool right;
        int32_t step;
        const char* text;
    };
    const row rows[] = {
        {false, 15, "1.5"}, {false, 10, "1.0"}, {false, 50, "5.0"}, {true, 10, "1.0"}, {true, 15, "1.5"}};
    for (const row& r : rows) {
        click(r.right ? b->btn_png_length_right : b->btn_png_length_left);
        EXPECT_EQ(win_pattern_udisk::png_step_01mm(), r.step);
        EXPECT_EQ(step_text(), r.text);
    }
}

TEST_F(Pictures, AnEditIsSavedOnceAsTheNextPictureDesignWithItsSidecar)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}});
    edit("ROSE.jpg");
    const std::vector<uint8_t> picture(b->canvas_zoom->data(),
                                       b->canvas_zoom->data() + b->canvas_zoom->bytes());
    click(b->btn_png_browse);
    EXPECT_EQ(std::vector<uint8_t>(b->canvas_zoom->data(), b->canvas_zoom->data() + b->canvas_zoom->bytes()),
              picture)
        << "the preview leaves the picture in the canvas";
    click(b->btn_save);
    click(b->btn_save);
    ASSERT_TRUE(present(k_emb + "bmp0001.QVP"));
    EXPECT_FALSE(present(k_emb + "bmp0002.QVP")) << "the same edit is saved once";
    std::unique_ptr<_EMB_INFO> r(new _EMB_INFO());
    ASSERT_TRUE(read_emb_sidecar(k_emb.c_str(), "bmp0001.QVP", r.get()));
    const _EMB_BASE& e = r->emb_base;
    const uint32_t s = e.src_stitches;
    EXPECT_GT(s, 100u);
    EXPECT_EQ(qv_test::read_file(k_emb + "bmp0001.QVP").size(), s * 3 + 513);
    EXPECT_EQ(e.filesize, s * 3 + 513);
    EXPECT_EQ(e.cur_stitches, s);
    EXPECT_EQ(e.src_colors, 4);
    EXPECT_NEAR(e.src_xplusa + e.src_xnegative, 2500, 30) << "250 mm wide";
    EXPECT_STREQ(r->filename, "bmp0001.QVP");
    const uint32_t* thumb = reinterpret_cast<const uint32_t*>(r->image);
    EXPECT_TRUE(std::any_of(thumb, thumb + 125 * 153, [](uint32_t p) { return p != 0; }))
        << "the cell's thumbnail";
    EXPECT_EQ(qv_test::read_file(k_emb + "bmp0001.QVP").compare(0, 3, "LA:"), 0);
    // a new visit of the view is a new edit
    click(b->btn_back);
    edit("ROSE.jpg");
    click(b->btn_save);
    EXPECT_TRUE(present(k_emb + "bmp0002.QVP"));
    EXPECT_EQ(b->png_saved_name(), "bmp0002.QVP");
}

// The sidecar goes into place before the design: a sidecar that cannot be
// written saves no picture design without it.
TEST_F(Pictures, ASidecarThatCannotBeWrittenSavesNoDesign)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}});
    qv_test::make_dirs(k_emb + "bmp0001.QVP.inf.tmp");
    edit("ROSE.jpg");
    click(b->btn_save);
    EXPECT_FALSE(present(k_emb + "bmp0001.QVP"));
    ASSERT_EQ(rmdir(qv_path(k_emb + "bmp0001.QVP.inf.tmp").c_str()), 0);
    click(b->btn_back);
    edit("ROSE.jpg");
    click(b->btn_save);
    EXPECT_TRUE(present(k_emb + "bmp0001.QVP"));
    EXPECT_TRUE(present(k_emb + "bmp0001.QVP.inf"));
}

TEST_F(Pictures, PictureDesignNamesEndAtBmp1000)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}});
    for (int n = 1; n <= 1000; n++)
        qv_test::write_file(k_emb + tprintf("bmp%04d.QVP", n), "taken");
    edit("ROSE.jpg");
    clear_popups();
    click(b->btn_save);
    EXPECT_EQ(qv_test::read_file(k_emb + "bmp1000.QVP"), "taken") << "never overwritten";
    EXPECT_FALSE(present(k_emb + "bmp1001.QVP"));
    EXPECT_TRUE(
        until([this] { return !popups().empty() && popups().back().find("60200") != std::string::npos; }));
}

TEST_F(Pictures, APictureChosenAmongSeveralCannotBeEdited)
{
    udisk({{"ROSE.jpg", picture_fixture::jpeg(300, 200, 0x2060C0)}});
    open(WIN_PATTERN_USB);
    click(b->switch_multi_select);
    tap_cell("ROSE.jpg");
    clear_popups();
    click(b->btn_png_edit);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60443"}));
    EXPECT_EQ(win_pattern_udisk::win_pattern_view, WIN_PATTERN_USB);
}

// A picture's cell shows the whole picture, fitted into the cell and
// centred (its red frame at the edges of what is drawn), and none of the
// figures of a design.
TEST_F(Pictures, APictureCellShowsTheWholePictureAndNoDesignFigures)
{
    struct row {
        const char* name;
        int w, h;
        int shown_w, shown_h;  // the picture as the cell shows it
    };
    const row rows[] = {
        {"A_WIDE.PNG", 400, 200, 125, 62},
        {"B_TALL.png", 150, 300, 76, 153},
        {"C_SMALL.png", 60, 40, 60, 40},
        {"D_EXACT.png", 125, 153, 125, 153},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const row& r : rows)
        files.push_back({r.name, picture_fixture::framed_png(r.w, r.h, 0xFF0000, 0x0000FF, 6)});
    udisk(files);
    open(WIN_PATTERN_USB);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        int i = -1;
        for (int k = 0; k < PATTERN_CELLS; k++)
            if (cell(k) == r.name)
                i = k;
        ASSERT_GE(i, 0);
        const xobj* img = b->img_pattern_emb[i];
        const std::vector<uint32_t> px = screen_area(img);
        int x0 = img->w(), y0 = img->h(), x1 = -1, y1 = -1;
        for (int y = 0; y < img->h(); y++)
            for (int x = 0; x < img->w(); x++) {
                const uint32_t p = px[(size_t)y * img->w() + x];
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        ASSERT_GE(x1, 0) << "the frame shows";
        EXPECT_NEAR(x1 - x0 + 1, r.shown_w, 2);
        EXPECT_NEAR(y1 - y0 + 1, r.shown_h, 2);
        EXPECT_NEAR(x0, img->w() - 1 - x1, 2) << "centred across";
        EXPECT_NEAR(y0, img->h() - 1 - y1, 2) << "centred down";
        EXPECT_EQ(b->txt_pattern_right_size[i]->txt(), "");
        EXPECT_EQ(b->txt_pattern_right_sti[i]->txt(), "");
        EXPECT_EQ(b->txt_pattern_right_col[i]->txt(), "");
        EXPECT_FALSE(b->img_emb_info[i]->is_show());
    }
}

// The hoop page's picture key: the picture chosen becomes the picture of
// the hoop slot being configured, file and configuration entry; the file
// taken is the one selected, whatever page is shown.
TEST_F(Pictures, AHoopPictureIsTheSelectedPictureOfItsSlot)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 1; i <= 11; i++)
        files.push_back({tprintf("P%02d.bmp", i), picture_fixture::bmp(100, 100)});
    files.push_back({"WIDE.bmp", picture_fixture::bmp(200, 100)});
    udisk(files);
    struct row {
        ENUM_FRAME_VIEW view;
        uint8_t kind;
        const char* file;
        const char* entry;
    };
    const row rows[] = {
        {FRAME_WIN_CONFIG, 5, "/opt/qv_frame_img/UP_005.bmp", "绣框005"},
        {FRAME_WIN_ADD, 13, "/opt/qv_add_frame_img/UP_002.bmp", "新增绣框002"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.entry);
        // the hoop page shows the list of the slot, with its pictures, and
        // the slot is chosen there
        win_main_emb_frame::frame_view = r.view;
        app->PostMsgToWin("win_main", MSG_PARAM1_SELF_MIN_main_emb_frame_, 0, nullptr);
        xcanvas** canvases =
            r.view == FRAME_WIN_ADD ? win_main_emb_frame::s_add_frame_cvs : win_main_emb_frame::s_frame_cvs;
        ASSERT_TRUE(until([canvases] { return canvases[5] != nullptr; }));
        win_set_param_frame::sel_frame_type = r.kind;
        open(WIN_PATTERN_USB_PNG);
        click(b->btn_pattern_list_bck);
        tap_cell("WIDE.bmp");  // on the second page
        click(b->btn_pattern_list_pre);
        ASSERT_EQ(pages(), "1/2");
        click(b->btn_save);
        ASSERT_TRUE(present(r.file));
        EXPECT_EQ(bmp_width(r.file), 100) << "WIDE.bmp fitted to 100 x 50";
        EXPECT_EQ(config_up(r.entry), r.file);
    }
    // without a picture the key says so with its own text (the key is off
    // then, so the click comes from the window's own dispatch)
    open(WIN_PATTERN_USB_PNG);
    clear_popups();
    b->OnClicked(b->btn_save, 0);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 63600"}));
}
