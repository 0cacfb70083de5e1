// The main window in the panel program's user interface beside the
// simulated board: its page switches, the title bar (menu key, clock), the
// preview layers and the hoop outline, and the status column.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "design/qv_embtime.h"
#include "design/qv_outline_mode.h"
#include "design/qv_render.h"
#include "design/qv_track.h"
#include "design/qv_view_buffers.h"
#include "drivers/qv_db_id.h"
#include "lv_ctl/xfind.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_hoop_state.h"
#include "machine/qv_palette.h"
#include "machine/qv_syserror.h"
#include "platform/qv_ifaddr_seam.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_qr_code.h"
#include "qv_top/top.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/ui_clock.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/log.h"

namespace
{

// Runs the main window against a simulated board and checks what it shows. Tests write a page
// request to win_main_base::sub_view, tap keys or change the board's status through report(), let
// paints pass, and then read widgets, pixels, popups and beeper registers. Much of the state is
// global or static, such as g_emb_info, g_emb_param, the language and the two clock hooks, so the
// order of the steps inside a test matters, and the clock tests put the language and hooks back at
// their end. Two fixtures add to PanelEnv: one replaces the main window's pages by recorders, the
// other asks for more windows.
typedef std::vector<std::string> texts;

// A page that tells what the main window does to it.
class rec_page : public win_main_base
{
public:
    // The log belongs to the fixture and is shared by all the recorders, so one list gives the
    // order of calls across pages. The page number is kept as text, ready for entries such as
    // "hide 0".
    rec_page(int n, texts* log) : m_n(std::to_string(n)), m_log(log) {}
    void OnShow(win*) override { m_log->push_back("show " + m_n); }
    void OnHide(win*) override { m_log->push_back("hide " + m_n); }

private:
    std::string m_n;
    texts* m_log;
};

class MainPages : public PanelEnv
{
protected:
    void SetUp() override
    {
        PanelEnv::SetUp();
        for (int i = 0; i < VIEW_COUNT; i++) {
            // m_pages owns the recorders, while p_main_sub only points to them. The real pages are
            // kept in m_saved for TearDown.
            m_pages.emplace_back(new rec_page(i, &m_log));
            m_saved[i] = main()->p_main_sub[i];
            // The recorder gets the real page's container, so container_shown() can tell from
            // m_saved whether a switch shows and hides the right one.
            m_pages.back()->OnInit(main(), m_saved[i]->container());
            main()->p_main_sub[i] = m_pages.back().get();
        }
    }
    void TearDown() override
    {
        // The real pages go back before the base class takes the panel down, since the recorders
        // die with this fixture and the window must not keep pointers to them. main() is tested
        // because there may be no window here.
        if (main())
            for (int i = 0; i < VIEW_COUNT; i++)
                main()->p_main_sub[i] = m_saved[i];
        PanelEnv::TearDown();
    }
    bool container_shown(int i) const { return m_saved[i]->container()->b_show(); }

    texts m_log;
    std::vector<std::unique_ptr<rec_page>> m_pages;
    win_main_base* m_saved[VIEW_COUNT] = {};
};

class MainAllWindows : public PanelEnv
{
protected:
    // The tests on this fixture open windows beside the main one, such as win_set and
    // win_set_user_wifi, or walk through the whole window list.
    panel_test::options wants() const override { return {true, true}; }
};

// The status colours of a text.
uint32_t text_colour(xtxt* t)
{
    // The mask drops the alpha byte, so the result compares directly with the 0xRRGGBB status
    // colours.
    return lv_color_to32(lv_obj_get_style_text_color(t->lv_lable(), LV_PART_MAIN)) & 0xFFFFFF;
}

}  // namespace

// ---- page switches ----------------------------------------------------------------------

TEST_F(MainPages, ASwitchHappensOnceAtTheNextPaintAndOnlyToAnotherPage)
{
    win_main_base::sub_view = VIEW_EMB_MAIN;
    pass(3);
    EXPECT_TRUE(m_log.empty()) << "asking for the shown page calls nothing";

    // Two requests before one paint: the second overwrites the first, so the colours page is
    // neither shown nor hidden and its number must not turn up in the log.
    win_main_base::sub_view = VIEW_EMB_COLORS;
    win_main_base::sub_view = VIEW_EMB_FRAME;
    EXPECT_TRUE(m_log.empty()) << "nothing happens at the request";
    pass(1);
    EXPECT_EQ(m_log, (texts{"hide 0", "show 2"})) << "one switch, straight to the frame page";
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_FRAME);
    EXPECT_FALSE(container_shown(VIEW_EMB_MAIN));
    EXPECT_TRUE(container_shown(VIEW_EMB_FRAME));
    EXPECT_FALSE(container_shown(VIEW_EMB_COLORS));

    m_log.clear();
    win_main_base::sub_view = VIEW_EMB_DEVIDE;
    pass(1);
    // The switch to the split page has written its own entries; they are cleared so that the next
    // comparison holds only what the message causes.
    m_log.clear();
    main()->PostMsgToSelf(MSG_PARAM1_SELF_MIN_main_emb_devide_, 0, nullptr);
    pass(2);
    EXPECT_EQ(m_log, (texts{"hide 6", "show 6"}))
        << "414 on the split page: no switch, only the window hidden and shown again reaches it";
    EXPECT_TRUE(container_shown(VIEW_EMB_DEVIDE));

    m_log.clear();
    main()->PostMsgToSelf(MSG_PARAM1_SELF_MIN_main_emb_combine_, 0, nullptr);
    pass(2);
    EXPECT_EQ(m_log, (texts{"hide 6", "show 7", "hide 7", "show 7"}))
        << "415: the switch, then the window shown again";
    EXPECT_TRUE(container_shown(VIEW_EMB_COMBINE));
    EXPECT_FALSE(container_shown(VIEW_EMB_DEVIDE));
}

