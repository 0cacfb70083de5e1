// The updater's progress line: one text line per install step with a
// running percentage. start_step draws the step at 0 %; the progress
// thread (thread_ui_update) adds 99 / (seconds / 0.1) each pass of about
// 100 ms, so the line reaches 99 % after about the expected seconds and
// stays there; finish_step draws 100 %. A line is redrawn only when its
// whole percentage changes; finished lines stay on screen.
//
// Threads: start_step and finish_step on the main thread; thread_ui_update
// is the progress thread's body, which runs while g_ui_running is true.
// The step record is shared under the screen lock (LCD_Lock).
#pragma once

#include <atomic>

namespace tool
{

extern std::atomic<bool> g_ui_running;  // cleared once, by the main thread
extern int g_rotate;                    // rotation of every text the updater draws
extern char g_step_name[256];
extern float g_cur_percent;
extern float g_step_inc;
extern int g_draw_x;
extern int g_draw_y;

void* thread_ui_update(void* arg);
void start_step(const char* name, float duration_sec, int x, int y);
void finish_step();

// Back to the state at program start (tests).
void progress_reset();

}  // namespace tool
