// Streaming the design's stitch words to the simulated board: the first
// blocks, the start-up blocks by ring slot, and the block on request.
#include <algorithm>
#include <cstring>

#include "link_fixture.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_embstream.h"

using link_test::bytes;
using link_test::eventually;

namespace
{

// A stream whose every word tells its own index.
std::vector<uint16_t> numbered(uint32_t n)
{
    // Indexes wrap at 0x7F00 (32512), so no word reaches that value. The streams used here have at
    // most 3000 words, so word i simply holds i.
    std::vector<uint16_t> w(n);
    for (uint32_t i = 0; i < n; i++)
        w[i] = (uint16_t)(i % 0x7F00);
    return w;
}

// The bytes of block b of the stream (zeros past its end).
bytes block_of(const std::vector<uint16_t>& w, uint32_t b)
{
    // The buffer starts as zeros and the loop stops at the block's 256 words or at the end of the
    // stream, whichever comes first, so a part block keeps zeros behind its words. Block 7 of a
    // 2000-word stream starts at word 1792 and holds 208 words, followed by 192 zero bytes.
    bytes out(512, 0);
    for (uint32_t i = 0; i < 256 && 256 * b + i < w.size(); i++) {
        // Low byte first, the order in which the words are expected on the wire.
        out[2 * i] = (uint8_t)w[256 * b + i];
        out[2 * i + 1] = (uint8_t)(w[256 * b + i] >> 8);
    }
    return out;
}

bytes blocks_of(const std::vector<uint16_t>& w, std::initializer_list<uint32_t> list)
{
    // The blocks are joined in the order of the list, not sorted. A list such as {3, 4, 2}
    // therefore describes a payload whose third slot holds block 2.
    bytes out;
    for (uint32_t b : list) {
        bytes one = block_of(w, b);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

}  // namespace

class EmbStream : public LinkLive
{
protected:
    // 2000 words make seven full blocks and 208 words of block 7, so block 8 is the first one that
    // is all zeros.
    const std::vector<uint16_t> design = numbered(2000);

    // The board reports a changed status and the panel has taken it.
    template <class F>
    void board_reports(F change)
    {
        qv_sim::sim_status s = board.status();
        change(s);
        board.set_status(s);
        // The expected state comes from running the same encoded reply through ReceptQryHandle, so
        // the test need not know how raw status values are mapped. Only the three fields compared
        // below are waited for; a test that changes another field would not be synchronised by
        // this.
        const _MAC_STATE want = [&] {
            _MAC_STATE m;
            ReceptQryHandle(s.encode().data(), qv_sim::STATUS_REPLY_LEN, &m);
            return m;
        }();
        ASSERT_TRUE(eventually([&] {
            _MAC_STATE m = g_mac_state.get();
            return m.cur_stitch == want.cur_stitch && m.ifsenddata == want.ifsenddata &&
                   m.mac_state == want.mac_state;
        }));
    }
    std::vector<qv_sim::sim_frame> sent() { return board.commands(); }
};

TEST_F(EmbStream, FirstBlocksAreBlocksZeroToTwoAndFourZeroBytes)
{
    connect();
    SendInFrontFile(design.data(), (uint32_t)design.size(), 0);
    std::vector<uint16_t> short_design = numbered(300);
    SendInFrontFile(short_design.data(), (uint32_t)short_design.size(), 0x01020304);
    // sent() returns the commands recorded so far, so both transfers are in the list, oldest
    // first.
    std::vector<qv_sim::sim_frame> c = sent();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].cmd1, 3);
    EXPECT_EQ(c[0].cmd2, 0);
    // Three blocks of 512 bytes and the four bytes of the last argument, 1540 bytes in all.
    bytes expect = blocks_of(design, {0, 1, 2});
    expect.insert(expect.end(), 4, 0);
    EXPECT_EQ(c[0].data, expect);
    // a shorter stream: nothing beyond its words; the check number little-endian
    expect = blocks_of(short_design, {0, 1, 2});
    for (uint8_t b : {4, 3, 2, 1})
        expect.push_back(b);
    EXPECT_EQ(c[1].data, expect);
}

TEST_F(EmbStream, StartUpBlocksLieInTheirRingSlots)
{
    connect();
    // A block b belongs in slot b % 3. The payload holds the block of the current stitch with its
    // two neighbours: stitch 768 is in block 3, so blocks 2, 3 and 4 are needed, and slots 0 to 2
    // carry 3, 4, 2. In block 0 there is no block before, and 0, 1, 2 go out.
    const struct {
        uint32_t stitch;
        std::initializer_list<uint32_t> slots;
    } rows[] = {
        {0, {0, 1, 2}},    {300, {0, 1, 2}},  {768, {3, 4, 2}},
        {1280, {6, 4, 5}}, {1100, {3, 4, 5}}, {1999, {6, 7, 8}},  // blocks past the end go out as zeros
    };
    size_t n = 0;
    for (const auto& r : rows) {
        board_reports([&](qv_sim::sim_status& s) { s.cur_stitch = r.stitch; });
        SendStartUpFile(design.data(), (uint32_t)design.size());
        std::vector<qv_sim::sim_frame> c = sent();
        // The record is not cleared between rows, so the count must grow by exactly one and the
        // newest frame is at the back.
        ASSERT_EQ(c.size(), ++n);
        EXPECT_EQ(c.back().cmd1, 3);
        EXPECT_EQ(c.back().cmd2, 1);
        EXPECT_EQ(c.back().data, blocks_of(design, r.slots)) << "stitch " << r.stitch;
    }
    for (uint8_t run : {MAC_STATE_RUNNING, MAC_STATE_MOVING}) {
        board_reports([&](qv_sim::sim_status& s) { s.mac_state = run; });
        SendStartUpFile(design.data(), (uint32_t)design.size());
        EXPECT_EQ(sent().size(), n) << "nothing while the machine runs, state " << (int)run;
    }
}

