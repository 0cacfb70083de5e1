// The frame layer driven tick by tick against the simulated board over the
// pseudo-terminal: polls and numbering, the parser, loss and recovery, the
// version gate, refusals, transmit overflow and what is logged.
#include <cstring>

#include "link_fixture.h"
#include "machine/qv_beep.h"
#include "machine/qv_boardcmd.h"

using link_test::bytes;
using link_test::log_has;

namespace
{

// Nine header bytes and no data: the two start marks, the length and the sum (low byte first), the
// command number, then cmd1 and cmd2. A poll is class 1, and 0x3F (63) in the last byte means that
// no command is waiting.
const bytes k_idle_poll = {0x3C, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3F};

// Encodes a received frame again, so the comparison covers its decoded fields and the sum worked
// out from them, not the raw bytes that crossed the wire.
bytes frame_bytes(const qv_sim::sim_frame& f)
{
    return qv_sim::wire_encode(f.cmd1, f.cmd2, f.cmd_no, f.data);
}

}  // namespace

// Counts 35 ticks with no command in the slot. The first poll comes in tick 11 and the next ones
// ten ticks apart, so exactly three fall inside the loop.
TEST_F(LinkByTick, IdlePollEveryTenTicksExactBytes)
{
    std::vector<int> written_at;
    for (int t = 1; t <= 35; t++) {
        // tick() gives the number of bytes written in that tick, 0 when nothing went out.
        int n = tick();
        if (n > 0) {
            EXPECT_EQ(n, 9) << "tick " << t;
            written_at.push_back(t);
        }
    }
    EXPECT_EQ(written_at, (std::vector<int>{11, 21, 31}));
    // The bytes pass through a pseudo-terminal, so the board has to be waited for before its raw
    // record is compared.
    ASSERT_TRUE(board.wait_received(3, 30000));
    bytes all;
    for (int i = 0; i < 3; i++)
        all.insert(all.end(), k_idle_poll.begin(), k_idle_poll.end());
    EXPECT_EQ(board.raw_rx(), all);
}

// Thirty ticks would hold two polls in a connected phase. Here neither they nor the command go
// out, and the command stays in the slot instead of being dropped.
TEST_F(LinkByTick, NothingSentInPhaseZero)
{
    InitOprationParam(LINK_IDLE);
    SendSingleToBoardCmd(4, 5, 0, 0, false);
    for (int t = 0; t < 30; t++)
        EXPECT_EQ(tick(), 0);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 4);
}

TEST_F(LinkByTick, NumberingPendingPollAndWrap)
{
    g_output_sci.cmd_type = LINK_READY;
    // Starting at 254 makes the next command number 255 and the one after it 0, so the wrap is
    // reached with two commands.
    g_output_sci.cmd_No = 254;
    SendSingleToBoardCmd(4, 7, 100, 2, false);
    // Eleven bytes are the nine of the header and two of data; the value 100 travels as 64 00, low
    // byte first.
    EXPECT_EQ(tick(), 11);  // the command goes out in the first tick
    qv_sim::sim_frame f = board_frame(0);
    EXPECT_EQ(f.cmd1, 4);
    EXPECT_EQ(f.cmd2, 7);
    EXPECT_EQ(f.cmd_no, 255);
    EXPECT_EQ(f.data, (bytes{0x64, 0x00}));

    // in hand and not yet acknowledged: the next poll says a command is pending
    EXPECT_EQ(ticks_until_write(), 10);
    qv_sim::sim_frame poll = board_frame(1);
    EXPECT_EQ(poll.cmd1, 1);
    // 64 in place of the idle 63 tells the board that a command is pending. The poll repeats the
    // command's number and does not use up a new one.
    EXPECT_EQ(poll.cmd2, 64);
    EXPECT_EQ(poll.cmd_no, 255);

    // Status 2 with the number of the command in hand is the acknowledgement; it empties the slot
    // and clears inhand.
    deliver_status(2, 255);
    tick();
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_EQ(g_output_sci.inhand.load(), 0);

    SendSingleToBoardCmd(4, 5, 0, 0, false);
    EXPECT_EQ(tick(), 9);
    EXPECT_EQ(board_frame(2).cmd_no, 0);  // wraps at 256
    deliver_status(2, 0);
    tick();
    // The tick above already counts towards the period: one and nine make ten ticks since the
    // command was written. Sending a command therefore starts the poll period again, otherwise
    // this poll would come two ticks earlier.
    EXPECT_EQ(ticks_until_write(), 9);
    qv_sim::sim_frame idle = board_frame(3);
    EXPECT_EQ(frame_bytes(idle), (bytes{0x3C, 0x61, 0, 0, 0, 0, 0x00, 0x01, 0x3F}));
}

