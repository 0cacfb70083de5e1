// The 1 ms touch and mouse thread: each tick performs a drain of touch
// events asked for from another thread, takes one touch sample (unless a
// calibration holds the sampling) and polls the mouse.
//
// Threads: start and stop from the start-up thread (stop for the teardown
// and tests); qv_touch_tick() is the thread's tick, for a caller that drives
// the input itself while no thread runs.
#pragma once

bool qv_touch_thread_start();
void qv_touch_thread_stop();
bool qv_touch_thread_running();
void qv_touch_tick();
