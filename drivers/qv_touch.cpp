/*
 * Passes touch state from the thread that samples the panel to LVGL and other readers. tp_store()
 * and tp_set_pressed() change tp_dev and publish point and state as one atomic word, from which
 * readers work instead of tp_dev. A separate press counter lets lv_touch_read_cb() notice a tap
 * that ended between two reads. Clearing marks the counted presses as dropped and, on a capacitive
 * panel, drains its input; other threads request that drain by a counter, which tp_service_drain()
 * answers. qv_tp_type() has to run before qv_tp_start_driver(), because it resets the type bits
 * the latter adds to.
 */
#include "drivers/qv_touch.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "drivers/qv_touch_adjust.h"
#include "drivers/qv_touch_cap.h"
#include "drivers/qv_touch_priv.h"
#include "drivers/qv_touch_res.h"
#include "platform/qv_root.h"
#include "uilt/log.h"
#include "uilt/shell.h"

_m_tp_dev tp_dev = {
    .init = nullptr,
    .scan = nullptr,
    .adjust = nullptr,
    .x = {0xFFFF, 0, 0, 0, 0, 0},
    .y = {0xFFFF, 0, 0, 0, 0, 0},
    .sta = 0,
    .check = {0, 0, 0, 0, 0, 0},
    .touchtype = 0,
    .x_max_pos = 0,
    .y_max_pos = 0,
    .X_Resolution = 0,
    .Y_Resolution = 0,
    .angle = 0,
    .dx = {0},
    .dy = {0},
};

namespace
{

const uint16_t k_no_point = 0xFFFF;
const int k_jitter = 3;  // LVGL sees a move of an axis of 4 pixels or more
const int k_spot_x1 = 201, k_spot_x2 = 399, k_spot_y1 = 1, k_spot_y2 = 64;
const unsigned k_spot_wait_us = 1000 * 1000;
const uint8_t k_gesture_min_velocity = 3;
const uint8_t k_gesture_limit = 50;

// x in bits 0-15, y in 16-31, sta in 32-39
std::atomic<uint64_t> s_published{static_cast<uint64_t>(k_no_point) | static_cast<uint64_t>(k_no_point)
                                                                          << 16};
lv_point_t s_last = {-1, -1};  // the last point handed to LVGL (main loop only)

// A press that came and went between two reads of LVGL (a busy main loop)
// is still handed over once: the presses counted, their point, the count
// LVGL has seen (main loop only) and the count a clear dropped.
std::atomic<uint32_t> s_presses{0};
std::atomic<uint32_t> s_press_point{0};
uint32_t s_presses_seen = 0;
std::atomic<uint32_t> s_presses_dropped{0};

std::mutex s_sample_lock;
std::atomic<bool> s_thread_running{false};
// Each thread has its own copy, so it is true only on a thread that called tp_enter_scan_thread()
// itself.
thread_local bool t_scan_thread = false;
// Drains asked from other threads and drains done by the scan thread.
std::atomic<uint32_t> s_drains_asked{0};
std::atomic<uint32_t> s_drains_done{0};

std::atomic<uint32_t> s_cut_screen{0};
std::atomic<int (*)()> s_shot_take{nullptr};
std::atomic<void (*)()> s_shot_beep{nullptr};

struct snapshot {
    uint16_t x, y;
    uint8_t sta;
};

snapshot published()
{
    // One load yields all three fields, so x, y and state belong to the same publish. The casts
    // cut the fields out: x = 100 and y = 200 are packed as 200 * 65536 + 100 = 13107300 in the
    // low half.
    uint64_t w = s_published.load(std::memory_order_acquire);
    return {static_cast<uint16_t>(w), static_cast<uint16_t>(w >> 16), static_cast<uint8_t>(w >> 32)};
}

bool in_spot(uint16_t x, uint16_t y)
{
    return x >= k_spot_x1 && x <= k_spot_x2 && y >= k_spot_y1 && y <= k_spot_y2;
}

// The screenshot spot, after a point was stored outside a calibration.
void screenshot_spot()
{
    int (*take)() = s_shot_take.load();
    if (s_cut_screen.load() != 1 || !take || !in_spot(tp_dev.x[0], tp_dev.y[0]))
        return;
    // Drops the touch that set this off, so LVGL does not also take it as a missed press. The
    // clear after the capture does the same for touches made meanwhile. When the capture succeeds,
    // the calling thread sleeps a full second, and no sampling happens on it during that time.
    qv_tp_clear();
    if (take() == 1) {
        usleep(k_spot_wait_us);
        if (void (*beep)() = s_shot_beep.load())
            beep();
    }
    qv_tp_clear();
}

// Axis of the jitter filter: the new value only when it moved far enough.
lv_coord_t filtered(lv_coord_t now, lv_coord_t before)
{
    // The comparison is with the last accepted value, so slow drift still adds up. From 100,
    // readings of 101, 102 and 103 give 100, and 104 gives 104.
    return std::abs(now - before) > k_jitter ? now : before;
}

}  // namespace

