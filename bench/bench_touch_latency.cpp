// bench_touch_latency: the panel's touch-to-screen latency off the panel,
// through the program's own main loop while the simulated board sews.
//
// The application object starts as the program starts it (every window of
// the window list, the panel's stand-in devices, the 1 ms toolkit tick and
// the 1 ms touch thread), the sample design is handed over to the simulated
// board and sewn, and the main window's passes run as the program's loop
// runs them. Meanwhile a touch record is written to the touch node (the
// panel's event node) on the work page's jog-speed key, at any phase of the
// refresh, and timed until the flush that puts the key's pressed look into
// the shown framebuffer page; then the release, until its released look
// (the next press waits until the click's new jog speed is shown).
// Prints the median and 95th percentile of both while sewing against the
// target of one refresh period plus 2 ms.
//
//   bench_touch_latency [presses, default 200]
//
// Threads: the main loop here; the tick, touch and simulated board threads.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_app.h"
#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_outline_mode.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_cap.h"
#include "drivers/qv_touch_thread.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_colortable.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "platform/qv_touch_standin.h"
#include "qv_main/qv_startup.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_headless_job.h"
#include "qv_zpp/qv_sample_design.h"
#include "sim/qv_sim_board.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_stage = QV_STAGE_ROOT;
// The sample design and the speed it is sewn at: long enough for the
// presses, the design streamed in blocks as the board asks for them.
const int k_sample_columns = 128;
const unsigned k_sew_words_per_s = 1200;
// The work page's jog-speed key ("btn_dir_move_low", at 68,1159 60 x 58,
// live while the machine sews) and a point of its face beside its icon.
const int k_key_x = 68 + 30, k_key_y = 1159 + 5;
const int k_timeout_ms = 2000;

std::atomic<bool> s_tick_run{true};

// The logical pixel (x, y) of the shown page, turned as the flush turns it.
uint32_t shown_pixel(int x, int y)
{
    if (!plcd_cur)
        return 0;
    const int fb_w = QV_SCREEN_H;
    if (g_disp_drv == QV_DISP_ROT_270)
        return plcd_cur[static_cast<size_t>(x) * fb_w + (fb_w - 1 - y)] & 0xFFFFFFu;
    return plcd_cur[static_cast<size_t>(QV_SCREEN_W - 1 - x) * fb_w + y] & 0xFFFFFFu;
}

// What the last flush of each refresh cycle showed at the key, and when.
struct look_watch {
    uint32_t want = 0;     // the look waited for
    bool pressed = false;  // waited for: anything but want (the pressed look)
    bool waiting = false;
    clk::time_point seen;
    bool found = false;
};
look_watch s_watch;

void on_last_flush()
{
    if (!s_watch.waiting || s_watch.found)
        return;
    const uint32_t px = shown_pixel(k_key_x, k_key_y);
    if (s_watch.pressed ? px != s_watch.want : px == s_watch.want) {
        s_watch.seen = clk::now();
        s_watch.found = true;
    }
}

bool start_app(qv_sim::board& board)
{
    bench_stage(k_stage);
    if (!make_sample_design(HEADLESS_SAMPLE_FOLDER, HEADLESS_SAMPLE_NAME, k_sample_columns) ||
        !set_emb_path(std::string(HEADLESS_SAMPLE_FOLDER) + HEADLESS_SAMPLE_NAME))
        return false;
    if (!qv_panel_standin_setup() || !board.open())
        return false;
    if (qv_tp_type() != TP_CAPACITIVE || !qv_tp_init())
        return false;
    board.update_status([](qv_sim::sim_status& s) {
        s.frame_type = 2;
        s.abs_frame_x = -690;
    });
    board.set_sew_speed(k_sew_words_per_s);
    if (!board.start())
        return false;
    if (!bench_start_app())
        return false;
    app->show_win("win_main");
    return g_emb_info.emb_base.mem_No != 0 && plcd_cur;
}

// The board's part of the start key, as the start message does it.
void start_sewing()
{
    SendSingleToBoardCmd(CMD1_OPERATE, OP_WORK_MODE, 5, 1, true);
    SendEmbColorParamToBoard(g_emb_info.color, true);
    SendStartUpFile(Outline_GetActiveFileData(), Outline_GetActiveStreamWords());
    SendTableCmdToBoard(CMD1_RUN, RUN_FORWARD, 0);
    SendSingleToBoardCmd(CMD1_RUN, RUN_KEY_END, 0, 0, false);
}