TEST_F(EmbStream, TheRequestedBlockGoesOutOnlyWhenTheLinkIsReady)
{
    connect();
    // The low bits of a request name a stitch, the top bit the direction. Without it the block
    // after goes out as sub-command 2: 1000 / 256 is 3, so block 4. With it the block before goes
    // out as sub-command 3: block 2. A sub of 0 marks a row where nothing may be sent, such as
    // request 0 or 1900, whose next block would be 8.
    const struct {
        uint32_t request;
        uint8_t sub;
        uint32_t block;
    } rows[] = {
        {1000, 2, 4}, {0x80000000u | 1000, 3, 2}, {0, 0, 0}, {0x80000000u | 200, 0, 0},  // before block 0
        {1900, 0, 0},  // past the design's last block
        {1700, 2, 7},  // the design's last block, zeros behind its end
    };
    size_t n = 0;
    for (const auto& r : rows) {
        board_reports([&](qv_sim::sim_status& s) { s.ifsenddata = r.request; });
        SendDynamicFile(design.data(), (uint32_t)design.size());
        std::vector<qv_sim::sim_frame> c = sent();
        if (r.sub == 0) {
            EXPECT_EQ(c.size(), n) << std::hex << r.request;
            continue;
        }
        ASSERT_EQ(c.size(), ++n);
        EXPECT_EQ(c.back().cmd1, 3);
        EXPECT_EQ(c.back().cmd2, r.sub);
        EXPECT_EQ(c.back().data, block_of(design, r.block)) << std::hex << r.request;
    }
    // 0x76C is 1900, the row that asks for a block beyond the design.
    EXPECT_TRUE(
        link_test::log_has("SendDynamicFile: request 0x0000076C is outside the design of 2000 words"));
    // outside phase 3 the board's request waits
    board_reports([](qv_sim::sim_status& s) { s.ifsenddata = 1000; });
    // Request 1000 was answered with block 4 in the first row, so here only the phase can hold it
    // back. The phase is set directly in g_output_sci while the simulated board stays connected.
    for (uint8_t phase : {LINK_CONNECTING, LINK_ANSWERED, LINK_LOST}) {
        g_output_sci.cmd_type = phase;
        SendDynamicFile(design.data(), (uint32_t)design.size());
        EXPECT_EQ(sent().size(), n) << "phase " << (int)phase;
    }
}

TEST_F(EmbStream, TheBoardGoingBackGetsThePreviousBlocks)
{
    connect();
    std::vector<uint16_t> w = numbered(3000);
    w.back() = 0xFF08;
    board.set_sew_speed(5000);
    // Stitch 2500 lies in block 9, so the start-up transfer hands over blocks 8, 9 and 10.
    board_reports([](qv_sim::sim_status& s) { s.cur_stitch = 2500; });
    SendStartUpFile(w.data(), (uint32_t)w.size());
    SendSingleToBoardCmd(9, 3, 0, 0, true);  // run backwards
    // The condition also does the work: each poll answers the board's pending request, and without
    // these calls the board would get no block before block 8.
    ASSERT_TRUE(eventually(
        [&] {
            SendDynamicFile(w.data(), (uint32_t)w.size());
            return board.status().mac_state == MAC_STATE_STOP;
        },
        10000));
    EXPECT_EQ(board.status().cur_stitch, 0u);
    const qv_sim::sew_report r = board.sew_result();
    EXPECT_EQ(r.mismatches, 0u);
    EXPECT_EQ(r.unrequested, 0u);
    // Blocks 7 down to 0 are still missing after the start-up transfer, which makes at least eight
    // requests.
    EXPECT_GE(r.requests, 8u);
    size_t previous = 0;
    for (const qv_sim::sim_frame& f : sent())
        previous += f.cmd1 == 3 && f.cmd2 == 3;
    EXPECT_EQ(previous, r.requests) << "every request was for the block before";
    // the blocks it holds are the design's, block 0 to the one it started in
    std::vector<uint16_t> got = board.sew_stream();
    // Eleven blocks are 0 to 10, the start-up blocks included. Block 11, with the 0xFF08 word at
    // its end, lies ahead of the start and is not compared.
    ASSERT_GE(got.size(), 11u * 256);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 11 * 256, w.begin()));
}
