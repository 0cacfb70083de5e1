/*
 * Plays the machine's control board behind a pseudo-terminal: a link at the device path leads to
 * the slave end, and the board reads and writes the master. After open, either the thread from
 * start or a waiting caller runs pump, which turns bytes into frames and hands each to handle;
 * that records it, changes the status and answers. The thread also runs sew_tick between reads, so
 * sewing goes on without traffic. m_lock guards the shared state and m_write_lock keeps each write
 * whole; the write lock is taken first, so nothing may be sent while m_lock is held.
 */
#include "sim/qv_sim_board.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/qv_files.h"
#include "platform/qv_root.h"
#include "sim/qv_sim_bench.h"

namespace qv_sim
{

namespace
{

// The machine operations whose effect the board reports in its status.
const uint8_t k_op_frame_type = 9;
const uint8_t k_op_colour_change_type = 10;
const uint8_t k_op_work_mode = 11;
const uint8_t k_op_next_emb_method = 12;
const uint8_t k_op_jog_speed = 13;
const uint8_t k_op_outline_mode = 18;
const uint8_t k_op_clear_stitches = 100;
const uint8_t k_op_clear_cuts = 101;
const uint8_t k_op_clear_power_time = 102;

const uint8_t k_outline_on = 2;    // outline mode argument that switches it on
const uint8_t k_work_prepare = 0;  // work mode argument: preparing
const uint8_t k_jog_slow = 1;      // jog speeds the toggle moves between
const uint8_t k_jog_fast = 5;
const uint8_t k_emb_methods = 3;     // normal, quick move, outline trace run
const uint32_t k_block_words = 256;  // stitch words in one block
const uint8_t k_state_running = 1;   // run states the frame's stop point follows
const uint8_t k_state_stop = 2;

bool write_all(int fd, const uint8_t* p, size_t n)
{
    // write may take fewer bytes than asked, so the loop moves on by what went and sends the rest.
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

board::~board()
{
    close();
}

bool board::open(const std::string& sys_path)
{
    // A second open would lose the descriptors of the first. On the panel nothing is opened, as
    // the steps below replace whatever stands at the path.
    if (qv_on_panel() || m_master >= 0)
        return false;
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    char name[128];
    // The slave cannot be opened until grantpt and unlockpt have succeeded.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof(name)) != 0) {
        ::close(master);
        return false;
    }
    // The board keeps its own slave descriptor open; without it, reads on the master would fail
    // with a hang-up whenever the program under test closes its end.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        ::close(master);
        return false;
    }
    termios t;
    tcgetattr(slave, &t);
    // Raw mode stops the terminal layer from echoing bytes or translating line ends, which would
    // corrupt binary frames. The speed set here does not slow a pseudo-terminal; write_bytes does
    // the pacing.
    cfmakeraw(&t);
    cfsetispeed(&t, B921600);
    cfsetospeed(&t, B921600);
    tcsetattr(slave, TCSANOW, &t);
    std::string link = qv_path(sys_path);
    qv_make_dirs(qv_dir_of(link));
    // symlink fails on an existing name, so a link left by an earlier run has to go first.
    unlink(link.c_str());
    if (symlink(name, link.c_str()) != 0) {
        ::close(slave);
        ::close(master);
        return false;
    }
    // Members are set only once every step has worked, so a failed open leaves m_master at -1 and
    // can be tried again.
    m_master = master;
    m_slave = slave;
    m_link = link;
    m_slave_name = name;
    return true;
}

void board::close()
{
    // The thread polls m_master, so it must have ended before the descriptors are closed.
    stop();
    if (m_master < 0)
        return;
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it. The link is
    // removed only if it still names this board's slave, since another board may have taken over
    // the path.
    char target[128] = {0};
    ssize_t n = readlink(m_link.c_str(), target, sizeof(target) - 1);
    if (n > 0 && m_slave_name == target)
        unlink(m_link.c_str());
    ::close(m_slave);
    ::close(m_master);
    m_master = -1;
    m_slave = -1;
}

bool board::start()
{
    if (m_master < 0 || m_thread.joinable())
        return false;
    // Cleared before the thread exists, because stop leaves it true and a restarted thread would
    // end at once.
    m_stop = false;
    m_thread = std::thread([this] {
        while (!m_stop) {
            // The pump timeout also sets the pace of sew_tick: 1 ms while something moves, 20 ms
            // at rest. The flag is copied out under the lock because pump takes the same lock,
            // which is not recursive.
            bool moving;
            {
                std::lock_guard<std::mutex> lk(m_lock);
                moving = m_sewing.running() || m_motion.jogging();
            }
            pump(moving ? 1 : 20);
            sew_tick();
        }
    });
    return true;
}

void board::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    // The thread sees m_stop only between passes, so this can wait out a poll or a paced write.
    // Calling it from the board's own thread would make it join itself.
    m_thread.join();
}

