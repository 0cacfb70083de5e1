// Benchmark of the toolkit's refresh: a full-screen redraw of a screen of
// about 100 widgets (labels, buttons with captions, images) and a small-area
// update (one label's text), on the 800 x 1280 memory display. Prints the
// mean and worst milliseconds; the full redraw should stay well under one
// 30 ms refresh period on one core.
//
// Usage: bench_lvgl_refresh [rounds]
//
// Threads: one (the toolkit's).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lvgl/lvgl.h"

namespace
{

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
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

lv_obj_t* build_screen()
{
    lv_obj_t* scr = lv_scr_act();
    lv_obj_t* probe = nullptr;
    for (int i = 0; i < 40; i++) {
        lv_obj_t* b = lv_btn_create(scr);
        lv_obj_set_pos(b, (lv_coord_t)(20 + (i % 4) * 195), (lv_coord_t)(20 + (i / 4) * 70));
        lv_obj_set_size(b, 180, 56);
        lv_obj_t* l = lv_label_create(b);
        lv_label_set_text_fmt(l, "Button %d", i);
        lv_obj_center(l);
    }
    for (int i = 0; i < 40; i++) {
        lv_obj_t* l = lv_label_create(scr);
        lv_obj_set_pos(l, (lv_coord_t)(20 + (i % 2) * 400), (lv_coord_t)(730 + (i / 2) * 20));
        lv_label_set_text_fmt(l, "Parameter %02d: value %d mm", i, i * 17);
        if (i == 7)
            probe = l;
    }
    for (int i = 0; i < 20; i++) {
        lv_obj_t* img = lv_img_create(scr);
        lv_img_set_src(img, &s_icon_dsc);
        lv_obj_set_pos(img, (lv_coord_t)(20 + (i % 10) * 78), (lv_coord_t)(1140 + (i / 10) * 68));
    }
    return probe;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 30;
    if (rounds < 1)
        rounds = 1;
    lv_init();
    lv_mem_disp_t* md = lv_mem_disp_create(800, 1280, 0);
    make_icon();
    lv_obj_t* probe = build_screen();
    lv_refr_now(nullptr);

    double sum = 0, worst = 0;
    for (int i = 0; i < rounds; i++) {
        lv_obj_invalidate(lv_scr_act());
        double t = now_ms();
        lv_refr_now(nullptr);
        double d = now_ms() - t;
        sum += d;
        worst = d > worst ? d : worst;
    }
    printf("full redraw 800x1280, 100 widgets: mean %.2f ms, worst %.2f ms (%d rounds)\n", sum / rounds,
           worst, rounds);

    double s_sum = 0, s_worst = 0;
    int small_rounds = rounds * 10;
    lv_mem_disp_clear_log(md);
    uint64_t px = 0;
    for (int i = 0; i < small_rounds; i++) {
        lv_label_set_text_fmt(probe, "Parameter 07: value %d mm", i);
        double t = now_ms();
        lv_refr_now(nullptr);
        double d = now_ms() - t;
        s_sum += d;
        s_worst = d > s_worst ? d : s_worst;
    }
    for (const lv_area_t& a : md->flushed)
        px += lv_area_get_size(&a);
    printf("small-area update (one label, %llu px a round): mean %.3f ms, worst %.3f ms (%d rounds)\n",
           (unsigned long long)(px / (uint64_t)small_rounds), s_sum / small_rounds, s_worst, small_rounds);
    lv_mem_disp_delete(md);
    lv_deinit();
    return 0;
}
