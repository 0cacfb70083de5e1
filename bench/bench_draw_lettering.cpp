// The drawing board and the lettering window in this process: the
// application object started as the program starts it, with every window
// of the window list on the panel's stand-in devices.
//
// Drawing: a finger moving across the canvas (steps of 6 to 14 pixels every
// 8 ms of the stroke clock, a new stroke every 50 moves, SIGNATURE pen of
// width 45); for each of the 500 pressing events the time from the canvas's
// pressing handling to the end of the flush that puts the new piece into
// the shown framebuffer page. Prints the median and the 95th percentile.
//
// Lettering: a 20-character text built and previewed as the keyboard's OK
// leaves it, then the save key's work until the design file and its
// sidecar are on disk (written and synced), over 31 rounds. Prints the
// median and the 95th percentile of both.
//
//   bench_draw_lettering [events, default 500]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_satin_stitch.h"
#include "drivers/qv_fbdev.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_uartlink.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "qv_main/qv_startup.h"
#include "qv_pop/pop_kb_chi.h"
#include "qv_win/win_draw_test.h"
#include "qv_win/win_pattern_zmk.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "sim/qv_sim_board.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_stage = QV_STAGE_ROOT;
const int k_moves_per_stroke = 50;
const uint32_t k_event_ms = 8;
const int k_lettering_rounds = 31;
const char* const k_text = "QuickBrownFoxJumpsOv";  // 20 characters

bool start_app(qv_sim::board& board)
{
    bench_stage(k_stage);
    if (!qv_panel_standin_setup() || !board.open() || !board.start())
        return false;
    return bench_start_app();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, (size_t)std::ceil(p * (double)v.size()) - 1);
    return v[i];
}

void report(const char* what, const std::vector<double>& v)
{
    printf("%s: median %.2f ms, 95th percentile %.2f ms, longest %.2f ms (%zu)\n", what, percentile(v, 0.5),
           percentile(v, 0.95), percentile(v, 1.0), v.size());
}

// The finger's path: a wave across the canvas and back, steps of 6 to 14 pixels.
std::vector<double> drawing(win_draw_test* d, int events)
{
    std::vector<double> ms;
    uint32_t now = 1000;
    double x = 40, dir = 1;
    int in_stroke = 0;
    for (int i = 0; i < events; i++) {
        if (in_stroke == 0) {
            d->stroke_press((int)x, 550, now);
            app->update_lv_hander();
        }
        x += dir * (6 + (i * 37) % 9);
        if (x > d->m_cw - 40 || x < 40)
            dir = -dir;
        const int y = 550 + (int)(300 * std::sin(x / 90.0));
        now += k_event_ms;
        const clk::time_point t = clk::now();
        d->stroke_move((int)x, y, now);
        app->update_lv_hander();
        ms.push_back(ms_since(t));
        if (++in_stroke == k_moves_per_stroke) {
            d->stroke_release(now += k_event_ms);
            app->update_lv_hander();
            in_stroke = 0;
        }
    }
    d->stroke_release(now + k_event_ms);
    return ms;
}

void lettering(win_pattern_zmk* z, std::vector<double>* build, std::vector<double>* save)
{
    for (int r = 0; r < k_lettering_rounds; r++) {
        pop_kb_chi::active()->confirmed_text = k_text;
        clk::time_point t = clk::now();
        z->keyboard_userInput_process_chi();
        build->push_back(ms_since(t));
        t = clk::now();
        const bool written = z->writezmk(&g_load_zmk_image, &g_zmk_emb);
        struct stat st;
        const std::string path = qv_path("/mnt/emb/" + z->saved_name());
        if (!written || stat(path.c_str(), &st) != 0 || stat((path + ".inf").c_str(), &st) != 0) {
            fprintf(stderr, "bench_draw_lettering: the lettering design was not saved\n");
            return;
        }
        save->push_back(ms_since(t));
        remove(path.c_str());
        remove((path + ".inf").c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int events = argc > 1 ? atoi(argv[1]) : 500;
    if (bench_root().empty())
        return 2;
    qv_sim::board board;
    if (!start_app(board)) {
        fprintf(stderr, "bench_draw_lettering: the panel did not come up\n");
        return 1;
    }
    auto* d = dynamic_cast<win_draw_test*>(app->get_win("win_draw_test"));
    auto* z = dynamic_cast<win_pattern_zmk*>(app->get_win("win_pattern_zmk"));
    if (!d || !z || !pop_kb_chi::active())
        return 1;
    app->show_win("win_draw_test");
    app->update_lv_hander();
    printf("drawing board: %d pressing events, SIGNATURE pen of width %d\n", events, g_pen_width);
    report("pressing event to the flushed stroke piece", drawing(d, events));

    app->show_win("win_pattern_zmk");
    app->update_lv_hander();
    std::vector<double> build, save;
    lettering(z, &build, &save);
    if (save.size() != (size_t)k_lettering_rounds)
        return 1;
    printf("lettering of %d characters (%u stitches), %d rounds:\n", (int)std::string(k_text).size(),
           (unsigned)g_zmk_emb.st, k_lettering_rounds);
    report("  the keyboard's text to the design and its preview", build);
    report("  the save key to the design and its sidecar on disk", save);
    return 0;
}
