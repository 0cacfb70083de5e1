// The integer rectangle and point that design, preview and list code pass
// around. Right and bottom are inclusive.
//
// Threads: plain values, any thread.
#pragma once

#include <cstdint>

typedef struct _RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} RECT;

typedef struct _POINT {
    int32_t x;
    int32_t y;
} POINT;

static_assert(sizeof(RECT) == 16, "rectangle size");
static_assert(sizeof(POINT) == 8, "point size");
