/*
 * Keeps the latest presser-foot block and the laser state from incoming frames, and logs the
 * sub-command of each class 10 test.
 */
#include "sim/qv_sim_devices.h"

namespace qv_sim
{

void devices::on_frame(const sim_frame& f)
{
    if (f.cmd1 == SIM_CMD1_PARAM && f.cmd2 == SIM_BLOCK_FOOT) {
        m_state.foot_block = f.data;
        return;
    }
    if (f.cmd1 != SIM_CMD1_TEST)
        return;
    m_state.tests.push_back(f.cmd2);
    // Copies the block, so that one received later leaves this record unchanged.
    if (f.cmd2 == SIM_TEST_FOOT)
        m_state.foot_tried = m_state.foot_block;
    else if (f.cmd2 == SIM_TEST_LASER_ON)
        m_state.laser_on = true;
    else if (f.cmd2 == SIM_TEST_LASER_OFF)
        m_state.laser_on = false;
}

}  // namespace qv_sim
