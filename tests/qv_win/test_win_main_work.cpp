// The work page driven by touches through the real touch path, against the
// simulated board: what each key sends, the refusals while the machine is
// busy, the jog keys, the holds of the capacitive panel, the settings view
// and the brightness.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "design/qv_outline_mode.h"
#include "drivers/qv_fbdev.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xsub.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embinfo.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_top/top.h"
#include "qv_win/win_main_format.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/ui_clock.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"

namespace
{

typedef std::vector<std::string> texts;

constexpr int k_full_hold_ms = -1;    // press_key: held until the key's ring or bar is full
constexpr int k_short_hold_ms = 150;  // the ring and the bars take at least 200 ms to fill
const std::string k_run_forward = "9/1";

// A clock of the user interface that moves a second at each reading, so a
// bounded wait on the main thread runs out within a few dozen passes.
std::atomic<unsigned> s_fast_ms{0};
unsigned fast_clock()
{
    return s_fast_ms += 1000;
}

class WorkPage : public PanelEnv
{
protected:
    // A key pressed for hold_ms: the popups it asked and the commands it sent.
    struct result {
        texts popups, commands;
    };
    result press_key(xobj* key, int hold_ms = 120)
    {
        clear_popups();
        const size_t mark = board_mark();
        if (hold_ms == k_full_hold_ms)
            hold_full(key);
        else
            tap(key, hold_ms);
        run_ms(60);
        return {popups(), commands_since(mark)};
    }
    // The start key held until its ring is full, the main shaft and cut
    // keys until their bar is.
    void hold_full(xobj* key)
    {
        win_main_emb_main& w = work();
        if (key == w.btn_emb_start)
            hold(key, [&w] { return w.g_arc_val == HOLD_FULL; });
        else
            hold(key, [&w] { return w.g_bar_val == HOLD_FULL; });
    }
    // The start commands (run forward) the board received after the mark.
    int starts_since(size_t mark)
    {
        const texts c = commands_since(mark);
        return static_cast<int>(std::count_if(
            c.begin(), c.end(), [](const std::string& t) { return t.rfind(k_run_forward, 0) == 0; }));
    }
    void ready()
    {
        report_state(MAC_STATE_READY);
        pass(3);
    }
    // The outline trace begun after the mark is over: the frame sent to its
    // origin last, the machine idle on method 0 again.
    bool trace_over(size_t mark)
    {
        const texts c = commands_since(mark);
        const _MAC_STATE st = g_mac_state.get();
        return !c.empty() && c.back() == "4/0" && !mac_busy(st) && st.emb_method == 0;
    }
    std::string config(const char* caption)
    {
        user_xml* x = user_xml::Inst(e_param_config);
        std::string v = x ? x->get_val(caption, "val") : "";
        if (x)
            user_xml::Release();
        return v;
    }
    void set_config(const char* caption, const std::string& v)
    {
        user_xml* x = user_xml::Inst(e_param_config);
        ASSERT_NE(x, nullptr);
        x->set_val(caption, "val", v);
        x->save();
        user_xml::Release();
    }
};

}  // namespace

