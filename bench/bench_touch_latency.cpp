// bench_touch_latency: the panel's touch-to-screen latency off the panel.
// A touch record is written to the touch FIFO (the panel's event node) and
// timed until the framebuffer holds the pressed button's new look: the 1 ms
// touch thread reads it, LVGL's pointer read (registered as the panel
// registers it) takes it, the button changes state and the refresh flushes
// it through the rotated framebuffer flush.
// The main loop runs LVGL's timers every 100 us, the tick thread counts
// milliseconds, as on the panel. Prints the median and 95th percentile over
// the presses against the target of one refresh period plus 2 ms.
//
//   bench_touch_latency [presses, default 200]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_root.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_cap.h"
#include "drivers/qv_touch_thread.h"
#include "lvgl/lvgl.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "platform/qv_touch_standin.h"
#include "uilt/log.h"

namespace
{

typedef std::chrono::steady_clock clk;

const uint32_t k_released = 0xFF2060C0u;
const uint32_t k_pressed = 0xFFE04020u;
const int k_btn_x = 300, k_btn_y = 500, k_btn_w = 200, k_btn_h = 100;
const int k_cx = k_btn_x + k_btn_w / 2, k_cy = k_btn_y + k_btn_h / 2;

std::atomic<bool> s_run{true};
std::atomic<uint32_t> s_want{0};    // the look waited for, 0 none
std::atomic<int64_t> s_seen_ns{0};  // when it was flushed

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(clk::now().time_since_epoch()).count();
}

// The button's centre as the framebuffer holds it ("90": (x, y) at (y, 799 - x)).
uint32_t centre_pixel()
{
    return plcd_cur[static_cast<size_t>(QV_SCREEN_W - 1 - k_cx) * 1280 + k_cy];
}

lv_obj_t* make_button()
{
    lv_obj_t* btn = lv_btn_create(lv_scr_act());
    lv_obj_set_pos(btn, k_btn_x, k_btn_y);
    lv_obj_set_size(btn, k_btn_w, k_btn_h);
    lv_obj_set_style_bg_color(btn, lv_color_hex(k_released), 0);
    lv_obj_set_style_bg_color(btn, lv_color_hex(k_pressed), LV_STATE_PRESSED);
    lv_obj_set_style_bg_opa(btn, LV_OPA_COVER, 0);
    lv_obj_set_style_bg_opa(btn, LV_OPA_COVER, LV_STATE_PRESSED);
    return btn;
}

// The main loop: timers, then a look at the flushed pixels.
void main_loop()
{
    while (s_run) {
        lv_timer_handler();
        uint32_t want = s_want.load();
        if (want && (centre_pixel() & 0xFFFFFF) == (want & 0xFFFFFF) && s_seen_ns.load() == 0)
            s_seen_ns = now_ns();
        usleep(100);
    }
}

// Writes one touch and waits for the look; the latency in ms, -1 on a time-out.
double touch_and_wait(int fd, bool press, uint32_t look)
{
    s_seen_ns = 0;
    s_want = look;
    const int64_t t0 = now_ns();
    qv_touch_standin_send(fd, k_cx, k_cy, press);
    while (s_seen_ns.load() == 0 && now_ns() - t0 < 2000000000LL)
        usleep(50);
    const int64_t seen = s_seen_ns.load();
    s_want = 0;
    return seen ? (seen - t0) / 1e6 : -1;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

bool set_up()
{
    if (!qv_panel_standin_setup())
        return false;
    qv_fbdev_init();
    g_disp_drv = QV_DISP_ROT_90;
    return plcd_cur && qv_tp_type() == TP_CAPACITIVE && qv_tp_init();
}

}  // namespace

int main(int argc, char** argv)
{
    const int presses = argc > 1 ? atoi(argv[1]) : 200;
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    if (!set_up()) {
        fprintf(stderr, "bench_touch_latency: the panel's stand-in devices cannot be used\n");
        return 1;
    }
    lv_init();
    static std::vector<lv_color_t> buf(static_cast<size_t>(QV_SCREEN_W) * QV_SCREEN_H);
    lv_disp_draw_buf_t draw_buf;
    lv_disp_draw_buf_init(&draw_buf, buf.data(), nullptr, static_cast<uint32_t>(buf.size()));
    lv_disp_drv_t disp_drv;
    lv_disp_drv_init(&disp_drv);
    disp_drv.hor_res = QV_SCREEN_W;
    disp_drv.ver_res = QV_SCREEN_H;
    disp_drv.draw_buf = &draw_buf;
    disp_drv.flush_cb = fbdev_flush;
    lv_disp_drv_register(&disp_drv);
    qv_touch_lv_register();
    make_button();
    lv_refr_now(nullptr);

    std::thread tick([] {
        while (s_run) {
            usleep(1000);
            lv_tick_inc(1);
        }
    });
    qv_touch_thread_start();
    std::thread loop(main_loop);
    const int fd = qv_evdev_open_writer("/dev/input/event1");
    std::mt19937 rng(17);
    std::vector<double> down, up;
    for (int i = 0; i < presses && fd >= 0; i++) {
        usleep(static_cast<useconds_t>(5000 + rng() % 60000));  // any phase of the refresh, evenly
        double d = touch_and_wait(fd, true, k_pressed);
        usleep(static_cast<useconds_t>(5000 + rng() % 60000));
        double u = touch_and_wait(fd, false, k_released);
        if (d >= 0)
            down.push_back(d);
        if (u >= 0)
            up.push_back(u);
    }
    s_run = false;
    loop.join();
    tick.join();
    qv_touch_thread_stop();

    const double target = LV_DISP_DEF_REFR_PERIOD + 2.0;
    printf("touch to flushed pressed look, %zu of %d presses: median %.2f ms, 95th percentile %.2f ms, "
           "min %.2f ms, max %.2f ms\n",
           down.size(), presses, percentile(down, 0.5), percentile(down, 0.95), percentile(down, 0),
           percentile(down, 1));
    printf("release to flushed released look: median %.2f ms, 95th percentile %.2f ms\n", percentile(up, 0.5),
           percentile(up, 0.95));
    printf("target: under one refresh period (%d ms) + 2 ms = %.0f ms at the 95th percentile: %s\n",
           LV_DISP_DEF_REFR_PERIOD, target, percentile(down, 0.95) < target ? "met" : "NOT met");
    qv_fbdev_deinit();
    qv_tp_deinit();
    if (!qv_remove_tree(root))
        fprintf(stderr, "bench_touch_latency: %s left behind\n", root.c_str());
    return static_cast<int>(down.size()) == presses ? 0 : 1;
}
