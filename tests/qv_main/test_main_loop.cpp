// The main loop's key and error steps against the simulated board: the
// board reports the machine's keys and state in its status replies, the
// loop turns them into application messages and board commands, and the
// system errors into the kit's popups (answered by taps) and commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_embparam.h"
#include "machine/qv_syserror.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_zpp/app_env.h"
#include "uilt/qv_gob.h"

namespace
{

// Bits of the test_input word in the status reply: a held start key reads 256, a held stop key
// 512.
const uint16_t k_start = 1u << 8;
const uint16_t k_stop = 1u << 9;

class MainLoop : public app_test::app_env
{
protected:
    void SetUp() override
    {
        app_env::SetUp();
        start_board();
        load({"pop_msgbox", "pop_auto_hide", "pop_break"});
        // Left set, this flag would swallow the first board timeout of a test. With xymotormode at
        // 0, errors 3 and 4 send no motor commands unless a test asks for them.
        g.b_dsp_update_ok = false;
        g_mac_param.xymotormode = 0;
    }
    // The board reports the state; the loop runs once it has arrived.
    void report(uint8_t state, uint8_t method, uint16_t input, uint16_t head = 0)
    {
        // Waits until all four fields match, so that no pass runs on a mix of the old keys and the
        // new state. The key step works on changes between passes, and a stale value would shift
        // or hide a release.
        ASSERT_TRUE(board_sets(
            [&](qv_sim::sim_status& s) {
                s.mac_state = state;
                s.emb_method = method;
                s.test_input = input;
                s.mac_head_key = head;
            },
            [&](const _MAC_STATE& st) {
                return st.mac_state == state && st.emb_method == method && st.test_input == input &&
                       st.mac_head_key == head;
            }));
    }
    // Main-loop passes; the start and stop messages the key step posts are
    // taken from the queue as they come (their handlers would start and
    // stop the machine).
    void passes(int n)
    {
        for (int i = 0; i < n; i++) {
            m_app->loop_pass();
            // The queue is emptied after every pass, so m_posted shows in which pass a message
            // came. Within one pass the order is that of this list, not that of posting. The
            // messages are counted before DelMsg, which clears them.
            for (uint32_t m : {390u, 391u, 392u, 393u, 394u, 395u, 398u, 399u}) {
                for (uint32_t k = m_app->TolMsg(to_app, m); k > 0; k--)
                    m_posted.push_back(std::to_string(m));
                m_app->DelMsg(to_app, m);
            }
        }
    }
    std::vector<std::string> app_msgs() const { return m_posted; }
    std::vector<std::string> m_posted;
    // The popup that shows, its text id checked, answered by tapping the
    // button (closed with no when button is null, left alone when it is "").
    void expect_popup(const char* popup, int text, const char* button)
    {
        // Only queues steps, which play while a popup blocks the loop. Call it before the pass
        // that raises the popup.
        until([this] { return m_app->get_cur_pop_inf() != nullptr; }, "a popup");
        act([this, popup, text] {
            ASSERT_EQ(m_app->get_cur_pop_inf()->name, popup);
            // The message box and the other popups keep their text in differently named fields. A
            // text of 0 skips the comparison, as for the thread break popup.
            const char* field = std::string(popup) == "pop_msgbox" ? "txt_str" : "txt_msg";
            if (text) {
                EXPECT_EQ(widget<xtxt>(popup, field)->txt(), app_test::english(text));
            }
        });
        // A null button hides pop_msgbox by name, so it suits that popup only. An empty string
        // queues nothing more, and the popup has to close by itself.
        if (!button)
            call([this] { m_app->hide_pop("pop_msgbox"); });
        else if (*button)
            tap_in(popup, button);
    }
};

typedef std::vector<std::string> texts;

}  // namespace

TEST_F(MainLoop, StartKeyHeldWhileBusyTellsTheBoardInEveryPass)
{
    report(MAC_STATE_RUNNING, 0, k_start);
    // Twenty passes with the key down must give exactly twenty messages: this one follows the
    // level of the key, not its edge.
    passes(20);
    EXPECT_EQ(app_msgs(), texts(20, "398")) << "one a pass while held";
    report(MAC_STATE_RUNNING, 0, 0);
    // Drops the messages from the held phase; the release itself is only noticed in the passes
    // that follow.
    m_posted.clear();
    passes(5);
    EXPECT_EQ(app_msgs(), texts{"399"}) << "the release once";
    report(MAC_STATE_PREPARE, 0, k_start);
    m_posted.clear();
    passes(5);
    EXPECT_TRUE(app_msgs().empty()) << "not while the machine is idle";
}

