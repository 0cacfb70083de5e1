// The simulated board on its own: its wire format, its status reply layout,
// and its behaviour seen from a plain descriptor on the pseudo-terminal
// (nothing of the panel's link is used here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/qv_root.h"
#include "sim/qv_sim_board.h"
#include "sim/qv_sim_status.h"
#include "sim/qv_sim_wire.h"
#include "tests/common/test_root.h"

using qv_sim::sim_frame;
typedef std::vector<uint8_t> bytes;

namespace
{

// The panel's end of the line, opened through the published symlink.
class panel_end
{
public:
    // A constructor cannot use ASSERT to stop the test, so a failed open leaves m_fd at -1 and the
    // test asks ok().
    panel_end()
    {
        m_fd = open(qv_path("/dev/ttyO1").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0) {
            termios t;
            tcgetattr(m_fd, &t);
            // Frames are binary; without raw mode the terminal would buffer by lines, echo, and
            // alter some of the bytes.
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~panel_end()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    // A failed ASSERT leaves only this function, and the calling test carries on after it.
    void send(const bytes& b) { ASSERT_EQ(write(m_fd, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
    // Reads frames until n have arrived (at most 30 s).
    std::vector<sim_frame> frames(size_t n)
    {
        // The result may hold fewer than n frames after a timeout, or more when one read brings
        // several, so callers check the size before they index.
        std::vector<sim_frame> out;
        read_until([&] { return out.size() >= n; }, &out);
        return out;
    }
    // Reads until done holds (at most 30 s); the whole frames read go to out.
    bool read_until(const std::function<bool()>& done, std::vector<sim_frame>* out)
    {
        return qv_test::eventually(done, [&] {
            pollfd p = {m_fd, POLLIN, 0};
            // A quiet line returns after 50 ms, which lets done be tested again.
            if (poll(&p, 1, 50) <= 0)
                return;
            uint8_t buf[512];
            ssize_t r = read(m_fd, buf, sizeof(buf));
            sim_frame f;
            // A failed read gives -1 and feeds nothing. Bytes of an unfinished frame stay in
            // m_reader for the next read.
            for (ssize_t i = 0; i < r; i++)
                if (m_reader.feed(buf[i], &f))
                    out->push_back(f);
        });
    }
    unsigned bad() const { return m_reader.bad_frames(); }

private:
    int m_fd = -1;
    qv_sim::frame_reader m_reader;
};

bytes poll_frame(uint8_t no)
{
    return qv_sim::wire_encode(1, 63, no, {});
}

}  // namespace

TEST(SimWire, EncodeAndReadBack)
{
    // After the marks 0x3C 0x61 come the length and the sum, two bytes each, then number, class
    // and subcommand. With no data the length and the sum are 0 and the frame is 9 bytes long.
    EXPECT_EQ(qv_sim::wire_encode(1, 0x3F, 7, {}), (bytes{0x3C, 0x61, 0, 0, 0, 0, 7, 1, 0x3F}));
    EXPECT_EQ(qv_sim::wire_encode(4, 7, 2, {0x64, 0x00}),
              (bytes{0x3C, 0x61, 2, 0, 0x64, 0, 2, 4, 7, 0x64, 0}));
    // 600 does not fit in one byte, so both length bytes are used: 0x0258 goes out as 0x58, 0x02.
    bytes big(600, 0xFF);
    bytes wire = qv_sim::wire_encode(3, 2, 9, big);
    EXPECT_EQ(wire[2], 600 & 0xFF);
    EXPECT_EQ(wire[3], 600 >> 8);
    // 600 * 255 = 153000, and less 2 * 65536 that leaves 21928.
    EXPECT_EQ(wire[4] | (wire[5] << 8), (600 * 255) & 0xFFFF);  // the sum wraps at 16 bits

    qv_sim::frame_reader r;
    sim_frame f;
    int got = 0;
    // The second '<' stands in for the first byte of wire, which is left out below. The reader
    // must drop the x and must not lose the frame when a first mark is followed by another one.
    bytes stream = {'x', '<', '<'};
    // The last argument makes a frame that the reader has to count as bad and not return.
    bytes bad = qv_sim::wire_encode(5, 1, 0, {1, 2}, 1);
    stream.insert(stream.end(), wire.begin() + 1, wire.end());  // "<<a..."
    stream.insert(stream.end(), bad.begin(), bad.end());
    for (uint8_t b : stream)
        got += r.feed(b, &f) ? 1 : 0;
    EXPECT_EQ(got, 1);
    EXPECT_EQ(r.bad_frames(), 1u);
}

TEST(SimStatus, ReplyLayout)
{
    qv_sim::sim_status s;
    memcpy(s.version, "612345", 6);
    s.mac_state = 3;
    s.abs_frame_x = -2;
    s.cur_stitch = 0x01020304;
    s.ifsenddata = 0x80000010u;
    s.cur_needle = 9;
    s.if_special = 1;
    s.test_input = 0x0240;
    s.cut_count = 0x0A0B0C0D;
    s.stitch_count = 5;
    s.bline_check = 2;
    s.mac_head_key = 0x0102;
    bytes d = s.encode();
    ASSERT_EQ(d.size(), 76u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 6), "612345");
    EXPECT_EQ(d[10], 3);
    // -2 as a 32-bit two's complement number is 0xFFFFFFFE, sent low byte first.
    EXPECT_EQ(bytes(d.begin() + 21, d.begin() + 25), (bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bytes(d.begin() + 29, d.begin() + 33), (bytes{4, 3, 2, 1}));
    // The field starts at offset 37, so its highest byte, 0x80, ends up at 40.
    EXPECT_EQ(d[40], 0x80);
    EXPECT_EQ(d[41], 9);
    EXPECT_EQ(d[51], 1);
    EXPECT_EQ(d[52], 0x40);
    EXPECT_EQ(d[53], 0x02);
    EXPECT_EQ(d[58], 0);
    EXPECT_EQ(d[59], 0x0D);
    EXPECT_EQ(d[67], 5);
    EXPECT_EQ(d[71], 2);
    EXPECT_EQ(d[74], 2);
    EXPECT_EQ(d[75], 1);
}

// Every field set to a value of its own must land at its own offset.
TEST(SimStatus, EveryFieldAtItsOffset)
{
    qv_sim::sim_status s;
    memcpy(s.version, "61WXYZ", 6);
    // An assignment in a row both stores the field and yields the value to look for, so the two
    // cannot drift apart. The offsets run on without a gap, each being the one before plus its
    // size, except for byte 58. The casts are there because a negative int in braces would be a
    // narrowing conversion.
    const struct {
        int off, size;
        uint32_t value;
    } rows[] = {
        {6, 1, s.frame_type = 0x11},
        {7, 1, s.chg_col_type = 0x12},
        {8, 1, s.move_method = 0x13},
        {9, 1, s.emb_method = 0x14},
        {10, 1, s.mac_state = 0x05},
        {11, 1, s.is_back_stop = 0x16},
        {12, 1, s.sequins_state = 0x17},
        {13, 2, s.maxes_speed = 0x2122},
        {15, 2, s.sequins_speed = 0x2324},
        {17, 2, s.shengxiu_speed = 0x2526},
        {19, 2, s.color_index = 0x2728},
        {21, 4, static_cast<uint32_t>(s.abs_frame_x = -0x31323334)},
        {25, 4, static_cast<uint32_t>(s.abs_frame_y = 0x35363738)},
        {29, 4, s.cur_stitch = 0x41424344u},
        {33, 4, s.stop_stitch = 0x45464748u},
        {37, 4, s.ifsenddata = 0x494A4B4Cu},
        {41, 1, s.cur_needle = 0x51},
        {42, 2, s.maxis_speeding = 0x5253},
        {44, 2, s.maxis_angle = 0x5455},
        {46, 1, s.test_mode = 0x56},
        {47, 2, s.test_maxis_speeding = 0x5758},
        {49, 2, s.test_maxis_speed = 0x595A},
        {51, 1, s.if_special = 0x61},
        {52, 2, s.test_input = 0x6263},
        {54, 2, s.test_qep_zero = 0x6465},
        {56, 2, s.test_qep_line = 0x6667},
        {59, 4, s.cut_count = 0x71727374u},
        {63, 4, s.power_time = 0x75767778u},
        {67, 4, s.stitch_count = 0x797A7B7Cu},
        {71, 1, s.bline_check = 0x7D},
        {72, 2, s.zhupian_speed = 0x7E7F},
        {74, 2, s.mac_head_key = 0x0102},
    };
    bytes d = s.encode();
    ASSERT_EQ(d.size(), 76u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 6), "61WXYZ");
    EXPECT_EQ(d[58], 0);  // not used
    for (const auto& r : rows) {
        uint32_t v = 0;
        // Goes from the highest byte down: for the field at 13, d[14] gives 0x21 and d[13] then
        // makes it 0x2122.
        for (int i = r.size - 1; i >= 0; i--)
            v = (v << 8) | d[r.off + i];
        // Keeps the bytes the field has on the wire, 0xFF for one and 0xFFFF for two. Four bytes
        // are handled apart because shifting a 32-bit value by 32 is undefined.
        uint32_t mask = r.size == 4 ? 0xFFFFFFFFu : (1u << (8 * r.size)) - 1;
        EXPECT_EQ(v, r.value & mask) << "offset " << r.off;
    }
}

TEST(SimBoard, PublishesTheLineAndAnswersPolls)
{
    qv_sim::board b;
    ASSERT_TRUE(b.open());
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    char target[128] = {0};
    ASSERT_GT(readlink(qv_path("/dev/ttyO1").c_str(), target, sizeof(target) - 1), 0);
    EXPECT_EQ(b.slave_name(), target);
    ASSERT_TRUE(b.start());
    // Made after the board is open, since it reaches the line through the symlink the board
    // publishes.
    panel_end p;
    ASSERT_TRUE(p.ok());
    p.send(poll_frame(12));
    std::vector<sim_frame> r = p.frames(1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].cmd1, 1);
    EXPECT_EQ(r[0].cmd2, 0);
    EXPECT_EQ(r[0].cmd_no, 12);
    // A board nobody has changed must report exactly the defaults of a new status record.
    EXPECT_EQ(r[0].data, qv_sim::sim_status().encode());
    EXPECT_EQ(b.polls(), 1u);
    b.close();
    struct stat st;
    // lstat looks at the link itself. stat would also fail on a link left dangling, and so would
    // not show that it was removed.
    EXPECT_NE(lstat(qv_path("/dev/ttyO1").c_str(), &st), 0);  // the symlink is gone
}

TEST(SimBoard, AcknowledgesRefusesAndRecordsCommands)
{
    qv_sim::board b;
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.start());
    panel_end p;
    // Set before anything is sent, so the refusal falls on command 5, the first to arrive.
    b.refuse_next(1);
    // The four commands go out without waiting for replies, so this also checks that they are
    // answered one by one in the order sent.
    p.send(qv_sim::wire_encode(2, 3, 5, bytes(200, 0x11)));
    p.send(qv_sim::wire_encode(2, 3, 6, bytes(200, 0x11)));
    p.send(qv_sim::wire_encode(3, 2, 7, bytes(512, 0x22)));
    p.send(qv_sim::wire_encode(4, 7, 8, {0x64, 0}));
    std::vector<sim_frame> r = p.frames(4);
    ASSERT_EQ(r.size(), 4u);
    // Subcommand 3 is the refusal and 2 the acknowledgement.
    const uint8_t subs[] = {3, 2, 2, 2};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(r[i].cmd1, 1);
        EXPECT_EQ(r[i].cmd2, subs[i]);
        EXPECT_EQ(r[i].cmd_no, 5 + i);
        EXPECT_EQ(r[i].data.size(), 76u);
    }
    std::vector<sim_frame> pay = b.payloads();
    // The 4/7 command is left out of the payloads though it carries data, while the refused 2/3 is
    // kept as the first; commands() holds all four.
    ASSERT_EQ(pay.size(), 3u);
    EXPECT_EQ(pay[0].cmd_no, 5);
    EXPECT_EQ(pay[2].cmd1, 3);
    EXPECT_EQ(pay[2].data, bytes(512, 0x22));
    EXPECT_EQ(b.commands().size(), 4u);
}

TEST(SimBoard, PreparationStartsTheDesignFromItsFirstStitchWhereTheFrameStands)
{
    qv_sim::board b;
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.start());
    b.update_status([](qv_sim::sim_status& s) {
        s.mac_state = 4;
        s.cur_stitch = 4802;
        s.color_index = 3;
        s.abs_frame_x = 250;
    });
    panel_end p;
    p.send(qv_sim::wire_encode(4, 11, 9, {0}));
    // The reply is awaited before the status is read, so the command has been carried out by then.
    ASSERT_EQ(p.frames(1).size(), 1u);
    const qv_sim::sim_status s = b.status();
    EXPECT_EQ(s.mac_state, 0);
    EXPECT_EQ(s.cur_stitch, 0u);
    EXPECT_EQ(s.color_index, 0);
    EXPECT_EQ(s.abs_frame_x, 250) << "the frame stays";
}

