// The board side of the serial wire format: frames '<' 'a', data length
// (u16), sum of the data bytes (u16), command number, class, sub-command,
// data; little-endian. Written for the simulated board alone.
//
// Threads: a frame_reader belongs to one thread.
#pragma once

#include <cstdint>
#include <vector>

namespace qv_sim
{

struct sim_frame {
    uint8_t cmd1 = 0;
    uint8_t cmd2 = 0;
    uint8_t cmd_no = 0;
    std::vector<uint8_t> data;
};

uint16_t wire_sum(const std::vector<uint8_t>& data);
// The bytes of one frame; sum_delta is added to the sum field (a damaged
// frame when not 0).
std::vector<uint8_t> wire_encode(uint8_t cmd1, uint8_t cmd2, uint8_t cmd_no, const std::vector<uint8_t>& data,
                                 int sum_delta = 0);

class frame_reader
{
public:
    // Feeds one byte; true when it completed a frame with a good sum, which
    // is then in *out.
    bool feed(uint8_t b, sim_frame* out);
    // Frames that arrived with a bad sum.
    unsigned bad_frames() const { return m_bad; }

private:
    int m_state = 0;  // 0 '<', 1 'a', 2 header, 3 data
    int m_pos = 0;
    uint8_t m_head[7] = {};
    uint16_t m_len = 0;
    uint16_t m_sum = 0;
    sim_frame m_frame;
    unsigned m_bad = 0;

    bool finish(sim_frame* out);
};

}  // namespace qv_sim