// ---- publishing ---------------------------------------------------------------

void tp_publish()
{
    uint64_t w = static_cast<uint64_t>(tp_dev.x[0]) | static_cast<uint64_t>(tp_dev.y[0]) << 16 |
                 static_cast<uint64_t>(tp_dev.sta) << 32;
    s_published.store(w, std::memory_order_release);
}

void tp_store(uint16_t x, uint16_t y, bool pressed)
{
    // The point goes in first, because tp_set_pressed() records it for a new press and publishes
    // it.
    tp_dev.x[0] = x;
    tp_dev.y[0] = y;
    tp_set_pressed(pressed);
}

void tp_set_pressed(bool pressed)
{
    // Only the change from up to down with a valid point counts as a press, so holding a finger
    // down adds nothing. The point is stored before the counter is raised with release order, so a
    // reader that sees the new count also sees a point at least that recent.
    if (pressed && !(tp_dev.sta & TP_PRES_DOWN) && tp_dev.x[0] != k_no_point && tp_dev.y[0] != k_no_point) {
        s_press_point.store(static_cast<uint32_t>(tp_dev.x[0]) | static_cast<uint32_t>(tp_dev.y[0]) << 16);
        s_presses.fetch_add(1, std::memory_order_release);
    }
    tp_dev.sta = pressed ? (tp_dev.sta | TP_PRES_DOWN) : (tp_dev.sta & ~TP_PRES_DOWN);
    tp_publish();
}

uint16_t tp_coord(float v, int max)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. Clamping
    // comes before the cast, as converting an out-of-range float is undefined. With max 800, 799.6
    // becomes 799 and 812 becomes 800.
    if (!(v >= 0))
        return 0;
    return v >= static_cast<float>(max) ? static_cast<uint16_t>(max) : static_cast<uint16_t>(v);
}

// ---- sampling -------------------------------------------------------------------

std::mutex& tp_sample_lock()
{
    return s_sample_lock;
}

bool tp_sample()
{
    // Capacitive wins if both type bits are set; with neither, there is no sample.
    if (tp_dev.touchtype & TP_CAPACITIVE)
        return tp_cap_sample();
    if (tp_dev.touchtype & TP_RESISTIVE)
        return tp_res_sample();
    return false;
}

void qv_tp_scanf()
{
    if (tp_sample() && !g_b_adjust.load())
        screenshot_spot();
}

// ---- draining -------------------------------------------------------------------

void tp_set_scan_thread(bool running)
{
    s_thread_running.store(running);
}

void tp_enter_scan_thread()
{
    t_scan_thread = true;
}

bool tp_scan_thread_running()
{
    return s_thread_running.load();
}

bool tp_on_scan_thread_or_none()
{
    return t_scan_thread || !s_thread_running.load();
}

void tp_service_drain()
{
    // The request count is read once, before draining, and that value is recorded as done. With 3
    // asked and 1 done, a single drain settles both requests; a fourth arriving meanwhile leaves 4
    // against 3 and is served on the next call.
    const uint32_t asked = s_drains_asked.load(std::memory_order_acquire);
    if (asked == s_drains_done.load(std::memory_order_relaxed))
        return;
    tp_cap_drain();
    s_drains_done.store(asked, std::memory_order_release);
}

bool qv_tp_drain_pending()
{
    return s_drains_asked.load(std::memory_order_acquire) != s_drains_done.load(std::memory_order_acquire);
}

void qv_tp_clear()
{
    s_presses_dropped.store(s_presses.load(std::memory_order_acquire));
    if (!(tp_dev.touchtype & TP_CAPACITIVE))
        return;
    // The drain is done here only on the scan thread or when none runs; otherwise it is just
    // requested and may still be pending on return, which qv_tp_drain_pending() tells.
    if (tp_on_scan_thread_or_none())
        tp_cap_drain();
    else
        s_drains_asked.fetch_add(1, std::memory_order_acq_rel);
}