// Each case: how the board's bytes arrive, and whether the frame is taken.
TEST_F(LinkByTick, ParserAssemblesAndDropsAsBytesArrive)
{
    // Fifteen bytes in all, nine of header and six of data. A cut at 5 falls inside the header, a
    // cut at 11 leaves two data bytes received and four to come.
    const bytes data5 = qv_sim::wire_encode(5, 1, 0, {1, 2, 3, 4, 5, 6});
    // Bytes from up to, but not including, to are delivered first and then the ticks run. The
    // first tick reads them, so a step with 4 ticks holds three silent ones and a step with 5
    // holds four, which is where the parser gives up a part frame.
    struct step {
        size_t from, to;  // bytes delivered before this step's ticks
        int ticks;
    };
    struct parser_case {
        const char* name;
        bytes wire;
        std::vector<step> steps;
        bool taken;
    } cases[] = {
        {"whole", data5, {{0, data5.size(), 1}}, true},
        {"split in the header", data5, {{0, 5, 1}, {5, data5.size(), 1}}, true},
        {"split in the data", data5, {{0, 11, 1}, {11, data5.size(), 1}}, true},
        {"split over 3 silent ticks", data5, {{0, 11, 4}, {11, data5.size(), 1}}, true},
        {"split over 4 silent ticks", data5, {{0, 11, 5}, {11, data5.size(), 1}}, false},
        {"whole frame after a dropped part",
         [&] {
             // The four silent ticks have dropped the first 11 bytes, so the complete frame that
             // follows is parsed from its own start mark.
             bytes b(data5.begin(), data5.begin() + 11);
             b.insert(b.end(), data5.begin(), data5.end());
             return b;
         }(),
         {{0, 11, 5}, {11, 11 + data5.size(), 1}},
         true},
        {"whole frame without the gap is eaten as data",
         [&] {
             // Only three silent ticks pass, so the part frame still waits for four data bytes and
             // takes 3C 61 06 00 from the next frame. The data then adds up to 166 where the
             // header says 21, and what is left of the second frame holds no start mark to begin
             // from.
             bytes b(data5.begin(), data5.begin() + 11);
             b.insert(b.end(), data5.begin(), data5.end());
             return b;
         }(),
         {{0, 11, 4}, {11, 11 + data5.size(), 1}},
         false},
        {"extra start mark",
         [&] {
             // The second '<' has to count as a possible start itself. If the parser went back to
             // hunting after the failed pair, it would lose the real frame.
             bytes b = {'<'};
             b.insert(b.end(), data5.begin(), data5.end());
             return b;
         }(),
         {{0, data5.size() + 1, 1}},
         true},
        {"noise before",
         [&] {
             // Here '<' followed by 'x' is a false start, which must be given up without harm to
             // the frame behind it.
             bytes b = {'a', 0x00, '<', 'x'};
             b.insert(b.end(), data5.begin(), data5.end());
             return b;
         }(),
         {{0, data5.size() + 4, 1}},
         true},
    };
    for (const parser_case& c : cases) {
        // Each case begins from a fresh link state, so a part frame left by the case before cannot
        // leak into this one.
        InitOprationParam(LINK_CONNECTING);
        SendSingleToBoardCmd(4, 5, 0, 0, false);
        tick();  // in hand; a class-5 frame completes it
        ASSERT_EQ(g_output_sci.inhand.load(), 1) << c.name;
        for (const step& s : c.steps) {
            deliver(bytes(c.wire.begin() + s.from, c.wire.begin() + s.to));
            for (int i = 0; i < s.ticks; i++)
                tick();
        }
        // The slot is the witness: a class-5 frame that passes its sum completes the class-4
        // command, while a dropped or damaged one leaves it there.
        EXPECT_EQ(g_cmd_send.cmd1.load() == 0, c.taken) << c.name;
    }
}

