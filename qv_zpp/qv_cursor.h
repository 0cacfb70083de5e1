// The mouse cursor's picture, an arrow drawn by code: black with a white
// edge, its tip at the picture's top-left corner.
//
// Threads: main-loop thread.
#pragma once

#include "lvgl/lvgl.h"

// Made on the first call, kept for the run.
const lv_img_dsc_t* cursor_line();