TEST_F(MainLoop, ReleasedStartAndStopKeysByStateAndMethod)
{
    // Each row is a key held and then released in one state and method, with the message the
    // release must post. In method 0 start gives 390 when READY or FINISHED, nothing in PREPARE,
    // and 399 while MOVING. Methods 1 and 2 have numbers of their own: 392 and 394 for start, 393
    // and 395 for stop, against 391 for stop in method 0.
    struct {
        uint8_t state, method;
        uint16_t key;
        texts msgs;
    } cases[] = {
        {MAC_STATE_FINISHED, 0, k_start, {"390"}}, {MAC_STATE_READY, 0, k_start, {"390"}},
        {MAC_STATE_PREPARE, 0, k_start, {}},       {MAC_STATE_MOVING, 0, k_start, {"399"}},
        {MAC_STATE_PREPARE, 1, k_start, {"392"}},  {MAC_STATE_STOP, 2, k_start, {"394"}},
        {MAC_STATE_PREPARE, 0, k_stop, {"391"}},   {MAC_STATE_RUNNING, 1, k_stop, {"393"}},
        {MAC_STATE_READY, 2, k_stop, {"395"}},
    };
    for (const auto& c : cases) {
        m_posted.clear();
        report(c.state, c.method, c.key);
        passes(3);
        // Of these rows only MOVING with the start key is busy while held, giving three 398 in
        // three passes. The stop key posts nothing while held, even in RUNNING.
        const bool held_busy =
            c.key == k_start && (c.state == MAC_STATE_RUNNING || c.state == MAC_STATE_MOVING);
        EXPECT_EQ(app_msgs(), held_busy ? texts(3, "398") : texts{}) << "only 398 while held";
        m_posted.clear();
        // Same state and method with the key up, so the release is the only change the loop can
        // react to.
        report(c.state, c.method, 0);
        passes(3);
        EXPECT_EQ(app_msgs(), c.msgs) << int(c.state) << " " << int(c.method) << " " << c.key;
    }
}

TEST_F(MainLoop, HeadKeysSendTheirCommands)
{
    // level key 0x04: its command after the release
    report(MAC_STATE_PREPARE, 0, 0, 0x04);
    passes(10);
    EXPECT_TRUE(board_cmds().empty());
    report(MAC_STATE_PREPARE, 0, 0, 0);
    passes(2);
    EXPECT_EQ(board_cmds(), texts{"4/13"});

    // edge key 0x10: one frame move per press, stopped when all keys are up
    board.clear_records();
    report(MAC_STATE_PREPARE, 0, 0, 0x10);
    passes(10);
    // 0x30 keeps the first key down and adds 0x20. The second key must not start another move, so
    // 8/1 is still there only once.
    report(MAC_STATE_PREPARE, 0, 0, 0x30);
    passes(10);
    EXPECT_EQ(board_cmds(), texts{"8/1"});
    report(MAC_STATE_PREPARE, 0, 0, 0);
    passes(2);
    EXPECT_EQ(board_cmds(), (texts{"8/1", "8/128"}));

    // level key 0x01 held while busy waits until the machine is idle
    board.clear_records();
    report(MAC_STATE_RUNNING, 0, 0, 0x01);
    passes(5);
    EXPECT_TRUE(board_cmds().empty());
    // The machine turns idle and the key comes up in the same report. The press seen while busy
    // must have been remembered for 4/7 to go out in the next pass.
    report(MAC_STATE_PREPARE, 0, 0, 0x00);
    passes(1);
    EXPECT_EQ(board_cmds(), texts{"4/7"});
    EXPECT_EQ(board.commands()[0].data, (std::vector<uint8_t>{100, 0}));
}

TEST_F(MainLoop, KeysDoNothingUnderAPopupOrOverlay)
{
    xwin_inf overlay;
    overlay.p_call = new win();
    // Points at a local object, so it has to be set back to null before the test ends.
    m_app->m_p_inf_top = &overlay;
    report(MAC_STATE_FINISHED, 0, k_start, 0x04);
    passes(3);
    report(MAC_STATE_FINISHED, 0, 0, 0);
    passes(3);
    m_app->m_p_inf_top = nullptr;
    // The overlay is gone, but the key came up while it was there. These passes show that the
    // release is lost, not handled late.
    passes(3);
    EXPECT_TRUE(app_msgs().empty()) << "a release under an overlay is never seen";
    EXPECT_TRUE(board_cmds().empty());
}

