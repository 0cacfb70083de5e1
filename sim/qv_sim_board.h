// The simulated motion-control board: the far end of a pseudo-terminal
// whose slave is published at the mapped "/dev/ttyO1" (a symlink under the
// path root). It speaks the board's side of the protocol: it answers every
// status poll with a 76-byte status reply, acknowledges (status reply
// sub-command 2 with the command's number) or refuses (sub-command 3)
// commands, records every frame it receives, and can be told to send error
// reports, damaged or split frames, another version, or to go silent. The
// commands that change what the machine reports (frame type, colour-change
// type, work mode, embroidery method, jog speed, outline mode, counters)
// change its status; the frame moves as it sews and jogs and on the frame
// moves, the needle changes on command and with the colours
// (qv_sim_motion.h); the device tests run on its test bench
// (qv_sim_bench.h); the firmware header makes it restart and load the
// firmware chunks that follow (qv_sim_firmware.h), after which it reports
// the new version and restarts again.
//
// Threads: start() runs the board on a thread of its own; without it the
// owner drives it with pump(). Every setter, sender and record query may be
// called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/qv_sim_devices.h"
#include "sim/qv_sim_firmware.h"
#include "sim/qv_sim_motion.h"
#include "sim/qv_sim_sewing.h"
#include "sim/qv_sim_status.h"
#include "sim/qv_sim_wire.h"

namespace qv_sim
{

class board
{
public:
    board() = default;
    ~board();
    board(const board&) = delete;
    board& operator=(const board&) = delete;

    // Creates the pseudo-terminal and the symlink at the mapped sys_path.
    // Refused on the panel (empty path root).
    bool open(const std::string& sys_path = "/dev/ttyO1");
    void close();
    const std::string& slave_name() const { return m_slave_name; }

    // Runs the board on its own thread until stop().
    bool start();
    void stop();
    // Handles what arrives within timeout_ms (returns after the first
    // read); the number of frames handled.
    int pump(int timeout_ms);
    // Waits until at least n frames (polls included) have been received.
    bool wait_received(size_t n, int timeout_ms);
    // Waits until at least n frames other than polls have been received.
    bool wait_commands(size_t n, int timeout_ms);

    // Machine state reported in status replies.
    sim_status status();
    void set_status(const sim_status& s);
    // Changes the status under the board's lock, so that a change of one
    // field never undoes what the board itself changed meanwhile.
    void update_status(const std::function<void(sim_status&)>& change);
    // Six characters; false (nothing changed) for another length.
    bool set_version(const std::string& six);
    void set_run_state(uint8_t s);

    // Answers nothing at all while set.
    void set_silent(bool on);
    // Answers polls but neither acknowledges nor refuses commands.
    void set_ignore_commands(bool on);
    // Refuses the next n commands.
    void refuse_next(int n);
    // Gives the next n replies a wrong sum.
    void damage_next(int n);
    // The same for the next n replies to commands only (not to polls).
    void damage_next_ack(int n);
    // Writes the next n replies in two parts, gap_ms apart.
    void split_next(int n, int gap_ms);
    // Sub-command of the replies to polls (0 by default).
    void set_poll_reply_sub(uint8_t sub);
    // While sewing, each next-block answer moves the block request on by
    // one block (256 words).
    void set_stream(bool on);
    // Acknowledges the next-method command (4, 12) without changing the
    // embroidery method, as a board that cannot leave its method.
    void hold_emb_method(bool on);
    // After the firmware header (6, 0) the board restarts and is silent for
    // this long (1,500 ms by default; 0: no restart).
    void set_firmware_restart_ms(int ms);
    // Paces the board's writes to a line of this many baud (0: no pacing).
    void set_line_rate(unsigned baud);

    // Firmware transfer (qv_sim_board_firmware.cpp): what the loader made of
    // it so far; chunk n refused the next times it comes (the panel sends it
    // again); chunk n never acknowledged: when it comes the board goes silent
    // (the link dropped mid-update) until set_silent(false).
    fw_report firmware();
    std::vector<uint8_t> firmware_image();
    void refuse_firmware_chunk(uint8_t n, int times);
    void drop_link_at_firmware_chunk(uint8_t n);

