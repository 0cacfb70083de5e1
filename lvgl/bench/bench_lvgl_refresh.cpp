// Benchmark of the toolkit's refresh on the 800 x 1280 memory display, in
// the default theme: a composed screen of 100 buttons with labels, 10
// images, 5 bars and 5 arcs, and the panel (the 100 buttons alone). Prints,
// for a full redraw of each and for a one-label update (setting a button's
// caption and refreshing), the median and 95th percentile milliseconds, and
// the full redraws also as multiples of one memset of the 4 MB frame (a
// figure that travels between machines; the fastest median of memsets
// timed back to back before, between and after the redraws). Also the
// resident memory of the process. The full redraws are judged against
// LVGL 8.3's times for the same screens and the memory against this
// toolkit's figures before its drawing work: recorded figures (this tree
// holds no LVGL to time), printed as such with where they come from.
//
// Usage: bench_lvgl_refresh [frames]   (at least 200)
//
// Threads: one (the toolkit's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include "lvgl/lvgl.h"

namespace
{

const lv_coord_t kHor = 800, kVer = 1280;
const int kMinFrames = 200;
// Full redraws at most LVGL 8.3's time for the same screens, in memsets of
// a frame: recorded figures. Measured side by side on a machine of this kind
// on 2026-12-19, LVGL took 1/1.6 to 1/1.8 of this stand-in's time for the
// composed screen and 1/1.05 to 1/1.1 for the panel when the stand-in
// stroked through Cairo and filled the display under the screen (60 to 98
// and 38 to 58 memsets here, by how loaded the machine was).
const double kFullTargetMemsets = 40;   // the composed screen
const double kPanelTargetMemsets = 38;  // the panel
// The composed screen's full redraw after the drawing work: at most this
// share of LVGL 8.3's recorded figure.
const double kFullTargetShare = 0.7;
const char* const kLvglRecorded = "LVGL 8.3's full redraws of the same screens, recorded side by side "
                                  "on a machine of this kind on 2026-12-19 (not timed in this run)";
const double kLabelTargetMs = 0.05;  // one-label update
// This benchmark's private resident memory and heap footprint (the heap's
// pages from the system: arena and mapped blocks) with the per-pixel blender
// and no shadow cache, recorded on this machine on 2026-12-19 before the
// drawing work; the two 4 MB frames of the display are most of both.
// The private figure moves by a page or two from run to run (stack, heap
// top), the heap footprint does not.
const long kAnonBeforeKb = 8772;
const long kHeapBeforeKb = 8388;

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct figures {
    double median, p95;
};

figures summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    size_t p95 = (n * 95 + 99) / 100;
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v[p95 > 0 ? p95 - 1 : 0]};
}

std::vector<uint32_t> s_icon;
lv_img_dsc_t s_icon_dsc;

void make_icon()
{
    const int n = 64;
    s_icon.assign(n * n, 0);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            s_icon[(size_t)y * n + x] =
                d < 900 ? 0xFF1E88E5 - (uint32_t)(d / 8) : (d < 1024 ? 0x801E88E5 : 0);
        }
    s_icon_dsc = lv_img_dsc_t{};
    s_icon_dsc.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    s_icon_dsc.header.w = n;
    s_icon_dsc.header.h = n;
    s_icon_dsc.data = (const uint8_t*)s_icon.data();
    s_icon_dsc.data_size = (uint32_t)(s_icon.size() * 4);
}

// The panel: 100 buttons with captions on scr; returns the caption the
// one-label update rewrites.
lv_obj_t* add_buttons(lv_obj_t* scr)
{
    lv_obj_t* probe = nullptr;
    for (int i = 0; i < 100; i++) {
        lv_obj_t* b = lv_btn_create(scr);
        lv_obj_set_pos(b, (lv_coord_t)(14 + (i % 5) * 156), (lv_coord_t)(10 + (i / 5) * 50));
        lv_obj_set_size(b, 144, 40);
        lv_obj_t* l = lv_label_create(b);
        lv_label_set_text_fmt(l, "Button %d", i);
        lv_obj_center(l);
        if (i == 42)
            probe = l;
    }
    return probe;
}

// The composed screen: the panel's buttons, images, bars and arcs.
lv_obj_t* build_composed(lv_obj_t* scr)
{
    lv_obj_t* probe = add_buttons(scr);
    for (int i = 0; i < 10; i++) {
        lv_obj_t* img = lv_img_create(scr);
        lv_img_set_src(img, &s_icon_dsc);
        lv_obj_set_pos(img, (lv_coord_t)(14 + i * 78), 1010);
    }
    for (int i = 0; i < 5; i++) {
        lv_obj_t* bar = lv_bar_create(scr);
        lv_obj_set_pos(bar, (lv_coord_t)(14 + i * 156), 1090);
        lv_obj_set_size(bar, 144, 14);
        lv_bar_set_value(bar, 20 + i * 15, LV_ANIM_OFF);
    }
    for (int i = 0; i < 5; i++) {
        lv_obj_t* arc = lv_arc_create(scr);
        lv_obj_set_pos(arc, (lv_coord_t)(14 + i * 156), 1122);
        lv_obj_set_size(arc, 144, 144);
        lv_arc_set_value(arc, (int16_t)(10 + i * 20));
    }
    return probe;
}

// One memset of the whole frame.
double time_memset(lv_mem_disp_t* md, int i)
{
    size_t bytes = md->fb.size() * sizeof(lv_color_t);
    double t0 = now_ms();
    memset(md->fb.data(), i & 0xFF, bytes);
    asm volatile("" : : "r"(md->fb.data()) : "memory");
    return now_ms() - t0;
}

