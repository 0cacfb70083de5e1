// The integer rectangle that the design, preview and list code pass around
// (right and bottom are inclusive pixel coordinates, so a rectangle is
// right - left + 1 pixels wide), and two helpers on it.
//
// Threads: any; nothing here keeps state.
#pragma once

#include <cstdint>

typedef struct _RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} RECT;

// A point of the same coordinates.
typedef struct _POINT {
    int32_t x;
    int32_t y;
} POINT;

// The rectangle spanned by two corners, stored with left <= right and
// top <= bottom whichever way round they are given.
void SetRect(RECT* rect, int32_t xleft, int32_t ytop, int32_t xright, int32_t ybottom);

// The cell in line ulineindex and column urowindex of rect cut into
// ulinecount lines and urowcount columns. The pixels left over by the
// division go one each to the first cells of each axis. A count of 0 is
// taken as 1.
RECT GetLRRect(RECT rect, uint16_t ulinecount, uint16_t urowcount, uint16_t ulineindex, uint16_t urowindex);
