// The hoop canvas and the live sewing track: the whole design as a pale
// silhouette over the grid, with the part already sewn drawn on top as
// stitches in their thread colours; the track follows the board's current
// stitch forwards in colour and backwards in light grey when the frame was
// moved back. It keeps the needle's position in the design and feeds the
// sewn-part time table.
//
// And the hoop preview: the design placed inside the selected hoop where
// the frame puts it, with a cross-hair at the needle (the outline design in
// outline mode). The design stays where it was sewn: its first stitch lies
// at the frame's position less the way the frame travelled along the
// design up to the current stitch.
//
// Both are built from the index maps the design browser draws when a
// design is selected for work (buildembdrawmemory).
//
// Threads: main-loop thread only; the machine state is read as the board
// link published it.
#pragma once

#include <cstdint>

#include "design/qv_render.h"

struct _EMB_TRACK {
    uint16_t xplusa, xnegative, yplusa, ynegative;  // design extents, 0.1 mm
    uint16_t color;                                 // colour changes passed
    uint32_t needles;                               // move words passed
    uint32_t memnums;                               // word index of the next word to draw
    uint32_t x_rate, y_rate;                        // 0.1 mm to pixels, 20 fraction bits
    int16_t screenxfloat, screenyfloat;             // canvas offset of the design's left and top edge
    const uint16_t* dataaddr;                       // the stitch words
    uint32_t nwords;                                // words dataaddr holds
    uint32_t* memaddr;                              // the canvas
    RECT memoryarea;                                // clip rectangle
    POINT curpoint;                                 // needle in the design, 0.1 mm, y downwards
    RECT rect;                                      // canvas area the last call touched
};

extern _EMB_TRACK g_emb_track;

constexpr RECT TRACK_RECT_EMPTY = {800, 1280, 0, 0};
constexpr uint32_t TRACK_BACK_COLOR = 0xFFE5E8ED;  // stitches taken back
constexpr uint32_t OUTLINE_PREVIEW_COLOR = 0xFF5C5C5C;
constexpr uint32_t TRACK_NO_LIMIT = 0xFFFFFFFF;
constexpr int TRACK_USABLE_W = 594;  // the canvas less 16, from 6 pixels in
constexpr int TRACK_USABLE_H = 394;
constexpr int TRACK_OFFSET = 6;

// Fits the track to a design of the given extents in the usable area:
// scale, offsets, clip rectangle; counters and pen at 0. A zero width or
// height counts as 1.
void track_fit(_EMB_TRACK* t, uint16_t xplusa, uint16_t xnegative, uint16_t yplusa, uint16_t ynegative);
// Canvas pixel of a design point (0.1 mm, y downwards) of a track.
POINT track_to_canvas(const _EMB_TRACK& t, POINT p);

// Resets g_emb_track for the loaded design; its sewn stitches are counted
// afresh from its first word.
void InitTrackParam();
// Rebuilds the hoop canvas and replays the sewn part (colour up to the
// stop stitch, grey back to the current stitch).
void InitMemMainImageBase();
// Moves the track towards word index needles, at most cycles + 1 words
// (TRACK_NO_LIMIT: all).
void RealtimeDisplayTrack(uint32_t needles, uint32_t cycles);

struct _MAC_STATE;

// Rebuilds the hoop preview MEM_MAIN_MOVE_BASE.
void InitMemMoveImageBase();
// The frame position (0.1 mm) at which the active design starts: the
// frame's position less its travel along the design up to the current
// stitch (before the first stitch, the frame's position itself).
POINT preview_design_origin(const _MAC_STATE& ms);
uint32_t* preview_get_staging_buffer(bool outline_mode);
// Copies a staging canvas into MEM_MAIN_MOVE_BASE (nothing for null).
void preview_compose_to_move_base(const uint32_t* src);
// The outline design as 1-pixel lines into a preview canvas.
void DrawOutlinePreviewToMoveBase(uint32_t* pm, float x_rate, float y_rate, POINT draw_pos, int xnegative,
                                  int yplusa);
// A move word in screen orientation (y downwards).
void outline_decode_xy_preview(uint16_t data, int* x_data, int* y_data);

// The thread colour of the track's colour number color (the colour
// sequence's needle, or needle slot color mod 15).
uint32_t track_stitch_color(uint16_t color);
