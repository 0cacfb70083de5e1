// The test windows over the simulated board: the input test's sensor
// texts, its frame moves while an arrow is held and their stops, the tabs
// the input test handles for all four windows; the output tests; the axis
// test's motors, shaft speeds, encoder and angles; the needle test's keys,
// marker and lights.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lv_ctl/xbtn_img.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_set_test_axis.h"
#include "qv_win/win_set_test_input.h"
#include "qv_win/win_set_test_nose.h"
#include "qv_win/win_set_test_output.h"
#include "tests/qv_win/param_env.h"
#include "uilt/busy_hook.h"

namespace
{

typedef std::vector<std::string> texts;

// The four windows are loaded together because they act on each other: the input test handles the
// tabs for all of them, and leaving a window can send a command. Tests take mark() as a position
// in the board's command list, act, call run() and compare what cmds_since() finds from there on.
class TestWindows : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        m_stitchnumber = g_emb_param.stitchnumber;
        // The parameter holds the needle count less one: 11 for twelve needles, 3 for four.
        g_emb_param.stitchnumber = needles() - 1;  // the lights are made for the needles at start-up
        m_stitch_num = g_stitch_num;
        // Zeroed so that a needle number left by another test is not taken for one of this test.
        g_stitch_num = 0;
        load_windows({"win_set_test_input", "win_set_test_output", "win_set_test_axis", "win_set_test_nose"});
        in = static_cast<win_set_test_input*>(m_app->get_win("win_set_test_input"));
        out = static_cast<win_set_test_output*>(m_app->get_win("win_set_test_output"));
        axis = static_cast<win_set_test_axis*>(m_app->get_win("win_set_test_axis"));
        nose = static_cast<win_set_test_nose*>(m_app->get_win("win_set_test_nose"));
        ASSERT_TRUE(in && out && axis && nose);
        EXPECT_EQ(log_count("settings window: no widget"), 0)
            << "every name of the windows is in their layouts";
    }
    // GoogleTest calls TearDown even after a fatal failure in SetUp. Both globals are saved there
    // before its first assertion, so the values put back here are the real ones.
    void TearDown() override
    {
        g_emb_param.stitchnumber = m_stitchnumber;
        g_stitch_num = m_stitch_num;
        param_env::TearDown();
    }
    // The count at the time the windows are loaded fixes the number of lights. Changing
    // g_emb_param.stitchnumber later alters which keys show, but makes no new lights.
    virtual int needles() const { return 12; }
    void open(const char* window)
    {
        m_app->show_win(window);
        run();
        // A failed ASSERT returns from this helper only; the test that called it carries on with
        // the failure recorded.
        ASSERT_EQ(current(), window);
    }
    std::string current() const
    {
        return m_app->get_cur_win_inf() ? m_app->get_cur_win_inf()->name : std::string();
    }
    // A finger held on the widget's centre, and lifted.
    void press(xobj* w)
    {
        act([this, w] {
            // The point is set ahead of the press and within the same act, so the press is not
            // seen at the previous position.
            m_ptr.point = {static_cast<lv_coord_t>(w->x() + w->w() / 2),
                           static_cast<lv_coord_t>(w->y() + w->h() / 2)};
            m_ptr.pressed = true;
        });
        wait_passes(14);
    }
    void lift()
    {
        // The point stays where the press left it, so the release comes at the same spot even if
        // another window has been shown in between.
        act([this] { m_ptr.pressed = false; });
        wait_passes(14);
    }
    // The board reports a changed status, published by the link.
    void report(const std::function<void(qv_sim::sim_status&)>& change,
                const std::function<bool(const _MAC_STATE&)>& arrived)
    {
        ASSERT_TRUE(board_sets(change, arrived));
        // Gives the windows a chance to act on the new status before the caller checks them.
        run();
    }
    void report_state(uint8_t state)
    {
        report([state](qv_sim::sim_status& s) { s.mac_state = state; },
               [state](const _MAC_STATE& st) { return st.mac_state == state; });
    }
    // The commands since the mark as "cls/sub" or "cls/sub=value" (the
    // data's first byte, or its first two bytes little-endian for two).
    texts cmds_since(size_t mark)
    {
        texts got;
        const std::vector<qv_sim::sim_frame> all = board.commands();
        // The mark is an index into the full command list; one equal to the list's size gives an
        // empty result.
        for (size_t i = mark; i < all.size(); i++) {
            // Data of any other length adds nothing, so such a command appears as its two numbers
            // alone. For two bytes the shift binds tighter than the or: 14 and 1 give 14 | (1 <<
            // 8) = 270.
            std::string s = std::to_string(all[i].cmd1) + "/" + std::to_string(all[i].cmd2);
            if (all[i].data.size() == 1)
                s += "=" + std::to_string(all[i].data[0]);
            else if (all[i].data.size() == 2)
                s += "=" + std::to_string(all[i].data[0] | all[i].data[1] << 8);
            got.push_back(s);
        }
        return got;
    }
    // A null widget yields a text that no test expects, so a missing one fails a comparison
    // instead of crashing the run.
    std::string text_of(xtxt* t) const { return t ? t->txt() : "<none>"; }

    win_set_test_input* in = nullptr;
    win_set_test_output* out = nullptr;
    win_set_test_axis* axis = nullptr;
    win_set_test_nose* nose = nullptr;

