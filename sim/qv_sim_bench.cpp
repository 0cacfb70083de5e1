/*
 * Applies one decoded frame to the status record that the board reports. bench_apply picks the
 * command, and the motor and shaft helpers change s.test_mode, which lets one test run at a time:
 * a start counts only from BENCH_NO_TEST. The return value tells the caller whether the frame was
 * taken, not whether it changed anything.
 */
#include "sim/qv_sim_bench.h"

namespace qv_sim
{

namespace
{

// The sub-commands of the test class and the shaft-angle operation.
enum : uint8_t {
    TEST_X = 6,
    TEST_Y = 7,
    TEST_SHAFT = 8,
    TEST_QEP = 9,
    OP_SHAFT_ANGLE = 7,
};
// The main-shaft test's argument.
enum : uint8_t {
    SHAFT_STOP = 0,
    SHAFT_START = 1,
    SHAFT_FASTER = 2,
    SHAFT_SLOWER = 3,
};

void motor_test(sim_status& s, uint8_t mode, uint8_t v)
{
    // Zero stops only the motor's own test, so a Y stop leaves a running X test alone.
    if (v == 0 && s.test_mode == mode)
        s.test_mode = BENCH_NO_TEST;
    else if (v != 0 && s.test_mode == BENCH_NO_TEST)
        s.test_mode = mode;
}

void shaft_test(sim_status& s, uint8_t v)
{
    const bool turning = s.test_mode == BENCH_MAIN_SHAFT;
    switch (v) {
    case SHAFT_STOP:
        if (turning)
            s.test_mode = BENCH_NO_TEST;
        break;
    case SHAFT_START:
        if (s.test_mode == BENCH_NO_TEST)
            s.test_mode = BENCH_MAIN_SHAFT;
        break;
    case SHAFT_FASTER:
        // The sum is an int and cannot wrap; 1450 + 100 passes 1500, so the speed becomes 1500.
        if (s.test_maxis_speed + BENCH_SHAFT_SPEED_STEP <= BENCH_SHAFT_SPEED_MAX)
            s.test_maxis_speed = static_cast<uint16_t>(s.test_maxis_speed + BENCH_SHAFT_SPEED_STEP);
        else
            s.test_maxis_speed = BENCH_SHAFT_SPEED_MAX;
        break;
    case SHAFT_SLOWER:
        // Compared before subtracting: 150 is below 200, so it becomes 100.
        if (s.test_maxis_speed >= BENCH_SHAFT_SPEED_MIN + BENCH_SHAFT_SPEED_STEP)
            s.test_maxis_speed = static_cast<uint16_t>(s.test_maxis_speed - BENCH_SHAFT_SPEED_STEP);
        else
            s.test_maxis_speed = BENCH_SHAFT_SPEED_MIN;
        break;
    default: break;
    }
    // Worked out after each sub-command, so a speed change with the shaft at rest is stored but
    // still reported as 0.
    s.test_maxis_speeding = s.test_mode == BENCH_MAIN_SHAFT ? s.test_maxis_speed : 0;
}

}  // namespace

bool bench_apply(const sim_frame& f, sim_status& s)
{
    const uint8_t v = f.data.empty() ? 0 : f.data[0];
    if (f.cmd1 == SIM_CMD1_OPERATE && f.cmd2 == OP_SHAFT_ANGLE) {
        // Low byte first: C2 01 is 450, which wraps to 90. A shorter payload keeps the old angle.
        if (f.data.size() >= 2)
            s.maxis_angle = static_cast<uint16_t>((f.data[0] | f.data[1] << 8) % 360);
        return true;
    }
    if (f.cmd1 != SIM_CMD1_TEST)
        return false;
    switch (f.cmd2) {
    case TEST_X: motor_test(s, BENCH_X_MOTOR, v); break;
    case TEST_Y: motor_test(s, BENCH_Y_MOTOR, v); break;
    case TEST_SHAFT: shaft_test(s, v); break;
    case TEST_QEP:
        if (s.test_mode == BENCH_NO_TEST) {
            s.test_qep_zero = static_cast<uint16_t>(s.test_qep_zero + 1);
            s.test_qep_line = BENCH_QEP_LINES;
        }
        break;
    default: break;
    }
    return true;
}

}  // namespace qv_sim