TEST_F(WorkPage, EachKeySendsExactlyItsCommands)
{
    win_main_emb_main& w = work();
    const result r = press_key(w.btn_emb);
    EXPECT_EQ(r.popups, texts{"pop 3 60301"}) << "ready asks first";
    EXPECT_EQ(r.commands, texts{"4/11 5"});
    ASSERT_TRUE(until([] { return win_main_emb_main::emb_view == EMB_WIN_EMB; }));
    pass(5);

    struct row {
        xobj* key;
        int hold_ms;
        texts popups, commands;
    } rows[] = {
        {w.btn_speed_add, 120, {}, {"4/14 0"}},
        {w.btn_speed_sub, 120, {}, {"4/14 1"}},
        {w.btn_cut, k_full_hold_ms, {}, {"4/5"}},
        {w.btn_axis_100, k_full_hold_ms, {}, {"4/7 100"}},
        {w.btn_back_origin, 120, {"pop 3 60424"}, {"4/0"}},
        {w.btn_back_offset, 120, {"pop 3 60518"}, {"4/2"}},
        {w.btn_back_stop, 120, {"pop 3 60519"}, {"4/4"}},
        {w.btn_set_offset, 120, {"pop 3 60423"}, {"4/3", "2/3"}},
        {w.btn_dir_move_high, 120, {}, {"4/13"}},
        {w.btn_dir_move_low, 120, {}, {"4/13"}},
    };
    for (const row& c : rows) {
        const result got = press_key(c.key, c.hold_ms);
        EXPECT_EQ(got.popups, c.popups) << c.key->name();
        EXPECT_EQ(got.commands, c.commands) << c.key->name();
    }

    // the settings view
    press_key(w.btn_other);
    ASSERT_EQ(win_main_emb_main::emb_view, EMB_WIN_CHG_SET);
    pass(3);
    EXPECT_FALSE(w.cont_dir_tol->b_show()) << "no jog keys under the settings";
    const uint8_t type = g_mac_state.get().chg_col_type;
    struct row rows_set[] = {
        {w.btn_aa, 120, {}, {"4/10 " + std::to_string((type + 1) % 3)}},
        {w.btn_laser, 120, {}, {"4/22 1"}},
        {w.btn_auto_origin, 120, {"pop 3 60037"}, {"4/15 1"}},
        {w.btn_manu_origin, 120, {"pop 3 60038"}, {"4/15 0"}},
        {w.btn_break_recover, 120, {"pop 3 60305"}, {"4/19"}},
        {w.btn_beep, 120, {}, {}},
    };
    for (const row& c : rows_set) {
        const result got = press_key(c.key, c.hold_ms);
        EXPECT_EQ(got.popups, c.popups) << c.key->name();
        EXPECT_EQ(got.commands, c.commands) << c.key->name();
    }
    press_key(w.btn_other);
    EXPECT_EQ(win_main_emb_main::emb_view, EMB_WIN_EMB) << "back to the view the machine state asks for";
    pass(3);
    EXPECT_TRUE(w.cont_dir_tol->b_show()) << "the jog keys and the jog-speed key come back with it";
    EXPECT_NE(w.btn_dir_move_high->b_show(), w.btn_dir_move_low->b_show());

    const result prep = press_key(w.btn_prep);
    EXPECT_EQ(prep.popups, texts{"pop 3 60300"});
    EXPECT_EQ(prep.commands, texts{"4/11 0"});
    ASSERT_TRUE(until([] { return win_main_emb_main::emb_view == EMB_WIN_PREPARATION; }));
}

TEST_F(WorkPage, AnUnconfirmedQuestionSendsNothing)
{
    ready();
    answer_popups(false);
    const size_t mark = board_mark();
    tap(work().btn_back_origin);
    tap(work().btn_set_offset);
    run_ms(60);
    EXPECT_TRUE(commands_since(mark).empty());
}

// The stop key waits for the machine through the bounded wait: a machine
// that keeps running ends the wait with the error, the key's end command
// still sent. (The board stops after some seconds in any case, so a wait
// without a bound ends too, only without the error.)
TEST_F(WorkPage, TheStopKeyGivesUpWhenTheMachineKeepsRunning)
{
    report_state(MAC_STATE_RUNNING);
    ASSERT_TRUE(until([this] { return work().btn_emb_stop->b_show(); }));
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread stopper([&] {
        std::unique_lock<std::mutex> l(m);
        if (!cv.wait_for(l, std::chrono::seconds(5), [&] { return done; }))
            board.update_status([](qv_sim::sim_status& s) { s.mac_state = MAC_STATE_STOP; });
    });
    clear_popups();
    const size_t mark = board_mark();
    ui_set_clock(fast_clock);
    tap(work().btn_emb_stop);
    run_ms(60);
    ui_set_clock(nullptr);
    {
        std::lock_guard<std::mutex> l(m);
        done = true;
    }
    cv.notify_one();
    stopper.join();
    EXPECT_EQ(popups(), texts{"pop 5 60333"});
    EXPECT_EQ(commands_since(mark), (texts{"9/2", "9/0"}));
}

TEST_F(WorkPage, JogKeysStartOneJogAndStopItOnRelease)
{
    ready();
    win_main_emb_main& w = work();
    size_t mark = board_mark();
    press(w.btn_dir_up->x() + 30, w.btn_dir_up->y() + 29);
    run_ms(60);
    EXPECT_EQ(commands_since(mark), texts{"8/1"});
    EXPECT_EQ(w.dir_factkey, FACT_KEY_UP);
    w.OnPressed(main(), w.btn_dir_left, 0);  // a second jog key while one runs
    run_ms(20);
    EXPECT_EQ(commands_since(mark), texts{"8/1"}) << "ignored";
    release();
    run_ms(60);
    EXPECT_EQ(commands_since(mark), (texts{"8/1", "8/128"})) << "stopped once, on the release";
    EXPECT_EQ(w.dir_factkey, FACT_KEY_NULL);

    mark = board_mark();
    tap(w.btn_dir_bottom);
    EXPECT_EQ(commands_since(mark), (texts{"8/2", "8/128"}));

    report_state(MAC_STATE_RUNNING);
    mark = board_mark();
    tap(w.btn_dir_left);
    w.OnPressed(main(), w.btn_dir_right, 0);
    tap(w.btn_set_offset);
    tap(w.btn_back_origin);
    run_ms(60);
    EXPECT_TRUE(commands_since(mark).empty()) << "nothing while the machine runs";
    EXPECT_EQ(w.dir_factkey, FACT_KEY_NULL);
    EXPECT_EQ(w.btn_dir_left->get_state(), QV_STATE_DISABLE);
}

