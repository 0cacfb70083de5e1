// The split and combine pages in the panel program's user interface beside
// the simulated board: the designs are stored in the internal memory by
// code, the browser's part (decoding for the split, the combine job) is
// done as the browser does it, the page is asked for by its message, and
// every key is a touch through the touch path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/qv_combine_job.h"
#include "design/qv_devide.h"
#include "design/qv_emb_store.h"
#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "design/qv_view_buffers.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"
#include "tests/qv_win/page_steps.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/qv_gob.h"

using namespace dst_fixture;

namespace
{

typedef std::vector<std::string> texts;
const std::string k_emb = "/mnt/emb/";

// n stitches zigzagging to the right, a colour change at the middle.
std::vector<stitch> zigzag(int n)
{
    std::vector<stitch> s;
    for (int i = 0; i < n; i++)
        s.push_back({i == n / 2 ? kind::color : kind::stitch, i % 2 ? -20 : 30, i % 4 < 2 ? 40 : -40});
    return s;
}

// A w x h (0.1 mm) rectangle run round from its bottom left corner, which
// a jump reaches from the middle; w and h multiples of 100.
std::vector<stitch> rectangle(int w, int h)
{
    std::vector<stitch> s;
    auto run = [&s](kind k, int dx, int dy, int n) {
        for (int i = 0; i < n; i++)
            s.push_back({k, dx, dy});
    };
    run(kind::jump, -50, -50, std::min(w, h) / 100);
    run(kind::jump, w > h ? -50 : 0, w > h ? 0 : -50, std::abs(w - h) / 100);
    run(kind::stitch, 50, 0, w / 50);
    run(kind::stitch, 0, 50, h / 50);
    run(kind::stitch, -50, 0, w / 50);
    run(kind::stitch, 0, -50, h / 50);
    return s;
}

// The last beep pattern is the save's confirmation (two beeps of 6 ticks).
bool confirmation_beep()
{
    const BEEP b = beep_regs();
    return b.on_buf == 6 && b.pause_buf == 8;
}

class SplitCombine : public PanelEnv
{
protected:
    panel_test::options wants() const override { return {true, true}; }
    void SetUp() override
    {
        PanelEnv::SetUp();
        g_emb_param.satincomplevel = 0;
        g.b_btn_voice = true;
        qv_test::make_dirs(k_emb);
    }
    // Stores a design in the internal memory; its size.
    static uint32_t store(const std::string& name, const std::vector<stitch>& s)
    {
        const std::string file = dst_file(s);
        qv_test::write_file(k_emb + name, file);
        return (uint32_t)file.size();
    }
    static bool present(const std::string& name) { return access(qv_path(k_emb + name).c_str(), F_OK) == 0; }
    // Asks the main window for one of its pages as the browser does.
    void ask_for(uint32_t msg)
    {
        main()->PostMsgToSelf(msg, 0, nullptr);
        ASSERT_TRUE(until([] {
            return win_main_base::old_sub_view == VIEW_EMB_DEVIDE ||
                   win_main_base::old_sub_view == VIEW_EMB_COMBINE;
        }));
        pass(5);
    }
    // Two designs of 40 x 20 mm in the combine job, as the browser records
    // them, and the combine page shown.
    void combine_two()
    {
        const uint32_t a = store("A.DST", rectangle(400, 200));
        const uint32_t b = store("B.DST", rectangle(400, 200));
        combine_edit_name(0, k_emb.c_str(), "A.DST", a);
        combine_edit_name(1, k_emb.c_str(), "B.DST", b);
        m_combine_info.file_totle = 2;
        ask_for(MSG_PARAM1_SELF_MIN_main_emb_combine_);
    }
    std::string shown_window() const
    {
        xwin_inf* w = app->get_cur_win_inf();
        return w ? w->name : std::string();
    }
    // Preview pixels: white ones and coloured ones (neither grid nor backdrop).
    static void count_preview(int* white, int* coloured)
    {
        *white = *coloured = 0;
        for (uint32_t px : MEM_DEVIDE_COMBINE_IMAGE_BASE) {
            if (px == 0xFFFFFFFF)
                ++*white;
            else if (px != DEVIDE_BACKDROP && px != GRID_COLOR)
                ++*coloured;
        }
    }
    template <class T>
    static std::string widget_text(const char* window, const char* name)
    {
        T* w = dynamic_cast<T*>(app->get_win_inf(window)->p_xwin->ByName(name));
        return w ? w->txt() : "(none)";
    }
    win_main_emb_devide& split() const { return main()->m_sub_emb_devide; }
    win_main_emb_combine& combine() const { return main()->m_sub_emb_combine; }
};

}  // namespace

