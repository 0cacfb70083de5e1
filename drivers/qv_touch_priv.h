// Shared by the touch driver's files (capacitive, resistive, calibration,
// the touch thread); not for other callers.
//
// Threads: as qv_touch.h.
#pragma once

#include <cstdint>
#include <mutex>

// Publishes tp_dev.x[0], y[0] and sta together.
void tp_publish();
// Stores a point with its pressed state and publishes it.
void tp_store(uint16_t x, uint16_t y, bool pressed);
void tp_set_pressed(bool pressed);

// A screen coordinate from a computed value: 0..max, 0 for NaN.
uint16_t tp_coord(float v, int max);

// The sampling: whoever samples holds it (the touch thread per tick, a
// calibration for its whole run).
std::mutex& tp_sample_lock();
// One sample without taking the lock; true when a point was stored.
bool tp_sample();

// The touch thread's owner tells the driver that it runs (before it starts
// and after it ended); the thread itself marks itself as the scanning one.
void tp_set_scan_thread(bool running);
void tp_enter_scan_thread();
bool tp_scan_thread_running();
// True when called on the running touch thread, or when none runs.
bool tp_on_scan_thread_or_none();
// Performs a drain asked for from another thread (on the touch thread).
void tp_service_drain();

// The capacitive panel (qv_touch_cap.cpp).
bool tp_cap_probe();
bool tp_cap_sample();
void tp_cap_drain();

// The resistive panel (qv_touch_res.cpp).
bool tp_res_sample();
