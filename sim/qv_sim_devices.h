// The simulated board's special devices: what they do with the panel's
// device tests (class 10) and the presser-foot block (2, 7): the laser
// output switched on and off, the presser-foot block in force, and the
// block a presser-foot try-out ran with. Written for the simulated board
// alone; the board feeds it every command it acknowledges.
//
// Threads: plain value types; the board calls them under its lock.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/qv_sim_wire.h"

namespace qv_sim
{

enum : uint8_t {
    SIM_BLOCK_FOOT = 7,       // class 2: the presser-foot block
    SIM_TEST_FOOT = 20,       // class 10: try the presser foot with the block in force
    SIM_TEST_LASER_ON = 34,   // class 10: laser output on
    SIM_TEST_LASER_OFF = 35,  // class 10: laser output off
};

struct device_state {
    bool laser_on = false;
    std::vector<uint8_t> foot_block;  // the presser-foot block in force (empty: none received)
    std::vector<uint8_t> foot_tried;  // the block in force at the last presser-foot try-out
    std::vector<uint8_t> tests;       // the sub-command of every device test, in order
};

class devices
{
public:
    void on_frame(const sim_frame& f);
    const device_state& state() const { return m_state; }

private:
    device_state m_state;
};

}  // namespace qv_sim
