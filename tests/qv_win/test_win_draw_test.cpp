// The drawing board in the panel program beside the simulated board:
// saving under the next number with its sidecar, nothing to save, a design
// folder that cannot be written, the pen preview, the density list, the
// palette in stroke and page mode, clearing, the stitch view with its
// tools off, and strokes drawn by touch records on the canvas.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "design/qv_satin_stitch.h"
#include "design/qv_sidecar.h"
#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xswitch.h"
#include "qv_win/win_draw_test.h"
#include "tests/qv_win/browser_fixture.h"

using namespace browser_test;

namespace
{

bool present(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

}  // namespace

class DrawingBoard : public Browser
{
protected:
    void SetUp() override
    {
        m_width = g_pen_width;
        m_color = g_pen_color_index;
        m_density = g_paint_param.density;
        Browser::SetUp();
        d = dynamic_cast<win_draw_test*>(app->get_win("win_draw_test"));
        ASSERT_NE(d, nullptr);
        app->show_win("win_draw_test");
        ASSERT_EQ(shown_window(), "win_draw_test");
    }
    void TearDown() override
    {
        Browser::TearDown();
        g_pen_width = m_width;
        g_pen_color_index = m_color;
        g_paint_param.density = m_density;
    }
    void press(xobj* w)
    {
        ASSERT_NE(w, nullptr);
        d->OnClicked(w, 0);
    }
    // A stroke across the canvas, one move every 10 ms of the test clock.
    void stroke(int x0, int y0, int x1, int y1)
    {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 15;
        d->stroke_press(x0, y0, m_now);
        for (int i = 1; i <= n; i++)
            d->stroke_move(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, m_now += 10);
        d->stroke_release(m_now += 10);
    }
    uint32_t paint(int x, int y) const { return d->m_draw_buf[(size_t)y * d->m_cw + x] & 0xFFFFFF; }
    uint32_t pen(int x, int y) const { return d->m_cvs_buf[y * DRAW_PEN_PREVIEW + x]; }