// The jog's stop waits for the board: the key is already drawn up when it
// goes out, not only after the board has answered it.
TEST_F(WorkPage, AReleasedJogKeyIsDrawnUpBeforeItsStopGoesOut)
{
    ready();
    win_main_emb_main& w = work();
    qvbtn2* key = w.btn_dir_up;
    const std::vector<uint32_t> up = screen_area(key);
    const size_t mark = board_mark();
    press(key->x() + 30, key->y() + 29);
    ASSERT_TRUE(until([&] { return screen_area(key) != up; })) << "the pressed look";
    ASSERT_EQ(commands_since(mark), texts{"8/1"});
    // at the first flush that shows the key up: how many stops the board had
    static std::function<void()> s_on_flush;
    int stops_when_up = -1;
    s_on_flush = [&] {
        if (stops_when_up < 0 && shown_area(key->x(), key->y(), key->w(), key->h()) == up) {
            const texts c = commands_since(mark);
            stops_when_up = (int)std::count(c.begin(), c.end(), "8/128");
        }
    };
    qv_fbdev_set_last_flush_hook([] { s_on_flush(); });
    release();
    ASSERT_TRUE(until([&] { return stops_when_up >= 0 && commands_since(mark).size() == 2; }));
    qv_fbdev_set_last_flush_hook(qv_app::last_flush_marks);
    s_on_flush = nullptr;
    EXPECT_EQ(stops_when_up, 0);
    EXPECT_EQ(commands_since(mark), (texts{"8/1", "8/128"}));
    EXPECT_EQ(w.dir_factkey, FACT_KEY_NULL);
}

// The colour change type's command waits for the board too: the type asked
// for is on the key when it goes out.
TEST_F(WorkPage, TheChangeTypeAskedForIsDrawnBeforeItsCommandGoesOut)
{
    ready();
    win_main_emb_main& w = work();
    press_key(w.btn_other);
    ASSERT_EQ(win_main_emb_main::emb_view, EMB_WIN_CHG_SET);
    pass(3);
    const uint8_t type = g_mac_state.get().chg_col_type;
    const std::string before = w.btn_aa->txt();
    const std::vector<uint32_t> old_look = screen_area(w.btn_aa);
    const size_t mark = board_mark();
    // at the first flush after the key took its new words: the commands the board had
    static std::function<void()> s_on_flush;
    int commands_when_drawn = -1;
    s_on_flush = [&] {
        if (commands_when_drawn < 0 && w.btn_aa->txt() != before &&
            shown_area(w.btn_aa->x(), w.btn_aa->y(), w.btn_aa->w(), w.btn_aa->h()) != old_look)
            commands_when_drawn = (int)commands_since(mark).size();
    };
    qv_fbdev_set_last_flush_hook([] { s_on_flush(); });
    press_key(w.btn_aa);
    ASSERT_TRUE(until([&] { return commands_when_drawn >= 0 && commands_since(mark).size() == 1; }));
    qv_fbdev_set_last_flush_hook(qv_app::last_flush_marks);
    s_on_flush = nullptr;
    EXPECT_EQ(commands_when_drawn, 0);
    EXPECT_EQ(commands_since(mark), texts{"4/10 " + std::to_string((type + 1) % 3)});
    ASSERT_TRUE(until([&] { return g_mac_state.get().chg_col_type == (type + 1) % 3; }));
    pass(3);
    EXPECT_NE(w.btn_aa->txt(), before) << "the board's new type stays on the key";
}