TEST_F(MainAllWindows, TheMenuKeyTogglesBetweenTheSettingsHubAndTheWorkPage)
{
    win_main_base::sub_view = VIEW_EMB_COLORS;
    pass(2);
    ASSERT_TRUE(main()->p_main_sub[VIEW_EMB_COLORS]->container()->b_show());
    tap(widget<qvbtn2>("btn_menu"));
    ASSERT_TRUE(until([] { return app->get_cur_win_inf()->name == "win_set"; }));
    // Opening the settings also takes the main window back from the colours page to the work page,
    // so the second press of the key returns there and not to the colours.
    EXPECT_EQ(win_main_base::sub_view, VIEW_EMB_MAIN);
    EXPECT_TRUE(main()->p_main_sub[VIEW_EMB_MAIN]->container()->b_show());
    EXPECT_FALSE(main()->p_main_sub[VIEW_EMB_COLORS]->container()->b_show());
    EXPECT_EQ(widget<ximg_mult>("img_mult_menu")->get_img_id(), 1);

    tap(widget<qvbtn2>(
        "btn_menu"));  // the title bar now lies in the settings hub; its keys still tell the main window
    ASSERT_TRUE(until([] { return app->get_cur_win_inf()->name == "win_main"; }));
    EXPECT_EQ(widget<ximg_mult>("img_mult_menu")->get_img_id(), 0);
    EXPECT_EQ(win_main_emb_frame::frame_view, 1);
    EXPECT_TRUE(main()->p_main_sub[VIEW_EMB_MAIN]->container()->b_show());
}

