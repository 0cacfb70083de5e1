// The board protocol's numbers on the two ends of the wire: the panel's
// (machine/qv_board_protocol.h, the status record, the stream's blocks) and
// the simulated board's (sim/). The board keeps its own list, written for
// it alone; this test ties the two lists together, by value where the
// board names a number and by what the board does where it keeps one to
// itself, so that a number changed on one side fails here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "machine/qv_board_protocol.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "platform/qv_root.h"
#include "sim/qv_sim_board.h"
#include "sim/qv_sim_sewing.h"
#include "sim/qv_sim_status.h"
#include "sim/qv_sim_wire.h"

// ---- the numbers the board names ------------------------------------------------------

namespace
{

// The two ends' enumerators as plain numbers.
constexpr bool same(unsigned board_side, unsigned panel_side)
{
    // Taking both as unsigned compares the values of enumerators from two unrelated enums without
    // comparing different enum types directly.
    return board_side == panel_side;
}

}  // namespace

// These checks run at compile time, so a number changed on one side stops the build, and the
// message gives the class, or class/subcommand, that no longer agrees.
static_assert(same(qv_sim::SIM_CMD1_QUERY, CMD1_QUERY), "class 1");
static_assert(same(qv_sim::SIM_CMD1_PARAM, CMD1_PARAM), "class 2");
static_assert(same(qv_sim::SIM_CMD1_EMB_DATA, CMD1_EMB_DATA), "class 3");
static_assert(same(qv_sim::SIM_CMD1_OPERATE, CMD1_OPERATE), "class 4");
static_assert(same(qv_sim::SIM_CMD1_DSP_UPDATE, CMD1_DSP_UPDATE), "class 6");
static_assert(same(qv_sim::SIM_CMD1_ERROR, CMD1_ERROR), "class 7");
static_assert(same(qv_sim::SIM_CMD1_RUN, CMD1_RUN), "class 9");
static_assert(same(qv_sim::SIM_REPLY_DONE, QUERY_DONE), "the acknowledging reply");
static_assert(same(qv_sim::SIM_REPLY_REFUSED, QUERY_REFUSED), "the refusing reply");
static_assert(same(qv_sim::SIM_EMB_DATA_FRONT, EMB_DATA_FRONT), "3/0");
static_assert(same(qv_sim::SIM_EMB_DATA_START_UP, EMB_DATA_START_UP), "3/1");
static_assert(same(qv_sim::SIM_EMB_DATA_NEXT, EMB_DATA_NEXT), "3/2");
static_assert(same(qv_sim::SIM_EMB_DATA_PREVIOUS, EMB_DATA_PREVIOUS), "3/3");
static_assert(same(qv_sim::SIM_RUN_KEY_END, RUN_KEY_END), "9/0");
static_assert(same(qv_sim::SIM_RUN_FORWARD, RUN_FORWARD), "9/1");
static_assert(same(qv_sim::SIM_RUN_STOP, RUN_STOP), "9/2");
static_assert(same(qv_sim::SIM_RUN_BACKWARD, RUN_BACKWARD), "9/3");
static_assert(same(qv_sim::SIM_DSP_UPDATE_HEAD, DSP_UPDATE_HEAD), "6/0");
static_assert(same(qv_sim::STATUS_REPLY_LEN, MAC_STATE_REPLY_LEN), "the status reply's length");
static_assert(same(qv_sim::SEW_BLOCK_WORDS, EMB_BLOCK_WORDS), "stitch words a block");
static_assert(same(qv_sim::SEW_BLOCK_BYTES, EMB_BLOCK_BYTES), "bytes a block");

using qv_sim::sim_frame;
typedef std::vector<uint8_t> bytes;