TEST_F(WorkPage, TheFrameFieldsFollowTheBoardWhileAJogRuns)
{
    ready();
    win_main_emb_main& w = work();
    xtxt* px = widget<xtxt>("txt_px");
    xtxt* py = widget<xtxt>("txt_py");
    ASSERT_TRUE(px && py);
    EXPECT_EQ(px->txt(), "-69.0");
    const size_t mark = board_mark();
    press(w.btn_dir_right->x() + 30, w.btn_dir_right->y() + 29);
    ASSERT_TRUE(until([&] { return g_mac_state.get().abs_frame_x > panel_test::k_frame_x + 50; }))
        << "the board moves the frame while the key is held";
    ASSERT_TRUE(until([&] { return px->txt() != "-69.0"; })) << "and the field follows it";
    release();
    ASSERT_TRUE(until([&] { return commands_since(mark) == texts{"8/4", "8/128"}; }));
    const qv_sim::sim_status at_rest = board.status();
    ASSERT_TRUE(until([&] { return px->txt() == format_len_01mm(at_rest.abs_frame_x, 0, false); }))
        << "the field shows where the frame stopped";
    EXPECT_EQ(py->txt(), "0.0") << "a move to the right leaves y alone";
}

TEST_F(WorkPage, AJogStopsOnceWhenItsKeyLosesFocusBeforeTheRelease)
{
    ready();
    win_main_emb_main& w = work();
    const size_t mark = board_mark();
    press(w.btn_dir_right->x() + 30, w.btn_dir_right->y() + 29);
    run_ms(60);
    ASSERT_EQ(w.dir_factkey, FACT_KEY_RIGHT);
    lv_event_send(w.btn_dir_right->lv_obj(), LV_EVENT_DEFOCUSED, nullptr);
    run_ms(20);
    EXPECT_EQ(commands_since(mark), (texts{"8/4", "8/128"})) << "stopped at the loss of focus";
    EXPECT_EQ(w.dir_factkey, FACT_KEY_NULL);
    release();
    run_ms(60);
    EXPECT_EQ(commands_since(mark), (texts{"8/4", "8/128"})) << "the release after it stops nothing more";
}

TEST_F(WorkPage, HoldKeysActOnlyWhenTheHoldIsFull)
{
    ready();
    win_main_emb_main& w = work();
    ASSERT_TRUE(capacitive_panel());
    ASSERT_TRUE(w.btn_emb_start->b_show());
    size_t mark = board_mark();
    tap(w.btn_cut, k_short_hold_ms);
    EXPECT_TRUE(commands_since(mark).empty());
    EXPECT_EQ(w.g_bar_val, 0);
    EXPECT_TRUE(lv_obj_has_flag(win_main_emb_main::cut_bar, LV_OBJ_FLAG_HIDDEN));

    mark = board_mark();
    tap(w.btn_emb_start, k_short_hold_ms);
    run_ms(60);
    EXPECT_EQ(starts_since(mark), 0) << "released too early";
    EXPECT_EQ(w.g_arc_val, 0);
    EXPECT_EQ(lv_arc_get_value(win_main_emb_main::emb_arc), 0);
    hold_full(w.btn_emb_start);
    run_ms(60);
    EXPECT_EQ(starts_since(mark), 1) << "a full hold starts, once";
    EXPECT_EQ(w.g_arc_val, 0) << "and the arc starts again";
}

// The hold steps on the user interface's clock: without time passing no
// pass fills it, however many run; one step time a pass fills it in 100.
TEST_F(WorkPage, AHoldFillsByTheClockNotByPasses)
{
    ready();
    win_main_emb_main& w = work();
    ASSERT_TRUE(capacitive_panel());
    static unsigned s_now;
    s_now = ui_ms();
    ui_set_clock([] { return s_now; });
    struct {
        qvbtn2* key;
        const uint8_t* value;
        unsigned step_ms;
    } cases[] = {
        // the cut first: the full start ring starts the machine, and a running
        // machine takes no cut hold
        {w.btn_cut, &w.g_bar_val, HOLD_BAR_STEP_MS},
        {w.btn_emb_start, &w.g_arc_val, HOLD_START_STEP_MS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key->name());
        press(c.key->x() + c.key->w() / 2, c.key->y() + c.key->h() / 2);
        pass(300);
        EXPECT_EQ(int(*c.value), 0) << "no step while the clock stands";
        for (int i = 0; i < HOLD_FULL - 1; i++) {
            s_now += c.step_ms;
            pass(1);
        }
        EXPECT_EQ(int(*c.value), HOLD_FULL - 1) << "one step a pass";
        s_now += c.step_ms - 1;
        pass(5);
        EXPECT_EQ(int(*c.value), HOLD_FULL - 1) << "not before its step time";
        s_now += 1;
        pass(1);
        EXPECT_EQ(int(*c.value), HOLD_FULL);
        release();
        run_ms(60);
    }
    ui_set_clock(nullptr);
}