private:
    uint16_t m_stitchnumber = 0;
    uint8_t m_stitch_num = 0;
};

// ---- the input test ------------------------------------------------------------------------

TEST_F(TestWindows, EachSensorBitShowsOnItsOwnText)
{
    open("win_set_test_input");
    const std::string set = app_test::english(TEXT_INPUT_SET), clear = app_test::english(TEXT_INPUT_CLEAR);
    // If the set text were empty, a widget that was never filled in would pass for one that shows
    // its sensor set.
    ASSERT_FALSE(set.empty());
    // The order counts: shown in the table below is an index into this array. Bit 7 belongs to
    // index 6, because bit 6 has no text.
    xtxt* win_set_test_input::*all[] = {&win_set_test_input::txt_xp_limit, &win_set_test_input::txt_xn_limit,
                                        &win_set_test_input::txt_yp_limit, &win_set_test_input::txt_yn_limit,
                                        &win_set_test_input::txt_hook,     &win_set_test_input::txt_trim,
                                        &win_set_test_input::txt_grating};
    const struct {
        uint16_t word;
        int shown;  // the text of all[] that shows the bit set, -1 none
    } cases[] = {
        {0x01, 0},    {0x02, 1}, {0x04, 2}, {0x08, 3},
        {0x10, 4},    {0x20, 5}, {0x80, 6}, {0x40, -1},  // bit 6 is no sensor
        {0xFF00, -1},                                    // nor the upper byte
    };
    // All seven texts are checked for each word, so a text must also go back when its bit does:
    // after 0x01, the word 0x02 has to clear the first text and set the second.
    for (const auto& c : cases) {
        SCOPED_TRACE("input word " + std::to_string(c.word));
        report([&](qv_sim::sim_status& s) { s.test_input = c.word; },
               [&](const _MAC_STATE& st) { return st.test_input == c.word; });
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(text_of(in->*all[i]), i == c.shown ? set : clear) << (in->*all[i])->name();
    }
    // shown again, the texts come from the board's word at once
    report([](qv_sim::sim_status& s) { s.test_input = 0x30; },
           [](const _MAC_STATE& st) { return st.test_input == 0x30; });
    // 0x30 is 0x10 and 0x20 together, the hook and trim bits. The word stays the same while the
    // window is left and shown again, so no change of it can prompt the refresh.
    open("win_set_test_output");
    open("win_set_test_input");
    EXPECT_EQ(text_of(in->txt_hook), set);
    EXPECT_EQ(text_of(in->txt_trim), set);
    EXPECT_EQ(text_of(in->txt_xp_limit), clear);
}

