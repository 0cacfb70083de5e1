// Touch input: finds which of the two touch panels is fitted (a capacitive
// panel whose controller answers on "/dev/i2c-1" and whose touches arrive
// at "/dev/input/event1", or a resistive panel read by a 12-bit converter on
// four GPIO lines), samples it every millisecond, turns readings into
// portrait screen points (800 x 1280) and serves LVGL's pointer.
//
// Threads: detection and driver start on the first start-up thread, before
// the touch thread runs. qv_tp_scanf() is called by the touch thread every
// millisecond (qv_touch_thread.h), or by a calibration, which then holds the
// sampling for itself (only one thread samples at a time). The point and the
// pressed state are published together in one atomic word; any thread may
// read them (touchpad_*, lv_touch_read_cb on the main loop). qv_tp_clear()
// from any thread: pending events are drained on the touch thread.
#pragma once

#include <cstdint>

#include "lvgl/lvgl.h"

const uint8_t TP_PRES_DOWN = 0x80;   // sta: the screen is touched
const uint8_t TP_CAPACITIVE = 0x80;  // touchtype bits
const uint8_t TP_RESISTIVE = 0x40;

struct _m_tp_dev {
    uint8_t (*init)();  // declared by the record, not used
    uint8_t (*scan)(uint8_t);
    void (*adjust)();
    uint16_t x[6];  // element 0: the latest point (raw readings during a calibration)
    uint16_t y[6];
    uint8_t sta;
    float check[6];  // screen x = c0*rx + c1*ry + c2, screen y = c3*rx + c4*ry + c5
    uint8_t touchtype;
    uint16_t x_max_pos;  // the capacitive controller's ranges
    uint16_t y_max_pos;
    float X_Resolution;  // 800 / x_max_pos
    float Y_Resolution;  // 1280 / y_max_pos
    uint8_t angle;
    int dx[6];
    int dy[6];
};

// Written by the sampling thread only; other threads read the published
// point (touchpad_get_xy) and touchtype (set once at start-up).
extern _m_tp_dev tp_dev;

// Detection: probes the capacitive controller; 0x80 when it answers with
// non-zero ranges, else 0 (resistive). Sets tp_dev.touchtype.
uint8_t qv_tp_type();
// Removes the touch modules, then loads the capacitive driver module or sets
// up the resistive lines (touchtype bit 0x40).
void qv_tp_start_driver(uint8_t tp_type);
void qv_tp_stop_driver(uint8_t tp_type);

// One sample: a capacitive event or a resistive reading, then the
// screenshot spot.
void qv_tp_scanf();
// Drops every pending touch event (capacitive panel), so one touch acts once.
void qv_tp_clear();
// True while a drain asked from another thread waits for the scan thread:
// events written meanwhile are dropped with the rest.
bool qv_tp_drain_pending();

// The published state: pressed, and the point (left untouched while none
// was stored yet).
bool touchpad_is_pressed();
void touchpad_get_xy(short* x, short* y);
// LVGL's pointer read callback, with the 3-pixel jitter filter.
void lv_touch_read_cb(lv_indev_drv_t* drv, lv_indev_data_t* data);

// LVGL reads the touch as often as the touch thread samples it, so a touch
// waits at most one refresh period before it is drawn.
const uint32_t QV_TOUCH_LV_READ_MS = 1;
// Registers the touch panel with LVGL as the panel does: a pointer read by
// lv_touch_read_cb every QV_TOUCH_LV_READ_MS, gesture minimum velocity 3
// and gesture limit 50. On the main-loop thread, after lv_init and the
// display registration.
lv_indev_t* qv_touch_lv_register();

// The screenshot spot: while cut_screen (the main window's screenshot
// switch) is 1, a stored touch at 201 <= x <= 399, 1 <= y <= 64 drains the
// touches, calls take (the screenshot writer, 1 on success) and, after a
// success, waits 1 s and calls beep; then drains again. On the touch thread.
void qv_tp_set_cut_screen(uint32_t on);
void qv_tp_set_screenshot_hook(int (*take)(), void (*beep)());