TEST_F(WorkPage, TheBrightnessSliderSetsTheBacklight)
{
    ready();
    tap(work().btn_other);
    ASSERT_EQ(win_main_emb_main::emb_view, EMB_WIN_CHG_SET);
    struct {
        int value, level;
    } cases[] = {{0, 50}, {1, 51}, {99, 100}, {100, 100}, {50, 75}};
    for (const auto& c : cases) {
        lv_slider_set_value(work().slider, c.value, LV_ANIM_OFF);
        pass(2);
        EXPECT_EQ(backlight_level_written(), c.level) << c.value;
        EXPECT_EQ(config("屏幕亮度"), std::to_string(c.value)) << "saved";
    }
    // a stored value outside 0..100 is clamped before it is applied
    for (const auto& c : {std::make_pair("250", 100), std::make_pair("-20", 50), std::make_pair("abc", 50)}) {
        set_config("屏幕亮度", c.first);
        app->show_win("win_main");
        EXPECT_EQ(backlight_level_written(), c.second) << c.first;
    }
}

TEST_F(WorkPage, KeySoundAndWifiFollowTheirSettings)
{
    ready();
    tap(work().btn_other);
    const bool was_on = config("按键音") == "on";
    tap(work().btn_beep);
    EXPECT_EQ(config("按键音"), was_on ? "off" : "on");
    EXPECT_EQ(g.b_btn_voice, !was_on);
    EXPECT_EQ(work().img_beep_open->b_show(), !was_on);
    tap(work().btn_beep);
    EXPECT_EQ(config("按键音"), was_on ? "on" : "off");

    // the Wi-Fi key follows the setting the Wi-Fi window keeps and asks that window to switch
    for (const char* v : {"off", "on"}) {
        set_config("wifi开关", v);
        tap(work().btn_other);
        tap(work().btn_other);
        ASSERT_EQ(win_main_emb_main::emb_view, EMB_WIN_CHG_SET);
        const bool on = std::string(v) == "on";
        EXPECT_EQ(work().img_wifi_open->b_show(), on) << v;
        EXPECT_EQ(work().img_wifi_close->b_show(), !on) << v;
        const size_t mark = board_mark();
        tap(work().btn_wifi);
        EXPECT_EQ(work().img_wifi_open->b_show(), !on) << v;
        EXPECT_EQ(work().img_wifi_close->b_show(), on) << v;
        EXPECT_EQ(work().btn_wifi->get_state(), on ? QV_STATE_DEFAULT : QV_STATE_PRESSED) << v;
        EXPECT_EQ(config("wifi开关"), v) << "written by the Wi-Fi window, not here";
        EXPECT_TRUE(commands_since(mark).empty());
    }
}

TEST_F(WorkPage, LeavingOutlineModeForPreparationGoesBackToTheNormalMethod)
{
    ready();
    struct {
        uint8_t method;
        texts steps;
    } cases[] = {{0, {}}, {1, {"4/12", "4/12"}}};
    for (const auto& c : cases) {
        report(
            [&](qv_sim::sim_status& s) {
                s.mac_state = MAC_STATE_READY;
                s.if_special = 1;
                s.emb_method = c.method;
            },
            [&](const _MAC_STATE& st) {
                return st.mac_state == MAC_STATE_READY && st.if_special == 1 && st.emb_method == c.method;
            });
        ASSERT_TRUE(until([this] { return work().btn_prep->get_state() == QV_STATE_DEFAULT; }));
        const size_t mark = board_mark();
        tap(work().btn_prep);
        ASSERT_TRUE(until([] { return g_mac_state.get().mac_state == MAC_STATE_PREPARE; }));
        texts got = commands_since(mark);
        const texts head(got.begin(), got.begin() + std::min(got.size(), c.steps.size() + 1));
        texts want = c.steps;
        want.push_back("4/18 0");
        EXPECT_EQ(head, want) << "method " << int(c.method);
        EXPECT_EQ(got.back(), "4/11 0");
        EXPECT_EQ(g_mac_state.get().emb_method, 0) << "the title keys are not left locked in preparation";
        EXPECT_FALSE(Outline_IsEnabled());
    }
}