    // The power-on time goes up by a second for every second the board runs
    // (its thread, or the owner's sew_tick), as a board's does; off at
    // first, so that a value a test sets stays as it is.
    void set_power_clock(bool on);

    // Sewing: speed in words a second, a thread break or an error at a word.
    void set_sew_speed(unsigned words_per_second);
    void sew_break_at(uint32_t word);
    void sew_error_at(uint32_t word, uint8_t code);
    // Sews up to now (the board's thread does this itself).
    void sew_tick();
    bool sew_finished();
    sew_report sew_result();
    std::vector<uint16_t> sew_stream();

    // Unsolicited frames.
    bool send_frame(uint8_t cmd1, uint8_t cmd2, uint8_t cmd_no, const std::vector<uint8_t>& data,
                    int sum_delta = 0);
    bool send_raw(const std::vector<uint8_t>& bytes);
    bool send_status(uint8_t sub, uint8_t cmd_no);
    bool send_error(uint8_t code);

    // Records.
    std::vector<sim_frame> received();
    std::vector<sim_frame> commands();  // every frame but polls
    std::vector<sim_frame> payloads();  // classes 2 and 3, in order
    // What the special devices did with the commands acknowledged so far.
    device_state device_states();
    std::vector<uint8_t> raw_rx();
    unsigned polls();
    unsigned bad_frames();
    uint8_t last_cmd_no();
    void clear_records();

private:
    int m_master = -1;
    int m_slave = -1;  // held open so the line never hangs up
    std::string m_link;
    std::string m_slave_name;

    std::mutex m_lock;
    std::condition_variable m_cv;
    sim_status m_status;
    bool m_silent = false;
    bool m_ignore = false;
    int m_refuse = 0;
    int m_damage = 0;
    int m_damage_ack = 0;
    int m_split = 0;
    int m_split_gap_ms = 0;
    uint8_t m_poll_sub = 0;
    bool m_stream = false;
    bool m_hold_method = false;
    unsigned m_baud = 0;
    int m_restart_ms = 1500;
    std::chrono::steady_clock::time_point m_restart_until;
    std::vector<sim_frame> m_received;
    std::vector<uint8_t> m_raw;
    unsigned m_polls = 0;
    unsigned m_bad = 0;
    uint8_t m_last_no = 0;

    sewing m_sewing;
    machine_motion m_motion;
    devices m_devices;
    firmware_loader m_firmware;
    int m_fw_refuse_chunk = -1;
    int m_fw_refuse_times = 0;
    int m_fw_drop_chunk = -1;
    bool m_power_clock = false;
    std::chrono::steady_clock::time_point m_power_since;  // the start of the second under way

    std::mutex m_write_lock;
    frame_reader m_reader;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    void handle(const sim_frame& f);
    void apply_command(const sim_frame& f, std::chrono::steady_clock::time_point now);
    // After the sewing moved on from run state before: a stop is the stop
    // point, the needle follows the colour.
    void after_sewing(uint8_t before, std::chrono::steady_clock::time_point now);
    // Under m_lock: the power-on time follows the clock.
    void power_tick(std::chrono::steady_clock::time_point now);
    // A firmware chunk under m_lock: false when the board refuses it or
    // drops the link on it (then not taken).
    bool firmware_chunk(const sim_frame& f);
    void reply_status(uint8_t sub, uint8_t cmd_no, bool to_command);
    bool write_bytes(const std::vector<uint8_t>& bytes, int split_gap_ms);
    bool wait_count(size_t n, int timeout_ms, bool commands_only);
    size_t count_locked(bool commands_only) const;
    // Runs fn under m_lock and returns what it returns.
    template <class F>
    auto locked(F fn) -> decltype(fn())
    {
        std::lock_guard<std::mutex> lk(m_lock);
        return fn();
    }
};

}  // namespace qv_sim