// Both frames must be handled in the one tick that reads them. The system error keeps the later
// code, 9, so the log is what shows that 5 was handled too.
TEST_F(LinkByTick, TwoFramesInOneReadAndLengthZeroWithAnySum)
{
    bytes two = qv_sim::wire_encode(7, 5, 0, {});
    bytes second = qv_sim::wire_encode(7, 9, 0, {}, 0x1234);  // length 0: the sum is not checked
    two.insert(two.end(), second.begin(), second.end());
    deliver(two);
    tick();
    EXPECT_EQ(g_sys_error.load(), 9);
    EXPECT_TRUE(log_has("[RX error] system error code: 0x05"));
    EXPECT_TRUE(log_has("[RX error] system error code: 0x09"));
}

TEST_F(LinkByTick, BadSumLoggedAndReleasesCommandOfItsClassOnly)
{
    SendSingleToBoardCmd(4, 5, 0, 0, false);
    tick();
    bytes data = {0x10, 0x20, 0x30};
    // The last argument is added to the true sum: 0x10 + 0x20 + 0x30 is 0x60, and the header
    // carries 0x61. The log calls the header's value expected and the computed one got.
    deliver_frame(1, 2, g_output_sci.cmd_No, data, 1);  // damaged status reply: other class
    tick();
    EXPECT_TRUE(log_has("[RX CRC ERROR] Cmd1:0x01 Cmd2:0x02 Expected:0x0061 Got:0x0060"));
    EXPECT_EQ(g_cmd_send.cmd1.load(), 4);
    EXPECT_EQ(g_output_sci.inhand.load(), 1);

    // Now the damaged frame has class 4 like the command in hand, and that is enough to release
    // it, bad sum or not.
    deliver_frame(4, 5, 0, data, 2);
    tick();
    EXPECT_TRUE(log_has("[RX CRC ERROR] Cmd1:0x04 Cmd2:0x05 Expected:0x0062 Got:0x0060"));
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_EQ(g_output_sci.inhand.load(), 0);
}

// The length bytes B8 0B read as 0x0BB8, which is 3,000. The parser has to refuse the frame from
// its header alone, before any data is stored.
TEST_F(LinkByTick, OverlongFrameIsDroppedAndHuntingGoesOn)
{
    SendSingleToBoardCmd(5, 1, 0, 0, false);
    tick();
    ASSERT_EQ(g_output_sci.inhand.load(), 1);
    // declares 3,000 data bytes: more than the receive buffer holds
    bytes wire = {0x3C, 0x61, 0xB8, 0x0B, 0x00, 0x00, 0x01, 0x05, 0x01};
    // The filler holds no start mark and is shorter than the declared length. A parser that
    // counted off 3,000 bytes would swallow the error frame behind it, so error 0x11 proves that
    // hunting began again straight after the header.
    wire.insert(wire.end(), 2100, 0xEE);
    bytes err = qv_sim::wire_encode(7, 0x11, 0, {});
    wire.insert(wire.end(), err.begin(), err.end());
    deliver(wire);
    tick();
    EXPECT_TRUE(log_has("[RX LEN ERROR] Cmd1:0x05 Cmd2:0x01 Len:3000"));
    EXPECT_EQ(g_sys_error.load(), 0x11);
    EXPECT_EQ(g_input_sci.layer, 0);
    // damaged like a bad sum: the command of its class is released
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_EQ(g_output_sci.inhand.load(), 0);
}