TEST_F(TestWindows, AHeldArrowMovesTheFrameUntilItIsReleased)
{
    open("win_set_test_input");
    size_t m = mark();
    press(in->btn_dir_up);
    run();
    EXPECT_EQ(cmds_since(m), texts{"8/1"});
    EXPECT_EQ(in->m_dir_factkey, TEST_FACT_KEY_UP);
    // The simulated pointer has a single point, so the second arrow is handed straight to the
    // handler. It must send no move of its own while the first one is under way.
    in->OnPressed(in->btn_dir_left, 0);  // another arrow while one moves
    lift();
    run();
    EXPECT_EQ(cmds_since(m), (texts{"8/1", "8/128"})) << "one stop, on the release";
    EXPECT_EQ(in->m_dir_factkey, TEST_FACT_KEY_NULL);
    // each arrow its own direction
    const struct {
        qvbtn2* win_set_test_input::*key;
        const char* cmd;
    } arrows[] = {{&win_set_test_input::btn_dir_bottom, "8/2"},
                  {&win_set_test_input::btn_dir_left, "8/3"},
                  {&win_set_test_input::btn_dir_right, "8/4"}};
    for (const auto& a : arrows) {
        m = mark();
        // A tap both presses and releases, so each arrow gives its move followed by one stop.
        tap(in->*a.key);
        run();
        EXPECT_EQ(cmds_since(m), (texts{a.cmd, "8/128"}));
    }
    // showing the window stops nothing; hiding it stops a move once
    m = mark();
    open("win_set_test_input");
    EXPECT_TRUE(cmds_since(m).empty());
    // The finger is still down when the window goes. Hiding sends the stop and clears
    // m_dir_factkey, so the lift that follows finds no move to end and adds no second stop.
    press(in->btn_dir_right);
    call([this] { m_app->show_win("win_set_test_output"); });
    lift();
    run();
    EXPECT_EQ(cmds_since(m), (texts{"8/4", "8/128"}));
    EXPECT_EQ(in->m_dir_factkey, TEST_FACT_KEY_NULL);
}

