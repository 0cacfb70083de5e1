// The command API with the link thread and the simulated board both running
// on their own threads, as on the panel: acknowledgement, refusal, loss,
// the sudden stop, a slow acknowledgement, error reports and reconnection.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include "link_fixture.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "uilt/busy_hook.h"

using link_test::bytes;
using link_test::eventually;
using link_test::log_has;

namespace
{

std::atomic<int> s_repaints{0};

void count_repaint()
{
    s_repaints++;
}

void press_sudden_stop(bool pressed)
{
    const uint32_t bit = 1u << 18;
    uint32_t v = gpio_reg_read(p_group_data_in[1]);
    gpio_reg_write(p_group_data_in[1], pressed ? (v & ~bit) : (v | bit));
}

// Runs the send on a thread of its own; true when it returned within the
// house bound.
bool returns(const std::function<void()>& send)
{
    std::future<void> done = std::async(std::launch::async, send);
    return done.wait_for(std::chrono::milliseconds(link_test::k_state_wait_ms)) == std::future_status::ready;
}

// The send, with the passes of its wait counted (the wait repaints the busy
// animation once a pass): 0 when it returned without waiting.
int wait_passes_of(const std::function<void()>& send)
{
    s_repaints = 0;
    g_p_pop_gif_repaint = count_repaint;
    send();
    g_p_pop_gif_repaint = nullptr;
    return s_repaints.load();
}

}  // namespace

TEST_F(LinkLive, SendSingleReturnsAfterTheAcknowledgement)
{
    connect();
    g_p_pop_gif_repaint = count_repaint;
    SendSingleToBoardCmd(4, 7, 100, 2, true);
    g_p_pop_gif_repaint = nullptr;
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    std::vector<qv_sim::sim_frame> cmds = board.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].cmd1, 4);
    EXPECT_EQ(cmds[0].cmd2, 7);
    EXPECT_EQ(cmds[0].data, (bytes{0x64, 0x00}));
    EXPECT_GT(s_repaints.load(), 0);  // the busy animation kept moving
    EXPECT_EQ(g_sys_error.load(), 0);
}

TEST_F(LinkLive, WaitedBlocksArriveInOrder)
{
    connect();
    uint8_t block[200];
    for (int i = 0; i < 5; i++) {
        memset(block, i + 1, sizeof(block));
        SendArrayToBoardCmd(2, 3, block, sizeof(block), true);
    }
    SendSingleToBoardCmd(9, 0, 0, 0, false);  // not waited: the next wait covers it
    SendSingleToBoardCmd(4, 5, 0, 0, true);
    std::vector<qv_sim::sim_frame> p = board.payloads();
    ASSERT_EQ(p.size(), 5u);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(p[i].data, bytes(200, static_cast<uint8_t>(i + 1)));
    std::vector<qv_sim::sim_frame> c = board.commands();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[5].cmd1, 9);
    EXPECT_EQ(c[6].cmd1, 4);
}

TEST_F(LinkLive, RefusedCommandIsSentAgainWithTheNextNumber)
{
    connect();
    board.refuse_next(1);
    SendSingleToBoardCmd(4, 7, 100, 2, true);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    std::vector<qv_sim::sim_frame> cmds = board.commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1].cmd_no, static_cast<uint8_t>(cmds[0].cmd_no + 1));
    EXPECT_EQ(cmds[0].data, cmds[1].data);
}

TEST_F(LinkLive, WaitEndsWhenTheLinkIsLost)
{
    connect();
    board.set_silent(true);
    ASSERT_TRUE(returns([] { SendSingleToBoardCmd(4, 5, 0, 0, true); }));
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_LOST) << "it ended with the link";
    EXPECT_EQ(g_sys_error.load(), ERROR_MSG_TIMEOUT);
    // while lost every send returns at once
    EXPECT_EQ(wait_passes_of([] { SendSingleToBoardCmd(4, 5, 0, 0, true); }), 0);
}

TEST_F(LinkLive, SuddenStopEndsTheWaitOfOperationJogRunAndTest)
{
    connect();
    board.set_ignore_commands(true);
    press_sudden_stop(true);
    for (uint8_t cmd1 : {4, 8, 9, 10}) {
        EXPECT_EQ(wait_passes_of([cmd1] { SendSingleToBoardCmd(cmd1, 1, 0, 0, true); }), 0) << int(cmd1);
        EXPECT_EQ(g_cmd_send.cmd1.load(), cmd1);  // still in the slot
    }
    EXPECT_NE(g_output_sci.cmd_type.load(), LINK_LOST);
    press_sudden_stop(false);
}

namespace
{

// What the wait saw once it had lasted 400 link ticks (4 s at least), told
// by the busy hook, which then silences the board.
struct slow_ack_watch {
    qv_sim::board* board = nullptr;
    uint32_t start_tick = 0;
    unsigned start_polls = 0;
    bool silenced = false;
    uint8_t slot = 0;
    uint8_t phase = 0;
    uint8_t error = 0;
    unsigned polls_answered = 0;
};
slow_ack_watch s_watch;

void watch_slow_ack()
{
    const uint32_t k_four_seconds = 400;
    if (s_watch.silenced || link_tick_count() - s_watch.start_tick < k_four_seconds)
        return;
    s_watch.slot = g_cmd_send.cmd1.load();
    s_watch.phase = g_output_sci.cmd_type.load();
    s_watch.error = g_sys_error.load();
    s_watch.polls_answered = s_watch.board->polls() - s_watch.start_polls;
    s_watch.board->set_silent(true);
    s_watch.silenced = true;
}

}  // namespace

