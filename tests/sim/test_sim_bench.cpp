// The simulated board's test bench: the test modes the motor, main-shaft
// and encoder tests start and stop, the test speed's steps and bounds, and
// the shaft angle.
#include <gtest/gtest.h>

#include "sim/qv_sim_bench.h"

using namespace qv_sim;

namespace
{

sim_frame frame(uint8_t cmd1, uint8_t cmd2, std::vector<uint8_t> data = {})
{
    sim_frame f;
    f.cmd1 = cmd1;
    f.cmd2 = cmd2;
    f.data = std::move(data);
    return f;
}

sim_frame test(uint8_t sub, std::vector<uint8_t> data = {})
{
    return frame(SIM_CMD1_TEST, sub, std::move(data));
}

}  // namespace

TEST(SimBench, OneTestRunsAtATimeAndOnlyItsOwnStopEndsIt)
{
    sim_status s;
    struct {
        sim_frame f;
        uint8_t mode;
    } const steps[] = {
        {test(6, {127}), BENCH_X_MOTOR},   // X starts
        {test(7, {50}), BENCH_X_MOTOR},    // Y waits for X
        {test(8, {1}), BENCH_X_MOTOR},     // so does the shaft
        {test(7, {0}), BENCH_X_MOTOR},     // Y's stop is not X's
        {test(6, {0}), BENCH_NO_TEST},     // X stops
        {test(7, {1}), BENCH_Y_MOTOR},     // Y starts
        {test(7, {0}), BENCH_NO_TEST},     //
        {test(8, {1}), BENCH_MAIN_SHAFT},  // the shaft turns
        {test(6, {3}), BENCH_MAIN_SHAFT},  //
        {test(8, {0}), BENCH_NO_TEST},     //
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); i++) {
        EXPECT_TRUE(bench_apply(steps[i].f, s));
        EXPECT_EQ(s.test_mode, steps[i].mode) << "step " << i;
    }
}

TEST(SimBench, TheShaftSpeedStepsWithinItsBoundsAndTurnsOnlyInItsTest)
{
    sim_status s;
    s.test_maxis_speed = 1450;
    bench_apply(test(8, {2}), s);
    EXPECT_EQ(s.test_maxis_speed, BENCH_SHAFT_SPEED_MAX);
    EXPECT_EQ(s.test_maxis_speeding, 0) << "no test: the shaft stands";
    bench_apply(test(8, {1}), s);
    EXPECT_EQ(s.test_maxis_speeding, BENCH_SHAFT_SPEED_MAX);
    s.test_maxis_speed = 150;
    bench_apply(test(8, {3}), s);
    EXPECT_EQ(s.test_maxis_speed, BENCH_SHAFT_SPEED_MIN);
    EXPECT_EQ(s.test_maxis_speeding, BENCH_SHAFT_SPEED_MIN) << "it follows its speed while it turns";
    bench_apply(test(8, {0}), s);
    EXPECT_EQ(s.test_maxis_speeding, 0);
}

TEST(SimBench, TheEncoderTurnsOnceAndTheShaftGoesToItsAngle)
{
    sim_status s;
    bench_apply(test(9), s);
    EXPECT_EQ(s.test_qep_zero, 1);
    EXPECT_EQ(s.test_qep_line, BENCH_QEP_LINES);
    bench_apply(test(6, {1}), s);
    bench_apply(test(9), s);
    EXPECT_EQ(s.test_qep_zero, 1) << "not while a motor test runs";
    EXPECT_TRUE(bench_apply(frame(SIM_CMD1_OPERATE, 7, {0xC8, 0x00}), s));
    EXPECT_EQ(s.maxis_angle, 200);
    bench_apply(frame(SIM_CMD1_OPERATE, 7, {0x68, 0x01}), s);  // 360
    EXPECT_EQ(s.maxis_angle, 0);
    // the output tests and the needle test mode change nothing reported
    const sim_status before = s;
    for (uint8_t sub : {0, 1, 2, 10, 25, 22})
        EXPECT_TRUE(bench_apply(test(sub, {1}), s));
    EXPECT_EQ(s.encode(), before.encode());
    EXPECT_FALSE(bench_apply(frame(SIM_CMD1_OPERATE, 8, {3}), s)) << "the needle change is the motion's";
}