// As a board's, the power-on time counts the seconds the board runs, and
// its clear starts it again from 0.
TEST(SimBoard, ThePowerOnTimeCountsTheSecondsAndItsClearStartsItAgain)
{
    qv_sim::board b;
    ASSERT_TRUE(b.open());
    b.set_power_clock(true);
    ASSERT_TRUE(b.start());
    panel_end p;
    const auto power_of = [](const sim_frame& f) {
        // The time is the four bytes at offset 63, low byte first.
        return static_cast<uint32_t>(f.data[63] | f.data[64] << 8 | f.data[65] << 16 | f.data[66] << 24);
    };
    uint32_t shown = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // One poll is answered before the next goes out. The time limit ends the loop if the clock
    // never moves, and the expectation below then fails.
    for (uint8_t no = 1; shown < 2 && std::chrono::steady_clock::now() < deadline; no++) {
        p.send(poll_frame(no));
        const std::vector<sim_frame> r = p.frames(1);
        ASSERT_EQ(r.size(), 1u);
        shown = power_of(r[0]);
    }
    EXPECT_GE(shown, 2u) << "two seconds on";
    p.send(qv_sim::wire_encode(4, 102, 99, {}));
    const std::vector<sim_frame> r = p.frames(1);
    ASSERT_EQ(r.size(), 1u);
    // The reply to the clear carries the status itself, so the 0 must be there already without
    // another poll.
    EXPECT_EQ(power_of(r[0]), 0u) << "cleared";
}

