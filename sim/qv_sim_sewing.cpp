/*
 * Plays the machine's side of a sewing run from two entry points. on_frame stores the panel's
 * blocks in the ring and sets the direction; advance turns elapsed time into a budget of words and
 * takes them one step at a time, moving cur_stitch in the caller's status. Steps, stalls and
 * accepted replies go through keep_ring, which publishes the next block request in ifsenddata.
 * m_request mirrors that field, so the two have to change together.
 */
#include "sim/qv_sim_sewing.h"

#include <cstring>

#include "sim/qv_sim_wire.h"

namespace qv_sim
{

namespace
{

// The board's side of the stitch-word codes and run states.
constexpr uint16_t WORD_COLOR = 0xFF02;
constexpr uint16_t WORD_END = 0xFF08;
constexpr uint32_t REQUEST_BACK = 0x80000000u;
constexpr uint8_t STATE_RUNNING = 1, STATE_STOP = 2, STATE_BREAK = 3, STATE_FINISHED = 4;
// 3 * 512 + 4 = 1540 bytes; on_frame checks this size but does not read the last four.
constexpr size_t FIRST_BYTES = 3 * SEW_BLOCK_BYTES + 4;
constexpr size_t START_UP_BYTES = 3 * SEW_BLOCK_BYTES;
constexpr double MAX_BURST = SEW_BLOCK_WORDS;  // words one advance may catch up

// Read as a move, a high byte of 0xFF would be y = -127, so that step cannot be sent as a move
// word.
bool is_code(uint16_t w)
{
    return (w >> 8) == 0xFF;
}

double ms_between(sew_clock::time_point a, sew_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The frame follows a move word: low byte x, high byte y, each sign and
// magnitude; backwards it goes the other way.
void move_frame(sim_status& s, uint16_t w, int dir)
{
    // 0x8503 gives x = 3 from 0x03 and y = -5 from 0x85; with dir -1 the frame goes by -3 and +5,
    // which undoes the forward step.
    const int x = (w & 0x80 ? -1 : 1) * (w & 0x7F), y = (w & 0x8000 ? -1 : 1) * ((w >> 8) & 0x7F);
    s.abs_frame_x += dir * x;
    s.abs_frame_y += dir * y;
}

uint32_t fnv1a(const uint8_t* p, size_t n, uint32_t h = 2166136261u)
{
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

// The main shaft's speed in tens of turns a minute: a stitch a turn, at most
// the top speed the panel set.
uint16_t sewing::shaft_speed(const sim_status& s) const
{
    // The default 2000 words a second give 12000, cut to 80 by the default maxes_speed. The top
    // speed gives 120000, too large for 16 bits, so the smaller value is picked before the cast.
    unsigned tens = m_speed * 60 / 10;
    return static_cast<uint16_t>(tens < s.maxes_speed ? tens : s.maxes_speed);
}

void sewing::set_speed(unsigned words_per_second)
{
    m_speed = words_per_second > SEW_TOP_SPEED ? SEW_TOP_SPEED : words_per_second;
}

void sewing::break_at(uint32_t word)
{
    m_break_at = word;
}

void sewing::error_at(uint32_t word, uint8_t code)
{
    m_error_at = word;
    m_error_code = code;
}

// Empties the ring and forgets the kept blocks and the counts. Speed, break word and error word
// stay, so they can be set before the design arrives.
void sewing::new_design()
{
    m_seen.clear();
    for (slot& s : m_ring)
        s.block = -1;
    m_report = sew_report();
}

void sewing::take_block(uint32_t block, const uint8_t* bytes)
{
    slot& s = m_ring[block % 3];
    s.block = block;
    memcpy(s.data.data(), bytes, SEW_BLOCK_BYTES);
    auto seen = m_seen.find(block);
    // Compared before m_seen is overwritten. After a mismatch the newer content is kept, and
    // stream() returns that.
    if (seen != m_seen.end() && seen->second != s.data)
        m_report.mismatches++;
    m_seen[block] = s.data;
    m_report.blocks_received++;
}

bool sewing::word_at(uint32_t index, uint16_t* word) const
{
    // Word 700 is in block 2, slot 2, at word 188 and so byte 376. The slot's number has to be
    // checked, since blocks 2, 5 and 8 share that slot.
    const slot& s = m_ring[(index / SEW_BLOCK_WORDS) % 3];
    if (s.block != (int64_t)(index / SEW_BLOCK_WORDS))
        return false;
    const uint8_t* p = s.data.data() + (index % SEW_BLOCK_WORDS) * 2;
    *word = (uint16_t)(p[0] | p[1] << 8);
    return true;
}

// Asks for a block unless a request is still open: with the word index of
// its neighbour ahead (block w / 256 + 1), or of the one behind it going
// backwards or for block 0 (bit 31: block w / 256 - 1).
void sewing::ask(sim_status& s, int64_t block, sew_clock::time_point now)
{
    if (m_request != 0 || block < 0)
        return;
    // Block 3 going forwards is asked for with word 512 (512 / 256 + 1). Block 0 has no block
    // before it to name, so it is asked for with word 256 and bit 31 set, even when running
    // forwards.
    const bool back = m_dir < 0 || block == 0;
    const uint32_t w = (uint32_t)(back ? (block + 1) * SEW_BLOCK_WORDS : (block - 1) * SEW_BLOCK_WORDS);
    m_request = back ? (REQUEST_BACK | w) : w;
    m_request_block = block;
    m_request_since = now;
    s.ifsenddata = m_request;
    m_report.requests++;
}

// The ring keeps the block sewn in and the two after it in the direction of
// travel; the first of them missing is asked for.
void sewing::keep_ring(sim_status& s, sew_clock::time_point now)
{
    if (m_dir == 0 || m_request != 0)
        return;
    // Going backwards the next word sewn is the one before cur_stitch: at 256 that is word 255, so
    // block 0 is needed, not block 1.
    const uint32_t at = m_dir > 0 ? s.cur_stitch : (s.cur_stitch ? s.cur_stitch - 1 : 0);
    const int64_t cb = at / SEW_BLOCK_WORDS;
    // Backwards near the start the list runs below 0; b >= 0 is tested first because b % 3 would
    // then be a negative index.
    for (int64_t b : {cb, cb + m_dir, cb + 2 * m_dir})
        if (b >= 0 && m_ring[b % 3].block != b) {
            ask(s, b, now);
            return;
        }
}

void sewing::answered(sim_status& s, const uint8_t* bytes, uint8_t sub, sew_clock::time_point now)
{
    const bool back = (m_request & REQUEST_BACK) != 0;
    // The reply's kind must match the request's bit 31, not the present direction, which may have
    // changed while the request was open.
    if (m_request == 0 || back != (sub == SIM_EMB_DATA_PREVIOUS)) {
        m_report.unrequested++;
        return;
    }
    take_block((uint32_t)m_request_block, bytes);
    const double wait = ms_between(m_request_since, now);
    if (wait > m_report.max_request_wait_ms)
        m_report.max_request_wait_ms = wait;
    // Cleared before keep_ring, which does nothing while a request is open.
    m_request = 0;
    s.ifsenddata = 0;
    keep_ring(s, now);  // the reply that acknowledges this block asks for the next
}

// The three blocks around the current stitch, each in its ring slot.
void sewing::start_up(sim_status& s, const uint8_t* bytes)
{
    const uint32_t b = s.cur_stitch / SEW_BLOCK_WORDS;
    // Three neighbouring numbers have three different remainders, so each slot gets one block.
    // With b = 5 the data holds blocks 6, 4, 5 in that order; with b = 0 it holds 0, 1, 2.
    for (uint32_t k = 0; k < 3; k++) {
        uint32_t block = k;
        if (b > 0)
            for (uint32_t n = b - 1; n <= b + 1; n++)
                if (n % 3 == k)
                    block = n;
        take_block(block, bytes + k * SEW_BLOCK_BYTES);
    }
}

void sewing::on_frame(uint8_t cmd1, uint8_t cmd2, const std::vector<uint8_t>& data, sim_status& s,
                      sew_clock::time_point now)
{
    if (cmd1 == SIM_CMD1_EMB_DATA) {
        if (cmd2 == SIM_EMB_DATA_FRONT && data.size() == FIRST_BYTES) {
            // Sent again in the middle of a design, the first blocks are checked against the ones
            // already kept instead of starting a new record.
            if (s.cur_stitch == 0 || s.mac_state == STATE_FINISHED)
                new_design();
            for (uint32_t k = 0; k < 3; k++)
                take_block(k, data.data() + k * SEW_BLOCK_BYTES);
        } else if (cmd2 == SIM_EMB_DATA_START_UP && data.size() == START_UP_BYTES) {
            start_up(s, data.data());
        } else if ((cmd2 == SIM_EMB_DATA_NEXT || cmd2 == SIM_EMB_DATA_PREVIOUS) &&
                   data.size() == SEW_BLOCK_BYTES) {
            answered(s, data.data(), cmd2, now);
            return;
        } else {
            return;
        }
        // A late reply to the old request is then counted as unrequested, and the next keep_ring
        // while running asks afresh.
        m_request = 0;  // the ring is refilled: an open request is void
        s.ifsenddata = 0;
        return;
    }
    if (cmd1 != SIM_CMD1_RUN || cmd2 == SIM_RUN_KEY_END)
        return;
    if (cmd2 == SIM_RUN_STOP) {
        // A stop while standing changes nothing, so a break or finished state stays visible to the
        // panel.
        if (m_dir != 0)
            halt(s, STATE_STOP);
        return;
    }
    if (s.mac_state == STATE_FINISHED)
        return;
    m_dir = cmd2 == SIM_RUN_BACKWARD ? -1 : (cmd2 == SIM_RUN_FORWARD ? 1 : 0);
    s.mac_state = m_dir ? STATE_RUNNING : s.mac_state;
    s.maxis_speeding = m_dir ? shaft_speed(s) : 0;
    // Time spent standing must not count as sewing time, so budget and clock start afresh with the
    // run.
    m_budget = 0;
    m_last = now;
    m_stalled = false;
}

void sewing::halt(sim_status& s, uint8_t run_state)
{
    m_dir = 0;
    m_stalled = false;
    s.mac_state = run_state;
    s.maxis_speeding = 0;
}

// The word's block is missing: wait for it; true when the wait stopped the machine.
bool sewing::stall(sim_status& s, sew_clock::time_point now)
{
    keep_ring(s, now);
    // The first call only starts the clock; later calls measure from it, so one wait counts as one
    // stall however often advance polls.
    if (!m_stalled) {
        m_stalled = true;
        m_stall_since = now;
        m_report.stalls++;
        return false;
    }
    if (ms_between(m_stall_since, now) < SEW_STARVE_STOP_MS)
        return false;
    // halt clears m_stalled, so advance does not add this wait a second time.
    m_report.stall_ms += ms_between(m_stall_since, now);
    halt(s, STATE_STOP);
    return true;
}

uint8_t sewing::step_forward(sim_status& s, sew_clock::time_point now, bool* stop)
{
    const uint32_t at = s.cur_stitch;
    uint16_t w;
    if (!word_at(at, &w)) {
        stall(s, now);
        *stop = true;
        return 0;
    }
    // Tested after the word is known to be present and before it is sewn. The mark is cleared, so
    // the next run passes this word. If both marks are on one word the error comes first and the
    // break waits for the next run.
    if ((int64_t)at == m_break_at || (int64_t)at == m_error_at) {
        const bool error = (int64_t)at == m_error_at;
        (error ? m_error_at : m_break_at) = -1;
        halt(s, error ? STATE_STOP : STATE_BREAK);
        *stop = true;
        return error ? m_error_code : 0;
    }
    if (w == WORD_END) {
        halt(s, STATE_FINISHED);
        // The look-ahead may have asked for a block beyond the end word, which is no longer
        // wanted. cur_stitch stays on the end word.
        m_request = 0;
        s.ifsenddata = 0;
        m_report.finished = true;
        *stop = true;
        return 0;
    }
    if (w == WORD_COLOR)
        s.color_index++;
    // Code words use up budget and count in words_sewn, but do not move the frame or count as
    // stitches.
    if (!is_code(w)) {
        s.stitch_count++;
        m_report.stitches_sewn++;
        move_frame(s, w, 1);
    }
    s.cur_stitch++;
    m_report.words_sewn++;
    keep_ring(s, now);
    return 0;
}

// Undoes the word before cur_stitch. Break and error words are not looked at here, and
// stitch_count and the report's sewn counts are not taken back.
void sewing::step_backward(sim_status& s, sew_clock::time_point now, bool* stop)
{
    if (s.cur_stitch == 0) {
        halt(s, STATE_STOP);
        *stop = true;
        return;
    }
    const uint32_t at = s.cur_stitch - 1;
    uint16_t w;
    if (!word_at(at, &w)) {
        stall(s, now);
        *stop = true;
        return;
    }
    if (w == WORD_COLOR && s.color_index > 0)
        s.color_index--;
    if (!is_code(w))
        move_frame(s, w, -1);
    s.cur_stitch = at;
    keep_ring(s, now);
}

uint8_t sewing::step(sim_status& s, sew_clock::time_point now, bool* stop)
{
    if (m_dir > 0)
        return step_forward(s, now, stop);
    step_backward(s, now, stop);
    return 0;
}

uint8_t sewing::advance(sim_status& s, sew_clock::time_point now)
{
    if (m_dir == 0) {
        m_last = now;
        return 0;
    }
    keep_ring(s, now);
    // At 2000 words a second, 5 ms add 10 words; the fraction left over is carried to the next
    // call.
    m_budget += m_speed * std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    // The budget goes on growing during a stall, so without this limit a long wait would be
    // followed by an equally long burst.
    if (m_budget > MAX_BURST)
        m_budget = MAX_BURST;
    while (m_budget >= 1 && m_dir != 0) {
        bool stop = false;
        const uint8_t code = step(s, now, &stop);
        if (stop)
            return code;
        // A step that got its word ends the wait, and the stall's length is known only now.
        if (m_stalled) {
            m_report.stall_ms += ms_between(m_stall_since, now);
            m_stalled = false;
        }
        m_budget -= 1;
    }
    return 0;
}

std::vector<uint16_t> sewing::stream() const
{
    std::vector<uint16_t> out;
    // Ends at the first gap in the block numbers; what follows the end word in its block is
    // padding to the caller and left out.
    for (uint32_t b = 0;; b++) {
        auto it = m_seen.find(b);
        if (it == m_seen.end())
            return out;
        for (uint32_t i = 0; i < SEW_BLOCK_WORDS; i++) {
            const uint16_t w = (uint16_t)(it->second[2 * i] | it->second[2 * i + 1] << 8);
            out.push_back(w);
            if (w == WORD_END)
                return out;
        }
    }
}

sew_report sewing::report() const
{
    sew_report r = m_report;
    const std::vector<uint16_t> w = stream();
    // Without the end word the stream is incomplete, and its length and hash stay 0.
    if (!w.empty() && w.back() == WORD_END) {
        r.stream_words = (uint32_t)w.size();
        // Hashes the words as they lie in memory, low byte first on a little-endian host; a hash
        // to compare with must use the same byte order.
        r.stream_hash = fnv1a(reinterpret_cast<const uint8_t*>(w.data()), w.size() * sizeof(uint16_t));
    }
    return r;
}

}  // namespace qv_sim