TEST_F(LinkLive, SlowAcknowledgementIsNoLostLink)
{
    connect();
    board.set_ignore_commands(true);  // polls answered, commands never
    press_sudden_stop(true);          // does not end the wait of a parameter block
    s_watch = slow_ack_watch();
    s_watch.board = &board;
    s_watch.start_tick = link_tick_count();
    s_watch.start_polls = board.polls();
    g_p_pop_gif_repaint = watch_slow_ack;
    uint8_t block[66] = {0};
    SendArrayToBoardCmd(CMD1_PARAM, 0, block, sizeof(block), true);
    g_p_pop_gif_repaint = nullptr;
    press_sudden_stop(false);
    // still waiting after 4 s, the link up and no error
    ASSERT_TRUE(s_watch.silenced);
    EXPECT_EQ(s_watch.slot, CMD1_PARAM);
    EXPECT_EQ(s_watch.phase, LINK_READY);
    EXPECT_EQ(s_watch.error, 0);
    EXPECT_GE(s_watch.polls_answered, 30u);
    // the silence ended it through the loss rule
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_LOST);
    EXPECT_EQ(g_sys_error.load(), ERROR_MSG_TIMEOUT);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
}

TEST_F(LinkLive, NoWaitWithoutLinkThreadOrInPhaseZero)
{
    // phase 0: nothing is sent, the wait does not hold the screen
    EXPECT_EQ(wait_passes_of([] { SendSingleToBoardCmd(4, 5, 0, 0, true); }), 0);
    uart_deinit();
    EXPECT_FALSE(link_thread_running());
    g_cmd_send.cmd1 = 0;
    InitOprationParam(LINK_READY);
    EXPECT_EQ(wait_passes_of([] { SendSingleToBoardCmd(4, 5, 0, 0, true); }), 0);
}

TEST(LinkNoPort, PortMissingStartsNoThreadAndSendsReturn)
{
    link_test::reset_machine();
    uart_init();
    EXPECT_FALSE(link_thread_running());
    EXPECT_EQ(uart_link_fd(), -1);
    EXPECT_TRUE(log_has("open /dev/ttyO1 err"));
    InitOprationParam(LINK_CONNECTING);
    SendSingleToBoardCmd(4, 5, 0, 0, true);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 4);
    uart_deinit();
}

TEST_F(LinkLive, BoardErrorReportSetsTheSystemError)
{
    connect();
    ASSERT_TRUE(board.send_error(0x23));
    EXPECT_TRUE(eventually([] { return g_sys_error == 35; }));
    EXPECT_TRUE(log_has("[RX error] system error code: 0x23"));
}

TEST_F(LinkLive, CablePulledAndPluggedBackReconnects)
{
    connect();
    board.set_silent(true);
    EXPECT_TRUE(eventually([] { return g_output_sci.cmd_type == LINK_LOST; }, 5000));
    EXPECT_EQ(g_sys_error.load(), ERROR_MSG_TIMEOUT);
    board.set_silent(false);
    EXPECT_TRUE(eventually([] { return g_output_sci.cmd_type == LINK_ANSWERED; }, 5000));
    g_output_sci.cmd_type = LINK_READY;
    SendSingleToBoardCmd(4, 7, 200, 2, true);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_EQ(board.commands().back().data, (bytes{0xC8, 0x00}));
}

TEST_F(LinkLive, DamagedAndSplitRepliesFromTheBoard)
{
    connect();
    board.split_next(3, 15);
    SendSingleToBoardCmd(4, 5, 0, 0, true);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    // a damaged acknowledgement (class 1) does not end a class-4 command,
    // nor do the board's answers to the polls that follow
    board.damage_next_ack(1);
    SendSingleToBoardCmd(4, 13, 0, 0, false);
    EXPECT_TRUE(eventually([] { return link_test::log_has("[RX CRC ERROR] Cmd1:0x01 Cmd2:0x02"); }));
    EXPECT_NE(g_cmd_send.cmd1.load(), 0);
}

TEST_F(LinkLive, EmbroideryMethodRepeatedUntilTheBoardReportsIt)
{
    connect();
    EXPECT_TRUE(SendEmbMethodToBoard(2));
    EXPECT_EQ(g_mac_state.get().emb_method, 2);
    EXPECT_EQ(board.commands().size(), 2u);
    EXPECT_TRUE(SendEmbMethodToBoard(1));  // 2 -> 0 -> 1
    EXPECT_EQ(board.commands().size(), 4u);
    board.set_silent(true);
    bool taken = true;
    ASSERT_TRUE(returns([&taken] { taken = SendEmbMethodToBoard(0); }));
    EXPECT_FALSE(taken);
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_LOST);
}

TEST_F(LinkLive, FirmwareHeaderRestartsTheBoardAndTheLinkComesBack)
{
    connect();
    board.set_firmware_restart_ms(2500);  // longer than ten poll periods
    const uint8_t head[6] = {1, 0, 0x10, 0x27, 0, 0};
    SendArrayToBoardCmd(6, 0, head, sizeof(head), false);
    EXPECT_TRUE(eventually([] { return g_output_sci.cmd_type == LINK_LOST; }, 5000));
    EXPECT_TRUE(eventually([] { return g_output_sci.cmd_type == LINK_ANSWERED; }, 5000));
    ASSERT_GE(board.commands().size(), 1u);
    EXPECT_EQ(board.commands()[0].data, bytes(head, head + 6));
}