    win_draw_test* d = nullptr;
    uint32_t m_now = 5000;
    int m_width = 0, m_color = 0;
    float m_density = 0;
};

TEST_F(DrawingBoard, EveryWidgetOfTheLayoutIsFound)
{
    for (const xobj* w : std::vector<const xobj*>{d->btn_back,         d->btn_save,
                                                  d->btn_clean,        d->btn_density,
                                                  d->btn_fab_pv,       d->btn_fab_st,
                                                  d->btn_eraser_pen,   d->btn_eraser_on,
                                                  d->btn_pen_mode_sig, d->btn_pen_mode_doodle,
                                                  d->btn_fill_page,    d->btn_stroke_color,
                                                  d->btn_toggle_ui,    d->btn_toggle_ui_off,
                                                  d->palette_panel,    d->toolbar_bottom,
                                                  d->eraser_cursor,    d->canvas_draw,
                                                  d->m_canvas_pen,     d->m_slider})
        EXPECT_NE(w, nullptr);
    for (const qvbtn2* c : d->btn_color)
        EXPECT_NE(c, nullptr);
    EXPECT_NE(d->m_density_list, nullptr);
    EXPECT_EQ(d->canvas_draw->w(), 760u);
    EXPECT_EQ(d->canvas_draw->h(), 1100u);
    EXPECT_FALSE(d->btn_fab_st->is_show());
    EXPECT_FALSE(d->btn_eraser_on->is_show());
    EXPECT_FALSE(d->btn_pen_mode_doodle->is_show());
}

TEST_F(DrawingBoard, SavingTwiceWritesTheNextDrawingEachWithItsSidecar)
{
    stroke(100, 200, 600, 300);
    clear_popups();
    press(d->btn_save);
    press(d->btn_save);
    EXPECT_TRUE(popups().empty()) << popups()[0];
    for (const char* name : {"paintview1.dst", "paintview2.dst"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(present(k_emb + name));
        std::unique_ptr<_EMB_INFO> r(new _EMB_INFO());
        ASSERT_TRUE(read_emb_sidecar(k_emb.c_str(), name, r.get()));
        EXPECT_STREQ(r->filename, name);
        EXPECT_GT(r->emb_base.src_stitches, 10u);
        EXPECT_EQ(r->emb_base.filesize, qv_test::read_file(k_emb + name).size());
        EXPECT_FALSE(present(k_emb + name + ".inf.tmp")) << "the sidecar replaced whole";
    }
    EXPECT_EQ(qv_test::read_file(k_emb + "paintview1.dst"), qv_test::read_file(k_emb + "paintview2.dst"));
    EXPECT_FALSE(present(k_emb + "paintview3.dst"));
    // what a save reports
    const DstSaveResult r = d->saveToDstFile("/mnt/emb/check.dst");
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.errorCode, DRAW_SAVE_OK);
    EXPECT_EQ(r.fileSize, 3 * r.stitchCount + 513);
    EXPECT_EQ(r.colorCount, 1);
}

// The sidecar goes into place before the drawing: a sidecar that cannot be
// written saves no drawing without it, and the probe leaves no empty file.
TEST_F(DrawingBoard, ASidecarThatCannotBeWrittenSavesNoDrawing)
{
    stroke(100, 200, 600, 300);
    // a folder where the sidecar's temporary goes keeps it from being written
    qv_test::make_dirs(k_emb + "paintview1.dst.inf.tmp");
    clear_popups();
    press(d->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60547"}));
    EXPECT_FALSE(present(k_emb + "paintview1.dst"));
    EXPECT_FALSE(present(k_emb + "paintview1.dst.tmp")) << "the probe's file is gone";
    ASSERT_EQ(rmdir(qv_path(k_emb + "paintview1.dst.inf.tmp").c_str()), 0);
    clear_popups();
    press(d->btn_save);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(present(k_emb + "paintview1.dst"));
    EXPECT_TRUE(present(k_emb + "paintview1.dst.inf"));
}

TEST_F(DrawingBoard, NothingDrawnOrEverythingErasedSavesNothing)
{
    clear_popups();
    press(d->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60546"}));
    stroke(300, 400, 500, 400);
    press(d->btn_eraser_pen);
    ASSERT_TRUE(d->m_is_eraser_mode);
    EXPECT_TRUE(d->eraser_cursor->is_show());
    stroke(250, 400, 560, 400);
    clear_popups();
    press(d->btn_save);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60546"}));
    EXPECT_FALSE(present(k_emb + "paintview1.dst"));
    EXPECT_TRUE(qv_test::log_has("saveToDstFile: all paths erased, nothing to save"));
    EXPECT_TRUE(qv_test::log_has("DST save FAILED: /mnt/emb/paintview1.dst (paths=1, errCode=1)"));
}

TEST_F(DrawingBoard, ADesignFolderThatCannotBeWrittenIsSaid)
{
    stroke(100, 200, 600, 300);
    // the design folder's place taken by a plain file
    const std::string emb = qv_path("/mnt/emb"), away = qv_path("/mnt/emb.away");
    ASSERT_EQ(rename(emb.c_str(), away.c_str()), 0);
    qv_test::write_file("/mnt/emb", "not a folder");
    clear_popups();
    press(d->btn_save);
    remove(emb.c_str());
    ASSERT_EQ(rename(away.c_str(), emb.c_str()), 0);
    EXPECT_EQ(popups(), (std::vector<std::string>{"pop 3 60548"}));
    EXPECT_TRUE(qv_test::log_has("saveToDstFile FAIL: preflight fopen(/mnt/emb/paintview1.dst) failed"));
}

// The drawing names end at paintview1000.dst: with all of them taken the
// design memory is full and no drawing is overwritten.
TEST_F(DrawingBoard, WithEveryDrawingNameTakenTheMemoryIsFull)
{
    for (int n = 1; n <= 1000; n++)
        qv_test::write_file(k_emb + "paintview" + std::to_string(n) + ".dst", "taken");
    stroke(100, 200, 600, 300);
    clear_popups();
    press(d->btn_save);
    EXPECT_EQ(qv_test::read_file(k_emb + "paintview1000.dst"), "taken");
    EXPECT_FALSE(present(k_emb + "paintview1001.dst"));
    EXPECT_FALSE(present(k_emb + "paintview1000.dst.inf"));
    EXPECT_TRUE(
        until([this] { return !popups().empty() && popups().back().find("60200") != std::string::npos; }));
}

// The pen preview: the pen's colour as a disc of width x 29.5 / 100; the
// white entry on black; thin pens with a dark ring.
TEST_F(DrawingBoard, ThePenPreviewShowsTheColourAndTheWidth)
{
    struct row {
        int color, width;
        uint32_t centre, corner, at_radius;
        int radius;
    };
    const row rows[] = {
        {15, 45, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 13},  // 45 x 29.5 / 100 = 13.3
        {13, 13, 0xFF000000, 0x00000000, 0xFF333333, 3},   // 3.8: the ring at 3
        {9, 100, 0xFFFF4136, 0x00000000, 0xFFFF4136, 29},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.color);
        press(d->btn_color[r.color]);
        d->m_slider->set_value(r.width, LV_ANIM_OFF);
        pass(2);
        EXPECT_EQ(g_pen_width, r.width);
        EXPECT_EQ(d->m_pen_width, r.width);
        EXPECT_EQ(pen(33, 33), r.centre);
        EXPECT_EQ(pen(0, 0), r.corner);
        EXPECT_EQ(pen(33 + r.radius, 33), r.at_radius);
        EXPECT_EQ(pen(33 + r.radius + 1, 33), r.corner);
    }
    EXPECT_EQ(g_pen_color_index, 9);
    EXPECT_EQ(d->m_pen_color, getPaletteColor(9));
    EXPECT_EQ(lv_obj_get_style_outline_width(d->btn_color[9]->lv_obj(), 0), 3);
    EXPECT_EQ(lv_obj_get_style_outline_width(d->btn_color[13]->lv_obj(), 0), 0);
}

TEST_F(DrawingBoard, TheDensityListSetsTheSatinDensity)
{
    press(d->btn_density);
    ASSERT_TRUE(lv_dropdown_is_open(d->m_density_list));
    char text[32];
    lv_dropdown_get_selected_str(d->m_density_list, text, sizeof(text));
    EXPECT_STREQ(text, "-> 0.6") << "the density in force is marked";
    // the operator's choice, as the list reports it
    lv_dropdown_set_selected(d->m_density_list, 7);
    lv_event_send(d->m_density_list, LV_EVENT_VALUE_CHANGED, nullptr);
    EXPECT_FLOAT_EQ(g_paint_param.density, 1.0f);
    EXPECT_EQ(d->m_density_index, 7);
    EXPECT_EQ(d->btn_density->txt(), "1.0");
    press(d->btn_density);  // the list closed, then the option of 0.6
    EXPECT_FALSE(lv_dropdown_is_open(d->m_density_list));
    d->choose_density_option(3);
    EXPECT_EQ(d->m_density_index, 3);
    EXPECT_FLOAT_EQ(g_paint_param.density, 0.6f);
    EXPECT_FLOAT_EQ(d->buildEmbStParam().density, 0.6f);
    // a stored density outside the list is shown as its nearest option
    for (const auto& c : {std::make_pair(0.1f, 0), std::make_pair(2.0f, 9), std::make_pair(0.84f, 5)}) {
        g_paint_param.density = c.first;
        app->show_win("win_draw_test");
        EXPECT_EQ(d->m_density_index, c.second) << c.first;
    }
    // any other key closes an open list first
    press(d->btn_density);
    ASSERT_TRUE(lv_dropdown_is_open(d->m_density_list));
    press(d->btn_pen_mode_sig);
    EXPECT_FALSE(lv_dropdown_is_open(d->m_density_list));
    EXPECT_FALSE(d->m_pen_mode);
    EXPECT_TRUE(d->btn_pen_mode_doodle->is_show());
}

TEST_F(DrawingBoard, APageColourRepaintsThePageUnderTheStrokes)
{
    stroke(100, 300, 600, 300);
    press(d->btn_eraser_pen);
    stroke(350, 250, 350, 350);
    press(d->btn_eraser_on);
    ASSERT_FALSE(d->m_is_eraser_mode);
    press(d->btn_fill_page);
    EXPECT_EQ(d->m_cur_color_index, 15) << "the page's colour is highlighted";
    press(d->btn_color[7]);  // yellow
    EXPECT_EQ(d->m_canvas_bg_color, 0xFFDC00u);
    EXPECT_EQ(paint(700, 900), 0xFFDC00u);
    EXPECT_EQ(paint(200, 300), 0x000000u) << "the stroke drawn again";
    EXPECT_EQ(paint(350, 300), 0xFFDC00u) << "the eraser's mark in the new page colour";
    EXPECT_EQ(d->m_cur_color_index, 7);
    EXPECT_EQ(pen(33, 33), 0xFF000000u) << "the preview keeps the pen's colour";
    EXPECT_EQ(g_pen_color_index, 13);
    press(d->btn_stroke_color);
    EXPECT_FALSE(d->m_is_fill_mode);
    EXPECT_EQ(d->m_cur_color_index, 13);
    // clearing leaves the page colour
    press(d->btn_clean);
    EXPECT_EQ(d->m_pathInfo.getPathsSize(), 0u);
    EXPECT_TRUE(d->m_eraser_strokes.empty());
    EXPECT_EQ(paint(200, 300), 0xFFDC00u);
}

// A stroke drawn at an even pace, the finger resting a moment at each of the
// panel's samples (the toolkit reads the same point many times between
// them), is drawn as an even band, with no bead at each sample.
TEST_F(DrawingBoard, AStrokeAtAnEvenPaceIsAnEvenBand)
{
    g_pen_width = 30;
    g_pen_color_index = 13;  // black
    const int x0 = d->canvas_draw->x(), y0 = d->canvas_draw->y(), y = 300;
    press_read(x0 + 100, y0 + y);
    for (int x = 124; x <= 640; x += 24) {
        press_read(x0 + x, y0 + y);
        run_ms(50);  // the finger moves on at the next sample
    }
    release_read();
    ASSERT_TRUE(until([this] { return d->m_pathInfo.getPathsSize() == 1; }));
    // the band's height in each screen column along its middle
    const std::vector<uint32_t> px = screen_area(x0 + 250, y0 + y - 40, 250, 81);
    int thinnest = 1000, thickest = 0;
    for (int c = 0; c < 250; c++) {
        int ink = 0;
        for (int r = 0; r < 81; r++)
            ink += (px[(size_t)r * 250 + c] & 0xFFFFFF) < 0x404040;
        thinnest = std::min(thinnest, ink);
        thickest = std::max(thickest, ink);
    }
    EXPECT_GT(thinnest, 5);
    EXPECT_LE(thickest - thinnest, 6) << "from " << thinnest << " to " << thickest << " pixels";
}

// By touch: a stroke on the canvas is drawn and recorded; in the stitch
// view the tools are off, the canvas shows the stitches and touches draw
// nothing.
TEST_F(DrawingBoard, TouchesDrawInThePaintViewAndNotInTheStitchView)
{
    const int x0 = d->canvas_draw->x(), y0 = d->canvas_draw->y();
    auto finger = [this, x0, y0](int from, int to, int y) {
        press_read(x0 + from, y0 + y);
        for (int x = from + 12; x <= to; x += 12)
            press_read(x0 + x, y0 + y);
        release_read();
    };
    finger(100, 400, 200);
    ASSERT_TRUE(until([this] { return d->m_pathInfo.getPathsSize() == 1; }));
    EXPECT_GT(d->m_pathInfo.getSerPaths()[0].mPoints.size(), 10u);
    EXPECT_EQ(paint(250, 200), 0x000000u);
    press(d->btn_fab_pv);
    EXPECT_FALSE(d->m_is_paintview_mode);
    EXPECT_TRUE(d->btn_fab_st->is_show());
    for (qvbtn2* tool : {d->btn_clean, d->btn_eraser_pen, d->btn_eraser_on, d->btn_density, d->btn_fill_page,
                         d->btn_pen_mode_sig, d->btn_pen_mode_doodle})
        EXPECT_EQ(tool->get_state(), QV_STATE_DISABLE) << tool->name();
    EXPECT_EQ(reinterpret_cast<uint32_t*>(d->canvas_draw->data()), d->m_stitch_buf);
    EXPECT_FALSE(d->m_stitch_dirty);
    size_t stitched = 0;
    for (size_t i = 0; i < (size_t)d->m_cw * d->m_ch; i++)
        stitched += (d->m_stitch_buf[i] & 0xFFFFFF) == 0;
    EXPECT_GT(stitched, 100u) << "the satin stitches in the stroke's colour";
    finger(100, 400, 600);
    pass(5);
    EXPECT_EQ(d->m_pathInfo.getPathsSize(), 1u);
    EXPECT_EQ(paint(250, 600), 0xFFFFFFu);
    press(d->btn_fab_st);
    EXPECT_TRUE(d->m_is_paintview_mode);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(d->canvas_draw->data()), d->m_draw_buf);
    EXPECT_EQ(d->btn_clean->get_state(), QV_STATE_DEFAULT);
    press(d->btn_back);
    EXPECT_EQ(shown_window(), "win_pattern_zmk");
}