// Walks the link through loss and back: ten unanswered poll periods, the drop of the command in
// hand, sending while lost, and the two replies that decide whether the link returns.
TEST_F(LinkByTick, TenSilentPollPeriodsLoseTheLinkAndAReplyRecovers)
{
    SendSingleToBoardCmd(4, 5, 0, 0, false);
    int t = 0;
    // The limit of 200 ticks ends the loop if the count never reaches ten, so a failure shows in
    // the check below and not as a hang.
    while (g_output_sci.alarm_times < 10 && t < 200) {
        tick();
        t++;
    }
    EXPECT_EQ(g_output_sci.alarm_times.load(), 10);
    // Ten silent periods are not yet a loss. The tick that follows acts on the count, sets the
    // phase and error 206, and empties the slot.
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_CONNECTING);
    EXPECT_EQ(g_sys_error.load(), 0);
    tick();
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_LOST);
    EXPECT_EQ(g_sys_error.load(), ERROR_MSG_TIMEOUT);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_EQ(g_output_sci.inhand.load(), 0);

    // lost: polls say so, and a command is dropped with 206 again
    g_sys_error = 0;
    SendSingleToBoardCmd(4, 5, 0, 0, false);
    // All earlier frames must have reached the board before the records are cleared, or a late one
    // would be taken for frame 0 below.
    ASSERT_TRUE(board.wait_received(11, 30000));  // the command and ten polls
    board.clear_records();
    ASSERT_GT(ticks_until_write(), 0);
    EXPECT_EQ(g_sys_error.load(), ERROR_MSG_TIMEOUT);
    qv_sim::sim_frame poll = board_frame(0);
    EXPECT_EQ(poll.cmd1, 1);
    // 191 is the poll of a lost link, as against 63 when idle and 64 with a command pending.
    EXPECT_EQ(poll.cmd2, 191);

    // a busy board keeps the link lost; an idle one brings it to phase 2
    board.set_run_state(1);
    deliver_status(0, 0);
    tick();
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_LOST);
    EXPECT_EQ(g_output_sci.alarm_times.load(), 0);
    board.set_run_state(5);
    deliver_status(0, 0);
    tick();
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_ANSWERED);
}

// Three rounds of nine silent periods make 27 in all, yet the link holds because a frame arrives
// each time before the tenth. The frame is of class 5, so contact does not depend on a status
// reply.
TEST_F(LinkByTick, AnyFrameRestartsTheSilenceCount)
{
    for (int period = 0; period < 3; period++) {
        while (g_output_sci.alarm_times < 9)
            tick();
        deliver_frame(5, 0, 0, {});
        tick();
        EXPECT_EQ(g_output_sci.alarm_times.load(), 0);
    }
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_CONNECTING);
}