TEST_F(WorkPage, PageKeysAskForTheirPagesAndNoDesignIsNoticed)
{
    win_main_emb_main& w = work();
    ASSERT_EQ(win_main_emb_main::emb_view, EMB_WIN_PREPARATION);
    struct row {
        xobj* key;
        bool ready;  // the embroidery view (else preparation)
        ENUM_SUB_VIEW page;
    } rows[] = {
        {w.btn_enter_edit_pattern, false, VIEW_EMB_DESIGN}, {w.btn_enter_select_frame, false, VIEW_EMB_FRAME},
        {w.btn_enter_edit_color, false, VIEW_EMB_COLORS},   {w.btn_enter_manual_color, true, VIEW_CHG_NEEDLE},
        {w.btn_enter_emb_color, true, VIEW_EMB_COLORS},
    };
    for (const row& r : rows) {
        if (r.ready)
            ready();
        const size_t mark = board_mark();
        tap(r.key);
        EXPECT_EQ(win_main_base::sub_view, r.page) << r.key->name();
        EXPECT_TRUE(commands_since(mark).empty()) << r.key->name();
        win_main_base::sub_view = VIEW_EMB_MAIN;
        pass(3);
    }
    EXPECT_EQ(win_main_emb_frame::frame_view, 1) << "the frame key opens the frame list";

    report_state(MAC_STATE_RUNNING);
    pass(3);
    tap(w.btn_enter_manual_color);
    EXPECT_EQ(win_main_base::sub_view, VIEW_EMB_MAIN) << "no needle change while the machine runs";

    // without a design the design and colour keys and the ready key only say so
    report_state(MAC_STATE_PREPARE);
    app->show_win("win_main");  // the view follows the machine state when the page is shown
    ASSERT_EQ(win_main_emb_main::emb_view, EMB_WIN_PREPARATION);
    pass(3);
    const uint32_t mem_no = g_emb_info.emb_base.mem_No;
    g_emb_info.emb_base.mem_No = 0;
    for (xobj* key : {static_cast<xobj*>(w.btn_enter_edit_pattern),
                      static_cast<xobj*>(w.btn_enter_edit_color), static_cast<xobj*>(w.btn_emb)}) {
        const result r = press_key(key);
        EXPECT_EQ(r.popups, texts{"pop 6 60421"}) << key->name();
        EXPECT_TRUE(r.commands.empty()) << key->name();
        EXPECT_EQ(win_main_base::sub_view, VIEW_EMB_MAIN) << key->name();
        ASSERT_TRUE(until([] { return !app->has_blocking_pop(); })) << "the notice closes itself";
    }
    g_emb_info.emb_base.mem_No = mem_no;
}

TEST_F(WorkPage, TheOutlineKeyTogglesOutlineModeAndTheTraceTravelsItThenReturnsToOrigin)
{
    ready();
    win_main_emb_main& w = work();
    const result on = press_key(w.btn_conver);
    ASSERT_GE(on.commands.size(), 2u);
    EXPECT_EQ(texts(on.commands.begin(), on.commands.begin() + 2), (texts{"4/11 5", "4/18 2"}));
    EXPECT_TRUE(on.popups.empty());
    ASSERT_TRUE(Outline_IsEnabled());
    EXPECT_EQ(w.img_mult_conver_emb->get_img_id(), 0);
    EXPECT_EQ(w.img_mult_conver_special->get_img_id(), 1);
    EXPECT_EQ(w.btn_enter_emb_color->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(w.btn_emb_quick->get_state(), QV_STATE_DISABLE);
    ASSERT_TRUE(until([] { return g_mac_state.get().if_special != 0; }));

    // the trace: the method stepped to 2, the frame travels without sewing
    // and, at the travel's end, the method back to 0 and the frame to its origin
    // (the outline is short: the travel may be over before a pass of the
    // test sees the machine busy, so the test waits for its end and reads
    // the commands in their order)
    board.set_sew_speed(2000);
    const uint32_t travelled = board.sew_result().words_sewn;
    size_t mark = board_mark();
    tap(w.btn_emb_circle);
    ASSERT_TRUE(until([&] { return trace_over(mark); }, 20000));
    texts sent = commands_since(mark);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(texts(sent.begin(), sent.begin() + 2), (texts{"4/12", "4/12"})) << "the method stepped to 2";
    const auto run = std::find(sent.begin(), sent.end(), "9/1");
    ASSERT_NE(run, sent.end()) << "the travel started";
    ASSERT_NE(run + 1, sent.end());
    EXPECT_EQ(*(run + 1), "9/0");
    EXPECT_EQ(texts(sent.end() - 2, sent.end()), (texts{"4/12", "4/0"})) << "method 0, then the origin";
    EXPECT_GT(board.sew_result().words_sewn, travelled) << "the frame travelled the outline";
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "4/0"), 1) << "the origin once";
    pass(3);
    EXPECT_EQ(w.btn_enter_emb_color->get_state(), QV_STATE_DISABLE)
        << "still in outline mode after the travel";
    EXPECT_EQ(w.btn_emb_quick->get_state(), QV_STATE_DISABLE);

    const result off = press_key(w.btn_conver);
    ASSERT_FALSE(off.commands.empty());
    EXPECT_EQ(off.commands.front(), "4/18 0");
    EXPECT_FALSE(Outline_IsEnabled());
    EXPECT_EQ(w.img_mult_conver_emb->get_img_id(), 1);
    EXPECT_EQ(w.img_mult_conver_special->get_img_id(), 0);
    EXPECT_EQ(w.btn_enter_emb_color->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(w.btn_emb_quick->get_state(), QV_STATE_DEFAULT);
}

