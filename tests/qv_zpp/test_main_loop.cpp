// The main loop's key and error steps against the simulated board: the
// board reports the machine's keys and state in its status replies, the
// loop turns them into application messages and board commands, and the
// system errors into popups (recorded by the popup stand-in) and commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/qv_embparam.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_app_pop_standin.h"
#include "qv_zpp/qv_gob.h"
#include "qv_zpp/qv_msg.h"
#include "tests/machine/link_fixture.h"

namespace
{

// Steps the application's main loop by hand against a live simulated board. A test has the board
// report a state and key bits, waits until the link has stored them, runs a fixed number of loop
// passes and then looks at the outcome: messages and popups come from the one event list of
// pop_record, commands from the board's own record. The loop acts on changes between reports, so a
// key takes one report to press and another to release, with passes in between. Both records grow
// until cleared, so expectations list everything since the last clear.
const uint16_t k_start = 1u << 8;
// Bits of test_input: start is 0x0100, stop is 0x0200, and a report with 0 releases both.
const uint16_t k_stop = 1u << 9;

// The fixture owns the application object and lends it to the program through the global app,
// which must be null again before m_app is destroyed.
class MainLoop : public LinkLive
{
protected:
    void SetUp() override
    {
        LinkLive::SetUp();
        connect();
        // Cleared only after connecting, so that nothing left from the connection counts as a
        // result of the test.
        qv_msg_clear();
        pop_record::clear();
        m_app.m_pass_sleep_us = 0;
        app = &m_app;
        // Left true, this flag would swallow the first board timeout of a test.
        g.b_dsp_update_ok = false;
        // A value of 1 or 2 makes system errors 3 and 4 send board commands, so tests start from
        // 0.
        g_mac_param.xymotormode = 0;
    }
    void TearDown() override
    {
        app = nullptr;
        qv_msg_clear();
        LinkLive::TearDown();
    }
    // The board reports the state; the loop runs once it has arrived.
    void report(uint8_t state, uint8_t method, uint16_t input, uint16_t head = 0)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(link_test::board_reports(
            board,
            [&](qv_sim::sim_status& s) {
                s.mac_state = state;
                s.emb_method = method;
                s.test_input = input;
                s.mac_head_key = head;
            },
            [&](const _MAC_STATE& st) {
                // All four fields are compared, so an earlier status with the same state but other
                // keys does not end the wait.
                return st.mac_state == state && st.emb_method == method && st.test_input == input &&
                       st.mac_head_key == head;
            }));
    }
    void passes(int n)
    {
        for (int i = 0; i < n; i++)
            m_app.loop_pass();
    }
    // The application messages delivered so far.
    std::vector<std::string> app_msgs()
    {
        std::vector<std::string> out;
        for (const std::string& e : pop_record::events())
            if (e.rfind("app msg ", 0) == 0)
                out.push_back(e.substr(8, e.find(' ', 8) - 8));
        return out;
    }
    std::vector<std::string> popups()
    {
        std::vector<std::string> out;
        // The other half of the same event list, kept as whole texts.
        for (const std::string& e : pop_record::events())
            if (e.rfind("app msg ", 0) != 0)
                out.push_back(e);
        return out;
    }
    // "cls/cmd" of every command the board received
    std::vector<std::string> board_cmds()
    {
        std::vector<std::string> out;
        for (const qv_sim::sim_frame& f : board.commands())
            out.push_back(std::to_string(f.cmd1) + "/" + std::to_string(f.cmd2));
        return out;
    }
    qv_app m_app;
};

// Inside the test macros a list with a comma needs parentheses around it, or the preprocessor
// would split it into two arguments.
typedef std::vector<std::string> texts;

}  // namespace

TEST_F(MainLoop, StartKeyHeldWhileBusyTellsTheBoardOncePerPress)
{
    // The key stays down for 20 passes yet gives one message, as only the change counts; the
    // release then gives 399, and a new press 398 again.
    report(MAC_STATE_RUNNING, 0, k_start);
    passes(20);
    EXPECT_EQ(app_msgs(), texts{"398"});
    report(MAC_STATE_RUNNING, 0, 0);
    passes(5);
    EXPECT_EQ(app_msgs(), (texts{"398", "399"}));
    report(MAC_STATE_RUNNING, 0, k_start);
    passes(5);
    EXPECT_EQ(app_msgs(), (texts{"398", "399", "398"})) << "the next press";
}

