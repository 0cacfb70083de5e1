// The event route from the toolkit to window code: which events reach the
// window, in which order and form, with the widget's look changed first.
#include "lv_ctl/xbtn_txt.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

class Route : public layout_env
{
protected:
    void SetUp() override
    {
        layout_env::SetUp();
        write_layout("r.xml", R"(<xwin name="r" dir_png="" rect="0,0,800,1280">
  <xbtn     name="plain" rect="100,100,200,100"/>
  <xbtn_txt name="text"  rect="100,300,200,100" txt="Go"/>
  <xbtn     rect="100,500,200,100"/>
</xwin>)");
        m_root = load_window("r.xml", &m_win);
        ASSERT_TRUE(m_root);
    }
    xwin* m_root = nullptr;
};

TEST_F(Route, AClickReachesTheWindowAfterTheWidgetTookItsLook)
{
    press(150, 350);
    step(100);
    release();
    // the widget's look changed before each event was posted; nothing reached
    // window code before the dispatch
    EXPECT_EQ(m_win.calls, (std::vector<std::string>{"post 1 look 1", "key click", "post 8 look 0",
                                                     "post 4 look 0", "post 7 look 0"}));
    m_win.calls.clear();
    m_win.dispatch();
    EXPECT_EQ(m_win.calls, (std::vector<std::string>{"pressed text", "clicked text", "touches dropped"}));
    EXPECT_GT(m_win.pressing, 0);
    EXPECT_EQ(m_win.last_xy, xy_pack(150, 350));
}

// A touch's look, and what the window does on the click, are drawn at the
// toolkit's next timer run even when the display refreshed a moment ago,
// not at its next refresh slot a refresh period later.
TEST_F(Route, ATouchAndItsClickAreDrawnAtTheNextTimerRun)
{
    lv_timer_t* refr = _lv_disp_get_refr_timer(lv_disp_get_default());
    lv_timer_t* input = lv_indev_get_read_timer(m_indev);
    ASSERT_TRUE(refr && input);
    auto just_refreshed = [&] {
        refresh();
        lv_mem_disp_clear_log(m_disp);
        refr->last_run = lv_tick_get();
    };
    just_refreshed();
    m_ptr.point = {150, 350};
    m_ptr.pressed = true;
    lv_timer_ready(input);
    tick(1);
    EXPECT_EQ(m_win.calls, (std::vector<std::string>{"post 1 look 1"}));
    EXPECT_FALSE(m_disp->flushed.empty()) << "the pressed look";

    just_refreshed();
    m_win.dispatch();  // the window's pass: its reaction to the press
    lv_obj_invalidate(m_root->ByName("plain")->lv_obj());
    tick(1);
    EXPECT_FALSE(m_disp->flushed.empty()) << "what the window drew on the press";

    step(200);
    m_ptr.pressed = false;
    just_refreshed();
    lv_timer_ready(input);
    tick(1);
    EXPECT_FALSE(m_disp->flushed.empty()) << "the released look";

    just_refreshed();
    m_win.calls.clear();
    m_win.dispatch();
    ASSERT_EQ(m_win.calls.back(), "touches dropped");
    lv_obj_invalidate(m_root->ByName("plain")->lv_obj());
    tick(1);
    EXPECT_FALSE(m_disp->flushed.empty()) << "what the window drew on the click";
}

TEST_F(Route, ASlideOffTheButtonGivesNoClick)
{
    press(150, 150);
    move(150, 250);
    move(150, 260);
    release();
    m_win.dispatch();
    EXPECT_EQ(m_win.calls, (std::vector<std::string>{"post 1 look 0", "post 3 look 0", "pressed plain"}));
}

TEST_F(Route, OnlyCodes1To8ArePosted)
{
    xobj* plain = m_root->ByName("plain");
    for (int code = 0; code <= LV_EVENT_GET_SELF_SIZE; code++) {
        lv_event_t e = {};
        e.target = e.current_target = plain->lv_obj();
        e.code = (lv_event_code_t)code;
        EXPECT_TRUE(m_win.OnLvEvent(plain, &e));
    }
    ASSERT_EQ(m_win.queue.size(), 8u);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(m_win.queue[i].code, i + 1);
}

TEST_F(Route, AButtonWithoutANameWorksAndIsOnlyWarnedAbout)
{
    EXPECT_EQ(log_count("<xbtn name=NULL ,warn!"), 1);
    tap(150, 550);
    m_win.dispatch();
    EXPECT_EQ(m_win.calls.back(), "touches dropped");
}

TEST_F(Route, AWidgetWithoutAWindowObjectReportsNowhere)
{
    m_root->p_call = nullptr;
    tap(150, 150);
    EXPECT_TRUE(m_win.queue.empty());
}

}  // namespace