// The outline key's mode and the keys a moving frame locks are on screen
// before the board's waits; a trace the board does not start frees the keys.
TEST_F(WorkPage, OutlineModeAndTheTraceAreDrawnBeforeTheBoardIsAsked)
{
    ready();
    win_main_emb_main& w = work();
    // at the first flush that shows the watched area changed: the commands the board had
    static std::function<void()> s_on_flush;
    struct hook {
        hook()
        {
            qv_fbdev_set_last_flush_hook([] {
                if (s_on_flush)
                    s_on_flush();
            });
        }
        ~hook()
        {
            qv_fbdev_set_last_flush_hook(qv_app::last_flush_marks);
            s_on_flush = nullptr;
        }
    } restored_at_the_end;
    int commands_when_drawn = -1;
    size_t mark = 0;
    // o drawn anew once drawn(): not the key's pressed look
    const auto watch = [&](const xobj* o, std::function<bool()> drawn) {
        commands_when_drawn = -1;
        mark = board_mark();
        const std::vector<uint32_t> before = screen_area(o);
        s_on_flush = [&, o, before, drawn] {
            if (commands_when_drawn < 0 && drawn() && shown_area(o->x(), o->y(), o->w(), o->h()) != before)
                commands_when_drawn = (int)commands_since(mark).size();
        };
    };

    watch(w.img_mult_conver_special, [&] { return w.img_mult_conver_special->get_img_id() == 1; });
    tap(w.btn_conver);
    ASSERT_TRUE(until([&] { return commands_when_drawn >= 0 && g_mac_state.get().if_special != 0; }));
    EXPECT_EQ(commands_when_drawn, 0) << "outline mode drawn first";
    EXPECT_EQ(commands_since(mark).front(), "4/11 5");

    board.set_sew_speed(2000);
    watch(w.btn_dir_up, [&] { return w.btn_dir_up->get_state() == QV_STATE_DISABLE; });
    tap(w.btn_emb_circle);
    ASSERT_TRUE(until([&] { return commands_when_drawn >= 0 && !commands_since(mark).empty(); }));
    EXPECT_EQ(commands_when_drawn, 0) << "the jog keys locked first";
    ASSERT_TRUE(until([&] { return trace_over(mark); }, 20000));

    // a finished design is not travelled: the run is taken but nothing moves
    report_state(MAC_STATE_FINISHED);
    pass(3);
    mark = board_mark();
    tap(w.btn_emb_circle);
    ASSERT_TRUE(until([&] {
        const texts c = commands_since(mark);
        return std::find(c.begin(), c.end(), "9/0") != c.end();
    }));
    pass(3);
    EXPECT_FALSE(mac_busy(g_mac_state.get()));
    EXPECT_EQ(w.btn_dir_up->get_state(), QV_STATE_DEFAULT) << "the keys free again";
    EXPECT_EQ(w.btn_conver->get_state(), QV_STATE_DEFAULT);
}

namespace
{

class WorkPageAllWindows : public WorkPage
{
protected:
    panel_test::options wants() const override { return {true, true}; }
};

// The overlay shown over the window, noted and closed as an operator would.
std::string s_overlay_seen;
void close_overlay(lv_timer_t*)
{
    if (app && app->m_p_inf_top) {
        s_overlay_seen = app->m_p_inf_top->name;
        top::b_exit_top = true;
    }
}

}  // namespace

