// The pictures the main window shows besides the hoop canvas and the hoop
// preview: the split and combine pages' preview (610 x 410) and the colours
// page's two views (800 x 650: the design and the highlight of the selected
// colour). ARGB words 0xAARRGGBB, row-major; 0 is empty. The pages render
// into them, the main window shows them as layers of its work image.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "design/qv_render.h"

constexpr int COLOR_VIEW_W = 800;
constexpr int COLOR_VIEW_H = 650;
constexpr int COLOR_VIEW_PIXELS = COLOR_VIEW_W * COLOR_VIEW_H;  // 2,080,000 bytes each

extern uint32_t MEM_DEVIDE_COMBINE_IMAGE_BASE[CANVAS_PIXELS];
extern uint32_t MEM_COLOR_IMAGE_VIEW_BASE[COLOR_VIEW_PIXELS];
extern uint32_t MEM_COLOR_IMAGE_VIEW_ACTIVE[COLOR_VIEW_PIXELS];