TEST_F(MainLoop, ReleasedStartAndStopKeysByStateAndMethod)
{
    struct {
        uint8_t state, method;
        uint16_t key;
        // The messages of press and release together. The start key while MOVING gives 398 when
        // pressed and 399 when released; with PREPARE and method 0 it gives none.
        texts msgs;
    } cases[] = {
        {MAC_STATE_FINISHED, 0, k_start, {"390"}}, {MAC_STATE_READY, 0, k_start, {"390"}},
        {MAC_STATE_PREPARE, 0, k_start, {}},       {MAC_STATE_MOVING, 0, k_start, {"398", "399"}},
        {MAC_STATE_PREPARE, 1, k_start, {"392"}},  {MAC_STATE_STOP, 2, k_start, {"394"}},
        {MAC_STATE_PREPARE, 0, k_stop, {"391"}},   {MAC_STATE_RUNNING, 1, k_stop, {"393"}},
        {MAC_STATE_READY, 2, k_stop, {"395"}},
    };
    // Each round ends with the keys released, so the next one starts with a fresh press.
    for (const auto& c : cases) {
        pop_record::clear();
        report(c.state, c.method, c.key);
        passes(3);
        EXPECT_TRUE(app_msgs().size() <= 1) << "nothing more while held";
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
    // 0x30 is 0x10 with 0x20 added: a second key pressed while the first is held starts no second
    // move. The stop, 8/128, comes only when both bits are gone.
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
    // This report brings the release and the idle state at once, and a single pass is enough to
    // send the command.
    report(MAC_STATE_PREPARE, 0, 0, 0x00);
    passes(1);
    EXPECT_EQ(board_cmds(), texts{"4/7"});
    EXPECT_EQ(board.commands()[0].data, (std::vector<uint8_t>{100, 0}));
}

TEST_F(MainLoop, KeysDoNothingUnderAPopupOrOverlay)
{
    // Without the overlay this start key would give message 390 and head key 0x04 the command
    // 4/13, as the tests above show.
    xwin_inf overlay;
    overlay.p_call = new win();
    m_app.m_p_inf_top = &overlay;
    report(MAC_STATE_FINISHED, 0, k_start, 0x04);
    passes(3);
    report(MAC_STATE_FINISHED, 0, 0, 0);
    passes(3);
    // Taken away after the release was reported, so no key change is left to see. The pointer must
    // also be reset before the local overlay goes out of scope.
    m_app.m_p_inf_top = nullptr;
    passes(3);
    EXPECT_TRUE(app_msgs().empty()) << "a release under an overlay is never seen";
    EXPECT_TRUE(board_cmds().empty());
}

TEST_F(MainLoop, SystemErrorsTakeTheirPaths)
{
    // Where a popup carries a text number, it is 60000 plus the code: 14 gives 60014. Code 35
    // shows popup 14 instead, and 215 and 250 show nothing. Codes 3 and 4 send 4/26 and 4/27 only
    // with a non-zero xymotormode.
    struct {
        uint8_t code;
        uint16_t xymotormode;
        bool confirm;
        texts pops;
        texts cmds;
    } cases[] = {
        {3, 2, true, {"pop 5 60003"}, {"4/26", "4/27"}},
        {4, 1, false, {"pop 5 60004"}, {"4/26", "4/27"}},  // sent whatever the answer
        {3, 0, true, {"pop 5 60003"}, {}},
        {6, 0, true, {"pop 5 60006"}, {"4/8"}},
        {13, 0, false, {"pop 5 60013"}, {}},
        {8, 0, true, {"pop 5 60008"}, {"4/20"}},
        {14, 0, true, {"pop 5 60014"}, {"4/21"}},
        {29, 0, true, {"pop 5 60029"}, {"4/0"}},
        {35, 0, true, {"pop 14"}, {}},
        {206, 0, true, {"pop 5 60206"}, {}},
        {210, 0, true, {"pop 6 60210"}, {}},
        {200, 0, true, {"pop 6 60200"}, {}},
        {203, 0, true, {"pop 5 60203"}, {}},
        {1, 0, true, {"pop 5 60001"}, {}},
        {215, 0, true, {}, {}},
        {250, 0, true, {}, {}},
    };
    for (const auto& c : cases) {
        pop_record::clear();
        // The answer must be set beforehand, because the popup is raised and answered within the
        // one pass.
        pop_record::set_answer(c.confirm);
        board.clear_records();
        g_mac_param.xymotormode = c.xymotormode;
        g_sys_error = c.code;
        passes(1);
        // One pass uses up the error, even an unknown one; otherwise the next pass would raise it
        // again.
        EXPECT_EQ(g_sys_error.load(), 0) << int(c.code);
        EXPECT_EQ(popups(), c.pops) << int(c.code);
        // Commands reach the board over the link, so their arrival is awaited before the lists are
        // compared. The extra pass after it shows that nothing is sent twice.
        if (!c.cmds.empty()) {
            EXPECT_TRUE(board.wait_commands(c.cmds.size(), 3000)) << int(c.code);
        }
        passes(1);
        EXPECT_EQ(board_cmds(), c.cmds) << int(c.code);
    }
    EXPECT_TRUE(link_test::log_has("[SYS_ERR] unknown system error 215 cleared, not shown"));
}

TEST_F(MainLoop, BoardTimeoutAfterAFirmwareUpdateIsSilentOnce)
{
    // The flag excuses a single timeout: the first pass clears it without a popup, and the second
    // timeout is shown as 60206.
    g.b_dsp_update_ok = true;
    g_sys_error = ERROR_MSG_TIMEOUT;
    passes(1);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(g.b_dsp_update_ok);
    g_sys_error = ERROR_MSG_TIMEOUT;
    passes(1);
    EXPECT_EQ(popups(), texts{"pop 5 60206"});
}

TEST_F(MainLoop, AThreadBreakIsRaisedOnceWhateverWindowIsCurrent)
{
    // The break must be a change of state to be raised. It shows the same popup as system error
    // 35, once in five passes, and leaving the state arms it again.
    report(MAC_STATE_RUNNING, 0, 0);
    passes(2);
    report(MAC_STATE_BREAK_LINE, 0, 0);
    passes(5);
    EXPECT_EQ(popups(), texts{"pop 14"});
    report(MAC_STATE_STOP, 0, 0);
    passes(2);
    report(MAC_STATE_BREAK_LINE, 0, 0);
    passes(2);
    EXPECT_EQ(popups(), (texts{"pop 14", "pop 14"})) << "the next break";
}

TEST_F(MainLoop, AnErrorReportOfTheBoardReachesThePopup)
{
    ASSERT_TRUE(board.send_error(14));
    // The code arrives over the link and not by a direct write, so the pass must wait until it is
    // stored.
    ASSERT_TRUE(link_test::eventually([] { return g_sys_error.load() == 14; }));
    passes(1);
    EXPECT_EQ(popups(), texts{"pop 5 60014"});
    EXPECT_TRUE(board.wait_commands(1, 3000));
    EXPECT_EQ(board_cmds(), texts{"4/21"});
}
