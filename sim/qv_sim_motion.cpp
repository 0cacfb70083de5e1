/*
 * Updates the frame position, needle and colour in the status from blocks, operations, jog keys
 * and elapsed time. on_block() stores the start point, offset and colour sequence that later
 * operations use, while on_run() and on_stop() save the places that a float end and a return to
 * the stop point start from or go to. A jog is only a direction and a time, so the frame travels
 * when advance() is called. Positions are written through move_to(), which clamps them, and the
 * needle of a new colour goes in through follow_colour().
 */
#include "sim/qv_sim_motion.h"

#include <algorithm>

#include "sim/qv_sim_wire.h"

namespace qv_sim
{

namespace
{

// The board's side of the blocks and operations that move the frame.
constexpr uint8_t BLOCK_DESIGN = 3;    // the design record, 200 bytes
constexpr uint8_t BLOCK_COLOURS = 12;  // the colour sequence, 1,000 bytes
constexpr size_t DESIGN_IF_OFFSET = 25;
constexpr size_t DESIGN_START = 28;  // x, y: signed 32-bit, 0.1 mm
constexpr size_t DESIGN_OFFSET = 36;
constexpr size_t DESIGN_BYTES = 44;  // the part of the record read here

constexpr uint8_t OP_TO_ORIGIN = 0;
constexpr uint8_t OP_TO_OFFSET = 2;
constexpr uint8_t OP_TO_STOP_POINT = 4;
constexpr uint8_t OP_NEEDLE = 8;
constexpr uint8_t OP_MOVE_FORWARD = 16;
constexpr uint8_t OP_MOVE_BACK = 17;
constexpr uint8_t OP_TO_CURRENT_STITCH = 19;
constexpr uint8_t OP_FLOAT_END = 23;
constexpr size_t POSITION_BYTES = 20;  // the frame-position record

constexpr uint8_t JOG_UP = 1, JOG_DOWN = 2, JOG_LEFT = 3, JOG_RIGHT = 4, JOG_STOP = 128;
constexpr uint8_t JOG_SLOW = 1;

constexpr uint8_t STATE_FINISHED = 4, STATE_READY = 5;
constexpr uint8_t SEG_NEEDLE_MASK = 0x3F;
constexpr uint8_t SEG_FIRST_SPECIAL = 0xF5;  // laser, tape and towel bytes take no needle
constexpr uint8_t MAX_NEEDLE = 15;

// Joined as unsigned values, so that a high top byte is not shifted into the sign of an int; FF FF
// FF FF reads as -1. The caller makes sure that four bytes are there.
int32_t get32(const std::vector<uint8_t>& d, size_t at)
{
    return (int32_t)((uint32_t)d[at] | (uint32_t)d[at + 1] << 8 | (uint32_t)d[at + 2] << 16 |
                     (uint32_t)d[at + 3] << 24);
}

uint16_t get16(const std::vector<uint8_t>& d, size_t at)
{
    return (uint16_t)(d[at] | d[at + 1] << 8);
}

// The frame-position record: displacement, colour number, word index, sequin mode.
struct position_record {
    int32_t x, y;
    uint16_t colour;
    uint32_t word;
    bool sequins;
};

// Reads as far as byte 16, so the length must be checked before the call.
position_record record_of(const std::vector<uint8_t>& d)
{
    return {get32(d, 0), get32(d, 4), get16(d, 8), (uint32_t)get32(d, 12), d[16] != 0};
}

}  // namespace

void machine_motion::on_block(uint8_t sub, const std::vector<uint8_t>& data)
{
    if (sub == BLOCK_DESIGN && data.size() >= DESIGN_BYTES) {
        m_start_x = get32(data, DESIGN_START);
        m_start_y = get32(data, DESIGN_START + 4);
        m_has_offset = data[DESIGN_IF_OFFSET] != 0;
        m_offset_x = get32(data, DESIGN_OFFSET);
        m_offset_y = get32(data, DESIGN_OFFSET + 4);
    } else if (sub == BLOCK_COLOURS) {
        std::vector<uint8_t> seq;
        // The first 0 ends the sequence: 3, 5, 0, 7 is kept as 3, 5.
        for (uint8_t b : data) {
            if (b == 0)
                break;
            seq.push_back(b);
        }
        // The same sequence sent again changes nothing, so a needle chosen with OP_NEEDLE stays
        // in.
        if (seq != m_colours)
            m_colour_seen = -1;  // the needle follows the new sequence
        m_colours = seq;
    }
}

uint8_t machine_motion::needle_of_colour(uint16_t n) const
{
    if (m_colours.empty())
        return 0;
    // With three colours, number 4 reads entry 1. A byte of 0x43 there gives needle 3; 0x50 gives
    // 16, which is above MAX_NEEDLE and so counts as no needle.
    const uint8_t b = m_colours[n % m_colours.size()];
    if (b >= SEG_FIRST_SPECIAL)
        return 0;
    const uint8_t needle = b & SEG_NEEDLE_MASK;
    return needle <= MAX_NEEDLE ? needle : 0;
}

// Takes 64-bit targets, so that adding two 32-bit values cannot overflow before the clamp. A
// target of 31,000 ends at 30,000.
void machine_motion::move_to(sim_status& s, int64_t x, int64_t y)
{
    s.abs_frame_x = (int32_t)std::max<int64_t>(-FRAME_LIMIT, std::min<int64_t>(FRAME_LIMIT, x));
    s.abs_frame_y = (int32_t)std::max<int64_t>(-FRAME_LIMIT, std::min<int64_t>(FRAME_LIMIT, y));
}

// Acts once for each change of colour number, so that a needle put in by command is not
// overwritten on the next call. A colour that names no needle leaves the present one in.
void machine_motion::follow_colour(sim_status& s)
{
    if (m_colour_seen == s.color_index)
        return;
    m_colour_seen = s.color_index;
    if (const uint8_t needle = needle_of_colour(s.color_index))
        s.cur_needle = needle;
}

bool machine_motion::on_operate(uint8_t sub, const std::vector<uint8_t>& data, sim_status& s)
{
    switch (sub) {
    case OP_TO_ORIGIN:
        // the frame at the design's start: the design from its first stitch
        move_to(s, m_start_x, m_start_y);
        s.cur_stitch = 0;
        s.color_index = 0;
        if (s.mac_state == STATE_FINISHED)
            s.mac_state = STATE_READY;
        follow_colour(s);
        return true;
    case OP_TO_OFFSET:
        if (m_has_offset)
            move_to(s, m_offset_x, m_offset_y);
        return true;
    case OP_TO_STOP_POINT:
        // Until on_stop() has been called there is nowhere to return to; the operation still
        // counts as handled.
        if (m_has_stop) {
            move_to(s, m_stop_x, m_stop_y);
            s.cur_stitch = m_stop_stitch;
        }
        return true;
    case OP_NEEDLE:
        if (!data.empty() && data[0] >= 1 && data[0] <= MAX_NEEDLE)
            s.cur_needle = data[0];
        return true;
    default: break;
    }
    if (sub != OP_MOVE_FORWARD && sub != OP_MOVE_BACK && sub != OP_TO_CURRENT_STITCH && sub != OP_FLOAT_END)
        return false;
    // A record that is too short moves nothing, yet the operation is one of this class's own,
    // hence true.
    if (data.size() < POSITION_BYTES)
        return true;
    const position_record r = record_of(data);
    if (sub == OP_TO_CURRENT_STITCH) {
        move_to(s, (int64_t)m_start_x + r.x, (int64_t)m_start_y + r.y);
        return true;
    }
    // moves walked from the design's start at its end, from the float's
    // start at a float's end, from where the frame stands otherwise
    int64_t fx = s.abs_frame_x, fy = s.abs_frame_y;
    // The float end is tested first, so it starts from the run's beginning even when the machine
    // has finished.
    if (sub == OP_FLOAT_END)
        fx = m_run_x, fy = m_run_y;
    else if (s.mac_state == STATE_FINISHED)
        fx = m_start_x, fy = m_start_y;
    move_to(s, fx + r.x, fy + r.y);
    s.cur_stitch = r.word;
    s.color_index = r.colour;
    s.sequins_state = r.sequins ? 1 : 0;
    // Must follow the choice of base above, which still needs to see the finished state.
    if (s.mac_state == STATE_FINISHED)
        s.mac_state = STATE_READY;
    follow_colour(s);
    return true;
}

void machine_motion::on_jog(uint8_t sub, sim_status& s, motion_clock::time_point now)
{
    // Settles the travel of the old direction up to now before it is replaced; otherwise the time
    // since the last call would be lost.
    advance(s, now);
    m_jog_dx = sub == JOG_RIGHT ? 1 : sub == JOG_LEFT ? -1 : 0;
    m_jog_dy = sub == JOG_UP ? 1 : sub == JOG_DOWN ? -1 : 0;
    if (sub == JOG_STOP)
        m_jog_dx = m_jog_dy = 0;
    m_jog_carry_x = m_jog_carry_y = 0;
    // Without this the first step of a new jog would include the idle time before the key was
    // pressed.
    m_jog_last = now;
}

void machine_motion::on_run(const sim_status& s)
{
    m_run_x = s.abs_frame_x;
    m_run_y = s.abs_frame_y;
}

void machine_motion::on_stop(const sim_status& s)
{
    m_stop_x = s.abs_frame_x;
    m_stop_y = s.abs_frame_y;
    m_stop_stitch = s.cur_stitch;
    m_has_stop = true;
}

void machine_motion::advance(sim_status& s, motion_clock::time_point now)
{
    // Comes before the jog test, so that a colour change reaches the needle while the frame is not
    // jogging too.
    follow_colour(s);
    if (!jogging())
        return;
    const double seconds = std::chrono::duration<double>(now - m_jog_last).count();
    m_jog_last = now;
    const double speed = s.move_method == JOG_SLOW ? JOG_SLOW_SPEED : JOG_FAST_SPEED;
    m_jog_carry_x += m_jog_dx * speed * seconds;
    m_jog_carry_y += m_jog_dy * speed * seconds;
    // The cast drops the fraction, which stays in the carry so that short steps add up. A slow jog
    // to the right over 7 ms makes 1.4 units: the frame moves by 1 and 0.4 waits for the next
    // call.
    const int64_t dx = (int64_t)m_jog_carry_x, dy = (int64_t)m_jog_carry_y;
    m_jog_carry_x -= (double)dx;
    m_jog_carry_y -= (double)dy;
    move_to(s, (int64_t)s.abs_frame_x + dx, (int64_t)s.abs_frame_y + dy);
}

}  // namespace qv_sim