TEST(SimBoard, SilenceDamageSplitErrorsAndStreaming)
{
    qv_sim::board b;
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.start());
    panel_end p;
    b.set_silent(true);
    p.send(poll_frame(1));
    // Silence may be lifted only once the board has taken in the poll; lifted sooner, the poll
    // could still be answered.
    EXPECT_TRUE(b.wait_received(1, 30000));  // heard
    b.set_silent(false);

    b.damage_next(1);
    p.send(poll_frame(2));
    std::vector<sim_frame> whole;
    // The reader counts the damaged reply and does not hand it out, so whole should still be empty
    // after this.
    EXPECT_TRUE(p.read_until([&p] { return p.bad() == 1; }, &whole)) << "the damaged reply";

    // The next reply comes in parts, which the reader has to join into one frame.
    b.split_next(1, 30);
    p.send(poll_frame(3));
    ASSERT_TRUE(p.read_until([&whole] { return !whole.empty(); }, &whole));
    EXPECT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].cmd_no, 3)
        << "the first whole reply answers the third poll: the first was not answered";

    // The board sends this without being asked: class 7, the error code as the subcommand, and no
    // data.
    ASSERT_TRUE(b.send_error(0x23));
    std::vector<sim_frame> e = p.frames(1);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].cmd1, 7);
    EXPECT_EQ(e[0].cmd2, 0x23);
    EXPECT_TRUE(e[0].data.empty());

    qv_sim::sim_status s = b.status();
    s.mac_state = 1;
    // The block asked for moves on by 256 after 512 bytes are taken: 1000 + 256 = 1256.
    s.ifsenddata = 1000;
    b.set_status(s);
    b.set_stream(true);
    p.send(qv_sim::wire_encode(3, 2, 4, bytes(512, 0)));
    std::vector<sim_frame> a = p.frames(1);
    ASSERT_EQ(a.size(), 1u);
    // 1256 is 0x04E8, so the two low bytes of the field at 37 are 0xE8 and 0x04.
    EXPECT_EQ(a[0].data[37] | (a[0].data[38] << 8), 1256);  // asks for the block after
}

TEST(SimBoard, RefusedOnThePanel)
{
    // The root is shared by the whole process, so it is saved and put back. The check between is
    // an EXPECT, so a failure does not skip the restoring.
    std::string root = qv_root();
    qv_set_root("");
    qv_sim::board b;
    EXPECT_FALSE(b.open());
    qv_set_root(root);
}