// Memsets of the whole frame back to back: the reference the redraws are
// divided by.
std::vector<double> time_memsets(lv_mem_disp_t* md, int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; i++)
        t.push_back(time_memset(md, i));
    return t;
}

__attribute__((noinline)) std::vector<double> time_full_redraws(int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; i++) {
        lv_obj_invalidate(lv_scr_act());
        double t0 = now_ms();
        lv_refr_now(nullptr);
        t.push_back(now_ms() - t0);
    }
    return t;
}

std::vector<double> time_label_updates(lv_obj_t* probe, int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; i++) {
        double t0 = now_ms();
        lv_label_set_text_fmt(probe, "Count %d", i % 1000);
        lv_refr_now(nullptr);
        t.push_back(now_ms() - t0);
    }
    return t;
}

// Resident kilobytes of this process, from /proc/self/status: private
// (anonymous), file-backed (libraries and fonts, shared with other
// processes) and the peak of the whole.
struct resident {
    long anon = -1, file = -1, peak = -1;
};

resident resident_kb()
{
    resident r;
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("RssAnon:", 0) == 0)
            r.anon = atol(line.c_str() + 8);
        else if (line.rfind("RssFile:", 0) == 0)
            r.file = atol(line.c_str() + 8);
        else if (line.rfind("VmHWM:", 0) == 0)
            r.peak = atol(line.c_str() + 6);
    }
    return r;
}

void print_row(const char* what, const figures& f, double memset_ms)
{
    printf("%-28s median %8.3f ms (%6.2f memsets)   p95 %8.3f ms (%6.2f memsets)\n", what, f.median,
           f.median / memset_ms, f.p95, f.p95 / memset_ms);
}

}  // namespace

int main(int argc, char** argv)
{
    int frames = argc > 1 ? atoi(argv[1]) : kMinFrames;
    frames = std::max(frames, kMinFrames);
    lv_init();
    lv_mem_disp_t* md = lv_mem_disp_create(kHor, kVer, 0);
    make_icon();
    lv_obj_t* probe = build_composed(lv_scr_act());
    double t0 = now_ms();
    lv_refr_now(nullptr);
    double first = now_ms() - t0;

    std::vector<double> memset_medians;
    memset_medians.push_back(summarise(time_memsets(md, frames)).median);
    figures full = summarise(time_full_redraws(frames));
    lv_mem_disp_clear_log(md);
    figures label = summarise(time_label_updates(probe, frames * 5));
    uint64_t px = 0;
    for (const lv_area_t& a : md->flushed)
        px += lv_area_get_size(&a);
    px /= (uint64_t)(frames * 5);
    memset_medians.push_back(summarise(time_memsets(md, frames)).median);
    // The memory figures are of the composed screen alone, as before.
    resident mem = resident_kb();
    struct mallinfo2 mi = mallinfo2();

    lv_obj_t* composed = lv_scr_act();
    lv_obj_t* panel = lv_obj_create(nullptr);
    add_buttons(panel);
    lv_scr_load(panel);
    lv_obj_del(composed);
    lv_refr_now(nullptr);
    figures panel_full = summarise(time_full_redraws(frames));
    memset_medians.push_back(summarise(time_memsets(md, frames)).median);
    double memset_ms = *std::min_element(memset_medians.begin(), memset_medians.end());

    printf("screen %dx%d; composed: 100 buttons with labels, 10 images, 5 bars, 5 arcs; panel: the 100 "
           "buttons alone\n",
           kHor, kVer);
    printf("%-28s median %8.3f ms\n", "memset of the 4 MB frame", memset_ms);
    printf("%-28s %8.3f ms (%.2f memsets)\n", "first redraw", first, first / memset_ms);
    print_row("full redraw, composed", full, memset_ms);
    print_row("full redraw, panel", panel_full, memset_ms);
    print_row("one-label update", label, memset_ms);
    long heap_kb = (long)((mi.arena + mi.hblkhd) / 1024);
    printf("%-28s %ld kB private (recorded before the drawing work: %ld kB), %ld kB file-backed, peak "
           "%ld kB\n",
           "resident memory", mem.anon, kAnonBeforeKb, mem.file, mem.peak);
    printf("%-28s %ld kB (recorded before the drawing work: %ld kB), %zu bytes in use\n", "heap footprint",
           heap_kb, kHeapBeforeKb, mi.uordblks + mi.hblkhd);
    printf("frames: %d full of each screen, %d label updates of %llu px each\n", frames, frames * 5,
           (unsigned long long)px);
    bool full_ok = full.median / memset_ms <= kFullTargetMemsets;
    bool panel_ok = panel_full.median / memset_ms <= kPanelTargetMemsets;
    bool label_ok = label.median < kLabelTargetMs;
    bool mem_ok = heap_kb <= kHeapBeforeKb;
    printf("targets from %s:\n", kLvglRecorded);
    printf("  composed full redraw, median <= %.0f memsets: %s\n", kFullTargetMemsets,
           full_ok ? "met" : "missed");
    printf("  panel full redraw, median <= %.0f memsets: %s\n", kPanelTargetMemsets,
           panel_ok ? "met" : "missed");
    const double share = full.median / memset_ms / kFullTargetMemsets;
    printf("  composed full redraw, median %.2f of LVGL 8.3's %.0f memsets (target <= %.2f): %s\n", share,
           kFullTargetMemsets, kFullTargetShare, share <= kFullTargetShare ? "met" : "missed");
    printf("target: one-label update, median < %.2f ms: %s\n", kLabelTargetMs, label_ok ? "met" : "missed");
    printf("target: heap footprint <= its recorded figure before the drawing work (%ld kB, this machine, "
           "2026-12-19): %s\n",
           kHeapBeforeKb, mem_ok ? "met" : "missed");
    lv_mem_disp_delete(md);
    lv_deinit();
    return 0;
}
