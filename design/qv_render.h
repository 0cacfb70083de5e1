// The software renderer: the canvases the windows show as images, the
// 16-bit colour-index maps, the four line primitives (a 1-pixel line and a
// thick shaded stitch line, each for both kinds of canvas), the background
// grid and the rounded-corner hoop test.
//
// ARGB canvas: 610 x 410 words 0xAARRGGBB, row-major; 0 is empty. Design
// pixels are opaque, the grid and the cross-hair have alpha 0xFE.
// Index map: 16-bit entries, 0 empty, bits 0..11 the colour number + 1,
// bits 12..15 a shade code (0 full colour, 1..15 a step of an edge ramp);
// drawn over the area (0, 0, 597, 397), so with a row stride of 598.
//
// Every primitive takes a clip rectangle that is also the canvas geometry:
// the row stride is |right - left| + 1 and pixel (x, y) is word y x stride
// + x. End points outside it are pulled onto its border; nothing outside it
// is ever written.
//
// Threads: main-loop thread only; nothing allocates.
#pragma once

#include <cstdint>

#include "machine/qv_rect.h"  // RECT and POINT

constexpr int CANVAS_W = 610;
constexpr int CANVAS_H = 410;
constexpr int CANVAS_PIXELS = CANVAS_W * CANVAS_H;
constexpr uint32_t CANVAS_BYTES = CANVAS_PIXELS * 4;  // 1,000,400
constexpr int INDEX_MAP_W = 598;                      // area (0, 0, 597, 397)
constexpr int INDEX_MAP_H = 398;
constexpr int GRID_CELL = 32;

constexpr uint32_t GRID_COLOR = 0xFEF8F8F8;
constexpr uint32_t CROSS_BLACK = 0xFE000000;
constexpr uint32_t CROSS_WHITE = 0xFEFFFFFF;
// The unsewn design on the hoop canvas: a grey that shows on the white
// fabric behind the canvas (about #AFB6C1 there), under the sewn stitches.
constexpr uint32_t SILHOUETTE_COLOR = 0xA07F8A9C;
constexpr uint16_t INDEX_COLOR_MASK = 0x0FFF;
constexpr int INDEX_SHADE_SHIFT = 12;
constexpr int GRADIENT_MAX = 4096;

// the main window's hoop canvas: grid, design silhouette, sewn track
extern uint32_t MEM_MAIN_IMAGE_BASE[CANVAS_PIXELS];
// the hoop preview
extern uint32_t MEM_MAIN_MOVE_BASE[CANVAS_PIXELS];
// where the hoop preview is composed, for normal and for outline mode
extern uint32_t g_preview_normal_buffer[CANVAS_PIXELS];
extern uint32_t g_preview_outline_buffer[CANVAS_PIXELS];
// index maps of the design at track scale and at hoop-preview scale
extern uint16_t MEM_EMB_IMAGE_BASE[CANVAS_PIXELS];
extern uint16_t MEM_EMB_MOVE_BASE[CANVAS_PIXELS];

// Pulls (*x, *y) into the rectangle; nothing for a null pointer.
void CutInScreen(int32_t* x, int32_t* y, const RECT* area_rect);

// 1-pixel lines into an ARGB canvas and into an index map (entries
// color_times & 0x0FFF). Nothing for a null canvas.
void MemLine(POINT start, POINT end, const RECT* area_rect, uint32_t* savedata, uint32_t color);
void MemLine2(POINT start, POINT end, const RECT* area_rect, uint16_t* savedata, uint16_t color_times);
// MemLine's pixels without its log line: false when the walk's guard
// stopped the line, for a caller that reports such lines itself.
bool mem_line_unlogged(POINT start, POINT end, const RECT* area_rect, uint32_t* savedata, uint32_t color);

// The step colours (ARGB) and the step shade codes along a shaded line of
// step points with ramps of shadowstep at both ends.
void get_gradient(uint32_t color, uint32_t* buf, uint16_t step, uint8_t shadowstep);
void mem_get_gradient(uint16_t* buf, uint16_t step, uint8_t shadowstep);

// Thick shaded stitch lines (a five-pixel brush) into an ARGB canvas and
// into an index map.
void Mem3DLine1(POINT start, POINT end, const RECT* area_rect, uint32_t* savedata, uint32_t color);
void Mem3DLine2(POINT start, POINT end, const RECT* area_rect, uint16_t* savedata, uint16_t color_times);

// 1-pixel grid lines in GRID_COLOR over a canvas of xlen x ylen, centred.
void DrawGridLine(uint32_t* pbuff, int xlen, int ylen, int xunitgrid, int yunitgrid);

// Shade codes: the code of step i of a ramp of length L (1..5), and back.
uint8_t shade_code(int i, int L);
bool shade_of_code(uint8_t code, int* L, int* i);
// One channel of step i of a ramp of length L from dark to base.
inline int ramp_channel(int dark, int base, int i, int L)
{
    return dark + i * (base - dark) / L;
}

// A colour with a shade code applied: the step of its ramp from the dark
// edge colour (96 below in red and blue, 100 in green, not below 0) to the
// colour; code 0 leaves it as it is. Opaque.
uint32_t shaded_colour(uint32_t colour, uint8_t code);

// Quadrants of the hoop-corner test.
enum : uint8_t {
    QUADRANT_UP_RIGHT = 1,
    QUADRANT_UP_LEFT = 2,
    QUADRANT_DOWN_LEFT = 4,
    QUADRANT_DOWN_RIGHT = 8,
};

// The arc of quadrant angarea round circle with radius r: true when emb_org
// (when given) lies beyond it, or a canvas pixel on it is a design pixel
// (not 0, alpha below 0xFE). Only pixels inside probe_area are read, none
// without it.
bool MidpointCircle(POINT circle, const POINT* emb_org, int r, const uint32_t* memaddr, int memxlen,
                    uint8_t angarea, const RECT* probe_area);
// The probe of one arc point.
bool mputdot(POINT p, const POINT* emb_org, const uint32_t* memaddr, int memxlen, uint8_t angarea,
             const RECT* probe_area);
// True when the needle position or a design pixel lies beyond a rounded
// corner (radius Rounded) of the hoop rectangle show_rc. area_rc bounds
// the canvas pixels read.
bool IsOutFrame(RECT show_rc, const RECT* area_rc, const POINT* emb_org, const uint32_t* memaddr, int memxlen,
                int Rounded);