int board::pump(int timeout_ms)
{
    // Returns the number of frames completed, not bytes. A frame cut off by the end of a read
    // stays in m_reader and is finished by a later call, so 0 can also mean that part of a frame
    // came.
    if (m_master < 0)
        return 0;
    pollfd p = {m_master, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN))
        return 0;
    uint8_t buf[4096];
    ssize_t n = ::read(m_master, buf, sizeof(buf));
    if (n <= 0)
        return 0;
    std::vector<sim_frame> frames;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_raw.insert(m_raw.end(), buf, buf + n);
    }
    sim_frame f;
    // m_reader is fed without the lock, so only one thread may pump at a time; wait_count keeps to
    // this by pumping only when no thread was started.
    for (ssize_t i = 0; i < n; i++)
        if (m_reader.feed(buf[i], &f))
            frames.push_back(f);
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_bad = m_reader.bad_frames();
    }
    for (const sim_frame& fr : frames)
        handle(fr);
    m_cv.notify_all();
    return static_cast<int>(frames.size());
}

void board::handle(const sim_frame& f)
{
    // The answer is chosen under the lock but sent after it is released, since reply_status takes
    // m_lock itself.
    bool reply = false;
    uint8_t sub = 0;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        // Recorded before any of the silent, ignore or refuse checks, so tests can count frames
        // that got no answer.
        m_received.push_back(f);
        m_last_no = f.cmd_no;
        if (f.cmd1 == SIM_CMD1_QUERY)
            m_polls++;
        // A request for the next block moves a started count on by 256 words, for example 256 to
        // 512. Zero stays zero: the count has to be started elsewhere.
        if (m_stream && f.cmd1 == SIM_CMD1_EMB_DATA && f.cmd2 == SIM_EMB_DATA_NEXT &&
            m_status.ifsenddata != 0)
            m_status.ifsenddata += k_block_words;
        const auto now = std::chrono::steady_clock::now();
        bool restarting = now < m_restart_until;
        bool fw_refused = false;
        // Only a chunk the board would otherwise accept reaches firmware_chunk. m_silent is read
        // again after the call, so if it turned on meanwhile, the chunk gets silence and not a
        // refusal.
        if (!m_silent && !restarting && !m_ignore && m_refuse == 0 && f.cmd1 == SIM_CMD1_DSP_UPDATE &&
            f.cmd2 != SIM_DSP_UPDATE_HEAD)
            fw_refused = !firmware_chunk(f) && !m_silent;
        // A refused, ignored or unanswered frame must leave the status as it was, so all state
        // changes sit behind this test.
        if (!m_silent && !restarting && !m_ignore && m_refuse == 0 && !fw_refused) {
            // Kept because the calls below may change the state; on_run is for the step into
            // running, not for a run frame received while already running.
            const uint8_t before = m_status.mac_state;
            apply_command(f, now);
            if (f.cmd1 == SIM_CMD1_EMB_DATA || f.cmd1 == SIM_CMD1_RUN)
                m_sewing.on_frame(f.cmd1, f.cmd2, f.data, m_status, now);
            if (f.cmd1 == SIM_CMD1_RUN && m_status.mac_state == k_state_running && before != k_state_running)
                m_motion.on_run(m_status);
            after_sewing(before, now);
        }
        // Order matters: silence beats everything, and polls are answered even while commands are
        // ignored or refused. With m_refuse at 2, the sequence command, poll, command gives
        // refused, status, refused, and the next command is accepted.
        if (m_silent || restarting) {
        } else if (f.cmd1 == SIM_CMD1_QUERY) {
            reply = true;
            sub = m_poll_sub;
        } else if (m_ignore) {
        } else if (m_refuse > 0 || fw_refused) {
            m_refuse -= m_refuse > 0 ? 1 : 0;
            reply = true;
            sub = SIM_REPLY_REFUSED;
        } else {
            reply = true;
            sub = SIM_REPLY_DONE;
        }
    }
    m_cv.notify_all();
    if (reply)
        reply_status(sub, f.cmd_no, f.cmd1 != SIM_CMD1_QUERY);
}

