// A screen of every widget of the toolkit, built on the active screen of
// the default display. Pictures are made in memory; the CJK font is used
// when it is installed.
//
// Threads: the toolkit's thread only.
#pragma once

#include "lvgl/lvgl.h"

// Builds the screen; the returned font (may be NULL) is released by
// lv_demo_screen_release() after the screen is gone.
void lv_demo_screen_build(void);
void lv_demo_screen_release(void);
