// The renderer on a 1,000,000-stitch design: the full preview in
// milliseconds, the live track's step per status reply in microseconds, and
// the convex outline in milliseconds. Best of several rounds (the first
// argument, 5 by default), one core, in wall-clock and in the thread's CPU
// time.
//
// The full preview is what the panel draws when a design is selected for
// work: buildembdrawmemory's two shaded index maps (track scale and hoop
// scale), then the hoop canvas (grid and silhouette, nothing sewn yet) and
// the hoop preview built from them.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_clock.h"
#include "design/qv_embdraw.h"
#include "design/qv_embmemory.h"
#include "design/qv_outline.h"
#include "design/qv_stitch.h"
#include "design/qv_track.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"
#include "uilt/log.h"

namespace
{

constexpr uint32_t k_stitches = 1000000;
int k_rounds = 5;                               // the first argument sets it
constexpr int k_passes = 10;                    // colours, one pass of the field each
constexpr int k_width = 3000, k_height = 2000;  // 300 x 200 mm
constexpr double k_target_preview_ms = 30;
constexpr double k_target_track_us = 50;

// Writes one move of (dx, dy) split into steps of at most 100.
void go(std::vector<uint16_t>& w, int dx, int dy, uint16_t code = 0)
{
    while (dx || dy) {
        const int sx = dx > 100 ? 100 : (dx < -100 ? -100 : dx);
        const int sy = dy > 100 ? 100 : (dy < -100 ? -100 : dy);
        if (code)
            w.push_back(code);
        w.push_back(st_move(sx, sy));
        dx -= sx;
        dy -= sy;
    }
}

// One pass over the 300 x 200 mm field: tatami rows of 3 mm stitches, or
// satin columns 6 mm wide side by side, n stitches, then a jump back to the
// start.
void pass(std::vector<uint16_t>& w, bool satin, uint32_t n)
{
    int x = 0, y = 0, dir = 1, column = 0;
    for (uint32_t i = 0; i < n; i++) {
        int dx, dy;
        if (satin) {
            if (y + 1 > k_height) {  // the next column, from the bottom
                column = column + 120 > k_width ? 0 : column + 60;
                go(w, column - x, -y, ST_JUMP);
                x = column;
                y = 0;
            }
            dx = x == column ? 60 : -60;
            dy = 1;
        } else {
            dx = 30 * dir;
            dy = 0;
            if (x + dx < 0 || x + dx > k_width) {
                dx = 0;
                dy = y + 2 > k_height ? -y : 2;
                dir = -dir;
            }
        }
        go(w, dx, dy);
        x += dx;
        y += dy;
    }
    go(w, -x, -y, ST_JUMP);
}

// Ten passes, alternately tatami and satin, a colour change between them.
uint32_t make_design()
{
    std::vector<uint16_t> w;
    w.reserve(k_stitches + 100000);
    for (int p = 0; p < k_passes; p++) {
        if (p > 0) {
            w.push_back(ST_COLOR);
            w.push_back(st_move(0, 0));
        }
        pass(w, p % 2 == 1, k_stitches / k_passes);
    }
    w.push_back(ST_END);
    memcpy(MEM_FILE_START, w.data(), w.size() * 2);
    InitEmbInfo(1, &g_emb_info);
    _EMB_BASE& b = g_emb_info.emb_base;
    b.cur_xplusa = k_width;
    b.cur_yplusa = k_height;
    b.cur_colors = k_passes;
    b.memory_totle = (uint32_t)w.size();
    for (int i = 0; i < k_passes; i++) {
        g_emb_info.color[i] = (uint8_t)(i + 1);
        g_emb_param.change_color[i] = (uint16_t)(i * 21);
    }
    g_frame_param[g_mac_state.get().frame_type].x_size = 400;
    g_frame_param[g_mac_state.get().frame_type].y_size = 300;
    return (uint32_t)w.size();
}

double cpu_ms()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The best of the rounds in wall-clock time and in the thread's CPU time,
// which a loaded machine disturbs less.
struct figure {
    double wall = 1e9, cpu = 1e9;
};

template <class F>
figure best_ms(F fn)
{
    figure best;
    for (int r = 0; r < k_rounds; r++) {
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_ms();
        fn();
        const double t = ms_since(t0), c = cpu_ms() - c0;
        best.wall = t < best.wall ? t : best.wall;
        best.cpu = c < best.cpu ? c : best.cpu;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && atoi(argv[1]) > 0)
        k_rounds = atoi(argv[1]);
    log::setConsoleOutput(false);
    InitMacState(&g_mac_state);
    const uint32_t nwords = make_design();
    const emb_extent ext = {(uint16_t)k_width, 0, (uint16_t)k_height, 0};
    printf("design: %u stitch words, %d colours, %d x %d (0.1 mm)\n", nwords, k_passes, k_width, k_height);

    _COMBINE_INFO built = {};
    built.complete_emb_info.memory_totle = nwords;
    built.complete_emb_info.xplusa = ext.xplusa;
    built.complete_emb_info.yplusa = ext.yplusa;
    const figure maps = best_ms([&] { buildembdrawmemory(&built, 1); });
    const figure canvas = best_ms([] { InitMemMainImageBase(); });
    const figure preview = best_ms([] { InitMemMoveImageBase(); });
    const double full_preview = maps.wall + canvas.wall + preview.wall;
    printf(
        "full preview: %.2f ms (target < %.0f ms: %s; CPU %.2f ms): index maps %.2f ms, hoop canvas %.2f ms, "
        "hoop preview %.2f ms\n",
        full_preview, k_target_preview_ms, full_preview < k_target_preview_ms ? "met" : "missed",
        maps.cpu + canvas.cpu + preview.cpu, maps.wall, canvas.wall, preview.wall);
    const figure thin = best_ms([&] { emb_draw_index_maps(MEM_FILE_START, nwords, ext, 0); });
    printf("index maps with 1-pixel lines: %.2f ms (CPU %.2f ms)\n", thin.wall, thin.cpu);
    emb_draw_index_maps(MEM_FILE_START, nwords, ext, 1);

    // the hoop canvas of a design sewn to its end: every stitch replayed
    g_mac_state.update([&](_MAC_STATE& m) {
        m.mac_state = MAC_STATE_STOP;
        m.stop_stitch = m.cur_stitch = nwords;
    });
    const figure sewn = best_ms([] { InitMemMainImageBase(); });
    printf("hoop canvas with the whole design sewn: %.2f ms (CPU %.2f ms)\n", sewn.wall, sewn.cpu);

    // the track while sewing: each status reply moves it on by up to six words
    g_mac_state.update([](_MAC_STATE& m) { m.mac_state = MAC_STATE_RUNNING; });
    double best_step = 1e9;
    const uint32_t steps = 100000;
    for (int r = 0; r < k_rounds; r++) {
        InitTrackParam();
        auto t0 = std::chrono::steady_clock::now();
        for (uint32_t i = 1; i <= steps; i++)
            RealtimeDisplayTrack(i * 6, 5);
        const double us = ms_since(t0) * 1000.0 / steps;
        best_step = us < best_step ? us : best_step;
    }
    printf("live track: %.3f us per status reply (six words, target < %.0f us: %s)\n", best_step,
           k_target_track_us, best_step < k_target_track_us ? "met" : "missed");

    const figure hull = best_ms([&] { CONVERT(MEM_FILE_START, nwords); });
    const figure outline = best_ms([] { GenerateOutLineData(); });
    printf("convex outline: hull %.2f ms (CPU %.2f ms), outline design %.3f ms\n", hull.wall, hull.cpu,
           outline.wall);
    return 0;
}