// The values are picked to show a wrong width or sign: a negative coordinate, a stitch count above
// 65,535 and a word with its top bit set. Run state 5 both keeps the reported shaft angle and lets
// the phase move on to LINK_ANSWERED.
TEST_F(LinkByTick, StatusFieldsTakenFromTheBoardsReply)
{
    qv_sim::sim_status s;
    memcpy(s.version, "612345", 6);
    s.frame_type = 4;
    s.emb_method = 2;
    s.mac_state = 5;
    s.cur_needle = 7;
    s.abs_frame_x = -12345;
    s.abs_frame_y = 678;
    s.cur_stitch = 70000;
    s.stop_stitch = 1234;
    s.ifsenddata = 0x800003E8u;
    s.if_special = 1;
    s.test_input = 0x0340;
    s.stitch_count = 99999;
    s.cut_count = 77;
    s.power_time = 3600;
    s.maxis_angle = 270;
    s.zhupian_speed = 44;
    s.mac_head_key = 0x00F3;
    board.set_status(s);
    deliver_status(0, 0);
    tick();
    _MAC_STATE m = g_mac_state.get();
    EXPECT_STREQ(m.version, "V.6.01.2345");
    EXPECT_EQ(m.frame_type, 4);
    EXPECT_EQ(m.emb_method, 2);
    EXPECT_EQ(m.mac_state, 5);
    EXPECT_EQ(m.cur_needle, 7);
    EXPECT_EQ(m.abs_frame_x, -12345);
    EXPECT_EQ(m.abs_frame_y, 678);
    EXPECT_EQ(m.cur_stitch, 70000u);
    EXPECT_EQ(m.stop_stitch, 1234u);
    EXPECT_EQ(m.ifsenddata, 0x800003E8u);
    EXPECT_EQ(m.if_special, 1);
    EXPECT_EQ(m.test_input, 0x0340);
    EXPECT_EQ(m.stitch_count, 99999u);
    EXPECT_EQ(m.cut_count, 77u);
    EXPECT_EQ(m.power_time, 3600u);
    EXPECT_EQ(m.maxis_angle, 270);
    EXPECT_EQ(m.zhupian_speed, 44);
    EXPECT_EQ(m.mac_head_key, 0x00F3);
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_ANSWERED);
}

// Tells two rejected replies apart. A wrong version overwrites the version text and nothing else;
// a short reply does not touch even that.
TEST_F(LinkByTick, WrongVersionOrShortReplyLeavesTheState)
{
    qv_sim::sim_status s;
    s.cur_stitch = 500;
    board.set_status(s);
    deliver_status(0, 0);
    tick();
    ASSERT_EQ(g_mac_state.get().cur_stitch, 500u);

    memcpy(s.version, "710100", 6);
    s.cur_stitch = 900;
    board.set_status(s);
    deliver_status(0, 0);
    tick();
    _MAC_STATE m = g_mac_state.get();
    EXPECT_STREQ(m.version, "??????");
    EXPECT_EQ(m.cur_stitch, 500u);

    // 40 bytes of a right-version reply: not machine state, but contact
    s.version[0] = '6';
    bytes shortreply = s.encode();
    shortreply.resize(40);
    // Lets some silence build up first; otherwise a count of 0 afterwards would not show that the
    // short reply was taken as contact.
    while (g_output_sci.alarm_times < 3)
        tick();
    deliver_frame(1, 0, 0, shortreply);
    tick();
    m = g_mac_state.get();
    EXPECT_STREQ(m.version, "??????");
    EXPECT_EQ(m.cur_stitch, 500u);
    EXPECT_EQ(g_output_sci.alarm_times.load(), 0);
}

// The wrong version does not stop the link from reaching LINK_ANSWERED. The gate acts when a
// command is about to be sent: class 4 is dropped with an error and an emptied slot, class 6
// passes.
TEST_F(LinkByTick, VersionGateDropsAllButFirmwareWhilePollsGoOn)
{
    board.set_version("599999");
    deliver_status(0, 0);
    tick();
    ASSERT_EQ(g_output_sci.cmd_type.load(), LINK_ANSWERED);
    board.clear_records();

    SendSingleToBoardCmd(4, 5, 0, 0, false);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(g_sys_error.load(), ERROR_VERSION_WRONG);
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);

    g_sys_error = 0;
    SendSingleToBoardCmd(6, 1, 0xAB, 1, false);
    EXPECT_EQ(tick(), 10);
    EXPECT_EQ(board_frame(0).cmd1, 6);
    // The acknowledgement comes in a reply that still carries the wrong version, and it must
    // complete the command all the same, or a firmware transfer would stall after its first frame.
    deliver_status(2, g_output_sci.cmd_No);
    tick();
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_GT(ticks_until_write(), 0);
    EXPECT_EQ(board_frame(1).cmd1, 1);  // polls go on
    EXPECT_EQ(g_sys_error.load(), 0);
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_ANSWERED);
}