TEST_F(TestWindows, ABusyMachineStopsTheMoveAndDisablesTheArrows)
{
    open("win_set_test_input");
    size_t m = mark();
    press(in->btn_dir_left);
    run();
    ASSERT_EQ(cmds_since(m), texts{"8/3"});
    // The finger is still on the arrow here, so the stop has to come from the status alone and not
    // from a release.
    report_state(MAC_STATE_RUNNING);
    EXPECT_EQ(cmds_since(m), (texts{"8/3", "8/128"}));
    for (qvbtn2* b : {in->btn_dir_up, in->btn_dir_left, in->btn_dir_right, in->btn_dir_bottom})
        EXPECT_EQ(b->get_state(), QV_STATE_DISABLE) << b->name();
    lift();
    m = mark();
    in->OnPressed(in->btn_dir_up, 0);  // a press that reaches the window all the same
    run();
    EXPECT_TRUE(cmds_since(m).empty()) << "nothing while the machine is busy";
    // The mark is not renewed in this loop or after it, so the final check also shows that the
    // reports of moving and ready sent nothing.
    for (uint8_t st : {MAC_STATE_MOVING, MAC_STATE_READY}) {
        report_state(st);
        EXPECT_EQ(in->btn_dir_up->get_state(), st == MAC_STATE_MOVING ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    }
    tap(in->btn_dir_up);
    run();
    EXPECT_EQ(cmds_since(m), (texts{"8/1", "8/128"}));
}

TEST_F(TestWindows, TheInputTestHandlesTheTabsOfAllFourWindows)
{
    open("win_set_test_input");
    EXPECT_EQ(in->btn_input->get_state(), QV_STATE_DISABLE);
    const struct {
        qvbtn2* win_set_test_input::*tab;
        const char* window;
    } steps[] = {
        {&win_set_test_input::btn_output, "win_set_test_output"},
        {&win_set_test_input::btn_axis, "win_set_test_axis"},
        {&win_set_test_input::btn_nose, "win_set_test_nose"},
        {&win_set_test_input::btn_input, "win_set_test_input"},
    };
    // The tabs are reached through the input test even after the first step has made another
    // window current. The steps form a circle that ends at the input test, and the tab of the
    // current window is disabled each time.
    for (const auto& s : steps) {
        tap(in->*s.tab);  // the tabs shown in whichever window is current
        run();
        EXPECT_EQ(current(), s.window);
        for (qvbtn2* t : {in->btn_input, in->btn_output, in->btn_axis, in->btn_nose})
            EXPECT_EQ(t->get_state(), t == in->*s.tab ? QV_STATE_DISABLE : QV_STATE_DEFAULT) << t->name();
    }
    // shown by name, a window marks its own tab
    open("win_set_test_axis");
    EXPECT_EQ(in->btn_axis->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(in->btn_input->get_state(), QV_STATE_DEFAULT);
    // The braced list needs one element type, hence the casts to the common base. The key then
    // decides which window is shown, since it can be tapped only while its own window is current.
    for (xobj* back : {static_cast<xobj*>(in->btn_return), static_cast<xobj*>(out->btn_return)}) {
        m_app->show_win(back == in->btn_return ? "win_set_test_input" : "win_set_test_output");
        tap(back);
        run();
        EXPECT_EQ(current(), "win_set");
    }
}

// ---- the output test -----------------------------------------------------------------------

TEST_F(TestWindows, EachOutputTestRunsDisabledAndNoneWhileTheMachineIsBusy)
{
    open("win_set_test_output");
    const struct {
        qvbtn2* win_set_test_output::*key;
        const char* cmd;
    } tests[] = {
        {&win_set_test_output::btn_test_hook, "10/0"},  {&win_set_test_output::btn_test_trim, "10/1"},
        {&win_set_test_output::btn_test_push, "10/2"},  {&win_set_test_output::btn_test_lockline, "10/10"},
        {&win_set_test_output::btn_test_lock, "10/25"},
    };
    // The hook below captures nothing and so reaches its data through statics. These keep their
    // values between calls, which is why the list is emptied and the key set again for each
    // output.
    static std::vector<int> s_states;  // the key's state while its command is waited for
    static qvbtn2* s_key = nullptr;
    // The hook runs while a command waits for the board, so it sees the key in the middle of the
    // click, a state that is over once the command is done.
    g_p_pop_gif_repaint = [] { s_states.push_back(s_key ? static_cast<int>(s_key->get_state()) : -1); };
    for (const auto& t : tests) {
        s_states.clear();
        s_key = out->*t.key;
        const size_t m = mark();
        tap(out->*t.key);
        run();
        EXPECT_EQ(cmds_since(m), texts{t.cmd});
        ASSERT_FALSE(s_states.empty()) << t.cmd << " was not waited for";
        // The first state seen is the one that counts: the key has to be disabled before the wait
        // begins, not at some point during it.
        EXPECT_EQ(s_states.front(), QV_STATE_DISABLE) << t.cmd;
        EXPECT_EQ((out->*t.key)->get_state(), QV_STATE_DEFAULT) << t.cmd;
    }
    // The hook is global and would go on recording in later tests.
    g_p_pop_gif_repaint = nullptr;
    for (uint8_t busy : {MAC_STATE_RUNNING, MAC_STATE_MOVING}) {
        report_state(busy);
        EXPECT_EQ(out->btn_test_trim->get_state(), QV_STATE_DISABLE);
        // The keys are disabled in both states and would swallow a tap, so the loop calls the
        // handler directly: it has to refuse by itself as well.
        const size_t m = mark();
        for (const auto& t : tests)
            out->OnClicked(out->*t.key, 0);
        run();
        EXPECT_TRUE(cmds_since(m).empty()) << "no actuator fires while the machine sews or moves";
    }
    report_state(MAC_STATE_STOP);
    EXPECT_EQ(out->btn_test_trim->get_state(), QV_STATE_DEFAULT);
}

// ---- the axis test ---------------------------------------------------------------------------

TEST_F(TestWindows, TheAxisTestStartsWithFullMotorValuesAndTheBoardsReadings)
{
    report(
        [](qv_sim::sim_status& s) {
            s.test_maxis_speed = 700;
            // 0x1FF is 511 and needs nine bits, so the full count and its low byte, 255, give
            // different texts.
            s.test_qep_zero = 0x1FF;
            s.test_qep_line = 2500;
        },
        [](const _MAC_STATE& st) { return st.test_qep_zero == 0x1FF; });
    // These values differ from the expected ones, so the 127 for the X motor and the 0 for the
    // angle can come only from showing the window.
    axis->x_moto_val = 3;
    axis->axis_custom_val = 90;
    open("win_set_test_axis");
    EXPECT_EQ(axis->x_moto_val, 127);
    EXPECT_EQ(axis->y_moto_val, 127);
    EXPECT_EQ(axis->axis_custom_val, 0);
    EXPECT_EQ(text_of(axis->txt_x_motor), "127");
    EXPECT_EQ(text_of(axis->txt_y_motor), "127");
    EXPECT_EQ(axis->txt_axis_custom->txt(), "0");
    EXPECT_EQ(text_of(axis->txt_axis_speed), "700");
    EXPECT_EQ(text_of(axis->txt_qep_zero), "255") << "the zero count's low byte";
    EXPECT_EQ(text_of(axis->txt_qep), "2500");
    // the values stay within 0..127
    tap(axis->btn_x_motor_right);
    run();
    EXPECT_EQ(text_of(axis->txt_x_motor), "127");
    for (int i = 0; i < 3; i++)
        tap(axis->btn_y_motor_left);
    run();
    EXPECT_EQ(text_of(axis->txt_y_motor), "124");
    // Set directly instead of by 127 taps; one more step down must then leave the value at 0 and
    // not wrap round.
    axis->x_moto_val = 0;
    tap(axis->btn_x_motor_left);
    run();
    EXPECT_EQ(axis->x_moto_val, 0);
}

TEST_F(TestWindows, MotorTestsStartWithTheirValueAndBlockTheOthersWhileTheyRun)
{
    open("win_set_test_axis");
    // One step down to 126 makes the value in the command differ from the 127 the window starts
    // with.
    tap(axis->btn_x_motor_left);
    run();
    size_t m = mark();
    tap(axis->btn_x_motor);
    run();
    EXPECT_EQ(cmds_since(m), texts{"10/6=126"});
    // test_mode is 1 for the X motor, 2 for the Y motor and 3 for the shaft test. The other keys
    // are tried only after the board has reported the mode, since that is when they must be
    // refused.
    ASSERT_TRUE(
        board_sets([](qv_sim::sim_status&) {}, [](const _MAC_STATE& st) { return st.test_mode == 1; }));
    m = mark();
    for (qvbtn2* b : {axis->btn_y_motor, axis->btn_axis_speed, axis->btn_qep, axis->btn_axis_100,
                      axis->btn_axis_202, axis->btn_axis_custom})
        tap(b);
    tap(axis->btn_return);
    run();
    EXPECT_TRUE(cmds_since(m).empty()) << "nothing else while the X motor runs";
    EXPECT_EQ(current(), "win_set_test_axis") << "and the window stays";
    for (qvbtn2* b : {axis->btn_y_motor, axis->btn_axis_speed, axis->btn_qep})
        EXPECT_EQ(b->get_state(), QV_STATE_DEFAULT) << b->name() << " enabled again";
    // The key works as a switch: while its own motor runs, a click sends 0 in place of the chosen
    // value.
    tap(axis->btn_x_motor);
    run();
    EXPECT_EQ(cmds_since(m), texts{"10/6=0"});
    ASSERT_TRUE(
        board_sets([](qv_sim::sim_status&) {}, [](const _MAC_STATE& st) { return st.test_mode == 0; }));
    // the Y motor, and leaving the window stops it
    m = mark();
    tap(axis->btn_y_motor);
    run();
    ASSERT_TRUE(
        board_sets([](qv_sim::sim_status&) {}, [](const _MAC_STATE& st) { return st.test_mode == 2; }));
    // The return key was refused while the X motor ran, but a tab does leave the window. The motor
    // is then stopped on the way out, which is the second command below.
    tap(in->btn_input);
    run();
    EXPECT_EQ(current(), "win_set_test_input");
    EXPECT_EQ(cmds_since(m), (texts{"10/7=127", "10/7=0"}));
}

TEST_F(TestWindows, ShaftSpeedStepsAtTheirLimitsAndTheShaftTest)
{
    open("win_set_test_axis");
    // The speed moves between 100 and 1500, so each limit is tried together with its neighbour:
    // 1499 may still go up and 1500 not, 101 may still go down and 100 not. Modes 0 and 3 allow a
    // change; modes 1 and 2, the motor tests, block it well within the limits.
    const struct {
        uint16_t speed;
        uint8_t mode;
        bool right;
        bool sends;
    } cases[] = {
        {1499, 0, true, true}, {1500, 0, true, false}, {100, 0, false, false}, {101, 0, false, true},
        {1499, 3, true, true}, {100, 3, false, false}, {500, 1, true, false},  {500, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " mode " + std::to_string(c.mode));
        report(
            [&](qv_sim::sim_status& s) {
                s.test_maxis_speed = c.speed;
                s.test_mode = c.mode;
            },
            [&](const _MAC_STATE& st) { return st.test_maxis_speed == c.speed && st.test_mode == c.mode; });
        const size_t m = mark();
        tap(c.right ? axis->btn_axis_speed_right : axis->btn_axis_speed_left);
        run();
        // Value 2 asks for a higher speed and 3 for a lower one. The command carries no speed, so
        // the board works out the new one.
        EXPECT_EQ(cmds_since(m), c.sends ? texts{c.right ? "10/8=2" : "10/8=3"} : texts{});
    }
    report(
        [](qv_sim::sim_status& s) {
            s.test_mode = 0;
            s.test_maxis_speed = 600;
        },
        [](const _MAC_STATE& st) { return st.test_mode == 0 && st.test_maxis_speed == 600; });
    size_t m = mark();
    tap(axis->btn_axis_speed);
    run();
    EXPECT_EQ(cmds_since(m), texts{"10/8=1"});
    // the board turns the shaft at its test speed; the window follows
    ASSERT_TRUE(
        board_sets([](qv_sim::sim_status&) {}, [](const _MAC_STATE& st) { return st.test_mode == 3; }));
    run();
    EXPECT_EQ(text_of(axis->txt_axis_speedding), "600");
    // The step shows in the board's answer: 600 becomes 700, and both texts follow from the
    // reported values.
    tap(axis->btn_axis_speed_right);
    run();
    ASSERT_TRUE(board_sets([](qv_sim::sim_status&) {},
                           [](const _MAC_STATE& st) { return st.test_maxis_speeding == 700; }));
    run();
    EXPECT_EQ(text_of(axis->txt_axis_speed), "700");
    EXPECT_EQ(text_of(axis->txt_axis_speedding), "700");
    m = mark();
    // With the shaft turning, the key that sent 1 to start it sends 0 to stop it.
    tap(axis->btn_axis_speed);
    run();
    EXPECT_EQ(cmds_since(m), texts{"10/8=0"});
}

TEST_F(TestWindows, EncoderAndAnglesWithTheChosenAngleFromTheKeypad)
{
    open("win_set_test_axis");
    size_t m = mark();
    tap(axis->btn_qep);
    tap(axis->btn_axis_100);
    tap(axis->btn_axis_202);
    run();
    EXPECT_EQ(cmds_since(m), (texts{"10/9", "4/7=100", "4/7=200"})) << "the 202 key turns to 200";
    ASSERT_TRUE(
        board_sets([](qv_sim::sim_status&) {}, [](const _MAC_STATE& st) { return st.test_qep_line != 0; }));
    run();
    EXPECT_EQ(text_of(axis->txt_qep), "2500");
    EXPECT_EQ(text_of(axis->txt_qep_zero), "1");
    // the chosen angle: typed, held to 0..359, sent; a cancelled entry keeps it
    std::string field;
    // -1 lies outside the expected range, so a limit that was never filled in fails the checks
    // below.
    int min = -1, max = -1;
    tap(axis->txt_axis_custom);
    note_number(&field, &min, &max);
    type("270");
    run();
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 359);
    EXPECT_EQ(axis->txt_axis_custom->txt(), "270");
    // The second entry is cancelled with 270 already in place, so a fall back to the starting 0
    // would be noticed.
    tap(axis->txt_axis_custom);
    cancel_number();
    run();
    EXPECT_EQ(axis->axis_custom_val, 270);
    EXPECT_EQ(axis->txt_axis_custom->txt(), "270");
    m = mark();
    tap(axis->btn_axis_custom);
    run();
    // 270 does not fit in one byte. It goes out as 14 and 1, low byte first, which cmds_since()
    // joins again as 14 + 256.
    EXPECT_EQ(cmds_since(m), texts{"4/7=270"});
}

// ---- the needle test ----------------------------------------------------------------------

TEST_F(TestWindows, TwelveNeedlesShowTwelveKeysAndLightsInTheirPlaces)
{
    // Needles are numbered from 1 and needle n uses index n - 1 of the keys, markers and lights; 0
    // stands for no current needle.
    report([](qv_sim::sim_status& s) { s.cur_needle = 0; },
           [](const _MAC_STATE& st) { return st.cur_needle == 0; });
    size_t m = mark();
    open("win_set_test_nose");
    EXPECT_EQ(cmds_since(m), texts{"10/22=1"});
    EXPECT_EQ(nose->led_count(), 12);
    for (int i = 0; i < NOSE_NEEDLES_MAX; i++) {
        EXPECT_EQ(nose->btn_nose_test[i]->b_show(), i < 12) << i;
        EXPECT_FALSE(nose->img_cul_nose[i]->b_show()) << "no marker without a current needle";
        if (i >= 12) {
            EXPECT_EQ(nose->led[i], nullptr);
            continue;
        }
        ASSERT_NE(nose->led[i], nullptr);
        EXPECT_FALSE(lv_obj_has_flag(nose->led[i], LV_OBJ_FLAG_HIDDEN));
        // The lights stand in rows of five. Light 7 is in column 2 of row 1, so x is 2 * 155 + 85
        // = 395 and y is 1 * 119 + 348 = 467.
        EXPECT_EQ(lv_obj_get_x(nose->led[i]), i % 5 * 155 + 85) << i;
        EXPECT_EQ(lv_obj_get_y(nose->led[i]), i / 5 * 119 + 348) << i;
        EXPECT_EQ(lv_obj_get_width(nose->led[i]), 12);
        // The full value includes the opacity in its top byte, hence the leading FF before the
        // grey.
        EXPECT_EQ(lv_led_get_color(nose->led[i]).full, 0xFFD3D3D3u);
    }
    // needle 3 chosen: the marker moves when the board reports it
    m = mark();
    tap(nose->btn_nose_test[2]);
    run();
    EXPECT_EQ(cmds_since(m), texts{"4/8=3"});
    ASSERT_TRUE(
        board_sets([](qv_sim::sim_status&) {}, [](const _MAC_STATE& st) { return st.cur_needle == 3; }));
    run();
    EXPECT_TRUE(nose->img_cul_nose[2]->b_show());
    EXPECT_EQ(lv_led_get_color(nose->led[2]).full, 0xFFFF0000u) << "check flag clear: red";
    // hidden and shown again: out of the needle test mode and back in
    m = mark();
    open("win_set_test_input");
    // The lights carry the hidden flag themselves, so leaving the window has to set it on each
    // one.
    for (int i = 0; i < 12; i++)
        EXPECT_TRUE(lv_obj_has_flag(nose->led[i], LV_OBJ_FLAG_HIDDEN));
    open("win_set_test_nose");
    EXPECT_EQ(cmds_since(m), (texts{"10/22=0", "10/22=1"}));
    tap(nose->btn_return);
    run();
    EXPECT_EQ(current(), "win_set");
}

// The mode command waits for the board: a switch into the needle test or
// out of it is drawn (within show_win) before the command goes out.
TEST_F(TestWindows, TheNeedleTestModeGoesOutOnceTheSwitchIsDrawn)
{
    open("win_set_test_input");
    size_t m = mark();
    // show_win is called directly because open() also calls run(), which would let the command out
    // before its absence could be checked.
    m_app->show_win("win_set_test_nose");
    EXPECT_TRUE(cmds_since(m).empty()) << "nothing yet when the window is drawn";
    run();
    EXPECT_EQ(cmds_since(m), texts{"10/22=1"});
    m = mark();
    m_app->show_win("win_set_test_input");
    EXPECT_TRUE(cmds_since(m).empty()) << "nothing yet when the input test is drawn";
    run();
    EXPECT_EQ(cmds_since(m), texts{"10/22=0"});
    // in and out before a pass ran: the board is told nothing
    m = mark();
    // Entering and leaving cancel out when no main loop pass comes between them. The board was
    // never put into the mode, so it must not be told to leave it either.
    m_app->show_win("win_set_test_nose");
    m_app->show_win("win_set_test_input");
    run();
    EXPECT_TRUE(cmds_since(m).empty());
    // a needle key clicked before the first paint still finds the board in the mode
    m = mark();
    m_app->show_win("win_set_test_nose");
    // The handler is called before run(), while the mode command is still pending. It has to send
    // the mode ahead of the needle, and the run() that follows must not send the mode a second
    // time.
    nose->OnClicked(nose->btn_nose_test[1], 0);
    run();
    EXPECT_EQ(cmds_since(m), (texts{"10/22=1", "4/8=2"}));
}

TEST_F(TestWindows, TheLightsFollowTheCheckFlagOfTheCurrentNeedle)
{
    // Needle and check flag change in one report, so the window is not shown the new needle with
    // the flag of the one before.
    auto needle = [this](uint8_t n, uint8_t check) {
        report(
            [=](qv_sim::sim_status& s) {
                s.cur_needle = n;
                s.bline_check = check;
            },
            [=](const _MAC_STATE& st) { return st.cur_needle == n && st.bline_check == check; });
    };
    // n counts from 1. The mask drops the opacity byte so that the result can be compared with the
    // NOSE_LED_ colours.
    auto colour = [this](int n) { return lv_led_get_color(nose->led[n - 1]).full & 0xFFFFFF; };
    // Reported before the window is opened, so needle 1 gets its marker and light from the showing
    // and not from a later change.
    needle(1, 1);
    open("win_set_test_nose");
    EXPECT_TRUE(nose->img_cul_nose[0]->b_show());
    run();
    EXPECT_EQ(colour(1), NOSE_LED_CHECK_SET);
    // Green moves on while red gathers. With the flag set, lighting 4 puts out 1; with it clear,
    // lighting 5 and then 6 puts out nothing, so 4 stays green beside two red ones.
    needle(4, 1);
    EXPECT_EQ(colour(4), NOSE_LED_CHECK_SET);
    EXPECT_EQ(colour(1), NOSE_LED_IDLE) << "one green at a time";
    EXPECT_FALSE(nose->img_cul_nose[0]->b_show());
    EXPECT_TRUE(nose->img_cul_nose[3]->b_show());
    needle(5, 0);
    needle(6, 0);
    EXPECT_EQ(colour(5), NOSE_LED_CHECK_CLEAR) << "a red one stays";
    EXPECT_EQ(colour(6), NOSE_LED_CHECK_CLEAR);
    EXPECT_EQ(colour(4), NOSE_LED_CHECK_SET) << "a red light puts out none lit before";
    tap(nose->btn_nose_test[0]);  // a click puts out the light lit last
    needle(6, 0);
    // Without a current needle, the light of the last one, 6, goes out and its marker hides, while
    // 5 was lit earlier and keeps its red.
    needle(0, 0);
    EXPECT_EQ(colour(6), NOSE_LED_IDLE) << "no needle: the last one's light out";
    EXPECT_FALSE(nose->img_cul_nose[5]->b_show());
    EXPECT_EQ(colour(5), NOSE_LED_CHECK_CLEAR);
}

// This head has fewer needles than the window has keys, so a number can have a key and a marker
// and still lie beyond the head.
class FewNeedles : public TestWindows
{
protected:
    int needles() const override { return 4; }
};

TEST_F(FewNeedles, ANeedleBeyondTheHeadReachesNoKeyMarkerOrLight)
{
    report([](qv_sim::sim_status& s) { s.cur_needle = 2; },
           [](const _MAC_STATE& st) { return st.cur_needle == 2; });
    open("win_set_test_nose");
    EXPECT_EQ(nose->led_count(), 4);
    EXPECT_EQ(g_stitch_num, 2);
    // 5 is the first number past the four needles and 200 lies far beyond. No valid needle is
    // reported in between, so needle 2 has to stay current through all four.
    for (uint8_t far : {5, 15, 16, 200}) {
        report([=](qv_sim::sim_status& s) { s.cur_needle = far; },
               [=](const _MAC_STATE& st) { return st.cur_needle == far; });
        for (int i = 0; i < NOSE_NEEDLES_MAX; i++)
            EXPECT_EQ(nose->img_cul_nose[i]->b_show(), i == 1) << "needle " << int(far) << " is ignored";
        EXPECT_EQ(g_stitch_num, 2);
        EXPECT_EQ(nose->m_cur_needle, 2);
    }
    // the needle count raised after start-up: keys for all, lights for the first four
    g_emb_param.stitchnumber = 7;
    // The keys are matched to the needle count when the window is shown, so it has to be left and
    // opened again. The 7 set above means eight needles, and index 7 is the last key shown.
    open("win_set_test_input");
    open("win_set_test_nose");
    EXPECT_TRUE(nose->btn_nose_test[7]->b_show());
    report(
        [](qv_sim::sim_status& s) {
            s.cur_needle = 8;
            s.bline_check = 1;
        },
        [](const _MAC_STATE& st) { return st.cur_needle == 8; });
    // The marker follows the raised count and moves from needle 2 to 8. The lights still number
    // four, so index 7 has none, and g_stitch_num has to stay on needle 2.
    EXPECT_TRUE(nose->img_cul_nose[7]->b_show());
    EXPECT_FALSE(nose->img_cul_nose[1]->b_show());
    EXPECT_EQ(g_stitch_num, 2) << "no light for needle 8";
    const size_t m = mark();
    tap(nose->btn_nose_test[7]);
    run();
    EXPECT_EQ(cmds_since(m), texts{"4/8=8"});
    // lowered: the lights of the needles gone stay out
    g_emb_param.stitchnumber = 1;
    // A parameter of 1 means two needles. Lights 3 and 4 still exist from start-up and must be
    // kept hidden, so light 2, at index 1, is the last one shown.
    open("win_set_test_input");
    open("win_set_test_nose");
    EXPECT_FALSE(lv_obj_has_flag(nose->led[1], LV_OBJ_FLAG_HIDDEN));
    EXPECT_TRUE(lv_obj_has_flag(nose->led[2], LV_OBJ_FLAG_HIDDEN));
    EXPECT_FALSE(nose->btn_nose_test[2]->b_show());
}

}  // namespace