namespace
{

// The frame's marks and header as the panel writes them.
TEST(ProtocolNumbers, TheFrameHeaderIsTheSameOnBothEnds)
{
    // Length 3, sum 1 + 2 + 3 = 6 and number 7 all differ, so two header fields that changed
    // places would be noticed.
    const bytes f = qv_sim::wire_encode(CMD1_OPERATE, OP_TRIM, 7, {1, 2, 3});
    ASSERT_EQ(f.size(), FRAME_OVERHEAD + 3u);
    EXPECT_EQ(f[0], FRAME_HEAD0);
    EXPECT_EQ(f[1], FRAME_HEAD1);
    // Length and sum travel low byte first, which is why the second byte is shifted up by 8.
    EXPECT_EQ(f[2] | (f[3] << 8), 3) << "the data length";
    EXPECT_EQ(f[4] | (f[5] << 8), 6) << "the sum of the data";
    EXPECT_EQ(f[6], 7) << "the number";
    EXPECT_EQ(f[7], CMD1_OPERATE);
    EXPECT_EQ(f[8], OP_TRIM);
}

// Every field of the board's status reply lands in the panel's record.
TEST(ProtocolNumbers, TheStatusReplyFillsThePanelsRecordFieldByField)
{
    // The fields get values that differ from one another, so a field read from its neighbour's
    // place shows. The bytes within a wider value differ too: 0x2122 read in the wrong order would
    // be 0x2221.
    qv_sim::sim_status s;
    memcpy(s.version, "61WXYZ", 6);
    s.frame_type = 0x11;
    s.chg_col_type = 0x12;
    s.move_method = 0x13;
    s.emb_method = 0x14;
    s.mac_state = 0x05;
    s.is_back_stop = 0x16;
    s.sequins_state = 0x17;
    s.maxes_speed = 0x2122;
    s.sequins_speed = 0x2324;
    s.shengxiu_speed = 0x2526;
    s.color_index = 0x2728;
    // A negative position checks that the sign survives the four bytes on the wire.
    s.abs_frame_x = -0x31323334;
    s.abs_frame_y = 0x35363738;
    s.cur_stitch = 0x41424344u;
    s.stop_stitch = 0x45464748u;
    // The top bit is set along with low bits, so a reader that dropped the highest byte or cut the
    // value to 16 bits would fail.
    s.ifsenddata = 0x80000110u;
    s.cur_needle = 0x09;
    s.maxis_speeding = 0x5152;
    s.maxis_angle = 0x5354;
    s.test_mode = 0x55;
    s.test_maxis_speeding = 0x5657;
    s.test_maxis_speed = 0x5859;
    s.if_special = 0x01;
    s.test_input = 0x0240;
    s.test_qep_zero = 0x6162;
    s.test_qep_line = 0x6364;
    s.cut_count = 0x71727374u;
    s.power_time = 0x75767778u;
    s.stitch_count = 0x797A7B7Cu;
    s.bline_check = 0x02;
    s.zhupian_speed = 0x8182;
    s.mac_head_key = 0x8384;
    const bytes d = s.encode();
    // The record starts zeroed and no value sent is zero, so a field the panel's reader left out
    // cannot match by chance.
    _MAC_STATE m = {};
    ASSERT_TRUE(ReceptQryHandle(d.data(), static_cast<uint16_t>(d.size()), &m));
    // The six characters 61WXYZ are spread out for display: 6 stays, 1 becomes 01, and the last
    // four follow unchanged.
    EXPECT_STREQ(m.version, "V.6.01.WXYZ");
    EXPECT_EQ(m.frame_type, s.frame_type);
    EXPECT_EQ(m.chg_col_type, s.chg_col_type);
    EXPECT_EQ(m.move_method, s.move_method);
    EXPECT_EQ(m.emb_method, s.emb_method);
    EXPECT_EQ(m.mac_state, s.mac_state);
    EXPECT_EQ(m.is_back_stop, s.is_back_stop);
    EXPECT_EQ(m.sequins_state, s.sequins_state);
    EXPECT_EQ(m.maxes_speed, s.maxes_speed);
    EXPECT_EQ(m.sequins_speed, s.sequins_speed);
    EXPECT_EQ(m.shengxiu_speed, s.shengxiu_speed);
    EXPECT_EQ(m.color_index, s.color_index);
    EXPECT_EQ(m.abs_frame_x, s.abs_frame_x);
    EXPECT_EQ(m.abs_frame_y, s.abs_frame_y);
    EXPECT_EQ(m.cur_stitch, s.cur_stitch);
    EXPECT_EQ(m.stop_stitch, s.stop_stitch);
    EXPECT_EQ(m.ifsenddata, s.ifsenddata);
    EXPECT_EQ(m.cur_needle, s.cur_needle);
    EXPECT_EQ(m.maxis_speeding, s.maxis_speeding);
    EXPECT_EQ(m.maxis_angle, s.maxis_angle);
    EXPECT_EQ(m.test_mode, s.test_mode);
    EXPECT_EQ(m.test_maxis_speeding, s.test_maxis_speeding);
    EXPECT_EQ(m.test_maxis_speed, s.test_maxis_speed);
    EXPECT_EQ(m.if_special, s.if_special);
    EXPECT_EQ(m.test_input, s.test_input);
    EXPECT_EQ(m.test_qep_zero, s.test_qep_zero);
    EXPECT_EQ(m.test_qep_line, s.test_qep_line);
    EXPECT_EQ(m.cut_count, s.cut_count);
    EXPECT_EQ(m.power_time, s.power_time);
    EXPECT_EQ(m.stitch_count, s.stitch_count);
    EXPECT_EQ(m.bline_check, s.bline_check);
    EXPECT_EQ(m.zhupian_speed, s.zhupian_speed);
    EXPECT_EQ(m.mac_head_key, s.mac_head_key);
}

// ---- the numbers the board keeps to itself ----------------------------------------------

// The panel's end of the line to the board running on its own thread.
class ProtocolBoard : public ::testing::Test
{
protected:
    // The order matters: the panel's end is opened by its device path, which has to lead to the
    // board's line first.
    void SetUp() override
    {
        ASSERT_TRUE(board.open());
        ASSERT_TRUE(board.start());
        m_fd = open(qv_path("/dev/ttyO1").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
        termios t;
        tcgetattr(m_fd, &t);
        // Raw mode is needed because a terminal's defaults hold input back until a line ends, echo
        // it and translate some characters, which would spoil binary frames.
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    void TearDown() override
    {
        // The teardown also runs when an ASSERT in the setup has failed, so the descriptor may
        // still be -1 here.
        if (m_fd >= 0)
            close(m_fd);
        board.stop();
        board.close();
    }
    // A command with the panel's numbers; true once the board acknowledged it.
    bool command(uint8_t cmd1, uint8_t cmd2, const bytes& data = {})
    {
        // A new number for each command ties the reply to it, so a late answer to an earlier
        // command is not taken for this one. The counter is 8 bits wide, like the frame's field,
        // and wraps from 255 to 0.
        const bytes f = qv_sim::wire_encode(cmd1, cmd2, ++m_no, data);
        // A short write counts as a failure, because the board would be left with part of a frame.
        if (write(m_fd, f.data(), f.size()) != static_cast<ssize_t>(f.size()))
            return false;
        // The steady clock keeps the limit of 30 seconds free of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p = {m_fd, POLLIN, 0};
            // The wait is cut into pieces of 50 ms so that the deadline is looked at again even
            // when the line stays quiet.
            if (poll(&p, 1, 50) <= 0)
                continue;
            uint8_t buf[512];
            const ssize_t r = read(m_fd, buf, sizeof(buf));
            sim_frame got;
            // When read fails, r is -1 and the loop does nothing. Frames that are not the matching
            // acknowledgement, a refusal among them, are passed over, so a refused command ends in
            // false at the deadline.
            for (ssize_t i = 0; i < r; i++)
                if (m_reader.feed(buf[i], &got) && got.cmd1 == CMD1_QUERY && got.cmd2 == QUERY_DONE &&
                    got.cmd_no == m_no)
                    return true;
        }
        return false;
    }
    qv_sim::board board;

private:
    int m_fd = -1;
    uint8_t m_no = 0;
    // Kept across reads and commands, so a frame that arrives in pieces is put together over
    // several calls.
    qv_sim::frame_reader m_reader;
};

// Each machine operation the board acts on, sent with the panel's number,
// changes what the board reports as the panel expects.
TEST_F(ProtocolBoard, TheOperationsTheBoardActsOnAreThePanels)
{
    // The counters start away from zero, otherwise the three clearing commands below would pass
    // without doing anything.
    board.update_status([](qv_sim::sim_status& s) {
        s.stitch_count = 9;
        s.cut_count = 8;
        s.power_time = 7;
        s.move_method = 1;
    });
    // The rows run in order on one board and build on its state. Outline mode is switched on
    // before it is switched off, so the 0 expected second is a real change, and the jog toggle
    // turns the move_method of 1 set above into 5.
    const struct {
        const char* what;
        uint8_t sub;
        bytes data;
        std::function<bool(const qv_sim::sim_status&)> done;
    } rows[] = {
        {"hoop kind", OP_FRAME_TYPE, {4}, [](const qv_sim::sim_status& s) { return s.frame_type == 4; }},
        {"colour change type",
         OP_COLOUR_CHANGE_TYPE,
         {2},
         [](const qv_sim::sim_status& s) { return s.chg_col_type == 2; }},
        {"work mode: ready",
         OP_WORK_MODE,
         {MAC_STATE_READY},
         [](const qv_sim::sim_status& s) { return s.mac_state == MAC_STATE_READY; }},
        {"next embroidery method",
         OP_NEXT_EMB_METHOD,
         {},
         [](const qv_sim::sim_status& s) { return s.emb_method == 1; }},
        {"jog speed toggled",
         OP_JOG_SPEED,
         {},
         [](const qv_sim::sim_status& s) { return s.move_method == 5; }},
        {"outline mode on",
         OP_OUTLINE_MODE,
         {OUTLINE_MODE_ON},
         [](const qv_sim::sim_status& s) { return s.if_special == 1; }},
        {"outline mode off",
         OP_OUTLINE_MODE,
         {OUTLINE_MODE_OFF},
         [](const qv_sim::sim_status& s) { return s.if_special == 0; }},
        {"stitch counter cleared",
         OP_CLEAR_STITCHES,
         {},
         [](const qv_sim::sim_status& s) { return s.stitch_count == 0; }},
        {"trim counter cleared",
         OP_CLEAR_TRIMS,
         {},
         [](const qv_sim::sim_status& s) { return s.cut_count == 0; }},
        {"power time cleared",
         OP_CLEAR_POWER_TIME,
         {},
         [](const qv_sim::sim_status& s) { return s.power_time == 0; }},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(command(CMD1_OPERATE, r.sub, r.data)) << r.what;
        // The status is read straight after the acknowledgement, so the board must have made the
        // change by the time its reply is received.
        EXPECT_TRUE(r.done(board.status())) << r.what << " (4/" << int(r.sub) << ")";
    }
}

}  // namespace