void board::after_sewing(uint8_t before, std::chrono::steady_clock::time_point now)
{
    // Only a direct step from running to stop counts. Both handle and sew_tick come through here,
    // so a stop by command and one reached while sewing are treated alike.
    if (before == k_state_running && m_status.mac_state == k_state_stop)
        m_motion.on_stop(m_status);
    m_motion.advance(m_status, now);
}

// What the machine does with the commands that change its reported state.
void board::apply_command(const sim_frame& f, std::chrono::steady_clock::time_point now)
{
    m_devices.on_frame(f);
    sim_status& s = m_status;
    uint8_t v = f.data.empty() ? 0 : f.data[0];
    // bench_apply claims the whole test class, even sub-commands it does not know, so none of
    // those reach the branches below.
    if (bench_apply(f, s))
        return;
    if (f.cmd1 == SIM_CMD1_PARAM) {
        m_motion.on_block(f.cmd2, f.data);
    } else if (f.cmd1 == SIM_CMD1_JOG) {
        m_motion.on_jog(f.cmd2, s, now);
    } else if (f.cmd1 == SIM_CMD1_OPERATE && !m_motion.on_operate(f.cmd2, f.data, s)) {
        // Reached only when m_motion.on_operate has returned false; an operation it takes never
        // gets to this switch.
        switch (f.cmd2) {
        case k_op_frame_type: s.frame_type = v; break;
        case k_op_colour_change_type: s.chg_col_type = v; break;
        case k_op_work_mode:
            s.mac_state = v;
            if (v == k_work_prepare) {  // preparing: the design starts again from its first stitch
                s.cur_stitch = 0;
                s.color_index = 0;
            }
            break;
        case k_op_next_emb_method:
            // Steps 0, 1, 2 and back to 0, unless a test holds the method to imitate a board that
            // does not follow.
            if (!m_hold_method)
                s.emb_method = static_cast<uint8_t>((s.emb_method + 1) % k_emb_methods);
            break;
        // Any speed other than 5 goes to 5 first; from there it alternates between 1 and 5.
        case k_op_jog_speed: s.move_method = s.move_method == k_jog_fast ? k_jog_slow : k_jog_fast; break;
        case k_op_outline_mode: s.if_special = v == k_outline_on ? 1 : 0; break;
        case k_op_clear_stitches: s.stitch_count = 0; break;
        case k_op_clear_cuts: s.cut_count = 0; break;
        case k_op_clear_power_time:
            s.power_time = 0;
            // The start moves too, or seconds that passed before the clear would be added back at
            // the next tick.
            m_power_since = now;
            break;
        default: break;
        }
    } else if (f.cmd1 == SIM_CMD1_DSP_UPDATE && f.cmd2 == SIM_DSP_UPDATE_HEAD) {
        // the board restarts into its loader: silent for a while
        m_firmware.start(f.data);
        // handle worked out its restarting flag before this runs, so the head frame itself is
        // still acknowledged; the silence begins with the next frame.
        if (m_restart_ms > 0)
            m_restart_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_restart_ms);
    }
}

void board::set_power_clock(bool on)
{
    locked([&] {
        m_power_clock = on;
        // Set on each call, so time spent with the clock off is not counted when it comes on.
        m_power_since = std::chrono::steady_clock::now();
    });
}

void board::power_tick(std::chrono::steady_clock::time_point now)
{
    if (!m_power_clock)
        return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_power_since);
    if (seconds.count() <= 0)
        return;
    // Only whole seconds are added and the start moves by the same amount, so fractions are not
    // lost: 2.7 s adds 2 and leaves 0.7 s for the next tick.
    m_status.power_time += static_cast<uint32_t>(seconds.count());
    m_power_since += seconds;
}

void board::set_sew_speed(unsigned words_per_second)
{
    locked([&] { m_sewing.set_speed(words_per_second); });
}

