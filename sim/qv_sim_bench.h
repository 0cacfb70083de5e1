// The simulated board's test bench: what the device tests of the settings'
// test windows do to the machine it reports.
//
// - X and Y motor tests (10/6, 10/7, one byte): a value of 1..127 starts
//   the motor's test while no test runs (test mode 1 or 2), 0 stops it.
// - Main-shaft test (10/8, one byte): 1 starts it while no test runs (test
//   mode 3, the shaft turning at the test speed), 0 stops it, 2 and 3 raise
//   and lower the test speed by 100 within 100..1500 (also while no test
//   runs).
// - Encoder test (10/9) while no test runs: the shaft turns once; the
//   zero-mark count goes up by one and the line count reads a turn's lines.
// - The shaft to an angle (4/7, two bytes): the angle reported, 0..359.
// The output tests (hook, trim, push, lock line, lock) and the needle test
// mode (10/22) are acknowledged and change nothing the board reports.
//
// Threads: called by the board under its lock.
#pragma once

#include "sim/qv_sim_status.h"
#include "sim/qv_sim_wire.h"

namespace qv_sim
{

// Test speeds of the main shaft and the lines of one encoder turn.
constexpr uint16_t BENCH_SHAFT_SPEED_MIN = 100;
constexpr uint16_t BENCH_SHAFT_SPEED_MAX = 1500;
constexpr uint16_t BENCH_SHAFT_SPEED_STEP = 100;
constexpr uint16_t BENCH_QEP_LINES = 2500;

// Test modes the board reports.
enum : uint8_t {
    BENCH_NO_TEST = 0,
    BENCH_X_MOTOR = 1,
    BENCH_Y_MOTOR = 2,
    BENCH_MAIN_SHAFT = 3,
};

// Applies a test command or the shaft-angle command to s; false for any
// other frame.
bool bench_apply(const sim_frame& f, sim_status& s);

}  // namespace qv_sim