TEST_F(LinkByTick, RefusalResendsInTheSameTickWithTheNextNumber)
{
    g_output_sci.cmd_type = LINK_READY;
    SendSingleToBoardCmd(4, 7, 100, 2, false);
    tick();
    uint8_t first = g_output_sci.cmd_No;
    // Status 3 is a refusal. The command stays in the slot and goes out again within the tick that
    // reads the refusal, under the next number and with the same data.
    deliver_status(3, first);
    EXPECT_EQ(tick(), 11);
    qv_sim::sim_frame again = board_frame(1);
    EXPECT_EQ(again.cmd1, 4);
    EXPECT_EQ(again.cmd_no, static_cast<uint8_t>(first + 1));
    EXPECT_EQ(again.data, (bytes{0x64, 0x00}));

    // an acknowledgement for another number leaves it in hand
    deliver_status(2, first);
    tick();
    EXPECT_EQ(g_output_sci.inhand.load(), 1);
    // any other class completes it whatever its number
    deliver_frame(5, 0, 77, {});
    tick();
    EXPECT_EQ(g_cmd_send.cmd1.load(), 0);
    EXPECT_EQ(g_output_sci.inhand.load(), 0);
    EXPECT_TRUE(log_has("[RX main] Cmd1:0x05 Cmd2:0x00 Len:0"));
}

// The text log leaves out classes 1, 3 and 6 and shows at most 16 data bytes: the 66-byte frame
// ends in "...", the two-byte one is printed whole.
TEST_F(LinkByTick, SentFramesLoggedExceptPollsBlocksAndFirmware)
{
    const struct {
        uint8_t cmd1, cmd2;
        uint16_t len;
        bool logged;
    } rows[] = {
        {3, 2, 512, false},
        {6, 1, 2000, false},
        {2, 0, 66, true},
        {4, 7, 2, true},
    };
    g_output_sci.cmd_type = LINK_READY;
    uint8_t data[2000];
    for (int i = 0; i < 2000; i++)
        data[i] = static_cast<uint8_t>(i);
    for (const auto& r : rows) {
        SendArrayToBoardCmd(r.cmd1, r.cmd2, data, r.len, false);
        tick();
        // The acknowledgement frees the slot, so each row's command has gone out before the next
        // is put there.
        deliver_status(2, g_output_sci.cmd_No);
        tick();
        ASSERT_EQ(g_cmd_send.cmd1.load(), 0);
    }
    // A poll must really have been sent, or finding none in the log would prove nothing.
    ASSERT_GT(ticks_until_write(), 0);  // a poll
    std::string text = link_test::log_text();
    EXPECT_EQ(text.find("[TX send] Cmd1:0x01"), std::string::npos);
    EXPECT_EQ(text.find("[TX send] Cmd1:0x03"), std::string::npos);
    EXPECT_EQ(text.find("[TX send] Cmd1:0x06"), std::string::npos);
    EXPECT_NE(text.find("[TX send] Cmd1:0x02 Cmd2:0x00 Len:66"), std::string::npos);
    EXPECT_NE(text.find("-> Data: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ..."), std::string::npos);
    EXPECT_NE(text.find("[TX send] Cmd1:0x04 Cmd2:0x07 Len:2"), std::string::npos);
    EXPECT_NE(text.find("-> Data: 00 01 \n"), std::string::npos);
}