TEST_F(PanelEnv, TheTitleKeysAreLockedWhileTheFrameFloats)
{
    report([](qv_sim::sim_status& s) { s.emb_method = 1; },
           [](const _MAC_STATE& st) { return st.emb_method == 1; });
    win_main_base::sub_view = VIEW_EMB_QUICK;  // the quick-move page follows a change of method
    pass(3);
    EXPECT_EQ(widget<qvbtn2>("btn_menu")->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(widget<qvbtn2>("btn_wifiQR")->get_state(), QV_STATE_DISABLE);
    // The tap goes through the touch path, where the disabled state has to stop it; a direct call
    // of the click handler would not test that.
    tap(widget<qvbtn2>("btn_menu"));
    EXPECT_EQ(app->get_cur_win_inf()->name, "win_main") << "a locked menu key does nothing";
    // The method goes back to 0 before the page is left, and the same two keys are read again to
    // show that the lock is lifted and not just set once.
    report([](qv_sim::sim_status& s) { s.emb_method = 0; },
           [](const _MAC_STATE& st) { return st.emb_method == 0; });
    win_main_base::sub_view = VIEW_EMB_MAIN;
    pass(3);
    EXPECT_EQ(widget<qvbtn2>("btn_menu")->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(widget<qvbtn2>("btn_wifiQR")->get_state(), QV_STATE_DEFAULT);
}

// ---- the clock ----------------------------------------------------------------------------

namespace
{

// The clock hooks are plain functions without a context argument, so the times they return live in
// statics. These keep their values from one test to the next; a test sets them before it relies on
// them.
unsigned s_fake_ms = 0;
unsigned fake_ms()
{
    return s_fake_ms;
}

time_t s_fake_utc = 0;
time_t fake_utc()
{
    return s_fake_utc;
}

}  // namespace

TEST_F(PanelEnv, TheClockShowsUtcAndRefreshesUnderOverlaysToo)
{
    const int8_t lang = xtxt::s_lang_id;
    xtxt::s_lang_id = 1;  // English: the words of the clock as the table holds them
    ui_set_utc_clock(fake_utc);
    ui_set_clock(fake_ms);
    s_fake_utc = 1767225570;  // 31 December 2025, 23:59:30 UTC
    // The message makes the title show the injected time now, without waiting for a refresh period
    // or a change of minute.
    main()->PostMsgToSelf(MSG_MAIN_CLOCK, 0, nullptr);
    pass(1);
    EXPECT_EQ(widget<xtxt>("txt_year")->txt(), "2025");
    EXPECT_EQ(widget<xtxt>("txt_time")->txt(), "23:59");
    EXPECT_EQ(widget<xtxt>("txt_month")->txt(), "31.Dec");
    EXPECT_EQ(widget<xtxt>("txt_week")->txt(), "Wednesday");

    s_fake_ms = 5000;
    pass(2);                  // the period starts at the first paint
    s_fake_utc = 1893456000;  // 1 January 2030, 00:00 UTC
    xwin_inf overlay;
    overlay.p_call = new top();
    // The overlay is a local variable, so app may point to it only within this test. The pointer
    // is cleared again before the next pass().
    app->m_p_inf_top = &overlay;
    s_fake_ms += 20000;
    // A single paint, called directly while the overlay is set. Both the wall clock and the
    // millisecond clock have moved on by then, the latter by 20 seconds.
    app->handler_paint();
    EXPECT_EQ(widget<xtxt>("txt_year")->txt(), "2030") << "while an overlay is open too";
    app->m_p_inf_top = nullptr;
    pass(1);
    EXPECT_EQ(widget<xtxt>("txt_year")->txt(), "2030") << "and after it closed";
    s_fake_utc = 1767225570;  // the wall clock set back: shown at the next paint
    pass(1);
    EXPECT_EQ(widget<xtxt>("txt_year")->txt(), "2025");

    // another language: its words, in its font, at the next paint
    xtxt::s_lang_id = 0;
    // Neither clock has moved since the last paint, so the change of language alone has to bring
    // the new words. The date also changes its order, from 31.Dec to month before day.
    pass(1);
    EXPECT_EQ(widget<xtxt>("txt_week")->txt(), qv_find_db_id(63003)->txt(0)) << "Wednesday in Chinese";
    EXPECT_EQ(widget<xtxt>("txt_month")->txt(), "12月31日");
    ui_set_clock(nullptr);
    ui_set_utc_clock(nullptr);
    xtxt::s_lang_id = lang;
}

// The ready key's question stays open while the operator thinks it over:
// the title's clock goes on under it, on the screen.
TEST_F(PanelEnv, TheClockGoesOnUnderAQuestion)
{
    const int8_t lang = xtxt::s_lang_id;
    xtxt::s_lang_id = 1;
    ui_set_utc_clock(fake_utc);
    ui_set_clock(fake_ms);
    s_fake_utc = 1741338300;  // 7 March 2025, 09:05 UTC
    s_fake_ms = 1000;
    main()->PostMsgToSelf(MSG_MAIN_CLOCK, 0, nullptr);
    pass(2);
    ASSERT_EQ(widget<xtxt>("txt_time")->txt(), "9:05");
    const xtxt* clock = widget<xtxt>("txt_time");
    // Reads the clock's rectangle from the screen and not from the label, so a text that is set
    // but not yet drawn does not count as shown.
    const auto clock_pixels = [&] { return cut(screen(), clock->x(), clock->y(), clock->w(), clock->h()); };
    std::vector<uint32_t> before, under;
    std::string shown;
    int looks = 0;
    std::chrono::steady_clock::time_point deadline;
    script_popups([&](xwin_inf* top) {
        if (top->name != "pop_msgbox")
            return false;
        // The first look at the open question records the old picture and moves both clocks on:
        // 9:05 plus 3660 seconds is 10:06. The later looks wait for the result.
        if (++looks == 1) {
            before = clock_pixels();
            s_fake_utc += 3660;  // an hour and a minute later
            s_fake_ms += 10000;
            // The bound uses real time, because the injected clocks stand still from here on and
            // could not end the wait.
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            return true;  // the question stays open
        }
        // Text and pixels are taken again at each look, so the checks after the tap see the last
        // state the question was open in.
        shown = widget<xtxt>("txt_time")->txt();
        under = clock_pixels();
        // open until the screen shows the clock's change (or the bound)
        return under == before && std::chrono::steady_clock::now() < deadline;
    });
    // Once the script lets go of the question it is answered no, so the tap on the embroidery key
    // must send the board nothing.
    answer_popups(false);
    // Taken before the tap, so that commands_since() covers whatever the key and its question may
    // have sent.
    const size_t mark = board_mark();
    tap(work().btn_emb);
    EXPECT_GE(looks, 2);
    EXPECT_EQ(shown, "10:06") << "the clock under the open question";
    ASSERT_FALSE(before.empty());
    EXPECT_NE(under, before) << "the clock's pixels changed while the question was open";
    EXPECT_TRUE(commands_since(mark).empty()) << "the question was answered no";
    // The script refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    script_popups(nullptr);
    ui_set_clock(nullptr);
    ui_set_utc_clock(nullptr);
    xtxt::s_lang_id = lang;
}

// The clock turns with the wall clock's minute, at the first paint of the
// new minute (the user interface's millisecond clock stands still here, so
// no period of its own turns it), and stays within the minute.
TEST_F(PanelEnv, TheClockTurnsAtTheMinute)
{
    const int8_t lang = xtxt::s_lang_id;
    xtxt::s_lang_id = 1;
    ui_set_utc_clock(fake_utc);
    ui_set_clock(fake_ms);
    // A fixed value that no step changes: what turns the clock here can only be the wall clock in
    // st.utc.
    s_fake_ms = 1000;
    struct {
        time_t utc;
        const char* time;
        const char* month;
    } const steps[] = {
        {1767225540, "23:59", "31.Dec"},  // 31 December 2025, 23:59:00 UTC
        {1767225599, "23:59", "31.Dec"},  // 23:59:59
        {1767225600, "0:00", "01.Jan"},   // 1 January 2026, 00:00:00
        {1767225659, "0:00", "01.Jan"},  {1767225660, "0:01", "01.Jan"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.utc);
        s_fake_utc = st.utc;
        // The time and the date have to match in the same look. At 1767225600 both change
        // together, from 23:59 on 31.Dec to 0:00 on 01.Jan; the hour has no leading zero, the day
        // has one.
        EXPECT_TRUE(until([this, &st] {
            return widget<xtxt>("txt_time")->txt() == st.time && widget<xtxt>("txt_month")->txt() == st.month;
        }));
    }
    ui_set_clock(nullptr);
    ui_set_utc_clock(nullptr);
    xtxt::s_lang_id = lang;
}

// ---- preview layers and the hoop outline ----------------------------------------------------------

namespace
{

// A rectangular hoop of 400 x 300 mm centred at (0, 0) as hoop 2, a design
// of 100 x 100 mm around its start point.
void square_design_in_plain_hoop()
{
    // The hoop's sizes are in millimetres, the design's extents in tenths: 500 to each side of the
    // start point make 1000, or 100 mm.
    _EMB_FRAME& h = g_frame_param[panel_test::k_hoop];
    h.x_center = 0;
    h.y_center = 0;
    h.x_size = 400;
    h.y_size = 300;
    h.rangle = 0;
    _EMB_BASE& b = g_emb_info.emb_base;
    b.cur_xplusa = b.cur_xnegative = b.cur_yplusa = b.cur_ynegative = 500;
}

uint32_t canvas_px(int x, int y)
{
    // Rows follow each other, CANVAS_W pixels each, with the alpha in the top byte. There is no
    // range check: x must lie below CANVAS_W and y below CANVAS_H, neither negative.
    return win_main_base::mp_canvas_buff[y * CANVAS_W + x];
}

}  // namespace

TEST_F(PanelEnv, TheHoopOutlineTurnsRedWhenTheDesignWouldLeaveTheHoop)
{
    square_design_in_plain_hoop();
    // The limits follow from the sizes in tenths of a millimetre: half of the 400 mm hoop is 2000,
    // the design reaches 500 from its start point, so the frame may move 1500 either way. At 1500
    // the design just touches the hoop and still counts as inside; 1501 is outside.
    struct {
        int32_t frame_x;
        uint32_t colour;
    } cases[] = {{1500, HOOP_OUTLINE_INSIDE},
                 {1501, HOOP_OUTLINE_OUTSIDE},
                 {0, HOOP_OUTLINE_INSIDE},
                 {-1500, HOOP_OUTLINE_INSIDE},
                 {-1501, HOOP_OUTLINE_OUTSIDE}};
    for (const auto& c : cases) {
        report([&](qv_sim::sim_status& s) { s.abs_frame_x = c.frame_x; },
               [&](const _MAC_STATE& st) { return st.abs_frame_x == c.frame_x; });
        ASSERT_TRUE(win_main_base::refreshcontframe(true));
        EXPECT_EQ(lv_color_to32(win_main_base::mp_img_dsc->border_color) & 0xFFFFFF, c.colour) << c.frame_x;
        // r2 = min(608 / 4000, 408 / 3000): the hoop is 608 x 456 ... 408 high, from (1, 1)
        const uint32_t border = canvas_px(CANVAS_W / 2, 3);
        EXPECT_EQ(border & 0xFFFFFF, c.colour) << "the top border, frame at " << c.frame_x;
        EXPECT_EQ(border >> 24, 0xFFu);
        EXPECT_EQ(canvas_px(CANVAS_W / 2, CANVAS_H / 2) >> 24, 0u) << "the hoop's inside is clear";
    }
    // With the frame back at 0 the design now reaches 2100 from its start point, past the 2000
    // between the hoop's centre and its side, so no shift of the frame is needed for the red
    // outline.
    g_emb_info.emb_base.cur_xplusa = 2100;  // wider than the hoop: always outside
    report([](qv_sim::sim_status& s) { s.abs_frame_x = 0; },
           [](const _MAC_STATE& st) { return st.abs_frame_x == 0; });
    ASSERT_TRUE(win_main_base::refreshcontframe(false));
    EXPECT_EQ(lv_color_to32(win_main_base::mp_img_dsc->border_color) & 0xFFFFFF, HOOP_OUTLINE_OUTSIDE);
    // a design wider than its hoop (500 mm around a 400 mm hoop) sets the
    // scale: the hoop drawn narrower, the design's part outside it veiled, not hidden
    g_emb_info.emb_base.cur_xplusa = 4500;  // 500 mm wide in all
    ASSERT_TRUE(win_main_base::refreshcontframe(true));
    // 608 pixels now stand for the design's 5000 tenths, so the hoop of 4000 is 4000 x 0.1216 =
    // 486 pixels wide. Centred, it leaves (CANVAS_W - 486) / 2 on each side.
    const int hoop_w = (int)(4000 * (608.0f / 5000));
    const int left = (CANVAS_W - hoop_w) / 2;
    EXPECT_EQ(canvas_px(left + 1, CANVAS_H / 2) & 0xFFFFFF, HOOP_OUTLINE_OUTSIDE) << "the hoop's left border";
    EXPECT_EQ(canvas_px(CANVAS_W / 2, CANVAS_H / 2) >> 24, 0u);
    // Halfway between the canvas edge and the hoop's left border, so clearly outside the hoop.
    const uint32_t veil = canvas_px(left / 2, CANVAS_H / 2) >> 24;
    EXPECT_GT(veil, 0u) << "outside the hoop the design is dimmed";
    EXPECT_LT(veil, 0xFFu) << "and stays in sight";
    ASSERT_TRUE(widget<ximg>("img_work"));
    EXPECT_EQ(work_image_pixels(), MEM_MAIN_MOVE_BASE);
}

TEST_F(PanelEnv, TheWorkImageShowsTheLayerOfTheMachineState)
{
    const void* draw = MEM_MAIN_MOVE_BASE;
    const void* work = MEM_MAIN_IMAGE_BASE;
    EXPECT_EQ(work_image_pixels(), draw) << "no work: the design in the hoop";
    struct step {
        uint8_t state;
        uint32_t stitch;
        const void* layer;
        // The steps form a chain and cannot be reordered: READY shows the design before the first
        // stitch, but the sewing picture when it follows a stop at stitch 80.
        const char* why;
    } steps[] = {
        {MAC_STATE_READY, 0, draw, "ready, before the first stitch"},
        {MAC_STATE_RUNNING, 40, work, "sewing"},
        {MAC_STATE_STOP, 80, work, "a stop keeps the sewing picture"},
        {MAC_STATE_READY, 80, work, "and so does the waiting state after it"},
        {MAC_STATE_BREAK_LINE, 90, work, "thread break"},
        {MAC_STATE_FINISHED, 90, draw, "the end: the design in the hoop again"},
        {MAC_STATE_RUNNING, 95, work, "sewing again"},
        {MAC_STATE_PREPARE, 0, draw, "preparation"},
        {MAC_STATE_READY, 0, draw, "waiting without a stop before it, stitch 0"},
    };
    for (const step& s : steps) {
        report(
            [&](qv_sim::sim_status& st) {
                st.mac_state = s.state;
                st.cur_stitch = s.stitch;
            },
            [&](const _MAC_STATE& st) { return st.mac_state == s.state && st.cur_stitch == s.stitch; });
        EXPECT_EQ(work_image_pixels(), s.layer) << s.why;
        // Picture and outline must change together: an outline left over the sewing picture would
        // mark a hoop that this picture is not drawn to.
        EXPECT_EQ(lv_obj_has_flag(win_main_base::mp_canvas_frame, LV_OBJ_FLAG_HIDDEN), s.layer != draw)
            << "the hoop outline lies over the design in the hoop only: " << s.why;
    }
    // The colours page has its own picture, whatever the machine state. The image is widened to
    // 800 pixels there, so the split page after it has to bring back both the width and the status
    // column.
    win_main_base::sub_view = VIEW_EMB_COLORS;
    pass(2);
    EXPECT_EQ(work_image_pixels(), MEM_COLOR_IMAGE_VIEW_BASE);
    ASSERT_NE(status_mask(), nullptr);
    EXPECT_FALSE(lv_obj_has_flag(status_mask(), LV_OBJ_FLAG_HIDDEN)) << "the status column masked";
    EXPECT_EQ(lv_obj_get_width(widget<ximg>("img_work")->lv_obj()), 800);
    win_main_base::sub_view = VIEW_EMB_DEVIDE;
    pass(2);
    EXPECT_EQ(work_image_pixels(), MEM_DEVIDE_COMBINE_IMAGE_BASE);
    EXPECT_TRUE(lv_obj_has_flag(status_mask(), LV_OBJ_FLAG_HIDDEN));
    EXPECT_EQ(lv_obj_get_width(widget<ximg>("img_work")->lv_obj()), 610)
        << "the work image back in its place";
}

// ---- the status column -----------------------------------------------------------------------------

TEST_F(PanelEnv, TheStatusColumnShowsSizesSegmentsAngleAndTime)
{
    uint8_t stored = 0;
    ASSERT_TRUE(stored_frame_type(&stored)) << "the hoop the board reported is kept for the next start";
    EXPECT_EQ(stored, panel_test::k_hoop);

    _EMB_BASE& b = g_emb_info.emb_base;
    // The two halves of each side add up: 600 + 634 = 1234 tenths are 123.4 mm and 300 + 267 = 567
    // are 56.7 mm. In inches, 1234 / 254 = 4.86 and 567 / 254 = 2.23.
    b.cur_xnegative = 600, b.cur_xplusa = 634, b.cur_ynegative = 300, b.cur_yplusa = 267;
    struct {
        uint16_t unit;
        const char* text;
    } sizes[] = {{0, "123.4 x 56.7 (mm)"}, {1, "4.86 x 2.23 (in)"}};
    for (const auto& c : sizes) {
        g_emb_param.unitconvertmode = c.unit;
        main()->PostMsgToSelf(MSG_MAIN_SHOW_STATUS, 0, nullptr);
        pass(2);
        EXPECT_EQ(widget<xtxt>("txt_emb_rect")->txt(), c.text);
    }
    g_emb_param.unitconvertmode = 0;

    // segments: the colour index picks the current one, its neighbours around it
    const uint8_t seq[] = {0x85, 0xC5, 0xF7, 0xF6, 0xF5, 0x40, 0x05, 0x0F, 0x10};
    // Cleared first, so that no colours of the loaded design remain behind the nine entries of the
    // test.
    memset(g_emb_info.color, 0, sizeof(g_emb_info.color));
    memcpy(g_emb_info.color, seq, sizeof(seq));
    b.cur_colors = sizeof(seq);
    main()->PostMsgToSelf(MSG_MAIN_SHOW_STATUS, 0, nullptr);
    const char* labels[] = {"05F", "05FL", "LS", "TP", "TW", "--", "05", "15", "16"};
    // the label's background: the needle's palette colour, black past the 15 needle bars
    g_emb_param.change_color[4] = 20, g_emb_param.change_color[14] = 30, g_emb_param.change_color[15] = 31;
    const uint32_t backgrounds[] = {Get216Color(20), Get216Color(20), 0, 0, 0, 0,
                                    Get216Color(20), Get216Color(30), 0};
    for (uint16_t i = 0; i < sizeof(seq); i++) {
        report([&](qv_sim::sim_status& s) { s.color_index = i; },
               [&](const _MAC_STATE& st) { return st.color_index == i; });
        EXPECT_EQ(widget<xtxt>("txt_col_curr")->txt(), labels[i]) << i;
        EXPECT_EQ(
            lv_color_to32(lv_obj_get_style_bg_color(widget<xtxt>("txt_col_curr")->lv_obj(), LV_PART_MAIN)) &
                0xFFFFFF,
            backgrounds[i] & 0xFFFFFF)
            << i;
        // Only the next colour wraps around: at index 8 it is labels[0], "05F", while the first
        // colour has "--" before it.
        EXPECT_EQ(widget<xtxt>("txt_col_last")->txt(), i == 0 ? "--" : labels[i - 1]) << i;
        EXPECT_EQ(widget<xtxt>("txt_col_next")->txt(), labels[(i + 1) % sizeof(seq)])
            << i << ": the sequence repeats";
    }

    // 400 is no angle on a circle, so the field shows question marks in the colour for a missing
    // value. The valid angle after it shows that the text and the colour both recover.
    report([](qv_sim::sim_status& s) { s.maxis_angle = 400; },
           [](const _MAC_STATE& st) { return st.maxis_angle == 400; });
    EXPECT_EQ(widget<xtxt>("txt_main_angle")->txt(), "???");
    EXPECT_EQ(text_colour(widget<xtxt>("txt_main_angle")), STATUS_TEXT_MISSING);
    report([](qv_sim::sim_status& s) { s.maxis_angle = 100; },
           [](const _MAC_STATE& st) { return st.maxis_angle == 100; });
    EXPECT_EQ(widget<xtxt>("txt_main_angle")->txt(), "100°");
    EXPECT_EQ(text_colour(widget<xtxt>("txt_main_angle")), STATUS_TEXT_NORMAL);

    // 400000 seconds would be 111 hours, 6 minutes and 40 seconds; the display stops at 99 : 59 :
    // 59. The next value, 3725 = 3600 + 2 x 60 + 5, shows that the limit does not stick.
    win_main::update_emb_total_time(400000);
    EXPECT_EQ(widget<xtxt>("txt_emb_total")->txt(), "99 : 59 : 59");
    EXPECT_EQ(g_emb_time_all.total_hour, 99u);
    win_main::update_emb_total_time(3725);
    EXPECT_EQ(widget<xtxt>("txt_emb_total")->txt(), "01 : 02 : 05");
}

TEST_F(PanelEnv, FromTheEndOfADesignEveryFieldFollowsTheMachineBackToItsStart)
{
    // Stitches count from 0, so the last word of the design has the index memory_totle - 1.
    const uint32_t end = g_emb_info.emb_base.memory_totle - 1;
    const uint16_t colours = g_emb_info.emb_base.cur_colors;
    ASSERT_EQ(colours, 4);
    // to the origin (the board at the first stitch, ready) and back to preparation
    struct {
        xobj* key;
        uint8_t state;
        bool frame_at_start;
    } cases[] = {{work().btn_back_origin, MAC_STATE_READY, true},
                 {work().btn_prep, MAC_STATE_PREPARE, false}};
    for (const auto& c : cases) {
        // the board stood still at the end word (the sewing picture follows
        // it there), then reports the design finished
        for (uint8_t state : {MAC_STATE_STOP, MAC_STATE_FINISHED}) {
            report(
                [&](qv_sim::sim_status& s) {
                    s.mac_state = state;
                    s.cur_stitch = end;
                    // The colour index counts from 0 as well: the last of four colours is 3, shown
                    // as 4/4 and "04".
                    s.color_index = colours - 1;
                },
                [&](const _MAC_STATE& st) { return st.mac_state == state && st.cur_stitch == end; });
            xtxt* sewn = widget<xtxt>("txt_sti_cur");
            // The stitch counter may reach the end some paints after the status has arrived, so
            // the test waits for it to equal the total. Only then does a later 0 prove that it
            // went back.
            ASSERT_TRUE(until([&] { return sewn->txt() == widget<xtxt>("txt_sti_tol")->txt(); }))
                << "sewn to the end";
        }
        EXPECT_EQ(widget<xtxt>("txt_col")->txt(), "4/4");
        ASSERT_TRUE(until([&] { return widget<xtxt>("txt_col_curr")->txt() == "04"; }));

        tap(c.key);  // asked, and confirmed
        // The board's state changes first and the counters follow. Each is waited for on its own,
        // and the passes after them give the remaining fields time to catch up.
        ASSERT_TRUE(until([&] { return g_mac_state.get().mac_state == c.state; })) << c.key->name();
        ASSERT_TRUE(until([&] { return widget<xtxt>("txt_sti_cur")->txt() == "0"; })) << c.key->name();
        pass(3);
        const _MAC_STATE st = g_mac_state.get();
        EXPECT_EQ(st.cur_stitch, 0u) << "the board at the design's first stitch";
        const int8_t lang = xtxt::lang_id();
        // The texts of the machine states have consecutive ids starting at 50932, so the state is
        // simply added.
        EXPECT_EQ(widget<xtxt>("txt_mac_state")->txt(), qv_find_db_id(50932 + c.state)->txt(lang))
            << "the state the counters belong to, " << c.key->name();
        EXPECT_EQ(widget<xtxt>("txt_col")->txt(), "0/4") << c.key->name();
        EXPECT_EQ(widget<xtxt>("txt_col_last")->txt(), "--") << "the colour chips of the first colour";
        EXPECT_EQ(widget<xtxt>("txt_col_curr")->txt(), "01") << c.key->name();
        EXPECT_EQ(widget<xtxt>("txt_col_next")->txt(), "02") << c.key->name();
        EXPECT_NE(widget<xtxt>("txt_emb_total")->txt(), "00 : 00 : 00") << "the whole design's time is left";
        if (c.frame_at_start) {
            EXPECT_EQ(st.abs_frame_x, g_emb_info.emb_base.xstart) << "the frame at the design's start";
        }
        report_state(MAC_STATE_READY);  // the next case starts from work
    }
}

TEST_F(PanelEnv, AThreadBreakRaisesTheErrorOnceCountsItAndBeeps)
{
    g_emb_param.breakbeep = 2;
    // The counter is global and may not start at 0, so the test compares with its value before the
    // break.
    const uint32_t breaks = g_emb_info.emb_count.break_count;
    report_state(MAC_STATE_RUNNING);
    report_state(MAC_STATE_BREAK_LINE);
    // Many paints in the same state: the popup and the count belong to the change into the break,
    // not to each paint that sees it.
    pass(50);
    EXPECT_EQ(popups(), texts{"pop 14"}) << "the thread-break popup, once";
    EXPECT_EQ(g_emb_info.emb_count.break_count, breaks + 1);
    const BEEP beep = beep_regs();
    EXPECT_EQ(beep.on_buf, 100);
    EXPECT_EQ(beep.pause_buf, 600) << "1 s on, 6 s off";
    EXPECT_TRUE(qv_test::log_has("[MAIN] machine state 3"));

    report_state(MAC_STATE_RUNNING);
    EXPECT_EQ(beep_regs().on_time + beep_regs().pause_time + beep_regs().times, 0)
        << "silenced on leaving the break";
    // Running in between makes this a new change into the break. The popup list was not cleared,
    // so it now holds both entries.
    report_state(MAC_STATE_BREAK_LINE);
    pass(20);
    EXPECT_EQ(popups(), (texts{"pop 14", "pop 14"})) << "a second break raises it again";
    EXPECT_EQ(g_emb_info.emb_count.break_count, breaks + 2);
}

TEST_F(PanelEnv, TheColourCounterCountsFromTheFirstStitch)
{
    report_state(MAC_STATE_PREPARE);
    g_emb_info.emb_base.cur_colors = 5;  // a five-colour design, shown before its first stitch
    g_emb_track.color = 0;
    g_emb_track.needles = 0;
    app->show_win("win_main");
    struct {
        uint16_t color;
        uint32_t needles;
        // With no stitch sewn the counter shows 0; from the first stitch on it shows the colour
        // index plus 1, so index 2 reads 3/5. The last step goes back to 0 to show that nothing is
        // remembered.
        const char* text;
    } steps[] = {{0, 0, "0/5"}, {0, 1, "1/5"}, {2, 40, "3/5"}, {0, 0, "0/5"}};
    for (const auto& s : steps) {
        g_emb_track.color = s.color;
        g_emb_track.needles = s.needles;
        pass(2);
        EXPECT_EQ(widget<xtxt>("txt_col")->txt(), s.text) << s.color << " " << s.needles;
    }
}

TEST_F(PanelEnv, TheEndOfADesignCountsAndBeepsOnlyWithoutRepeats)
{
    g_emb_param.completebeep = 1;
    const std::string stats = qv_path("/mnt/factory/qv_statistic.dat");
    struct {
        uint16_t repeat;
        uint32_t counted;
        uint16_t beep_on;
    } cases[] = {{1, 0, 0}, {0, 1, 100}};
    for (const auto& c : cases) {
        g_emb_param.repeatemb = c.repeat;
        // Each case starts from running, so that FINISHED is a change of state in the second case
        // too, where the machine has already finished once.
        report_state(MAC_STATE_RUNNING);
        pass(3);
        const uint32_t finished = g_emb_info.emb_count.finish_count;
        // The file is removed before the end is reported, so finding it afterwards proves that
        // this end has written it.
        remove(stats.c_str());
        ASSERT_NE(access(stats.c_str(), F_OK), 0) << "no statistics file before the end";
        // no beeper pattern of an earlier test: the line off, no on time
        OpenSpeaker(0, 0, 0);
        CloseSpeaker();
        // The next check reads on_buf, so a value left by another pattern would look like a beep
        // at the end of the design.
        ASSERT_EQ(beep_regs().on_buf, 0);
        report_state(MAC_STATE_FINISHED);
        pass(3);
        EXPECT_EQ(g_emb_info.emb_count.finish_count, finished + c.counted) << "repeats " << c.repeat;
        EXPECT_EQ(beep_regs().on_buf, c.beep_on) << "repeats " << c.repeat;
        EXPECT_EQ(access(stats.c_str(), F_OK), 0) << "the statistics saved either way";
        CloseSpeaker();
    }
}

// Every window of the window list loaded with its layout, then each shown
// (and each page of the main window): every widget a window's code looks up
// by name is in its layout, with the class the code takes it for.
TEST_F(MainAllWindows, EveryNameAWindowLooksUpIsInItsLayout)
{
    ASSERT_GE(app->windows().size(), 30u);
    // Only windows of the E_LAYER_ACT layer are shown here; the others in the list are merely
    // loaded.
    for (const xwin_inf* inf : app->windows())
        if (inf->layer == E_LAYER_ACT)
            app->show_win(inf->name);
    app->show_win("win_main");
    pass(3);
    // VIEW_EMB_MAIN stands at both ends: the second one makes a real switch back from the combine
    // page and leaves the main window on its work page.
    for (ENUM_SUB_VIEW v : {VIEW_EMB_MAIN, VIEW_CHG_NEEDLE, VIEW_EMB_QUICK, VIEW_EMB_DESIGN, VIEW_EMB_FRAME,
                            VIEW_EMB_COLORS, VIEW_EMB_DEVIDE, VIEW_EMB_COMBINE, VIEW_EMB_MAIN}) {
        win_main_base::sub_view = v;
        pass(3);
        EXPECT_EQ(win_main_base::old_sub_view, v);
    }
    std::string misses;
    // All misses are joined into one message, so a single run names every missing widget.
    for (const std::string& m : xfind_misses())
        misses += "\n  " + m;
    EXPECT_TRUE(xfind_misses().empty()) << "names looked up that the layouts lack:" << misses;
}

// A lookup of a name the layout lacks fails loudly: logged, and kept for
// the test above.
TEST_F(MainAllWindows, ALookupOfAMissingNameIsLoggedAndKept)
{
    // The comparison below needs an exact list, so earlier misses are dropped. The two made on
    // purpose are dropped at the end, so that they cannot count as faults of a real layout.
    xfind_clear_misses();
    EXPECT_EQ(xfind<qvbtn2>(main()->p_xwin, "btn_no_such_key", "win_main"), nullptr);
    EXPECT_EQ(xfind<qvbtn2>(main()->p_xwin, "img_frame_bg", "win_main"), nullptr) << "another class";
    EXPECT_EQ(xfind_misses(), (std::vector<std::string>{"win_main: btn_no_such_key (qvbtn2)",
                                                        "win_main: img_frame_bg (qvbtn2)"}));
    EXPECT_TRUE(qv_test::log_has("[WIDGET] win_main: no widget btn_no_such_key of class qvbtn2"));
    xfind_clear_misses();
}

TEST_F(MainAllWindows, TheWifiKeyShowsThePcLinkAddressOrOpensTheWifiWindow)
{
    // no address on the Wi-Fi interface: the Wi-Fi window and a notice, unless busy
    report_state(MAC_STATE_RUNNING);
    // The running case comes first, while the interface has no address: nothing may open, though
    // the same key opens the Wi-Fi window once the machine is in preparation.
    tap(widget<qvbtn2>("btn_wifiQR"));
    run_ms(60);
    EXPECT_EQ(app->get_cur_win_inf()->name, "win_main") << "nothing while the machine runs";
    EXPECT_TRUE(popups().empty());
    report_state(MAC_STATE_PREPARE);
    tap(widget<qvbtn2>("btn_wifiQR"));
    ASSERT_TRUE(until([] { return app->get_cur_win_inf()->name == "win_set_user_wifi"; }));
    EXPECT_EQ(popups(), texts{"pop 6 60533"});
    app->show_win("win_main");
    // The notice has to be gone before the next part, where the popup list must hold the QR code's
    // entry alone.
    ASSERT_TRUE(until([] { return !app->has_blocking_pop(); })) << "the notice closes itself";
    clear_popups();

    ASSERT_TRUE(qv_if_set_addr("wlan0", "192.168.1.20"));
    std::string shown;
    // The text is copied while the popup is open. Returning false does not hold the popup open,
    // unlike the true used for the clock under a question.
    script_popups([&](xwin_inf*) {
        if (pop_qr_code::s_p_str)
            shown = pop_qr_code::s_p_str;
        return false;
    });
    tap(widget<qvbtn2>("btn_wifiQR"));
    ASSERT_TRUE(until([&] { return !shown.empty(); }));
    EXPECT_EQ(popups(), texts{"pop 7"});
    EXPECT_EQ(shown, "192.168.1.20:222") << "where a PC program connects";
    script_popups(nullptr);
}
