// The simulated board's sewing, driven frame by frame on a clock of the
// test's own: its requests, stalls, thread break, error and end.
#include <gtest/gtest.h>

#include "sim/qv_sim_sewing.h"

using namespace qv_sim;

namespace
{

constexpr uint32_t k_words = 1500;

// Word i is i, the last the end word.
std::vector<uint8_t> block_bytes(uint32_t b)
{
    std::vector<uint8_t> d(SEW_BLOCK_BYTES, 0);
    for (uint32_t i = 0; i < SEW_BLOCK_WORDS; i++) {
        const uint32_t w = b * SEW_BLOCK_WORDS + i;
        const uint16_t v = w + 1 == k_words ? 0xFF08 : (w < k_words ? (uint16_t)(w & 0x7F7F) : 0);
        d[2 * i] = (uint8_t)v;
        d[2 * i + 1] = (uint8_t)(v >> 8);
    }
    return d;
}

struct bench {
    sewing sew;
    sim_status st;
    sew_clock::time_point now = sew_clock::time_point() + std::chrono::hours(1);

    void frame(uint8_t cmd1, uint8_t cmd2, std::vector<uint8_t> data = {})
    {
        sew.on_frame(cmd1, cmd2, data, st, now);
    }
    // Runs ms milliseconds in 1 ms steps; the first error code seen.
    uint8_t run(int ms)
    {
        uint8_t code = 0;
        for (int i = 0; i < ms; i++) {
            now += std::chrono::milliseconds(1);
            uint8_t c = sew.advance(st, now);
            code = code ? code : c;
        }
        return code;
    }
    void first_blocks()
    {
        std::vector<uint8_t> d;
        for (uint32_t b = 0; b < 3; b++) {
            std::vector<uint8_t> one = block_bytes(b);
            d.insert(d.end(), one.begin(), one.end());
        }
        d.resize(d.size() + 4, 0);
        frame(3, 0, d);
    }
    // Answers the open request as the panel does.
    void answer()
    {
        const uint32_t r = st.ifsenddata;
        const bool back = (r & 0x80000000u) != 0;
        const uint32_t w = r & 0x7FFFFFFFu;
        frame(3, back ? 3 : 2, block_bytes(back ? w / 256 - 1 : w / 256 + 1));
    }
};

}  // namespace

TEST(SimSewing, RunsThroughItsRequestsToTheEndWord)
{
    bench b;
    b.sew.set_speed(10000);
    b.first_blocks();
    b.frame(9, 1);
    EXPECT_EQ(b.st.mac_state, 1);
    EXPECT_EQ(b.st.maxis_speeding, b.st.maxes_speed) << "the shaft turns at the top speed set";
    b.run(60);  // 600 words: block 1 wanted block 3 from its first word
    EXPECT_EQ(b.st.ifsenddata, 512u);
    b.sew.break_at(900);
    b.sew.error_at(1100, 21);
    uint8_t code = 0;
    for (int i = 0; i < 200 && b.st.mac_state != 4; i++) {
        if (b.st.ifsenddata)
            b.answer();
        const uint8_t c = b.run(5);
        code = code ? code : c;
        if (b.st.mac_state == 3 || b.st.mac_state == 2) {
            EXPECT_EQ(b.st.cur_stitch, b.st.mac_state == 3 ? 900u : 1100u);
            b.frame(9, 1);  // the operator starts again
        }
    }
    EXPECT_EQ(code, 21);
    EXPECT_EQ(b.st.mac_state, 4);
    EXPECT_EQ(b.st.maxis_speeding, 0) << "the shaft stands at the end";
    EXPECT_EQ(b.st.cur_stitch, k_words - 1);
    const sew_report r = b.sew.report();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.words_sewn, k_words - 1);
    EXPECT_EQ(r.stream_words, k_words);
    EXPECT_EQ(r.mismatches, 0u);
    EXPECT_EQ(r.requests, 5u);  // blocks 3 to 7: two ahead of the end word's block 5 too
}

TEST(SimSewing, AMissingBlockStallsAndHalfASecondStopsTheMachine)
{
    bench b;
    b.sew.set_speed(10000);
    b.first_blocks();
    b.frame(9, 1);
    b.run(100);
    EXPECT_EQ(b.st.cur_stitch, 768u) << "the end of the ring";
    EXPECT_EQ(b.st.mac_state, 1);
    b.run(SEW_STARVE_STOP_MS + 10);
    EXPECT_EQ(b.st.mac_state, 2);
    EXPECT_EQ(b.st.maxis_speeding, 0);
    EXPECT_EQ(b.sew.report().stalls, 1u);
    // a block sent again with other content, and one nobody asked for
    b.answer();
    std::vector<uint8_t> other = block_bytes(1);
    other[0] ^= 1;
    std::vector<uint8_t> start_up = block_bytes(3);  // slots of block b = 3: 3, 4, 2
    for (uint32_t n : {4u, 2u}) {
        std::vector<uint8_t> one = n == 2 ? block_bytes(2) : block_bytes(4);
        start_up.insert(start_up.end(), one.begin(), one.end());
    }
    b.frame(3, 1, start_up);
    b.frame(3, 2, other);
    const sew_report r = b.sew.report();
    EXPECT_EQ(r.mismatches, 0u);
    EXPECT_EQ(r.unrequested, 1u);
    b.frame(3, 0, std::vector<uint8_t>(1540, 0));  // mid-design: compared, not a new design
    EXPECT_EQ(b.sew.report().mismatches, 3u);
}

TEST(SimSewing, TheFrameFollowsEachMoveSewnForwardsAndBack)
{
    // the moves of the words before index n (codes move nothing)
    auto moved_to = [](uint32_t n, int* x, int* y) {
        *x = *y = 0;
        for (uint32_t w = 0; w < n; w++) {
            const uint16_t v = (uint16_t)(w & 0x7F7F);
            *x += v & 0x7F;
            *y += (v >> 8) & 0x7F;
        }
    };
    bench b;
    b.sew.set_speed(10000);
    b.st.abs_frame_x = -690, b.st.abs_frame_y = 40;
    b.first_blocks();
    b.frame(9, 1);
    b.run(50);  // 500 words
    ASSERT_EQ(b.st.cur_stitch, 500u);
    int x, y;
    moved_to(500, &x, &y);
    EXPECT_EQ(b.st.abs_frame_x, -690 + x);
    EXPECT_EQ(b.st.abs_frame_y, 40 + y);
    b.frame(9, 2);
    b.frame(9, 3);  // backwards, through the ring's block 0
    b.run(30);
    ASSERT_EQ(b.st.cur_stitch, 200u);
    moved_to(200, &x, &y);
    EXPECT_EQ(b.st.abs_frame_x, -690 + x) << "back the way it came";
    EXPECT_EQ(b.st.abs_frame_y, 40 + y);
}