TEST_F(SplitCombine, TheSplitPageMovesThePointShowsThePartsAndSavesBoth)
{
    const uint32_t size = store("ROSE.DST", zigzag(2000));
    ASSERT_EQ(devidebuildflowerhandle(k_emb.c_str(), "ROSE.DST", size), ERROR_NOTHING);
    ask_for(MSG_PARAM1_SELF_MIN_main_emb_devide_);
    EXPECT_TRUE(main()->p_main_sub[VIEW_EMB_DEVIDE]->container()->b_show());
    EXPECT_TRUE(work_image_pixels() == MEM_DEVIDE_COMBINE_IMAGE_BASE) << "the work image shows the preview";
    EXPECT_EQ(split().txt_devide_stitch_devide->txt(), "0");
    EXPECT_EQ(split().txt_devide_stitch_totle->txt(), " / 2001");
    EXPECT_EQ(split().btn_devide_value->txt(), "2000");
    EXPECT_EQ(split().btn_devide_emb_front->get_state(), QV_STATE_DISABLE) << "the part shown marked";
    int white, coloured;
    count_preview(&white, &coloured);
    EXPECT_GT(white, 500) << "split point 0: the whole design in white";
    EXPECT_EQ(coloured, 0);

    // saving at point 0 stores nothing and says so, without the beep
    clear_popups();
    tap(split().btn_devide_save);
    EXPECT_EQ(popups(), texts{"pop 2 63133"});
    EXPECT_FALSE(present("devide0001.DST"));
    EXPECT_FALSE(confirmation_beep());

    // the steps: right by 2000 stops at the total, then back by 1000 and 10
    for (qvbtn2* k : {split().btn_devide_right, split().btn_devide_right})
        tap(k);
    EXPECT_EQ(s_devide_info.devide_stitches, 2001);
    for (qvbtn2* k : {split().btn_devide_F1000, split().btn_devide_F10})
        tap(k);
    pass(3);
    EXPECT_EQ(s_devide_info.devide_stitches, 991);
    EXPECT_EQ(split().txt_devide_stitch_devide->txt(), "991");
    count_preview(&white, &coloured);
    EXPECT_GT(coloured, 200) << "the part before the point in colour";
    EXPECT_GT(white, 200) << "the rest in white";
    tap(split().btn_devide_emb_back);
    pass(3);
    EXPECT_EQ(s_devide_info.devide_mode, 1);
    EXPECT_EQ(split().btn_devide_emb_back->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(split().btn_devide_emb_front->get_state(), QV_STATE_DEFAULT);

    // the step from the number entry (the fixture confirms it unchanged)
    clear_popups();
    tap(split().btn_devide_value);
    EXPECT_EQ(popups().size(), 1u);
    EXPECT_EQ(widget_text<xtxt>("pop_number", "txt_range"), "0 ~ 10000");
    EXPECT_EQ(split().btn_devide_value->txt(), "2000");

    tap(split().btn_devide_save);
    ASSERT_TRUE(until([this] { return shown_window() == "win_pattern_udisk"; })) << "back to the browser";
    EXPECT_TRUE(confirmation_beep());
    for (const char* f : {"devide0001.DST", "devide0001.DST.inf", "devide0002.DST", "devide0002.DST.inf"})
        EXPECT_TRUE(present(f)) << f;
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0001.DST").size(), 512u + 3 * 992 + 1);
    EXPECT_EQ(g_sys_error, 0);
}

TEST_F(SplitCombine, TheCombinePagePlacesTurnsMovesAndSavesTheDesigns)
{
    ASSERT_NO_FATAL_FAILURE(combine_two());
    win_main_emb_combine& c = combine();
    ASSERT_TRUE(c.img_combine[0] && c.img_combine[3]);
    EXPECT_TRUE(c.img_combine[0]->b_show());
    EXPECT_TRUE(c.img_combine[1]->b_show());
    EXPECT_FALSE(c.img_combine[2]->b_show());
    EXPECT_EQ(c.txt_combine_x_rate->txt(), "100%");
    EXPECT_EQ(c.txt_combine_angle->txt(), "0°");
    EXPECT_EQ(c.img_combine[0]->x(), c.img_combine[1]->x()) << "both at the middle";

    // a row: side by side, touching, centred
    tap(c.btn_combine_gap_x);
    pass(3);
    EXPECT_LT(c.combine_emb_gap_x[0], 0);
    EXPECT_EQ(c.combine_emb_gap_x[0], -c.combine_emb_gap_x[1]);
    EXPECT_LT(c.img_combine[0]->x() + c.img_combine[0]->w() / 2, c.img_combine[1]->x());

    // one design: a quarter turn rebuilds its drawing (wide becomes high)
    tap(c.btn_combine_multsel);
    EXPECT_EQ(c.emb_multi_sel, 1);
    const int w0 = c.img_combine[0]->w(), h0 = c.img_combine[0]->h();
    tap(c.btn_combine_right_rotate);
    pass(3);
    EXPECT_EQ(c.txt_combine_angle->txt(), "90°");
    EXPECT_LT(c.img_combine[0]->w(), w0);
    EXPECT_GT(c.img_combine[0]->h(), h0);
    EXPECT_EQ(c.combine_emb_angle[1], 0) << "the other design keeps its turn";

    // the held arrow moves the selected design, and stops at the release
    const int gap = c.combine_emb_gap_x[0], x0 = c.img_combine[0]->x();
    press(c.btn_combine_dir_right->x() + 10, c.btn_combine_dir_right->y() + 10);
    ASSERT_TRUE(until([&] { return c.combine_emb_gap_x[0] - gap > 5; })) << "steps while held";
    release();
    pass(5);
    const int moved = c.combine_emb_gap_x[0] - gap;
    EXPECT_GT(moved, 5) << "more than one step while held";
    EXPECT_EQ(c.combine_emb_gap_x[1], -gap) << "the other design stays";
    EXPECT_GE(c.img_combine[0]->x(), x0);
    run_ms(200);
    EXPECT_EQ(c.combine_emb_gap_x[0] - gap, moved) << "nothing after the release";
    EXPECT_EQ(c.txt_combine_x_distance->txt(), emb_combine_layout::distance_text(c.combine_emb_gap_x[0]));

    // saved as one design; the browser follows with the beep
    tap(c.btn_combine_save);
    ASSERT_TRUE(until([this] { return shown_window() == "win_pattern_udisk"; }));
    EXPECT_TRUE(present("comb0001.DST"));
    EXPECT_TRUE(present("comb0001.DST.inf"));
    EXPECT_EQ(g_sys_error, 0);
    EXPECT_TRUE(confirmation_beep());
}

TEST_F(SplitCombine, LiningUpTooWideSaysSoAndRemovingTakesTheDesignOut)
{
    // three designs each wider than a third of the area: no row, but a column
    uint32_t sizes[3];
    for (int i = 0; i < 3; i++) {
        sizes[i] = store("W" + std::to_string(i) + ".DST", rectangle(4000, 400));
        const std::string name = "W" + std::to_string(i) + ".DST";
        combine_edit_name((uint8_t)i, k_emb.c_str(), name.c_str(), sizes[i]);
    }
    m_combine_info.file_totle = 3;
    ask_for(MSG_PARAM1_SELF_MIN_main_emb_combine_);
    win_main_emb_combine& c = combine();
    clear_popups();
    tap(c.btn_combine_gap_x);
    pass(5);
    EXPECT_EQ(c.combine_emb_gap_x[0], 0) << "nothing moved";
    EXPECT_TRUE(qv_test::log_has("POP_STACK push name=pop_auto_hide")) << "the area error's toast";
    EXPECT_EQ(popups(), texts{"pop 6 60204"}) << "system error 204";
    tap(c.btn_combine_gap_y);
    pass(3);
    EXPECT_GT(c.combine_emb_gap_y[0], 0) << "a column, top to bottom";
    EXPECT_EQ(c.combine_emb_gap_y[1], 0);
    EXPECT_LT(c.combine_emb_gap_y[2], 0);

    // the second design selected and removed (the fixture confirms)
    tap(c.btn_combine_multsel);
    tap(c.btn_combine_multsel);
    EXPECT_EQ(c.emb_multi_sel, 2);
    const int third = c.combine_emb_gap_y[2];
    clear_popups();
    tap(c.btn_combine_delete);
    EXPECT_EQ(popups(), texts{"pop 3 60406"});
    EXPECT_EQ(m_combine_info.file_totle, 2);
    EXPECT_STREQ(m_combine_info.combine_base[1].name, "W2.DST");
    EXPECT_EQ(c.combine_emb_gap_y[1], third) << "the third design keeps its place";
    EXPECT_FALSE(c.img_combine[2]->b_show());
    tap(c.btn_combine_back);
    EXPECT_TRUE(until([this] { return shown_window() == "win_pattern_udisk"; }));
    EXPECT_FALSE(c.img_combine[0]->b_show()) << "the images go with the page";
}

namespace
{

// Every number of the pattern from `from` to 1000 taken (or freed again).
void take_numbers(const char* pattern, int from, bool take)
{
    for (int n = from; n <= EMB_STORE_MAX_NUMBER; n++) {
        const std::string name = k_emb + emb_store_name(pattern, n);
        if (take)
            qv_test::write_file(name, "taken");
        else
            unlink(qv_path(name).c_str());
    }
}

bool shown_once(const texts& pops, const std::string& line)
{
    return std::count(pops.begin(), pops.end(), line) == 1;
}

}  // namespace

TEST_F(SplitCombine, TheSplitPageSaysWhatItCannotSaveAndKeepsEveryStoredDesign)
{
    take_numbers(DEVIDE_NAME_PATTERN, 2, false);
    qv_test::write_file(k_emb + "devide0001.DST", "kept");
    const uint32_t size = store("ROSE.DST", zigzag(2000));
    ASSERT_EQ(devidebuildflowerhandle(k_emb.c_str(), "ROSE.DST", size), ERROR_NOTHING);
    ask_for(MSG_PARAM1_SELF_MIN_main_emb_devide_);

    // a point at the end leaves the second part empty: nothing saved, no beep
    for (int point : {2000, 2001}) {
        tap(split().btn_devide_right);
        EXPECT_EQ(s_devide_info.devide_stitches, point);
        clear_popups();
        tap(split().btn_devide_save);
        EXPECT_TRUE(until([this] { return !popups().empty(); })) << point;
        EXPECT_EQ(popups(), texts{"pop 2 63133"}) << point;
        EXPECT_FALSE(confirmation_beep()) << point;
        EXPECT_FALSE(present("devide0002.DST")) << point;
    }

    // every number taken: the memory-full message, the page stays, number
    // 1000 is not overwritten
    // the left key stops at 0
    tap(split().btn_devide_left);
    EXPECT_EQ(s_devide_info.devide_stitches, 1);
    tap(split().btn_devide_left);
    EXPECT_EQ(s_devide_info.devide_stitches, 0);
    tap(split().btn_devide_1000);
    EXPECT_EQ(s_devide_info.devide_stitches, 1000);
    take_numbers(DEVIDE_NAME_PATTERN, 2, true);
    clear_popups();
    tap(split().btn_devide_save);
    pass(10);
    EXPECT_TRUE(shown_once(popups(), "pop 6 60200")) << ::testing::PrintToString(popups());
    EXPECT_FALSE(confirmation_beep());
    EXPECT_EQ(shown_window(), "win_main");
    EXPECT_EQ(win_main_base::sub_view, VIEW_EMB_DEVIDE);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide1000.DST"), "taken");
    EXPECT_FALSE(present("devide1000.DST.inf"));

    // numbers free again: with number 1 present the parts take 2 and 3
    take_numbers(DEVIDE_NAME_PATTERN, 2, false);
    tap(split().btn_devide_save);
    ASSERT_TRUE(until([this] { return shown_window() == "win_pattern_udisk"; }));
    EXPECT_TRUE(confirmation_beep());
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0001.DST"), "kept");
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0002.DST").size(), 512u + 3 * 1001 + 1);
    EXPECT_EQ(qv_test::read_file(k_emb + "devide0003.DST").size(), 512u + 3 * 1001 + 1);
    for (const char* f : {"devide0002.DST.inf", "devide0003.DST.inf"})
        EXPECT_EQ(qv_test::read_file(k_emb + f).size(), 83504u) << f;
    EXPECT_FALSE(present("devide0004.DST"));
}

TEST_F(SplitCombine, TheCombinePageTakesTypedValuesForTheSelectedDesignsAndSaysWhenMemoryIsFull)
{
    ASSERT_NO_FATAL_FAILURE(combine_two());
    win_main_emb_combine& c = combine();
    auto enter = [this](qvbtn2* field, const std::string& typed) {
        script_popups([typed](xwin_inf* top) { return page_steps::type_number(top, typed); });
        tap(field);
        script_popups(nullptr);
        pass(5);
    };

    // the first design alone: each field within its range, for it only
    tap(c.btn_combine_multsel);
    ASSERT_EQ(c.emb_multi_sel, 1);
    struct {
        qvbtn2* win_main_emb_combine::*field;
        const char* typed;
        const char* range;
        const char* shown;
    } fields[] = {
        {&win_main_emb_combine::txt_combine_angle, "45", "0 ~ 359", "45\xC2\xB0"},
        {&win_main_emb_combine::txt_combine_x_rate, "300", "50 ~ 200", "200%"},  // held to its range
        {&win_main_emb_combine::txt_combine_y_rate, "75", "50 ~ 200", "75%"},
        {&win_main_emb_combine::txt_combine_x_distance, "125", "-999.9 ~ 999.9", "12.5mm"},
        {&win_main_emb_combine::txt_combine_y_distance, "-80", "-999.9 ~ 999.9", "-8.0mm"},
    };
    for (const auto& f : fields) {
        enter(c.*f.field, f.typed);
        EXPECT_EQ(widget_text<xtxt>("pop_number", "txt_range"), f.range) << f.typed;
        EXPECT_EQ((c.*f.field)->txt(), f.shown) << f.typed;
    }
    EXPECT_EQ(c.combine_emb_angle[0], 45);
    EXPECT_EQ(c.combine_emb_rate_x[0], 200);
    EXPECT_EQ(c.combine_emb_rate_y[0], 75);
    EXPECT_EQ(c.combine_emb_gap_x[0], 125);
    EXPECT_EQ(c.combine_emb_gap_y[0], -80);
    EXPECT_EQ(m_combine_info.combine_base[0].draw_pos.x,
              125 + combine_start_x(m_combine_info.combine_base[0].flw_info));
    EXPECT_EQ(c.combine_emb_angle[1], 0);
    EXPECT_EQ(c.combine_emb_rate_x[1], 100);
    EXPECT_EQ(c.combine_emb_gap_x[1], 0);
    // all designs: a typed angle for both
    tap(c.btn_combine_multsel);
    tap(c.btn_combine_multsel);
    ASSERT_EQ(c.emb_multi_sel, COMBINE_SELECT_ALL);
    enter(c.txt_combine_angle, "180");
    EXPECT_EQ(c.combine_emb_angle[0], 180);
    EXPECT_EQ(c.combine_emb_angle[1], 180);

    // every number taken: back at the browser with the memory-full message
    // and the beep; number 1000 is not overwritten
    take_numbers(COMBINE_NAME_PATTERN, 1, true);
    clear_popups();
    tap(c.btn_combine_save);
    ASSERT_TRUE(until([this] { return shown_window() == "win_pattern_udisk"; }));
    pass(10);
    EXPECT_TRUE(shown_once(popups(), "pop 6 60200")) << ::testing::PrintToString(popups());
    EXPECT_TRUE(confirmation_beep());
    EXPECT_EQ(qv_test::read_file(k_emb + "comb1000.DST"), "taken");
    EXPECT_FALSE(present("comb1000.DST.inf"));
    take_numbers(COMBINE_NAME_PATTERN, 1, false);
}