void board::sew_break_at(uint32_t word)
{
    locked([&] { m_sewing.break_at(word); });
}

void board::sew_error_at(uint32_t word, uint8_t code)
{
    locked([&] { m_sewing.error_at(word, code); });
}

void board::sew_tick()
{
    uint8_t code;
    bool finished;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        const auto now = std::chrono::steady_clock::now();
        const uint8_t before = m_status.mac_state;
        code = m_sewing.advance(m_status, now);
        after_sewing(before, now);
        power_tick(now);
        finished = m_sewing.finished();
    }
    // Sent after the lock is released, because send_error takes it again for the last command
    // number.
    if (code)
        send_error(code);
    if (finished)
        m_cv.notify_all();
}

bool board::sew_finished()
{
    return locked([&] { return m_sewing.finished(); });
}

sew_report board::sew_result()
{
    return locked([&] { return m_sewing.report(); });
}

std::vector<uint16_t> board::sew_stream()
{
    return locked([&] { return m_sewing.stream(); });
}

void board::reply_status(uint8_t sub, uint8_t cmd_no, bool to_command)
{
    std::vector<uint8_t> bytes;
    int gap = 0;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        int delta = 0;
        // One reply uses up one damage count at most: m_damage applies to any reply and goes
        // first, m_damage_ack waits for replies to commands.
        if (m_damage > 0) {
            m_damage--;
            delta = 1;
        } else if (to_command && m_damage_ack > 0) {
            m_damage_ack--;
            delta = 1;
        }
        if (m_split > 0) {
            m_split--;
            // At least 1 ms, as write_bytes takes a gap of 0 to mean an unsplit write.
            gap = m_split_gap_ms > 0 ? m_split_gap_ms : 1;
        }
        bytes = wire_encode(SIM_CMD1_QUERY, sub, cmd_no, m_status.encode(), delta);
    }
    write_bytes(bytes, gap);
}

bool board::write_bytes(const std::vector<uint8_t>& bytes, int split_gap_ms)
{
    // Held through the gap and the pacing sleep, so a frame from another thread cannot land
    // between the two halves.
    std::lock_guard<std::mutex> lk(m_write_lock);
    if (m_master < 0)
        return false;
    unsigned baud = locked([&] { return m_baud; });
    // The half rounds down: 7 bytes go as 3 and then 4.
    size_t first = split_gap_ms > 0 ? bytes.size() / 2 : bytes.size();
    bool ok = write_all(m_master, bytes.data(), first);
    if (ok && first < bytes.size()) {
        usleep(static_cast<useconds_t>(split_gap_ms) * 1000);
        ok = write_all(m_master, bytes.data() + first, bytes.size() - first);
    }
    // For example, 96 bytes at 9600 baud take 100,000 microseconds. A rate of 0 means no pacing.
    if (baud > 0)  // ten bit times a byte (8N1)
        usleep(static_cast<useconds_t>(bytes.size() * 10ull * 1000000ull / baud));
    return ok;
}

size_t board::count_locked(bool commands_only) const
{
    if (!commands_only)
        return m_received.size();
    // Polls are in m_received as well, so 9 frames with 4 polls leave 5 commands. The two are
    // counted and cleared together under the lock, which keeps the difference from going below
    // zero.
    return m_received.size() - m_polls;
}

bool board::wait_count(size_t n, int timeout_ms, bool commands_only)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // With a thread running, this only waits to be notified; pumping here too would split the
    // incoming bytes between two readers.
    if (m_thread.joinable()) {
        std::unique_lock<std::mutex> lk(m_lock);
        return m_cv.wait_until(lk, deadline, [&] { return count_locked(commands_only) >= n; });
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(m_lock);
            if (count_locked(commands_only) >= n)
                return true;
        }
        // The count is checked before the time, so a timeout of 0 still sees frames already
        // recorded, though it reads no new ones.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pump(static_cast<int>(left.count()));
    }
}

bool board::wait_received(size_t n, int timeout_ms)
{
    return wait_count(n, timeout_ms, false);
}

bool board::wait_commands(size_t n, int timeout_ms)
{
    return wait_count(n, timeout_ms, true);
}

sim_status board::status()
{
    return locked([&] { return m_status; });
}

void board::set_status(const sim_status& s)
{
    locked([&] { m_status = s; });
}

