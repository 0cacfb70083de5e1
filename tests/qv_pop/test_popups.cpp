// The popup framework with the kit's popups: showing by kind, text and
// name, the message box's looks, nesting and the stack's log lines, the
// busy animation over a blocking popup, the toast's second, the progress
// bar's width and the thread-break popup's keys. Taps go through the
// toolkit's pointer and the widget layer's event route; screenshots are
// compared with ref/ (regenerate with LV_UPDATE_REFS=1 and look at them).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/qv_framemove.h"
#include "design/qv_sidecar.h"
#include "design/qv_workdesign.h"
#include "drivers/qv_db_id.h"
#include "lv_ctl/xlayer.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_beep.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_auto_hide.h"
#include "qv_pop/pop_bar.h"
#include "qv_pop/pop_gif.h"
#include "qv_pop/pop_msgbox.h"
#include "qv_pop/pop_number.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/qv_sample_design.h"
#include "qv_zpp/ui_clock.h"
#include "tests/common/test_root.h"
#include "tests/qv_zpp/app_env.h"
#include "uilt/busy_hook.h"
#include "uilt/qv_gob.h"

using app_test::english;

namespace
{

// For a popup that blocks, a test first queues its steps (waits, checks, taps) and only then calls
// show_pop, which runs them while the popup is open and returns the answer given by the closing
// tap or key. A step may itself call show_pop, and the steps queued behind it then run inside the
// inner call. The busy animation and the progress bar do not block, so they are checked straight
// after the call. The popup stack, the system layer, the log and the machine state are shared by
// all of this, and many checks ask that they are back at rest once a popup has closed.
const int k_text_question = 60305;  // "Move the frame back to where it stopped?"
const int k_text_error = 60006;     // "Colour change took too long"
const int k_text_notice = 60421;    // "Please select a design first"
const int k_text_toast = 60213;     // "No USB disk inserted"

// Drops the top byte of the 32-bit colour, so that the rest compares with a plain 0xRRGGBB number.
uint32_t rgb(lv_color_t c)
{
    return c.full & 0xFFFFFF;
}

class Popups : public app_test::app_env
{
protected:
    void SetUp() override
    {
        app_env::SetUp();
        // The base class has to be set up first, as it provides m_app. The refusal test counts on
        // the popup of e_kb_chi being absent from this list.
        load({"pop_msgbox", "pop_auto_hide", "pop_bar", "pop_gif", "pop_number", "pop_break", "pop_kb"});
        box = static_cast<pop_msgbox*>(m_app->get_win("pop_msgbox"));
    }
    bool shown(const char* name) { return m_app->get_win_inf(name)->p_xwin->is_show(); }
    // Waits until the popup of that name is the current one.
    void until_current(const char* name)
    {
        // The step keeps the bare pointer and runs later, inside show_pop, so name must live until
        // then; string literals do.
        until([this, name] { return current() == name; }, std::string(name) + " current");
    }
    // Gives an empty string when no popup is current, so a waiting step can compare names before
    // the popup has opened.
    std::string current()
    {
        return m_app->get_cur_pop_inf() ? m_app->get_cur_pop_inf()->name : std::string();
    }
    pop_msgbox* box = nullptr;
};

}  // namespace

TEST_F(Popups, WhatCannotBeShownIsFalseAtOnce)
{
    // No step is queued in this test, so each call has to return by itself: a popup that blocked
    // would find nothing to close it. The variable is a good one, which leaves the kind as the
    // reason for the refusal of e_inf below.
    int v = 5;
    // The casts choose the overloads for a text and for a DB_ID; the bare nullptr further down is
    // a form of its own.
    EXPECT_FALSE(m_app->show_pop(e_err, static_cast<const char*>(nullptr)));
    EXPECT_FALSE(m_app->show_pop(e_err, static_cast<DB_ID*>(nullptr)));
    EXPECT_FALSE(m_app->show_pop(e_err, nullptr));
    EXPECT_FALSE(m_app->show_pop(e_pwd));
    EXPECT_FALSE(m_app->show_pop(e_number)) << "the number entry needs its variable";
    EXPECT_FALSE(m_app->show_pop(e_bar, "text"));
    EXPECT_FALSE(m_app->show_pop(e_inf, KBD_INT32, &v, 10, 0, 0)) << "a number for the number kind only";
    EXPECT_FALSE(m_app->show_pop(e_kb_chi)) << "not loaded";
    EXPECT_FALSE(m_app->show_pop("win_main")) << "a window is no popup";
    EXPECT_TRUE(m_app->m_pop_stack.empty());
    EXPECT_EQ(m_app->get_cur_pop_inf(), nullptr);
    EXPECT_FALSE(Layer::sys()->is_show());
    // The empty stack above shows the state after the calls; the log shows that nothing was pushed
    // even for a moment.
    EXPECT_EQ(log_count("POP_STACK push"), 0);
}

