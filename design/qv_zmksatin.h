// Satin columns from glyph strokes: for each stroke of a glyph a running
// lead path, an underlay just inside the column edges and the satin zigzag
// between the two rails with pull compensation; at the end a pass that
// drops near-repeated stitch pairs. Output in millimetres, font orientation
// (y downwards).
//
// Threads: main-loop thread only (fixed work arrays and the lettering work
// memory).
#pragma once

#include <cstdint>

#include "design/qv_zmkcurve.h"

// Per-character build parameters, filled by the layout builder.
struct MAC_MEM_INFO {
    int32_t ch_num;       // characters in this build step, always 1
    float orig;           // the font's m_High, font units
    float high;           // the size m_High takes on the fabric, mm
    float density;        // satin spacing (the running stitch length of the outline font), mm
    float concour;        // underlay inset from the column edges, mm
    float repair;         // pull compensation added to each satin end, mm
    uint16_t str;         // the character code being built
    int32_t ft_len;       // byte length of the glyph record
    const uint8_t* font;  // the glyph record
};

// Points of one glyph record into stitch (at most ZMK_STN_POINTS), the count
// into *slen; all of kind 0. Returns 1.
int CreateCharSatinInfo2(const uint8_t* data, const MAC_MEM_INFO* op_info, float ratio, SPOINTS* stitch,
                         int* slen);

// The satin step on two sampled rail pieces: pairs (rail 1 point, rail 2
// point) into stitch, at most cap points. When a rail runs out before the
// guide's end, the rest of each rail from the last pair goes to psv1 / psv2
// with its count in *svNum1 / *svNum2 (left alone otherwise). Returns the
// number of points written (even).
int Satin2(const SPOINTS* ctrl1, const SPOINTS* ctrl2, int size1, int size2, float density, SPOINTS* stitch,
           SPOINTS* psv1, SPOINTS* psv2, int* svNum1, int* svNum2, int cap = 1 << 30);

// One side of every pair of a satin list moved towards its partner by step
// (mv_fst 1 the rail-1 side, 0 the rail-2 side; a negative step moves
// outwards), one point per pair into getbuff (at most ZMK_LIST_POINTS);
// pairs narrower than 1 mm stay. False for an odd count, a list too long or
// |step| below 0.00001.
bool SpointsAfterMove(const SPOINTS* stitch, int stitchnum, SPOINTS* getbuff, int mv_fst, float step);

// The underlay contour of a satin list inset by step: the rail-1 sides in
// order, then the rail-2 sides in reverse (stitchnum points).
bool GetContourData(const SPOINTS* stitch, int stitchnum, SPOINTS* contour, float step);

// The satin list with both ends of every pair moved outwards by step.
bool GetRepairData(const SPOINTS* stitch, int stitchnum, SPOINTS* contour, float step);

// Drops near-repeated pairs (both points within 0.3 x density of the pair
// two points before); the last pair is never dropped. Returns the new length.
int DeleteRepeatLine(SPOINTS* stitch, int len, float density);