TEST_F(MainLoop, SystemErrorsTakeTheirPaths)
{
    const char* yes = "btn_yes_err";
    const char* no = nullptr;    // closed with no
    const char* by_itself = "";  // the toast's second
    // Each row is an error code with the motor mode, the popup it raises, the answer given and the
    // commands that follow. Code 3 sends 4/26 and 4/27 in mode 2 but nothing in mode 0. Codes 215
    // and 250 raise no popup at all.
    struct {
        uint8_t code;
        uint16_t xymotormode;
        const char* popup;
        const char* button;
        texts cmds;
    } cases[] = {
        {3, 2, "pop_msgbox", yes, {"4/26", "4/27"}},
        {4, 1, "pop_msgbox", no, {"4/26", "4/27"}},  // sent whatever the answer
        {3, 0, "pop_msgbox", yes, {}},
        {6, 0, "pop_msgbox", yes, {"4/8"}},
        {13, 0, "pop_msgbox", no, {}},
        {8, 0, "pop_msgbox", yes, {"4/20"}},
        {14, 0, "pop_msgbox", yes, {"4/21"}},
        {29, 0, "pop_msgbox", yes, {"4/0"}},
        {35, 0, "pop_break", "btn_esc", {}},
        {206, 0, "pop_msgbox", yes, {}},
        {210, 0, "pop_auto_hide", by_itself, {}},
        {200, 0, "pop_auto_hide", by_itself, {}},
        {203, 0, "pop_msgbox", yes, {}},
        {1, 0, "pop_msgbox", yes, {}},
        {215, 0, nullptr, nullptr, {}},
        {250, 0, nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        board.clear_records();
        // The log runs on through all rows, so each row compares with the count from before it.
        const int shown_before = log_count("POP_STACK push");
        g_mac_param.xymotormode = c.xymotormode;
        // The text id is 60000 plus the code, so code 14 shows text 60014. The steps are queued
        // before the error is set, because the pass below does not return until the popup is
        // closed.
        if (c.popup)
            expect_popup(c.popup, c.code == 35 ? 0 : 60000 + c.code, c.button);
        g_sys_error = c.code;
        passes(1);
        EXPECT_TRUE(script_done());
        // The error is taken even when nothing is shown; otherwise the next pass would meet it
        // again.
        EXPECT_EQ(g_sys_error.load(), 0);
        EXPECT_EQ(log_count("POP_STACK push"), shown_before + (c.popup ? 1 : 0));
        if (!c.cmds.empty()) {
            EXPECT_TRUE(board.wait_commands(c.cmds.size(), 30000));
        }
        // One more pass, to show that a handled error sends nothing a second time.
        passes(1);
        EXPECT_EQ(board_cmds(), c.cmds);
    }
    EXPECT_TRUE(link_test::log_has("[SYS_ERR] unknown system error 215 cleared, not shown"));
}

TEST_F(MainLoop, BoardTimeoutAfterAFirmwareUpdateIsSilentOnce)
{
    g.b_dsp_update_ok = true;
    g_sys_error = ERROR_MSG_TIMEOUT;
    passes(1);
    EXPECT_EQ(log_count("POP_STACK push"), 0);
    // The silent timeout uses up the flag, so the same error set again below must reach the
    // operator.
    EXPECT_FALSE(g.b_dsp_update_ok);
    expect_popup("pop_msgbox", 60206, "btn_yes_err");
    g_sys_error = ERROR_MSG_TIMEOUT;
    passes(1);
    EXPECT_TRUE(script_done());
    EXPECT_EQ(log_count("POP_STACK push name=pop_msgbox"), 1);
}

TEST_F(MainLoop, AThreadBreakIsRaisedOnceWhateverWindowIsCurrent)
{
    // Begins in another state, so that the thread break arrives as a change.
    report(MAC_STATE_RUNNING, 0, 0);
    passes(2);
    expect_popup("pop_break", 0, "btn_esc");
    report(MAC_STATE_BREAK_LINE, 0, 0);
    // The state stays at BREAK_LINE for all five passes, yet only one popup may come.
    passes(5);
    EXPECT_TRUE(script_done());
    EXPECT_EQ(log_count("POP_STACK push name=pop_break"), 1);
    // Leaving the break state arms the popup again; without it the second break would count as the
    // first one going on.
    report(MAC_STATE_STOP, 0, 0);
    passes(2);
    expect_popup("pop_break", 0, "btn_esc");
    report(MAC_STATE_BREAK_LINE, 0, 0);
    passes(2);
    EXPECT_TRUE(script_done());
    EXPECT_EQ(log_count("POP_STACK push name=pop_break"), 2) << "the next break";
}

TEST_F(MainLoop, AnErrorReportOfTheBoardReachesThePopup)
{
    ASSERT_TRUE(board.send_error(14));
    // The report comes in over the link in its own time, so the test waits for the code before it
    // runs its single pass.
    ASSERT_TRUE(link_test::eventually([] { return g_sys_error.load() == 14; }));
    expect_popup("pop_msgbox", 60014, "btn_yes_err");
    passes(1);
    EXPECT_TRUE(script_done());
    EXPECT_TRUE(board.wait_commands(1, 30000));
    EXPECT_EQ(board_cmds(), texts{"4/21"});
}
