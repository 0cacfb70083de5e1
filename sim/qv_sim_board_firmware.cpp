// The simulated board's side of the firmware transfer: the chunks go to the
// loader; a refused or dropped chunk is not taken; a whole good image gives
// the board its new version and a restart into it.
#include <cstring>

#include "sim/qv_sim_board.h"

namespace qv_sim
{

bool board::firmware_chunk(const sim_frame& f)
{
    if (f.cmd2 == m_fw_drop_chunk) {
        m_fw_drop_chunk = -1;
        m_silent = true;
        return false;
    }
    if (f.cmd2 == m_fw_refuse_chunk && m_fw_refuse_times > 0) {
        m_fw_refuse_times--;
        return false;
    }
    m_firmware.chunk(f.cmd2, f.data);
    if (m_firmware.report().state == fw_state::done) {
        memcpy(m_status.version + 2, m_firmware.report().version.data(), 4);
        if (m_restart_ms > 0)
            m_restart_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_restart_ms);
    }
    return true;
}

fw_report board::firmware()
{
    return locked([&] { return m_firmware.report(); });
}

std::vector<uint8_t> board::firmware_image()
{
    return locked([&] { return m_firmware.image(); });
}

void board::refuse_firmware_chunk(uint8_t n, int times)
{
    locked([&] {
        m_fw_refuse_chunk = n;
        m_fw_refuse_times = times;
    });
}

void board::drop_link_at_firmware_chunk(uint8_t n)
{
    locked([&] { m_fw_drop_chunk = n; });
}

}  // namespace qv_sim
