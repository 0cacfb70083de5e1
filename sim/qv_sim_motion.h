// The simulated board's frame and needles: where the frame stands and
// which needle is in, as the board reports them in its status (frame
// position at bytes 21 and 25, needle at byte 41).
//
// The frame moves
// - along the design while the board sews it (each move word executed,
//   the sewing's own step; y grows upwards as in the stitch words),
// - while a jog key is held (class 8: 1 up, 2 down, 3 left, 4 right, 128
//   stops), at the jog speed the status names (move method 1 slow, 5 fast),
// - on the frame-position records of class 4 (16 and 17 by stitches or a
//   colour, 19 to the current stitch, 23 the end of a float), and
// - to the design's start point (4/0) or offset point (4/2) of the design
//   record (block 2/3), and back to where it stopped last (4/4).
// The needle changes on 4/8 with a needle number and whenever the colour
// number changes: the colour sequence (block 2/12) names the needle of each
// colour (low six bits of a needle segment's byte, used cyclically).
//
// Threads: one owner (the board, under its lock).
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "sim/qv_sim_status.h"

namespace qv_sim
{

typedef std::chrono::steady_clock motion_clock;

// Jog speeds in 0.1 mm a second.
constexpr int JOG_SLOW_SPEED = 200;
constexpr int JOG_FAST_SPEED = 1000;
constexpr int FRAME_LIMIT = 30000;  // the frame stays within +-3 m

class machine_motion
{
public:
    // A parameter block: the design record (2/3) and the colour sequence (2/12).
    void on_block(uint8_t sub, const std::vector<uint8_t>& data);
    // A machine operation that moves the frame or changes the needle;
    // false for any other.
    bool on_operate(uint8_t sub, const std::vector<uint8_t>& data, sim_status& s);
    // A jog key (class 8).
    void on_jog(uint8_t sub, sim_status& s, motion_clock::time_point now);
    // A run starts (class 9, forwards or backwards): where a float began.
    void on_run(const sim_status& s);
    // The machine stopped inside the design: the stop point of 4/4.
    void on_stop(const sim_status& s);
    // Moves a running jog on to now and puts in the needle of a colour
    // number that changed.
    void advance(sim_status& s, motion_clock::time_point now);

    bool jogging() const { return m_jog_dx != 0 || m_jog_dy != 0; }
    // The needle of colour number n (0 when the sequence names none).
    uint8_t needle_of_colour(uint16_t n) const;

private:
    void move_to(sim_status& s, int64_t x, int64_t y);
    void follow_colour(sim_status& s);

    std::vector<uint8_t> m_colours;  // the colour sequence, up to its first 0
    int32_t m_start_x = 0, m_start_y = 0;
    int32_t m_offset_x = 0, m_offset_y = 0;
    bool m_has_offset = false;
    int32_t m_run_x = 0, m_run_y = 0;  // where the last run began
    int32_t m_stop_x = 0, m_stop_y = 0;
    uint32_t m_stop_stitch = 0;
    bool m_has_stop = false;
    int m_jog_dx = 0, m_jog_dy = 0;
    double m_jog_carry_x = 0, m_jog_carry_y = 0;
    motion_clock::time_point m_jog_last{};
    int m_colour_seen = -1;
};

}  // namespace qv_sim
