/*
 * Builds and parses the serial frames. wire_encode writes one whole frame, while frame_reader
 * takes bytes as they come, hunts for the two marks, gathers the header and then the data, and
 * hands a frame over only when finish() finds its sum right.
 */
#include "sim/qv_sim_wire.h"

#include <algorithm>

namespace qv_sim
{

namespace
{

const uint8_t k_mark0 = '<';  // every frame starts "<a"
const uint8_t k_mark1 = 'a';
const size_t k_head_size = 9;  // marks, length, sum, number, class, sub-command

}  // namespace

// Wraps at 65536, as the field has 16 bits: 300 bytes of 0xFF add up to 76500 and give 10964.
uint16_t wire_sum(const std::vector<uint8_t>& data)
{
    uint16_t s = 0;
    for (uint8_t b : data)
        s = static_cast<uint16_t>(s + b);
    return s;
}

std::vector<uint8_t> wire_encode(uint8_t cmd1, uint8_t cmd2, uint8_t cmd_no, const std::vector<uint8_t>& data,
                                 int sum_delta)
{
    // The length field holds 16 bits, so data must not exceed 65535 bytes.
    uint16_t len = static_cast<uint16_t>(data.size());
    uint16_t sum = static_cast<uint16_t>(wire_sum(data) + sum_delta);
    std::vector<uint8_t> out(k_head_size + data.size());
    out[0] = k_mark0;
    out[1] = k_mark1;
    out[2] = static_cast<uint8_t>(len & 0xFF);
    out[3] = static_cast<uint8_t>(len >> 8);
    out[4] = static_cast<uint8_t>(sum & 0xFF);
    out[5] = static_cast<uint8_t>(sum >> 8);
    out[6] = cmd_no;
    out[7] = cmd1;
    out[8] = cmd2;
    std::copy(data.begin(), data.end(), out.begin() + k_head_size);
    return out;
}

bool frame_reader::finish(sim_frame* out)
{
    // Reset before the check, so a good or a bad frame alike is followed by a new hunt for '<'.
    m_state = 0;
    uint16_t want = static_cast<uint16_t>(m_head[2] | (m_head[3] << 8));
    if (wire_sum(m_frame.data) != want) {
        m_bad++;
        return false;
    }
    *out = m_frame;
    return true;
}

bool frame_reader::feed(uint8_t b, sim_frame* out)
{
    switch (m_state) {
    case 0:
        if (b == k_mark0)
            m_state = 1;
        return false;
    case 1:
        // A second '<' may be the real start, so "<<a" still finds its frame.
        m_state = (b == k_mark1) ? 2 : (b == k_mark0 ? 1 : 0);
        m_pos = 0;
        return false;
    case 2:
        m_head[m_pos++] = b;
        // The nine header bytes less the two marks, which are not stored.
        if (m_pos < 7)
            return false;
        m_len = static_cast<uint16_t>(m_head[0] | (m_head[1] << 8));
        m_frame.cmd_no = m_head[4];
        m_frame.cmd1 = m_head[5];
        m_frame.cmd2 = m_head[6];
        m_frame.data.clear();
        m_state = 3;
        // A frame without data is complete here; state 3 would take the next frame's first byte as
        // data.
        if (m_len == 0)
            return finish(out);
        return false;
    default:
        m_frame.data.push_back(b);
        if (m_frame.data.size() < m_len)
            return false;
        return finish(out);
    }
}

}  // namespace qv_sim