bool sewing()
{
    return g_mac_state.get().mac_state == MAC_STATE_RUNNING;
}

// Main-loop passes for ms.
void run_for(double ms)
{
    const clk::time_point t0 = clk::now();
    while (ms_since(t0) < ms)
        app->loop_pass();
}

// Writes one touch and runs the main loop until the flush shows the look;
// the latency in ms, -1 on a time-out.
double touch_and_wait(int fd, bool press, uint32_t released_look)
{
    s_watch = look_watch{released_look, press, true, {}, false};
    const clk::time_point t0 = clk::now();
    qv_touch_standin_send(fd, k_key_x, k_key_y, press);
    while (!s_watch.found && ms_since(t0) < k_timeout_ms)
        app->loop_pass();
    s_watch.waiting = false;
    return s_watch.found ? std::chrono::duration<double, std::milli>(s_watch.seen - t0).count() : -1;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv)
{
    const int presses = argc > 1 ? atoi(argv[1]) : 200;
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    qv_sim::board board;
    if (!start_app(board)) {
        fprintf(stderr, "bench_touch_latency: the panel did not come up with its design\n");
        return 1;
    }
    std::thread tick([] {
        while (s_tick_run) {
            usleep(1000);
            lv_tick_inc(1);
        }
    });
    qv_touch_thread_start();
    const int fd = qv_evdev_open_writer("/dev/input/event1");
    run_for(300);
    start_sewing();
    const clk::time_point t_start = clk::now();
    while (!sewing() && ms_since(t_start) < 10000)
        app->loop_pass();
    run_for(200);
    const uint32_t released = shown_pixel(k_key_x, k_key_y);
    qv_fbdev_set_last_flush_hook(on_last_flush);
    std::mt19937 rng(17);
    std::vector<double> down, up;
    int tried = 0, lost = 0;
    const uint32_t stitch0 = g_mac_state.get().cur_stitch;
    for (; tried < presses && fd >= 0 && sewing(); tried++) {
        run_for(5 + rng() % 60);  // any phase of the refresh, evenly
        const uint8_t jog_speed = g_mac_state.get().move_method;
        const double d = touch_and_wait(fd, true, released);
        run_for(5 + rng() % 60);
        const double u = touch_and_wait(fd, false, released);
        // The click changes the jog speed, and the page shows the other
        // speed's key in its place once the board's status says so.
        const clk::time_point t = clk::now();
        while (g_mac_state.get().move_method == jog_speed && ms_since(t) < k_timeout_ms)
            app->loop_pass();
        app->loop_pass();
        if (d >= 0)
            down.push_back(d);
        if (u >= 0)
            up.push_back(u);
        lost += (d < 0) + (u < 0);
    }
    const uint32_t stitches = g_mac_state.get().cur_stitch - stitch0;
    const bool still_sewing = sewing();
    qv_fbdev_set_last_flush_hook(nullptr);
    qv_touch_thread_stop();
    s_tick_run = false;
    tick.join();

    const double target = LV_DISP_DEF_REFR_PERIOD + 2.0;
    printf("while sewing the sample design (%u words; %u sewn at %u words/s during the presses, %s at the "
           "end), through the program's main loop:\n",
           g_emb_info.emb_base.memory_totle, stitches, k_sew_words_per_s,
           still_sewing ? "still sewing" : "no longer sewing");
    printf("touch to flushed pressed look, %zu of %d presses: median %.2f ms, 95th percentile %.2f ms, "
           "min %.2f ms, max %.2f ms\n",
           down.size(), presses, percentile(down, 0.5), percentile(down, 0.95), percentile(down, 0),
           percentile(down, 1));
    printf("release to flushed released look: median %.2f ms, 95th percentile %.2f ms\n", percentile(up, 0.5),
           percentile(up, 0.95));
    printf("target: under one refresh period (%d ms) + 2 ms = %.0f ms at the 95th percentile: %s\n",
           LV_DISP_DEF_REFR_PERIOD, target, percentile(down, 0.95) < target ? "met" : "NOT met");
    if (lost)
        printf("looks not seen within %d ms: %d\n", k_timeout_ms, lost);
    app->release_windows();
    app->release_ui();
    app->deinit();
    board.close();
    log::flush();
    if (!qv_remove_tree(root))
        fprintf(stderr, "bench_touch_latency: %s left behind\n", root.c_str());
    return tried == presses && lost == 0 ? 0 : 1;
}