// ---- readers --------------------------------------------------------------------

bool touchpad_is_pressed()
{
    return (published().sta & TP_PRES_DOWN) != 0;
}

void touchpad_get_xy(short* x, short* y)
{
    snapshot s = published();
    // Without a point both outputs are left untouched, so the caller has to initialise them.
    if (s.x == k_no_point || s.y == k_no_point)
        return;
    *x = static_cast<short>(s.x);
    *y = static_cast<short>(s.y);
}

void lv_touch_read_cb(lv_indev_drv_t*, lv_indev_data_t* data)
{
    const uint32_t presses = s_presses.load(std::memory_order_acquire);
    snapshot s = published();
    if (!(s.sta & TP_PRES_DOWN)) {
        // The panel is up, but the count moved since the last read, so a tap came and went. With 4
        // seen and 5 counted, this read reports pressed at the stored point and the next one
        // reports released. Several missed taps merge into one at the latest point, and a tap
        // dropped by qv_tp_clear() is not reported.
        const bool missed = presses != s_presses_seen && presses != s_presses_dropped.load();
        s_presses_seen = presses;
        if (missed) {
            const uint32_t at = s_press_point.load();
            s_last = {static_cast<lv_coord_t>(at & 0xFFFF), static_cast<lv_coord_t>(at >> 16)};
            data->point = s_last;
            data->state = LV_INDEV_STATE_PRESSED;
            return;
        }
        data->state = LV_INDEV_STATE_RELEASED;
        return;
    }
    // Marks the press as seen while it is held, so its release is not mistaken for a missed tap.
    s_presses_seen = presses;
    if (s.x != k_no_point && s.y != k_no_point)
        s_last = {static_cast<lv_coord_t>(s.x), static_cast<lv_coord_t>(s.y)};
    // Until a first valid point arrives s_last is negative, and the point in data is left as it
    // came in.
    if (s_last.x >= 0) {
        data->point.x = filtered(s_last.x, data->point.x);
        data->point.y = filtered(s_last.y, data->point.y);
    }
    data->state = LV_INDEV_STATE_PRESSED;
}

lv_indev_t* qv_touch_lv_register()
{
    // Static because LVGL keeps the pointer to the driver after registration; a local would
    // dangle.
    static lv_indev_drv_t drv;
    lv_indev_drv_init(&drv);
    drv.type = LV_INDEV_TYPE_POINTER;
    drv.read_cb = lv_touch_read_cb;
    drv.gesture_min_velocity = k_gesture_min_velocity;
    drv.gesture_limit = k_gesture_limit;
    lv_indev_t* indev = lv_indev_drv_register(&drv);
    if (indev)
        lv_timer_set_period(lv_indev_get_read_timer(indev), QV_TOUCH_LV_READ_MS);
    return indev;
}

// ---- detection and driver start -------------------------------------------------

uint8_t qv_tp_type()
{
    tp_dev.touchtype = 0;
    if (tp_cap_probe())
        tp_dev.touchtype |= TP_CAPACITIVE;
    return tp_dev.touchtype;
}

void qv_tp_start_driver(uint8_t tp_type)
{
    // Both modules are removed first, and the results are ignored, so one that was not loaded does
    // not stop the start.
    shell::cmd("/sbin/rmmod spimod");
    shell::cmd("/sbin/rmmod touchmod");
    if (tp_type & TP_CAPACITIVE) {
        shell::run({"/sbin/insmod", qv_path("/opt/touchmod.ko")});  // no shell reads the path
        return;
    }
    // Anything without the capacitive bit, including a type of 0, ends up treated as a resistive
    // panel.
    qv_gpio_spi_init();
    tp_dev.touchtype |= TP_RESISTIVE;
}

void qv_tp_stop_driver(uint8_t) {}

// ---- screenshot spot --------------------------------------------------------------

void qv_tp_set_cut_screen(uint32_t on)
{
    s_cut_screen.store(on);
}

void qv_tp_set_screenshot_hook(int (*take)(), void (*beep)())
{
    // A null take turns the screenshot spot off; a null beep only leaves out the sound.
    s_shot_take.store(take);
    s_shot_beep.store(beep);
}