TEST_F(WorkPageAllWindows, OutsideOutlineModeTheTraceKeyOpensTheTraceOverlay)
{
    ready();
    ASSERT_FALSE(Outline_IsEnabled());
    s_overlay_seen.clear();
    lv_timer_t* t = lv_timer_create(close_overlay, 50, nullptr);
    const size_t mark = board_mark();
    tap(work().btn_emb_circle);
    run_ms(100);
    lv_timer_del(t);
    EXPECT_EQ(s_overlay_seen, "top_trace");
    EXPECT_EQ(app->m_p_inf_top, nullptr) << "closed again";
    EXPECT_TRUE(commands_since(mark).empty()) << "the overlay alone sends nothing";

    report_state(MAC_STATE_RUNNING);
    s_overlay_seen.clear();
    t = lv_timer_create(close_overlay, 50, nullptr);
    tap(work().btn_emb_circle);
    run_ms(100);
    lv_timer_del(t);
    EXPECT_EQ(s_overlay_seen, "") << "not while the machine runs";
}

TEST_F(WorkPage, TheQuickKeyStepsTheMethodToTheFloatAndOpensTheQuickPage)
{
    ready();
    const result r = press_key(work().btn_emb_quick);
    EXPECT_EQ(r.commands, texts{"4/12"}) << "from the normal method one step";
    EXPECT_EQ(g_mac_state.get().emb_method, 1);
    EXPECT_EQ(win_main_base::sub_view, VIEW_EMB_QUICK);
}

// The machine's start key held while the board sews: the panel tells the
// board in every main-loop pass (9/1), the board sews on and the design
// keeps streaming; letting go sends the end of the key action (9/0).
TEST_F(WorkPage, TheMachinesStartKeyHeldWhileSewingTellsTheBoardInEveryPass)
{
    board.set_sew_speed(300);
    ready();
    hold_full(work().btn_emb_start);
    ASSERT_TRUE(until([] { return g_mac_state.get().mac_state == MAC_STATE_RUNNING; }));
    const size_t mark = board_mark();
    const uint32_t at = g_mac_state.get().cur_stitch;
    auto runs_since = [this](size_t from) {
        const texts c = commands_since(from);
        return std::count(c.begin(), c.end(), k_run_forward);
    };
    board.update_status([](qv_sim::sim_status& s) { s.test_input |= 0x100; });
    ASSERT_TRUE(until([&] { return runs_since(mark) >= 5; })) << "9/1 pass after pass while held";
    ASSERT_TRUE(until([&] { return g_mac_state.get().cur_stitch > at + 300; })) << "the board sews on";
    EXPECT_EQ(g_mac_state.get().mac_state, MAC_STATE_RUNNING);
    const size_t held = board_mark();
    board.update_status([](qv_sim::sim_status& s) { s.test_input &= static_cast<uint16_t>(~0x100); });
    ASSERT_TRUE(until([&] {
        const texts c = commands_since(held);
        return std::find(c.begin(), c.end(), "9/0") != c.end();
    })) << "the release ends the key action";
    const size_t released = board_mark();
    pass(20);
    EXPECT_EQ(runs_since(released), 0) << "nothing more once let go";
    const qv_sim::sew_report r = board.sew_result();
    EXPECT_EQ(r.mismatches, 0u);
    EXPECT_EQ(r.unrequested, 0u);
}

TEST_F(WorkPage, TheStopKeyStopsTheRunAndWaitsUntilTheMachineStands)
{
    board.set_sew_speed(20);
    ready();
    win_main_emb_main& w = work();
    hold_full(w.btn_emb_start);
    ASSERT_TRUE(until([] { return g_mac_state.get().mac_state == MAC_STATE_RUNNING; }));
    ASSERT_TRUE(until([&] { return w.btn_emb_stop->b_show(); }));
    const size_t mark = board_mark();
    tap(w.btn_emb_stop);
    const texts sent = commands_since(mark);
    texts runs;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(runs),
                 [](const std::string& t) { return t.rfind("9/", 0) == 0; });
    EXPECT_EQ(runs, (texts{"9/2", "9/0"}));
    EXPECT_EQ(g_mac_state.get().mac_state, MAC_STATE_STOP) << "the key returns once the machine stands";
    pass(3);
    EXPECT_TRUE(w.btn_emb_start->b_show());
    EXPECT_FALSE(w.btn_emb_stop->b_show());
}

TEST_F(WorkPage, TheScreenCalibrationKeyDoesNothingOnTheCapacitivePanel)
{
    ready();
    tap(work().btn_other);
    ASSERT_EQ(win_main_emb_main::emb_view, EMB_WIN_CHG_SET);
    ASSERT_TRUE(capacitive_panel());
    const result r = press_key(work().btn_screen_adjust);
    EXPECT_TRUE(r.popups.empty()) << "no calibration question";
    EXPECT_TRUE(r.commands.empty());
    EXPECT_EQ(win_main_emb_main::emb_view, EMB_WIN_CHG_SET);
}
