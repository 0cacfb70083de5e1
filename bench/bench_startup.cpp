// Start-up and window switching of the panel program.
//
// 1. The real program, installed into a root of its own beside the
//    simulated board, with a flash of 15 partitions: the time from its start
//    to the handshake file and to the first flushed frame of the main
//    window, once with the start-up's fixed sleeps (the flash volumes' waits
//    among them) and once without them.
// 2. In this process: the application object started as the program starts
//    it, every window of the window list loaded; the resident memory after
//    start-up and after 1,000 window switches, and the time of a switch.
//
//   bench_startup [switches]
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_root.h"
#include "drivers/qv_fbdev.h"
#include "lv_ctl/xwin.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "qv_main/qv_startup.h"
#include "qv_zpp/qv_app.h"
#include "sim/qv_panel_run.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_program = QV_PROGRAM;
const char* const k_board = QV_BOARD_SIM;
const char* const k_stage = QV_STAGE_ROOT;
const double k_target_first_frame_ms = 1500;

// The number after marker in the log, -1 when missing.
long logged_ms(const std::string& log, const std::string& marker)
{
    size_t p = log.find(marker);
    return p == std::string::npos ? -1 : strtol(log.c_str() + p + marker.size(), nullptr, 10);
}

struct startup_times {
    double handshake_ms = -1;    // seen from outside: start to the handshake file
    long own_handshake_ms = -1;  // the program's own figures
    long own_first_frame_ms = -1;
};

// The program started in a fresh root (identity present, 15 partitions).
startup_times run_program(const std::string& root, unsigned sleep_percent)
{
    startup_times t;
    if (!qv_sim::lay_out_panel_root(root, k_stage, k_program, 15, true))
        return t;
    pid_t board = qv_sim::start_board_program(k_board, root);
    const std::string ready = root + "/tmp/qv_app_is_ready";
    const clk::time_point t0 = clk::now();
    pid_t program = qv_sim::start_process(
        {root + "/opt/QV3KA90N/QV3KA90N"},
        {"QV_ROOT=" + root, "QV_RUN_SECONDS=1", "QV_STARTUP_SLEEP_PERCENT=" + std::to_string(sleep_percent)});
    while (access(ready.c_str(), F_OK) != 0 && clk::now() - t0 < std::chrono::seconds(60))
        usleep(500);
    t.handshake_ms = std::chrono::duration<double, std::milli>(clk::now() - t0).count();
    qv_sim::wait_process(program, 60);
    kill(board, SIGTERM);
    qv_sim::wait_process(board, 10);
    const std::string log = qv_sim::read_host_file(root + "/opt/ABjy01P9N007.log");
    t.own_handshake_ms = logged_ms(log, "[STARTUP] handshake after ");
    t.own_first_frame_ms = logged_ms(log, "[STARTUP] first frame of win_main flushed after ");
    return t;
}

long rss_kib()
{
    const std::string status = qv_sim::read_host_file("/proc/self/status");
    size_t p = status.find("VmRSS:");
    return p == std::string::npos ? -1 : strtol(status.c_str() + p + 6, nullptr, 10);
}

// The application object as the program starts it, in this process.
bool start_app_here(const std::string& root)
{
    shell::run({"cp", "-a", std::string(k_stage) + "/.", root});
    startup_folders_in_process("/opt/QV3KA90N/QV3KA90N");
    if (!qv_panel_standin_setup())
        return false;
    qv_fbdev_init();
    app = new qv_app();
    app->init();
    app->bind_ui_hooks();
    app->load_xwin_ex(g.dir_app + "win_main/win_main.xml", "win_main");
    app->show_win("win_main");
    return app->load_ui(g.dir_app + "app.xml");
}

void switch_windows(int switches)
{
    std::vector<std::string> names;
    for (const xwin_inf* inf : app->windows())
        if (inf->layer == E_LAYER_ACT)
            names.push_back(inf->name);
    printf("window switches over %zu windows (a full redraw into the hidden page and a flip each)\n",
           names.size());
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(switches));
    for (int i = 0; i < switches; i++)
        ms.push_back(0);  // touched now, so that the figures hold no memory of the measurement's own
    ms.clear();
    const long before = rss_kib();
    long first_round = before;
    for (int i = 0; i < switches; i++) {
        const clk::time_point t0 = clk::now();
        app->show_win(names[static_cast<size_t>(i) % names.size()]);
        app->loop_pass();
        ms.push_back(std::chrono::duration<double, std::milli>(clk::now() - t0).count());
        if (static_cast<size_t>(i) + 1 == names.size())
            first_round = rss_kib();
    }
    std::sort(ms.begin(), ms.end());
    const long after = rss_kib();
    printf("  resident memory after start-up:        %ld KiB\n", before);
    printf("  after each window was shown once:      %ld KiB (%+ld KiB: first drawing of each)\n",
           first_round, first_round - before);
    printf("  after %d switches:                   %ld KiB (%+ld KiB since every window was shown)\n",
           switches, after, after - first_round);
    printf("  switch: median %.2f ms, 95th percentile %.2f ms\n", ms[ms.size() / 2],
           ms[ms.size() * 95 / 100]);
}

}  // namespace

int main(int argc, char** argv)
{
    const int switches = argc > 1 ? atoi(argv[1]) : 1000;
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    printf("panel program start-up (15 flash partitions, identity present, the simulated board)\n");
    for (unsigned percent : {100u, 0u}) {
        const startup_times t = run_program(root + "/run_" + std::to_string(percent), percent);
        printf("  %s:\n", percent ? "with the start-up's fixed sleeps" : "fixed sleeps excluded");
        printf("    start to handshake file:          %8.1f ms (the program's own count %ld ms)\n",
               t.handshake_ms, t.own_handshake_ms);
        printf("    start to main window first frame: %8ld ms (target %.0f ms: %s)\n", t.own_first_frame_ms,
               k_target_first_frame_ms,
               t.own_first_frame_ms >= 0 && t.own_first_frame_ms <= k_target_first_frame_ms ? "met"
                                                                                            : "missed");
    }
    if (!start_app_here(root)) {
        fprintf(stderr, "bench_startup: the application object did not start\n");
        return 1;
    }
    switch_windows(switches);
    log::flush();
    qv_remove_tree(root);
    return 0;
}