TEST_F(Popups, AMissingTextIdAsksAndIsFalse)
{
    until_current("pop_msgbox");
    act([this] {
        // The wording, spelling included, has to match what the program shows letter for letter.
        EXPECT_EQ(box->txt_str->txt(), "find db_id fail,pleass check db_id");
        EXPECT_TRUE(box->btn_yes_tip->is_show()) << "asked as a question";
    });
    tap(box->btn_yes_tip);
    // The yes button makes an ordinary question true, but here the failed lookup of 59999 decides
    // the result.
    EXPECT_FALSE(m_app->show_pop(e_err, 59999)) << "false even when confirmed";
    EXPECT_TRUE(script_done());
}

TEST_F(Popups, MessageBoxLooksAndAnswers)
{
    struct {
        e_pop_type kind;
        int text;
        const char* button;  // the one to tap
        bool answer;
        uint32_t text_colour, bg_colour;
        lv_text_align_t align;
        const char* shot;
    } cases[] = {
        {e_inf, k_text_notice, "btn_yes_msg", true, 0x17418D, 0xF1F3F9, LV_TEXT_ALIGN_CENTER, "msgbox_inf"},
        {e_tip, k_text_question, "btn_no_tip", false, 0xD2691E, 0xFDF5E6, LV_TEXT_ALIGN_CENTER, "msgbox_tip"},
        {e_tip, k_text_question, "btn_yes_tip", true, 0xD2691E, 0xFDF5E6, LV_TEXT_ALIGN_CENTER, nullptr},
        {e_err, k_text_error, "btn_yes_err", true, 0xDF0000, 0xFFF2F2, LV_TEXT_ALIGN_CENTER, "msgbox_err"},
        {e_err_left_justify, k_text_error, "btn_yes_err", true, 0xDF0000, 0xFFF2F2, LV_TEXT_ALIGN_LEFT,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        until_current("pop_msgbox");
        // LVGL places objects when it next refreshes, and the checks below read the label's
        // laid-out position, so some passes go by first.
        wait_passes(10);
        act([&] {
            // The button's ending names the look it belongs to: btn_yes_msg gives _msg. Of the
            // three groups of title and yes button, that one must show and the other two must be
            // hidden.
            const std::string group = std::string(c.button).substr(std::string(c.button).rfind('_'));
            for (const char* grp : {"_msg", "_tip", "_err"}) {
                EXPECT_EQ(widget<xobj>("pop_msgbox", (std::string("txt_title") + grp).c_str())->is_show(),
                          group == grp)
                    << grp;
                EXPECT_EQ(widget<xobj>("pop_msgbox", (std::string("btn_yes") + grp).c_str())->is_show(),
                          group == grp)
                    << grp;
            }
            EXPECT_EQ(box->btn_no_tip->is_show(), group == "_tip");
            EXPECT_EQ(box->txt_str->txt(), english(c.text));
            lv_obj_t* label = box->txt_str->lv_lable();
            EXPECT_EQ(rgb(lv_obj_get_style_text_color(label, LV_PART_MAIN)), c.text_colour);
            EXPECT_EQ(lv_obj_get_style_text_align(label, LV_PART_MAIN), c.align);
            EXPECT_EQ(rgb(lv_obj_get_style_bg_color(box->txt_bg->lv_obj(), LV_PART_MAIN)), c.bg_colour);
            if (c.kind == e_err_left_justify) {
                EXPECT_EQ(lv_obj_get_y(label), 0) << "at the top";
            } else {
                EXPECT_GT(lv_obj_get_y(label), 0) << "centred";
            }
        });
        if (c.shot)
            shot(c.shot);
        // Queued last because it closes the box; a check queued behind it would find the popup
        // gone.
        tap_in("pop_msgbox", c.button);
        EXPECT_EQ(m_app->show_pop(c.kind, c.text), c.answer);
        EXPECT_TRUE(script_done());
        EXPECT_FALSE(shown("pop_msgbox"));
        EXPECT_FALSE(Layer::sys()->is_show());
        EXPECT_EQ(m_app->get_cur_pop_inf(), nullptr);
    }
    // One of the five rows taps this button, so a count of 2 would mean that a single tap was
    // delivered twice.
    EXPECT_EQ(log_count("LV_EVENT_CLICKED,name=btn_no_tip"), 1);
}

// The popups with a frame show the whole of it: no title band or background
// lies over its edges, in each look of the message box, over the number
// entry and over the popups that hold the screen of their own accord.
TEST_F(Popups, EveryFramedPopupShowsItsWholeFrame)
{
    load({"pop_net", "pop_qr_code", "pop_sudden", "pop_laser_param_setting"});
    // the pixels of the root's frame (its outer border-width rings) in another colour
    auto gaps = [this](const char* name) {
        // Draws at once, since the pixels read below would otherwise still be those of the last
        // refresh.
        lv_refr_now(nullptr);
        lv_obj_t* o = m_app->get_win_inf(name)->p_xwin->lv_obj();
        lv_area_t a;
        lv_obj_get_coords(o, &a);
        const int bw = lv_obj_get_style_border_width(o, LV_PART_MAIN);
        const uint32_t frame = rgb(lv_obj_get_style_border_color(o, LV_PART_MAIN));
        std::vector<std::string> out;
        for (lv_coord_t y = a.y1; y <= a.y2; y++)
            for (lv_coord_t x = a.x1; x <= a.x2; x++) {
                // Both corners belong to the area. With a border of 2 and x from 100 to 299, the
                // ring takes columns 100, 101, 298 and 299, and the rows likewise.
                const bool ring = x - a.x1 < bw || a.x2 - x < bw || y - a.y1 < bw || a.y2 - y < bw;
                // Four places are enough to find a gap and keep the failure message short; an
                // empty list means the frame is whole.
                if (ring && rgb(px(x, y)) != frame && out.size() < 4)
                    out.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        // With a border of 0 the ring would hold no pixel and the list would be empty without
        // anything having been compared.
        EXPECT_GE(bw, 1) << name;
        return out;
    };
    const std::vector<std::string> none;
    struct {
        e_pop_type kind;
        int text;
        const char* close;
    } boxes[] = {{e_inf, k_text_notice, "btn_yes_msg"},
                 {e_tip, k_text_question, "btn_no_tip"},
                 {e_err, k_text_error, "btn_yes_err"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.close);
        until_current("pop_msgbox");
        act([&] { EXPECT_EQ(gaps("pop_msgbox"), none); });
        tap_in("pop_msgbox", b.close);
        m_app->show_pop(b.kind, b.text);
        EXPECT_TRUE(script_done());
    }
    pop_number* number = static_cast<pop_number*>(m_app->get_win("pop_number"));
    uint16_t value = 3;
    until_current("pop_number");
    act([&] { EXPECT_EQ(gaps("pop_number"), none); });
    tap(number->btn_no);
    EXPECT_FALSE(m_app->show_pop(e_number, KBD_UINT16, &value, 10, 0, 0));
    EXPECT_TRUE(script_done());
    // as laid out: shown on the system layer, drawn, hidden again
    Layer::sys()->show();
    for (const char* name :
         {"pop_break", "pop_net", "pop_qr_code", "pop_sudden", "pop_laser_param_setting"}) {
        // The root is shown directly, without show_pop, so the stack is not involved and no steps
        // are needed. It is hidden again before the next one, whose frame it could otherwise
        // cover.
        xwin* root = m_app->get_win_inf(name)->p_xwin;
        root->show();
        EXPECT_EQ(gaps(name), none) << name;
        root->hide();
    }
    Layer::sys()->hide();
}

TEST_F(Popups, ALiteralTextAndItsStaticsAfterTheCall)
{
    until_current("pop_msgbox");
    act([this] { EXPECT_EQ(box->txt_str->txt(), "Frame 3 of 5"); });
    tap(box->btn_yes_msg);
    {
        // The inner block ends the string's life before the statics are looked at, so a pointer
        // still held there would dangle.
        std::string text = "Frame 3 of 5";
        EXPECT_TRUE(m_app->show_pop(e_inf, text));
    }
    EXPECT_EQ(pop_msgbox::s_p_str, nullptr) << "no pointer to the caller's text is kept";
    EXPECT_EQ(pop_msgbox::s_db_id, nullptr);
}

TEST_F(Popups, ANestedPopupGivesTheOuterBackAndReshowsIt)
{
    pop_number* number = static_cast<pop_number*>(m_app->get_win("pop_number"));
    uint16_t value = 300;
    until_current("pop_number");
    tap(number->btn_digit[5]);
    // The 5 is appended to the 300 the entry opened with. 3005 lies inside 200 to 4000, so it is
    // not held to a limit.
    act([number] { EXPECT_EQ(number->txt_val->txt(), "3005"); });
    // the number entry's window code asks a question: it nests
    call([this] {
        // This call blocks inside the step. The steps queued below, up to the tap on yes, run in
        // its loop, and the two checks after it run once the question has been answered.
        EXPECT_TRUE(m_app->show_pop(e_tip, k_text_question));
        EXPECT_EQ(current(), "pop_number") << "the outer is current again";
        EXPECT_EQ(m_app->m_pop_stack.size(), 1u);
    });
    until_current("pop_msgbox");
    act([this] {
        EXPECT_EQ(m_app->m_pop_stack.size(), 2u);
        EXPECT_TRUE(shown("pop_number")) << "the outer stays on the screen below";
    });
    tap(box->btn_yes_tip);
    until_current("pop_number");
    // The typed 3005 is lost because showing the entry again reads the variable, which stays 300
    // until OK.
    act([number] { EXPECT_EQ(number->txt_val->txt(), "300") << "its OnShow ran again"; });
    tap(number->btn_no);
    EXPECT_FALSE(m_app->show_pop(e_number, KBD_UINT16, &value, 4000, 200, 0));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(value, 300);
    // The depth goes 1, 2, 1, 0. The restore line reports the outer popup's return at depth 1 and
    // changes nothing in the count.
    const char* lines[] = {
        "POP_STACK push name=pop_number depth=1",    "show_pop do_while entry pop_number",
        "POP_STACK push name=pop_msgbox depth=2",    "POP_STACK pop name=pop_msgbox depth=1",
        "POP_STACK restore name=pop_number depth=1", "POP_STACK pop name=pop_number depth=0",
    };
    for (const char* l : lines)
        EXPECT_EQ(log_count(l), 1) << l;
    // One exit for each of the two blocking loops, the inner and the outer.
    EXPECT_EQ(log_count("show_pop do_while exit"), 2);
    EXPECT_FALSE(Layer::sys()->is_show());
}

TEST_F(Popups, TheBusyAnimationOverABlockingPopupLeavesTheStack)
{
    until_current("pop_msgbox");
    call([this] {
        EXPECT_FALSE(m_app->show_pop(e_gif)) << "not blocking";
        EXPECT_EQ(m_app->m_pop_stack.size(), 1u);
        EXPECT_EQ(current(), "pop_msgbox");
        EXPECT_TRUE(shown("pop_gif"));
        // The hook is set while the animation shows and must be null again after hide_pop, so that
        // nothing repaints a hidden popup.
        EXPECT_EQ(g_p_pop_gif_repaint, pop_gif_repaint);
    });
    wait_passes(20);
    call([this] {
        m_app->hide_pop(e_gif);
        EXPECT_EQ(m_app->m_pop_stack.size(), 1u);
        EXPECT_EQ(current(), "pop_msgbox");
        EXPECT_FALSE(shown("pop_gif"));
        EXPECT_TRUE(Layer::sys()->is_show()) << "the blocking popup still needs it";
        EXPECT_EQ(g_p_pop_gif_repaint, nullptr);
    });
    tap(box->btn_yes_msg);
    EXPECT_TRUE(m_app->show_pop(e_inf, k_text_notice));
    EXPECT_TRUE(script_done());
    EXPECT_EQ(log_count("POP_STACK nonblock show name=pop_gif depth=1"), 1);
    EXPECT_EQ(log_count("POP_STACK nonblock hide name=pop_gif depth=1"), 1);

    // alone it shows over the window and takes the system layer with it
    EXPECT_FALSE(m_app->show_pop(e_gif));
    // The animation is on the screen without being the current popup, so an empty stack alone does
    // not mean that the system layer can go.
    EXPECT_EQ(m_app->get_cur_pop_inf(), nullptr);
    EXPECT_TRUE(Layer::sys()->is_show());
    m_app->hide_pop(e_gif);
    EXPECT_FALSE(Layer::sys()->is_show());
}

TEST_F(Popups, TheToastClosesAfterASecondUnlessAnUpdateRuns)
{
    // Short passes keep the timing sharp: the close may come at most 5 * 10 = 50 ms after
    // TOAST_MS.
    pass_ms = 10;
    pop_auto_hide* toast = static_cast<pop_auto_hide*>(m_app->get_win("pop_auto_hide"));
    unsigned shown_at = 0;
    until_current("pop_auto_hide");
    act([&] {
        // The start time is copied while the toast is open, so that the times below are measured
        // from its own start and not from the call.
        shown_at = toast->m_ms;
        EXPECT_EQ(toast->txt_msg->txt(), english(k_text_toast));
    });
    until([&] { return ui_elapsed(shown_at) >= 990; }, "990 ms");
    act([this] { EXPECT_EQ(current(), "pop_auto_hide") << "still there"; });
    EXPECT_FALSE(m_app->show_pop(e_auto_hide, k_text_toast));
    const unsigned took = ui_elapsed(shown_at);
    EXPECT_GT(took, TOAST_MS);
    EXPECT_LE(took, TOAST_MS + 5 * pass_ms) << "a few passes round the close";

    // The flag is set before the toast opens. Three seconds later it must still be there, and only
    // the press on the blank button ends it.
    win_set_user_system::update_start = true;
    until_current("pop_auto_hide");
    until([&] { return ui_elapsed(toast->m_ms) > 3000; }, "three seconds");
    act([this] { EXPECT_EQ(current(), "pop_auto_hide") << "an update keeps it"; });
    tap(toast->btn_blank);
    EXPECT_FALSE(m_app->show_pop(e_auto_hide, "Updating")) << "closed by the press";
    finish_script();
}

TEST_F(Popups, TheProgressBarFollowsItsPosition)
{
    pop_bar* bar = static_cast<pop_bar*>(m_app->get_win("pop_bar"));
    // The widths in the table are shares of 500, so another width would make each of them wrong.
    ASSERT_EQ(bar->rect_bg.w(), 500);
    EXPECT_FALSE(m_app->show_pop(e_bar));
    EXPECT_TRUE(shown("pop_bar"));
    EXPECT_EQ(m_app->get_cur_pop_inf(), nullptr);
    EXPECT_EQ(bar->txt_tip->txt(), english(TEXT_LOADING));
    struct {
        uint32_t range, pos;
        int width;
    } cases[] = {
        {10, 0, 0}, {10, 5, 250}, {10, 10, 500}, {10, 3, 150}, {3, 1, 166}, {3, 2, 333}, {0, 7, 333},
    };
    // Widths are rounded down: 1 of 3 gives 500 / 3 = 166 and 2 of 3 gives 1000 / 3 = 333. A range
    // of 0 cannot be divided by and keeps the last width, so the final row depends on the one
    // before it.
    for (const auto& c : cases) {
        bar->set_range(c.range);
        bar->set_pos(c.pos);
        EXPECT_EQ(bar->bar_fg->w(), c.width) << c.range << " " << c.pos;
    }
    m_app->hide_pop(e_bar);
    EXPECT_FALSE(shown("pop_bar"));
    EXPECT_FALSE(Layer::sys()->is_show());
    // Set before the bar is shown again, because the text is chosen at showing.
    win_set_user_system::update_start = true;
    m_app->show_pop(e_bar);
    EXPECT_EQ(bar->txt_tip->txt(), english(TEXT_UPDATING));
    m_app->hide_pop(e_bar);
}

TEST_F(Popups, TheMachineKeysCloseTheThreadBreak)
{
    g.b_btn_voice = false;
    struct {
        // The key is one bit of test_input: bit 8 sends the start message and bit 9 the stop
        // message.
        uint16_t key;
        uint32_t message;
    } cases[] = {{1u << 8, MSG_PARAM1_TO_APP_NORMAL_EMB_START}, {1u << 9, MSG_PARAM1_TO_APP_NORMAL_EMB_STOP}};
    for (const auto& c : cases) {
        // Empties the messages, so that the count of 1 below belongs to this key alone.
        qv_msg_clear();
        // Another beep is made first, so that the 10 found in on_buf at the end must come from the
        // key.
        OpenSpeaker(3, 3, 3);
        CloseSpeaker();
        g_mac_state.update([](_MAC_STATE& s) {
            s.cur_needle = 7;
            // No key is down while the popup opens; the bit appears only in a later step, as a
            // press.
            s.test_input = 0;
        });
        until_current("pop_break");
        act([this] { EXPECT_EQ(widget<xtxt>("pop_break", "txt_needle")->txt(), "7"); });
        act([&] { g_mac_state.update([&](_MAC_STATE& s) { s.test_input = c.key; }); });
        EXPECT_FALSE(m_app->show_pop(e_break));
        EXPECT_TRUE(script_done());
        EXPECT_FALSE(shown("pop_break"));
        EXPECT_EQ(m_app->TolMsg(to_app, c.message), 1u);
        EXPECT_EQ(beep_regs().on_buf, 10) << "the key's beep, whatever the key sound";
    }
    // its own key closes it with no
    qv_msg_clear();
    // Takes away the bit left by the last row, which would otherwise still be down and could close
    // the popup before its own button is tapped.
    g_mac_state.update([](_MAC_STATE& s) { s.test_input = 0; });
    tap_in("pop_break", "btn_esc");
    EXPECT_FALSE(m_app->show_pop(e_break));
    EXPECT_TRUE(script_done());
}

TEST_F(Popups, TheThreadBreakMovesTheFrameBackWhileTheMachineStands)
{
    start_board();
    qv_test::make_dirs("/mnt/emb");
    ASSERT_TRUE(make_sample_design("/mnt/emb/", "TB.DST", 4));
    // The order matters: the sidecar is read from the design just made, and its emb_base is what
    // the selection takes.
    ASSERT_TRUE(read_emb_sidecar("/mnt/emb/", "TB.DST", &g_emb_info));
    ASSERT_EQ(work_design_select("/mnt/emb/", "TB.DST", &g_emb_info.emb_base), 0u);
    // Sets the board and waits until the program's own state agrees, so that the popup does not
    // open on old values.
    auto machine = [this](uint8_t state) {
        ASSERT_TRUE(board_sets(
            [state](qv_sim::sim_status& s) {
                s.mac_state = state;
                s.cur_stitch = 300;
            },
            [state](const _MAC_STATE& st) { return st.mac_state == state && st.cur_stitch == 300; }));
    };
    machine(MAC_STATE_BREAK_LINE);
    // Forgets the commands sent during the setup; the checks below take the latest command and
    // later count exactly one.
    board.clear_records();
    until_current("pop_break");
    tap_in("pop_break", "btn_sub_10");
    until([this] { return !board.commands().empty(); }, "the frame sent back");
    act([this] {
        const qv_sim::sim_frame f = board.commands().back();
        EXPECT_EQ(f.cmd1, 4);
        EXPECT_EQ(f.cmd2, 17);
        // Checked before the copy, which reads sizeof(r) bytes and would run past the end of a
        // shorter frame.
        ASSERT_EQ(f.data.size(), sizeof(_DSP_YUEKUANG));
        _DSP_YUEKUANG r;
        memcpy(&r, f.data.data(), sizeof(r));
        // Only the direction is checked: the target must lie before stitch 300, where the machine
        // was set to stand.
        EXPECT_LT(r.needles, 300u) << "back along the design";
        EXPECT_EQ(current(), "pop_break") << "it stays open";
    });
    act([this] { board.update_status([](qv_sim::sim_status& s) { s.mac_state = MAC_STATE_RUNNING; }); });
    // The tap must wait until the program has seen the new state, or it would still be handled as
    // if the machine stood.
    until([] { return g_mac_state.get().mac_state == MAC_STATE_RUNNING; }, "running");
    tap_in("pop_break", "btn_sub_20");
    // A command that must not come can only be ruled out by giving it time to arrive. The one
    // still counted is from the first tap.
    wait_passes(20);
    act([this] { EXPECT_EQ(board.commands().size(), 1u) << "not while the machine runs"; });
    tap_in("pop_break", "btn_esc");
    EXPECT_FALSE(m_app->show_pop(e_break));
    EXPECT_TRUE(script_done());
}
