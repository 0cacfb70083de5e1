// Picture hatching: each ink layer of a CMYK picture (yellow, magenta, cyan,
// black, sewn in this order) covers the picture with parallel hatch lines
// one stitch step apart, walked back and forth; every line is cut into cells
// of about one step, and in each cell the layer's ink chooses one of six
// small stitch patterns, from one straight stitch (no ink) to a dense zigzag
// of six stitches (full ink).
//
// Picture frame: x from 0 to bmp_wide to the right, y from 0 to bmp_hight
// upwards, the origin at the bottom-left corner; pixel row r of the CMYK
// picture (row 0 at the top) lies at y = bmp_hight - 1 - r. Points are
// written as _C16Point in tenths of a pixel.
//
// Threads: main-loop thread only (g_bmp_param and the pattern tables are
// globals; every hatch line and every diagonal point calls the busy hook).
#pragma once

#include <cstdint>

#include "design/qv_bmp_color.h"
#include "machine/qv_rect.h"

// The picture conversion's settings, filled by the picture window.
struct _BMPTOEMB_PARAM {
    uint32_t bmp_wide;   // picture width in pixels
    uint32_t bmp_hight;  // picture height in pixels
    uint32_t emb_wide;   // design width in 0.1 mm
    uint16_t emb_step;   // stitch step in 0.1 mm
    float stepratio;     // emb_wide / bmp_wide: 0.1 mm per pixel
};

extern _BMPTOEMB_PARAM g_bmp_param;

// A hatch point: the direction flag of its hatch line (0 or 1) and its
// position in pixels.
struct _CStiPoint {
    uint8_t m_dir;
    float x;
    float y;
};

// An output point in tenths of a pixel (truncated towards zero).
struct _C16Point {
    int16_t x;
    int16_t y;
};

static_assert(sizeof(_C16Point) == 4, "point size");

// Largest point coordinate written (tenths), below the separator points of
// the point list (0x7F02, 0x7F08).
constexpr int16_t BMP_POINT_LIMIT = 32500;

constexpr int BMP_LEVELS = 6;

// The six patterns of one orientation; pattern k (k + 2 points) is used for
// ink level k.
struct _BMP_NEEDLE_STI {
    _CStiPoint lyr_sti0[2];
    _CStiPoint lyr_sti1[3];
    _CStiPoint lyr_sti2[4];
    _CStiPoint lyr_sti3[5];
    _CStiPoint lyr_sti4[6];
    _CStiPoint lyr_sti5[7];
};

// Pattern `level` of a table and its point count (level + 2).
_CStiPoint* bmp_pattern(_BMP_NEEDLE_STI& sti, int level);

// The eight orientations: black 0/1, magenta 0/1, yellow 1/0, cyan 1/0
// (layer, direction flag), rebuilt for the current step.
constexpr int BMP_STYLES = 8;
extern _BMP_NEEDLE_STI g_sti_style[BMP_STYLES];

enum e_bmp_layer {
    BMP_LYR_YELLOW = 0,   // diagonals, bottom/right edge to left/top edge
    BMP_LYR_MAGENTA = 1,  // columns
    BMP_LYR_CYAN = 2,     // diagonals, top/right edge to left/bottom edge
    BMP_LYR_BLACK = 3,    // rows
};
constexpr int BMP_LAYERS = 4;

// Clears g_sti_style and rebuilds all eight tables for pattern length step
// (pixels).
void CreatStiSample(float step);

// Writes the point list of layer lyr into [sstiaddr, estiaddr); bmpRct is
// the picture (0, 0, bmp_wide, bmp_hight). Returns the position after the
// last point, or nullptr when the buffer filled (the points written so far
// stay).
_C16Point* GetLyrBmpCrs(const _CCMYK* cmykaddr, _C16Point* sstiaddr, const _C16Point* estiaddr,
                        const RECT& bmpRct, int lyr, float step);

// One hatch point: the previous point, the current one and the cell's
// sampling point; rate converts point coordinates to pixels (1.0); limitx
// and limity are the picture's width and height. Returns the new write
// position or nullptr.
_C16Point* GetPosSti(const _CStiPoint& lastpsti, const _CStiPoint& curpsti, const _CStiPoint& psti,
                     const _CCMYK* cmykaddr, _C16Point* sstiaddr, const _C16Point* estiaddr, float step,
                     float rate, int lyr, float limitx, float limity);

// The pattern of level sType for the cell from lastpsti to curpsti.
_C16Point* GetSampleSti(_C16Point* sstiaddr, const _C16Point* estiaddr, int sType, int lyr,
                        const _CStiPoint& lastpsti, const _CStiPoint& curpsti);

// The ends of the diagonal through st and ed clipped to rct (yellow: the
// far end on the top edge, cyan: on the bottom edge): 0 the line misses,
// 1 one point (pt2 = pt1), 2 two points.
int GetCrsPt(const RECT& rct, const _CStiPoint& st, const _CStiPoint& ed, _CStiPoint* pt1, _CStiPoint* pt2,
             int lyr);

// The point at distance dis from st towards ed: 1; the start point and 0
// when the two are closer than 0.00001.
int BmpOffsetFromTo(float stx, float sty, float edx, float edy, float dis, float* px, float* py);

// Direction angle of st -> ed in [0, 2 pi); 0 for a null vector.
float VctAglOffx(float stx, float sty, float edx, float edy);

// (px, py) rotated about (nx, ny) by agl (counter-clockwise, y up).
void PointToRoll(float nx, float ny, float px, float py, float agl, float* dx, float* dy);

// Rotates or reverses a pattern of `step` points (2 to 7).
void RotateCStiPoint(_CStiPoint* bmp_sti, int step, float nx, float ny, float agl);
void ReverseCStiPoint(_CStiPoint* bmp_sti, int step);
