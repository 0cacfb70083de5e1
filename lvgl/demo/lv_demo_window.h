// The optional desktop window of the demonstration program.
//
// Threads: the toolkit's thread.
#pragma once

#include "lvgl/lvgl.h"

// Shows the memory display in a window (half size), the mouse as pointer,
// until it is closed. False when no window can be opened (no display, or
// built without SDL2).
bool lv_demo_window_run(lv_mem_disp_t* md);