// Each frame takes 2,048 + 9 = 2,057 bytes. Three make 6,171; a fourth would need 8,228, more than
// the buffer holds. The logged room, 6,134, is the most that may be pending for this frame still
// to fit.
TEST_F(LinkByTick, TransmitOverflowDropsTheFrameAndLogs)
{
    link_set_sleep([](unsigned) {});
    static uint8_t big[CMD_DATA_MAX];
    CMD_FORMAT f;
    f.cmd1 = 2;
    f.cmd2 = 1;
    f.length = CMD_DATA_MAX;
    f.data = big;
    EXPECT_TRUE(WrCmdToUartTxBuf(&f));
    EXPECT_TRUE(WrCmdToUartTxBuf(&f));
    EXPECT_TRUE(WrCmdToUartTxBuf(&f));
    EXPECT_FALSE(WrCmdToUartTxBuf(&f));
    EXPECT_EQ(link_tx_pending(), 3u * (CMD_DATA_MAX + 9));
    EXPECT_TRUE(log_has("[TX overflow] drop cmd1=0x02 cmd2=0x01 len=2048 pending=6171 room=6134"));
    // Without a port the pending bytes cannot be written, and the buffer is emptied all the same,
    // so old frames do not pile up.
    SendTXbufToUart(-1);
    EXPECT_EQ(link_tx_pending(), 0u);
    link_set_sleep(nullptr);
}

// A frame of 8,191 bytes fills the buffer exactly; one byte more can never
// fit and must not overwrite its own start mark.
TEST_F(LinkByTick, FrameLargerThanTheTransmitBufferIsDropped)
{
    link_set_sleep([](unsigned) {});
    static uint8_t big[UART_TX_SIZE];
    CMD_FORMAT f;
    f.cmd1 = 2;
    f.cmd2 = 1;
    f.data = big;
    // With the nine bytes of overhead this makes 8,192, one more than the buffer can hold, so the
    // room is 0 even with nothing pending.
    f.length = UART_TX_SIZE - FRAME_OVERHEAD;
    EXPECT_FALSE(WrCmdToUartTxBuf(&f));
    EXPECT_EQ(link_tx_pending(), 0u);
    EXPECT_TRUE(log_has("[TX overflow] drop cmd1=0x02 cmd2=0x01 len=8183 pending=0 room=0"));

    f.length = UART_TX_SIZE - 1 - FRAME_OVERHEAD;
    EXPECT_TRUE(WrCmdToUartTxBuf(&f));
    EXPECT_EQ(link_tx_pending(), UART_TX_SIZE - 1u);
    ASSERT_TRUE(board.start());  // reads while the frame is written
    EXPECT_EQ(SendTXbufToUart(uart_link_fd()), UART_TX_SIZE - 1);
    ASSERT_TRUE(board.wait_received(1, 30000));
    EXPECT_EQ(board.received()[0].data.size(), UART_TX_SIZE - 1u - FRAME_OVERHEAD);
    link_set_sleep(nullptr);
}

// The beep advances once per link tick: the output bit is set after the first tick and clear again
// after the third.
TEST_F(LinkByTick, BeeperRunsOnTheLinkTick)
{
    BeepInit();
    OpenSpeaker(0, 2, 0);
    const uint32_t bit = 1u << 20;
    tick();
    EXPECT_TRUE(gpio_reg_read(p_group_data_out[1]) & bit);
    tick();
    tick();
    EXPECT_FALSE(gpio_reg_read(p_group_data_out[1]) & bit);
}

// Phase 0 stops the sending side only. The status reply still updates the machine state, but it
// does not move the phase, so the link stays idle until it is started.
TEST_F(LinkByTick, PhaseZeroStillParsesTheBoard)
{
    InitOprationParam(LINK_IDLE);
    g_cmd_read.data = nullptr;  // as at program start
    qv_sim::sim_status s;
    s.cur_stitch = 321;
    board.set_status(s);
    deliver_status(0, 0);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(g_mac_state.get().cur_stitch, 321u);
    EXPECT_EQ(g_output_sci.cmd_type.load(), LINK_IDLE);
}
