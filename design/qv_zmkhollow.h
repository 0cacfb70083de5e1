// Running outlines from glyph strokes (the running-outline font): each
// contour cut at its corners, resampled at an even stitch length and sewn
// several times around; a jump to each further contour; after the last
// contour the needle follows it on to the point nearest the next character.
// Output in millimetres, font orientation (y downwards).
//
// Threads: main-loop thread only (the lettering work memory).
#pragma once

#include "design/qv_zmkcurve.h"

// Points of one glyph record into stitch (at most ZMK_STN_POINTS). ratio mm
// per font unit, step the stitch length (mm), nPoint the link target (font
// units; used when link is 1), SlotRepeat the passes around each contour.
// StiRepeat is not used. Returns the count.
int CreateCharHollowInfo2(const uint8_t* data, float ratio, float step, SPOINTS nPoint, int StiRepeat,
                          int SlotRepeat, int link, SPOINTS* stitch);

// How far the path first -> second -> third point turns at the second
// point, radians; 0 when it does not turn or a leg has no length.
double GetLineOffAgl(float fx, float fy, float sx, float sy, float tx, float ty);

// The first of the points nearest to dest; 0 for an empty list.
int FindNearFromDest(const SPOINTS* slot, int num, SPOINTS dest);
