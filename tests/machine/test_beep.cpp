// The beeper on GPIO bank 1 line 20, one Beep_Handle() per link tick.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "drivers/qv_gpio.h"
#include "machine/qv_beep.h"

namespace
{

// Bit 20 on its own is 0x00100000; its complement picks out the 31 other lines of the bank, which
// the beeper must leave alone.
const uint32_t k_bit = 1u << 20;

// The beep pattern outlives a single test, so SetUp stops whatever is still running before it
// fills the output registers and takes the snapshot that run() compares against.
class Beeper : public ::testing::Test
{
protected:
    uint32_t m_out_before[4];
    void SetUp() override
    {
        ASSERT_TRUE(gpio_init());
        CloseSpeaker();
        // other lines of the banks hold values the beeper must keep
        for (int i = 0; i < 4; i++)
            gpio_reg_write(p_group_data_out[i], 0x5A5A0000u | static_cast<uint32_t>(i));
        // Replaces the loop's value for bank 1, because 0x5A5A0001 has bit 20 set. The snapshot
        // must hold that bit clear, or the masked comparison in run() would fail on every tick.
        gpio_reg_write(p_group_data_out[1], 0x00EF1234u & ~k_bit);
        for (int i = 0; i < 4; i++)
            m_out_before[i] = gpio_reg_read(p_group_data_out[i]);
    }
    // "1" for every tick the line sounds, "0" otherwise.
    std::string run(int ticks)
    {
        std::string s;
        for (int t = 0; t < ticks; t++) {
            Beep_Handle();
            uint32_t out = gpio_reg_read(p_group_data_out[1]);
            s += (out & k_bit) ? '1' : '0';
            EXPECT_EQ(out & ~k_bit, m_out_before[1]) << "tick " << t + 1;
        }
        // Bank 1 was already compared on each tick with its beeper bit masked out; the other banks
        // must match in full.
        for (int i = 0; i < 4; i++) {
            if (i != 1) {
                EXPECT_EQ(gpio_reg_read(p_group_data_out[i]), m_out_before[i]);
            }
        }
        return s;
    }
};

std::string pattern(std::initializer_list<std::pair<char, int>> parts)
{
    std::string s;
    for (const auto& p : parts)
        s.append(static_cast<size_t>(p.second), p.first);
    return s;
}

}  // namespace

// A cleared output-enable bit makes a line an output, so exactly one bit of bank 1 may drop and
// bank 0 must still read all ones.
TEST_F(Beeper, InitMakesOnlyLineTwentyAnOutput)
{
    uint32_t oe = gpio_reg_read(p_group_output_enable[1]);
    BeepInit();
    EXPECT_EQ(gpio_reg_read(p_group_output_enable[1]), oe & ~k_bit);
    EXPECT_EQ(gpio_reg_read(p_group_output_enable[0]), 0xFFFFFFFFu);
}

// The first count is the repeats after the first burst: 2, 6, 8 gives three bursts of 6 ticks, and
// the closing 11 silent ticks outlast the pause of 8, showing that no fourth follows. A pause of 0
// gives one burst whatever the count, and an on-time of 0 sounds without end.
TEST_F(Beeper, Patterns)
{
    const struct {
        uint16_t times, on, off;
        int ticks;
        std::string expect;
    } rows[] = {
        {2, 6, 8, 45, pattern({{'1', 6}, {'0', 8}, {'1', 6}, {'0', 8}, {'1', 6}, {'0', 11}})},
        {0, 10, 0, 20, pattern({{'1', 10}, {'0', 10}})},
        {3, 2, 0, 10, pattern({{'1', 2}, {'0', 8}})},
        {0, 0, 5, 12, pattern({{'1', 12}})},
    };
    for (const auto& r : rows) {
        CloseSpeaker();
        OpenSpeaker(r.times, r.on, r.off);
        EXPECT_EQ(run(r.ticks), r.expect) << r.times << "," << r.on << "," << r.off;
    }
    CloseSpeaker();
}

TEST_F(Beeper, CloseSpeakerSilencesAtOnce)
{
    OpenSpeaker(1000, 100, 300);
    EXPECT_EQ(run(5), "11111");
    CloseSpeaker();
    // Read before another Beep_Handle(), so the line must drop inside CloseSpeaker() itself. The
    // 500 ticks after it exceed one full 400-tick cycle, so a surviving pattern would be heard.
    EXPECT_FALSE(gpio_reg_read(p_group_data_out[1]) & k_bit);
    EXPECT_EQ(run(500), std::string(500, '0'));
}

TEST_F(Beeper, NewPatternReplacesTheOldOne)
{
    OpenSpeaker(5, 100, 300);
    run(3);
    OpenSpeaker(0, 2, 0);
    EXPECT_EQ(run(4), "1100");  // the line was on; the new pattern starts over
}

// Patterns handed over from another thread while the link ticks: the record
// never mixes two patterns.
TEST_F(Beeper, PatternFromAnotherThreadIsTakenWhole)
{
    std::atomic<bool> done{false};
    const BEEP before = beep_regs();  // what earlier tests left, until the first hand-over
    std::thread other([&] {
        for (int i = 0; i < 5000; i++) {
            if (i % 2)
                OpenSpeaker(1, 3, 4);
            else
                OpenSpeaker(7, 5, 9);
        }
        done = true;
    });
    int mixed = 0;
    while (!done) {
        Beep_Handle();
        BEEP b = beep_regs();
        bool first = b.on_buf == 3 && b.pause_buf == 4;
        bool second = b.on_buf == 5 && b.pause_buf == 9;
        bool none = b.on_buf == before.on_buf && b.pause_buf == before.pause_buf;
        // Mixtures are counted and checked after the join, since leaving the test early with the
        // thread still joinable would end the program.
        if (!first && !second && !none)
            mixed++;
    }
    other.join();
    EXPECT_EQ(mixed, 0);
    // The last hand-over (i = 4999) leaves the 1, 3, 4 pattern set, so it is stopped here.
    CloseSpeaker();
}
