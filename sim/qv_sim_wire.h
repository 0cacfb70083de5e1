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

// The classes and sub-commands the board tells apart.
enum : uint8_t {
    SIM_CMD1_QUERY = 1,       // the panel's status poll and the board's status reply
    SIM_CMD1_PARAM = 2,       // parameter blocks
    SIM_CMD1_EMB_DATA = 3,    // design stitch data
    SIM_CMD1_OPERATE = 4,     // machine operations
    SIM_CMD1_DSP_UPDATE = 6,  // firmware transfer
    SIM_CMD1_ERROR = 7,       // the board's error report (sub-command: the code)
    SIM_CMD1_JOG = 8,         // jog keys
    SIM_CMD1_RUN = 9,         // run control
    SIM_CMD1_TEST = 10,       // device tests
};
enum : uint8_t {
    SIM_REPLY_DONE = 2,         // status reply sub-command: the command numbered in it is done
    SIM_REPLY_REFUSED = 3,      // status reply sub-command: the command is refused
    SIM_EMB_DATA_FRONT = 0,     // class 3: the first blocks and a check number
    SIM_EMB_DATA_START_UP = 1,  // class 3: the blocks around the current stitch
    SIM_EMB_DATA_NEXT = 2,      // class 3: the next block
    SIM_EMB_DATA_PREVIOUS = 3,  // class 3: the previous block
    SIM_RUN_KEY_END = 0,        // class 9: end of a key action
    SIM_RUN_FORWARD = 1,        // class 9: run forwards
    SIM_RUN_STOP = 2,           // class 9: stop
    SIM_RUN_BACKWARD = 3,       // class 9: run backwards
    SIM_DSP_UPDATE_HEAD = 0,    // class 6: the firmware header
};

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