void board::update_status(const std::function<void(sim_status&)>& change)
{
    // The callback runs inside locked, so it must not call the board's own methods that lock; it
    // should work on the reference it is given.
    locked([&] { change(m_status); });
}

bool board::set_version(const std::string& six)
{
    // The length must match exactly, since the bytes are copied without a terminator.
    if (six.size() != sizeof(m_status.version))
        return false;
    locked([&] { memcpy(m_status.version, six.data(), six.size()); });
    return true;
}

void board::set_run_state(uint8_t s)
{
    // Sets the state directly, without after_sewing, so the motion part gets no on_run or on_stop
    // call from this change.
    locked([&] { m_status.mac_state = s; });
}

void board::set_silent(bool on)
{
    locked([&] { m_silent = on; });
}

void board::set_ignore_commands(bool on)
{
    locked([&] { m_ignore = on; });
}

void board::refuse_next(int n)
{
    // Replaces what was left of an earlier count and does not add to it; 0 cancels it.
    locked([&] { m_refuse = n; });
}

void board::damage_next(int n)
{
    locked([&] { m_damage = n; });
}

void board::damage_next_ack(int n)
{
    locked([&] { m_damage_ack = n; });
}

void board::split_next(int n, int gap_ms)
{
    locked([&] {
        m_split = n;
        m_split_gap_ms = gap_ms;
    });
}

void board::set_poll_reply_sub(uint8_t sub)
{
    // Used for poll answers only; replies to commands carry the done or refused code.
    locked([&] { m_poll_sub = sub; });
}

void board::set_stream(bool on)
{
    locked([&] { m_stream = on; });
}

void board::hold_emb_method(bool on)
{
    locked([&] { m_hold_method = on; });
}

void board::set_line_rate(unsigned baud)
{
    locked([&] { m_baud = baud; });
}

void board::set_firmware_restart_ms(int ms)
{
    locked([&] { m_restart_ms = ms; });
}

bool board::send_frame(uint8_t cmd1, uint8_t cmd2, uint8_t cmd_no, const std::vector<uint8_t>& data,
                       int sum_delta)
{
    return write_bytes(wire_encode(cmd1, cmd2, cmd_no, data, sum_delta), 0);
}

bool board::send_raw(const std::vector<uint8_t>& bytes)
{
    return write_bytes(bytes, 0);
}

bool board::send_status(uint8_t sub, uint8_t cmd_no)
{
    return send_frame(SIM_CMD1_QUERY, sub, cmd_no, status().encode());
}

bool board::send_error(uint8_t code)
{
    // Carries the number of the last frame received, polls included, as an error answers no
    // particular command.
    return send_frame(SIM_CMD1_ERROR, code, last_cmd_no(), {});
}

std::vector<sim_frame> board::received()
{
    return locked([&] { return m_received; });
}

std::vector<sim_frame> board::commands()
{
    std::lock_guard<std::mutex> lk(m_lock);
    std::vector<sim_frame> out;
    for (const sim_frame& f : m_received)
        if (f.cmd1 != SIM_CMD1_QUERY)
            out.push_back(f);
    return out;
}

std::vector<sim_frame> board::payloads()
{
    std::lock_guard<std::mutex> lk(m_lock);
    std::vector<sim_frame> out;
    for (const sim_frame& f : m_received)
        if (f.cmd1 == SIM_CMD1_PARAM || f.cmd1 == SIM_CMD1_EMB_DATA)
            out.push_back(f);
    return out;
}

std::vector<uint8_t> board::raw_rx()
{
    return locked([&] { return m_raw; });
}

unsigned board::polls()
{
    return locked([&] { return m_polls; });
}

unsigned board::bad_frames()
{
    return locked([&] { return m_bad; });
}

uint8_t board::last_cmd_no()
{
    return locked([&] { return m_last_no; });
}

device_state board::device_states()
{
    return locked([&] { return m_devices.state(); });
}

void board::clear_records()
{
    // The bad-frame count, the last command number and any half-read frame are kept, so a test
    // that needs bad_frames from zero has to compare with an earlier value.
    std::lock_guard<std::mutex> lk(m_lock);
    m_received.clear();
    m_raw.clear();
    m_polls = 0;
}

}  // namespace qv_sim
