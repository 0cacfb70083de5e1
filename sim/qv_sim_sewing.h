// The simulated board's sewing: the three-block ring the panel fills with
// its design stream, the word-by-word advance through it at a chosen speed,
// forwards or backwards, the block requests that keep the ring filled, a
// thread break or an error at a chosen word, and the check of what the panel
// sent: every block kept by number, a block sent again must be the same, and
// the stream reassembled from them is there to be compared with the design.
//
// The start-up blocks are b - 1, b, b + 1 around the block b it stands in, block
// n in slot n % 3; while it runs it wants block b and the two after it in
// its direction of travel there, two blocks of look-ahead, and asks for the
// first of them missing (word index w in its request: block w / 256 + 1;
// bit 31 set: w / 256 - 1), one request at a time, kept until the block has
// come; the reply that acknowledges a block already asks for the next one.
// A word whose block is not in the ring stalls the machine; a stall of half
// a second stops it (run state 2), as a machine that runs out of data.
// Each move word sewn moves the frame by its step (back by it backwards).
//
// Threads: one owner (the board, under its lock).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/qv_sim_status.h"

namespace qv_sim
{

typedef std::chrono::steady_clock sew_clock;

constexpr uint32_t SEW_BLOCK_WORDS = 256;
constexpr uint32_t SEW_BLOCK_BYTES = 512;
constexpr unsigned SEW_TOP_SPEED = 20000;  // words a second: the board's top speed
constexpr unsigned SEW_DEFAULT_SPEED = 2000;
constexpr int SEW_STARVE_STOP_MS = 500;

struct sew_report {
    bool finished = false;         // the end word was reached
    uint32_t words_sewn = 0;       // forward steps
    uint32_t stitches_sewn = 0;    // move words among them
    uint32_t blocks_received = 0;  // blocks taken into the ring
    uint32_t mismatches = 0;       // a block received again with other content
    uint32_t unrequested = 0;      // a next or previous block nobody asked for
    uint32_t requests = 0;         // block requests made
    uint32_t stalls = 0;           // waits for a block that was not there
    double max_request_wait_ms = 0;
    double stall_ms = 0;
    uint32_t stream_words = 0;  // words of the reassembled stream, the end word included
    uint32_t stream_hash = 0;   // FNV-1a of their bytes
};

class sewing
{
public:
    // Words a second, at most SEW_TOP_SPEED.
    void set_speed(unsigned words_per_second);
    // A thread break (run state 3) when the board reaches this word, once.
    void break_at(uint32_t word);
    // An error report with this code, and a stop, at this word, once.
    void error_at(uint32_t word, uint8_t code);

    // A class-3 or class-9 frame from the panel.
    void on_frame(uint8_t cmd1, uint8_t cmd2, const std::vector<uint8_t>& data, sim_status& s,
                  sew_clock::time_point now);
    // Sews up to now; the error code to report (0 none).
    uint8_t advance(sim_status& s, sew_clock::time_point now);

    bool running() const { return m_dir != 0; }
    bool finished() const { return m_report.finished; }
    sew_report report() const;
    // The stream reassembled from block 0 on, up to its end word (or up to
    // the first missing block).
    std::vector<uint16_t> stream() const;

private:
    typedef std::array<uint8_t, SEW_BLOCK_BYTES> block_bytes;
    struct slot {
        int64_t block = -1;
        block_bytes data{};
    };

    slot m_ring[3];
    std::map<uint32_t, block_bytes> m_seen;
    unsigned m_speed = SEW_DEFAULT_SPEED;
    int m_dir = 0;  // 1 forwards, -1 backwards, 0 standing
    double m_budget = 0;
    sew_clock::time_point m_last{};
    uint32_t m_request = 0;  // the request in the status, 0 none
    int64_t m_request_block = -1;
    sew_clock::time_point m_request_since{};
    bool m_stalled = false;
    sew_clock::time_point m_stall_since{};
    int64_t m_break_at = -1;
    int64_t m_error_at = -1;
    uint8_t m_error_code = 0;
    sew_report m_report;

    void new_design();
    void take_block(uint32_t block, const uint8_t* bytes);
    bool word_at(uint32_t index, uint16_t* word) const;
    void ask(sim_status& s, int64_t block, sew_clock::time_point now);
    void keep_ring(sim_status& s, sew_clock::time_point now);
    void answered(sim_status& s, const uint8_t* bytes, uint8_t sub, sew_clock::time_point now);
    void start_up(sim_status& s, const uint8_t* bytes);
    uint16_t shaft_speed(const sim_status& s) const;
    void halt(sim_status& s, uint8_t run_state);
    bool stall(sim_status& s, sew_clock::time_point now);
    uint8_t step(sim_status& s, sew_clock::time_point now, bool* stop);
    uint8_t step_forward(sim_status& s, sew_clock::time_point now, bool* stop);
    void step_backward(sim_status& s, sew_clock::time_point now, bool* stop);
};

}  // namespace qv_sim
