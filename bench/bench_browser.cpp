// The design browser on a U-disk folder of 1,000 generated designs (most of
// a few thousand stitches, some of tens of thousands, a few of 400,000 and
// 1,000,000), in this process: the application object started as the
// program starts it with every window of the window list, the U-disk
// plugged and mounted through the stand-ins.
//
// Prints the time from showing the folder to its first page with every
// thumbnail complete, the main-loop passes while the thumbnails fill (99th
// percentile and longest; target: the browser's drawing budget of 30 ms a
// pass, with the machine's load average beside it), the time to turn
// through all pages with the page key (each page shown with its small
// designs drawn, the large ones left to the passes), and the same with
// every page's thumbnails completed before the next turn.
//
//   bench_browser [designs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_stitch_writer.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_usb.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_files.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_main/qv_startup.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "sim/qv_sim_board.h"
#include "uilt/durable_file.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"
#include "uilt/tstr.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_stage = QV_STAGE_ROOT;
const char* const k_folder = "/.standin/disk/sda1/bench/";
const double k_target_pass_ms = PATTERN_PASS_BUDGET_MS;
// the designs' stitch counts, each file taking one by a fixed spread
const int k_sizes[] = {1000, 2500, 5000, 8000, 12000, 20000, 40000, 80000, 150000, 400000, 1000000};

// A zig-zag design of n stitches that fills a square.
std::string design(int n)
{
    stitch_writer w;
    const int row = 200;
    for (int i = 0; i < n; i++) {
        const int along = i % row;
        if (along == 0 && i > 0)
            w.move(0, 30);
        w.move((i / row) % 2 ? -20 : 20, along % 2 ? 25 : -25);
    }
    w.end();
    return w.dst_file();
}

int size_class(int i)
{
    const int k = (i * 7919) % 100;
    if (k < 60)
        return k % 5;
    if (k < 85)
        return 5 + k % 3;
    if (k < 97)
        return 8;
    return k < 99 ? 9 : 10;
}

bool lay_out_udisk(int count, double* megabytes)
{
    std::vector<std::string> files;
    for (int s : k_sizes)
        files.push_back(design(s));
    if (!qv_usb_standin_plug_disk("sda") || !make_open_folder(k_folder))
        return false;
    double bytes = 0;
    for (int i = 0; i < count; i++) {
        const std::string& f = files[size_class(i)];
        if (!durable_replace(std::string(k_folder) + tprintf("D%04d.DST", i), f))
            return false;
        bytes += f.size();
    }
    *megabytes = bytes / 1e6;
    qv_mount_udisk();
    return qv_udisk_tol() == 1;
}

bool start_app(qv_sim::board& board)
{
    bench_stage(k_stage);
    if (!qv_panel_standin_setup() || !board.open() || !board.start())
        return false;
    return bench_start_app();
}

bool page_complete(const win_pattern_udisk* b)
{
    for (const Usb_Load& p : b->m_usb_load)
        if (!usb_load_finished(&p))
            return false;
    return true;
}

// Passes until the page's thumbnails are complete, each pass's time kept.
void fill_page(const win_pattern_udisk* b, std::vector<double>* passes)
{
    for (int i = 0; i < 1000000 && !page_complete(b); i++) {
        const clk::time_point t = clk::now();
        app->loop_pass();
        passes->push_back(ms_since(t));
    }
}

std::string load_average()
{
    FILE* f = fopen("/proc/loadavg", "r");
    char buf[64] = {};
    if (f) {
        if (!fgets(buf, sizeof(buf), f))
            buf[0] = 0;
        fclose(f);
    }
    std::string s = buf;
    return s.substr(0, s.find(' '));
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? atoi(argv[1]) : 1000;
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    qv_sim::board board;
    double megabytes = 0;
    if (!start_app(board) || !lay_out_udisk(count, &megabytes)) {
        fprintf(stderr, "bench_browser: the panel or its U-disk did not come up\n");
        return 1;
    }
    auto* b = dynamic_cast<win_pattern_udisk*>(app->get_win("win_pattern_udisk"));
    if (!b)
        return 1;
    printf("a U-disk folder of %d designs, %.0f MB (%d to %d stitches)\n", count, megabytes, k_sizes[0],
           k_sizes[sizeof(k_sizes) / sizeof(k_sizes[0]) - 1]);

    win_pattern_udisk::win_pattern_view = WIN_PATTERN_USB;
    app->show_win("win_pattern_udisk");
    // the U-disk's root holds the folder alone: opened, its first page, its thumbnails
    const clk::time_point t0 = clk::now();
    b->enter_directory_logic(0);
    const double shown = ms_since(t0);
    std::vector<double> passes;
    fill_page(b, &passes);
    const double first_full = ms_since(t0);
    printf("first page: shown after %.1f ms, every thumbnail complete after %.1f ms\n", shown, first_full);

    const int pages = b->m_page_tol;
    std::vector<double> turns;
    const clk::time_point t1 = clk::now();
    for (int p = 1; p < pages; p++) {
        const clk::time_point t = clk::now();
        b->OnClicked(b->btn_pattern_list_bck, 0);
        turns.push_back(ms_since(t));
    }
    const double through = ms_since(t1);
    std::sort(turns.begin(), turns.end());
    printf("paging through %d pages with the page key: %.0f ms (a turn: median %.1f ms, longest %.1f ms)\n",
           pages, through, turns.empty() ? 0.0 : turns[turns.size() / 2], turns.empty() ? 0.0 : turns.back());

    const clk::time_point t2 = clk::now();
    for (int p = 0; p < pages; p++) {
        b->OnClicked(b->btn_pattern_list_bck, 0);
        fill_page(b, &passes);
    }
    printf("paging through %d pages with every thumbnail complete: %.0f ms\n", pages, ms_since(t2));
    std::sort(passes.begin(), passes.end());
    const double p99 = passes.empty() ? 0 : passes[passes.size() * 99 / 100];
    const double longest = passes.empty() ? 0 : passes.back();
    printf(
        "main-loop passes while thumbnails fill (%zu): 99th %.1f ms, longest %.1f ms (target %.0f ms a pass: "
        "%s; the machine's load average %s)\n",
        passes.size(), p99, longest, k_target_pass_ms, p99 <= k_target_pass_ms + 1 ? "met" : "missed",
        load_average().c_str());
    app->release_windows();
    app->release_ui();
    app->deinit();
    board.close();
    qv_usb_standin_unplug_disk("sda");
    qv_mount_udisk();
    log::flush();
    qv_remove_tree(root);
    return 0;
}
