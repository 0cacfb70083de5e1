// qv_board_sim: the simulated motion-control board as a program. It creates
// a pseudo-terminal, publishes its slave at the mapped "/dev/ttyO1" and
// answers the panel until it is stopped (SIGINT, SIGTERM or "quit"); its
// power-on time counts the seconds it runs.
//
//   qv_board_sim [--root DIR] [--port PATH] [--version XXXXXX] [--state N]
//                [--silent] [--ignore] [--refuse N] [--stream] [--baud N] [--speed N]
//
// The root defaults to $QV_ROOT. Scenario lines are read from standard
// input, one command a line (the table in qv_sim_scenario.cpp; the usage
// text lists them). Each accepted line is echoed as "ok: <line>"; every
// frame received other than a poll is printed as
// "rx cmd1=C cmd2=S no=N len=L". While it sews it prints its progress, at
// most every 100 ms, as "at: word W, S stitches sewn" (the move words sewn
// forwards since the design came). When the board has sewn a design to its end
// word it prints "sewn: ..." with the reassembled stream's words and hash
// and what the sewing met on the way. A firmware transfer prints
// "firmware: N of L bytes" as its chunks come and its end: "firmware: done,
// version V" or "firmware: failed: ...".
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qv_root.h"
#include "sim/qv_sim_board.h"
#include "sim/qv_sim_scenario.h"

namespace
{

std::atomic<bool> s_quit{false};
constexpr int k_progress_ms = 100;

void on_signal(int)
{
    s_quit = true;
}

void usage()
{
    fprintf(stderr,
            "usage: qv_board_sim [--root DIR] [--port PATH] [--version XXXXXX] [--state N]\n"
            "                    [--silent] [--ignore] [--refuse N] [--stream] [--baud N] [--speed N]\n"
            "scenario lines on standard input:\n%s",
            qv_sim::scenario_help().c_str());
}

bool parse_args(int argc, char** argv, qv_sim::board& b, std::string& root, std::string& port)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--silent")
            b.set_silent(true);
        else if (a == "--ignore")
            b.set_ignore_commands(true);
        else if (a == "--stream")
            b.set_stream(true);
        else if (!has_value)
            return false;
        else if (a == "--root")
            root = argv[++i];
        else if (a == "--port")
            port = argv[++i];
        else if (a == "--version") {
            if (!b.set_version(argv[++i]))
                return false;
        } else if (a == "--state")
            b.set_run_state(static_cast<uint8_t>(atoi(argv[++i])));
        else if (a == "--refuse")
            b.refuse_next(atoi(argv[++i]));
        else if (a == "--baud")
            b.set_line_rate(static_cast<unsigned>(atoi(argv[++i])));
        else if (a == "--speed")
            b.set_sew_speed(static_cast<unsigned>(atoi(argv[++i])));
        else
            return false;
    }
    return true;
}

void print_new_commands(qv_sim::board& b, size_t& shown)
{
    std::vector<qv_sim::sim_frame> cmds = b.commands();
    for (; shown < cmds.size(); shown++) {
        const qv_sim::sim_frame& f = cmds[shown];
        printf("rx cmd1=%u cmd2=%u no=%u len=%zu\n", f.cmd1, f.cmd2, f.cmd_no, f.data.size());
    }
    fflush(stdout);
}

// The board's progress while it sews, at most every k_progress_ms.
void print_progress(qv_sim::board& b, uint32_t& last_word, std::chrono::steady_clock::time_point& last)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(k_progress_ms))
        return;
    const qv_sim::sim_status s = b.status();
    if (s.cur_stitch == last_word)
        return;
    last = now;
    last_word = s.cur_stitch;
    printf("at: word %u, %u stitches sewn\n", s.cur_stitch, b.sew_result().stitches_sewn);
    fflush(stdout);
}

void print_sewn(qv_sim::board& b, bool& shown)
{
    const bool finished = b.sew_finished();
    if (!finished || shown) {
        shown = finished;
        return;
    }
    shown = true;
    const qv_sim::sew_report r = b.sew_result();
    printf("sewn: stream %u words hash %08x; %u words sewn, %u blocks, %u requests (longest wait %.1f ms), "
           "%u stalls, %u mismatching blocks, %u unrequested\n",
           r.stream_words, r.stream_hash, r.words_sewn, r.blocks_received, r.requests, r.max_request_wait_ms,
           r.stalls, r.mismatches, r.unrequested);
    fflush(stdout);
}

void print_firmware(qv_sim::board& b, unsigned& shown_chunks, bool& shown_end)
{
    const qv_sim::fw_report r = b.firmware();
    if (r.state == qv_sim::fw_state::idle)
        return;
    if (r.state == qv_sim::fw_state::loading && r.chunks == 0) {
        shown_chunks = 0;
        shown_end = false;
    }
    if (r.chunks != shown_chunks) {
        shown_chunks = r.chunks;
        printf("firmware: %u of %u bytes\n", r.received, r.length);
    }
    if (!shown_end && r.state == qv_sim::fw_state::done)
        printf("firmware: done, version %s\n", r.version.c_str());
    else if (!shown_end && r.state == qv_sim::fw_state::failed)
        printf("firmware: failed: %s\n", r.error.c_str());
    shown_end = r.state == qv_sim::fw_state::done || r.state == qv_sim::fw_state::failed;
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    qv_sim::board b;
    const char* env = getenv("QV_ROOT");
    std::string root = env ? env : "";
    std::string port = "/dev/ttyO1";
    if (!parse_args(argc, argv, b, root, port)) {
        usage();
        return 2;
    }
    if (root.empty()) {
        fprintf(stderr, "qv_board_sim: no path root (--root or QV_ROOT); refusing to touch %s\n",
                port.c_str());
        return 2;
    }
    qv_set_root(root);
    b.set_power_clock(true);  // the power-on time runs as on a board
    if (!b.open(port) || !b.start()) {
        fprintf(stderr, "qv_board_sim: cannot create %s\n", qv_path(port).c_str());
        return 1;
    }
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    printf("board at %s -> %s\n", qv_path(port).c_str(), b.slave_name().c_str());
    fflush(stdout);
    size_t shown = 0;
    bool sewn_shown = false;
    uint32_t progress_word = 0;
    auto progress_at = std::chrono::steady_clock::now();
    unsigned fw_chunks = 0;
    bool fw_end = false;
    std::string pending;
    bool stdin_open = true;
    while (!s_quit) {
        print_new_commands(b, shown);
        print_progress(b, progress_word, progress_at);
        print_sewn(b, sewn_shown);
        print_firmware(b, fw_chunks, fw_end);
        pollfd p = {0, POLLIN, 0};
        if (!stdin_open || poll(&p, 1, 20) <= 0) {
            if (!stdin_open)
                usleep(20000);
            continue;
        }
        char buf[512];
        ssize_t n = read(0, buf, sizeof(buf));
        if (n <= 0) {
            stdin_open = false;  // no more scenario lines; keep answering
            continue;
        }
        pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            std::string line = pending.substr(0, nl);
            qv_sim::scenario_result r = qv_sim::scenario_run(b, line);
            if (r == qv_sim::scenario_result::bad)
                fprintf(stderr, "qv_board_sim: bad command: %s\n", line.c_str());
            else
                printf("ok: %s\n", line.c_str());
            if (r == qv_sim::scenario_result::quit)
                s_quit = true;
            fflush(stdout);
        }
    }
    print_new_commands(b, shown);
    b.close();
    return 0;
}
