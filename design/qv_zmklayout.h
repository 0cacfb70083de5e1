// Lettering layout: a lettering request into one finished DST design in the
// design area of the lettering work memory. Every character's glyph is
// built plain and slanted, placed beside the previous one with the gap and
// word spaces, joined by jump paths (optionally separated by colour
// changes); the design is centred on its start point and gets its header.
//
// Threads: main-loop thread only (the lettering work memory, the loaded
// font and the fit statistics).
#pragma once

#include <cstdint>

#include "design/qv_zmkfont.h"
#include "design/qv_zmkoutput.h"

// Stroke kinds of the generators.
constexpr int ZMK_STROKE_OUTLINE = 1;
constexpr int ZMK_STROKE_SATIN = 2;

// Builds the design of the request at the extra scale zoom_fix (1.0 for a
// plain build); zmk_emb receives the summary and the design's address.
// Returns the design's size in bytes, 0 on failure (no character to build,
// no font, a glyph record over 32,768 bytes, a design too large).
uint32_t BuildFontFlower_new(_ZMK_PARAM zmk_param, _ZMK_EMB* zmk_emb, float zoom_fix);

// Slants a glyph record in place: stroke 1 running outline, 2 satin; angle
// in degrees about the line y = bottom.
void ShapeAt(int stroke, uint8_t* rchr_data, int angle, int bottom);

// The largest and smallest stitch y (0.1 mm, y up) recorded since the last
// reset, and the zoom of the last build.
void zmk_fit_reset();
void zmk_fit_get(float* fmaxy, float* fminy);
void zmk_fit_note(float maxy, float miny);
float zmk_fit_last_zoom();

// v rounded half away from zero.
int zmk_fit_round(double v);
