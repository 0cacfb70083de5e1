// qv_board_sim: the simulated motion-control board as a program. It creates
// a pseudo-terminal, publishes its slave at the mapped "/dev/ttyO1" and
// answers the panel until it is stopped (SIGINT, SIGTERM or "quit").
//
//   qv_board_sim [--root DIR] [--port PATH] [--version XXXXXX] [--state N]
//                [--silent] [--ignore] [--refuse N] [--stream] [--baud N]
//
// The root defaults to $QV_ROOT. Scenario lines are read from standard
// input, one command a line:
//   state N | stitch N | stopstitch N | request N | special N | input N |
//   keys N | needle N | frame X Y | counters STITCH CUT POWER |
//   version XXXXXX | error CODE | silent 0|1 | ignore 0|1 | refuse N |
//   damage N | damageack N | split N MS | stream 0|1 | restart MS |
//   sleep MS | quit
// Each accepted line is echoed as "ok: <line>"; every frame received other
// than a poll is printed as "rx cmd1=C cmd2=S no=N len=L".
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/qv_root.h"
#include "sim/qv_sim_board.h"

namespace
{

std::atomic<bool> s_quit{false};

void on_signal(int)
{
    s_quit = true;
}

void usage()
{
    fprintf(stderr, "usage: qv_board_sim [--root DIR] [--port PATH] [--version XXXXXX] [--state N]\n"
                    "                    [--silent] [--ignore] [--refuse N] [--stream] [--baud N]\n");
}

bool set_version(qv_sim::board& b, const std::string& v)
{
    if (v.size() != 6)
        return false;
    b.set_version(v.c_str());
    return true;
}

// One scenario line; false for an unknown or malformed command.
bool run_line(qv_sim::board& b, const std::string& line)
{
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd) || cmd[0] == '#')
        return true;
    long v1 = 0, v2 = 0, v3 = 0;
    if (cmd == "quit") {
        s_quit = true;
        return true;
    }
    if (cmd == "version") {
        std::string v;
        return (in >> v) && set_version(b, v);
    }
    if (cmd == "frame" || cmd == "split") {
        if (!(in >> v1 >> v2))
            return false;
    } else if (cmd == "counters") {
        if (!(in >> v1 >> v2 >> v3))
            return false;
    } else if (!(in >> v1)) {
        return false;
    }
    qv_sim::sim_status s = b.status();
    if (cmd == "state")
        s.mac_state = static_cast<uint8_t>(v1);
    else if (cmd == "stitch")
        s.cur_stitch = static_cast<uint32_t>(v1);
    else if (cmd == "stopstitch")
        s.stop_stitch = static_cast<uint32_t>(v1);
    else if (cmd == "request")
        s.ifsenddata = static_cast<uint32_t>(v1);
    else if (cmd == "special")
        s.if_special = static_cast<uint8_t>(v1);
    else if (cmd == "input")
        s.test_input = static_cast<uint16_t>(v1);
    else if (cmd == "keys")
        s.mac_head_key = static_cast<uint16_t>(v1);
    else if (cmd == "needle")
        s.cur_needle = static_cast<uint8_t>(v1);
    else if (cmd == "frame") {
        s.abs_frame_x = static_cast<int32_t>(v1);
        s.abs_frame_y = static_cast<int32_t>(v2);
    } else if (cmd == "counters") {
        s.stitch_count = static_cast<uint32_t>(v1);
        s.cut_count = static_cast<uint32_t>(v2);
        s.power_time = static_cast<uint32_t>(v3);
    } else if (cmd == "error")
        return b.send_error(static_cast<uint8_t>(v1));
    else if (cmd == "silent") {
        b.set_silent(v1 != 0);
        return true;
    } else if (cmd == "ignore") {
        b.set_ignore_commands(v1 != 0);
        return true;
    } else if (cmd == "refuse") {
        b.refuse_next(static_cast<int>(v1));
        return true;
    } else if (cmd == "damageack") {
        b.damage_next_ack(static_cast<int>(v1));
        return true;
    } else if (cmd == "restart") {
        b.set_firmware_restart_ms(static_cast<int>(v1));
        return true;
    } else if (cmd == "damage") {
        b.damage_next(static_cast<int>(v1));
        return true;
    } else if (cmd == "split") {
        b.split_next(static_cast<int>(v1), static_cast<int>(v2));
        return true;
    } else if (cmd == "stream") {
        b.set_stream(v1 != 0);
        return true;
    } else if (cmd == "sleep") {
        usleep(static_cast<useconds_t>(v1) * 1000);
        return true;
    } else
        return false;
    b.set_status(s);
    return true;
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
            if (!set_version(b, argv[++i]))
                return false;
        } else if (a == "--state")
            b.set_run_state(static_cast<uint8_t>(atoi(argv[++i])));
        else if (a == "--refuse")
            b.refuse_next(atoi(argv[++i]));
        else if (a == "--baud")
            b.set_line_rate(static_cast<unsigned>(atoi(argv[++i])));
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
    if (!b.open(port) || !b.start()) {
        fprintf(stderr, "qv_board_sim: cannot create %s\n", qv_path(port).c_str());
        return 1;
    }
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    printf("board at %s -> %s\n", qv_path(port).c_str(), b.slave_name().c_str());
    fflush(stdout);
    size_t shown = 0;
    std::string pending;
    bool stdin_open = true;
    while (!s_quit) {
        print_new_commands(b, shown);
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
            if (run_line(b, line))
                printf("ok: %s\n", line.c_str());
            else
                fprintf(stderr, "qv_board_sim: bad command: %s\n", line.c_str());
            fflush(stdout);
        }
    }
    print_new_commands(b, shown);
    b.close();
    return 0;
}
