// The rules of the quick move and needle change pages, apart from their
// widgets: the stitch step and its limits, the frame-position records of a
// high-speed float (where it began, where the drawing reached), the needle
// keys shown and the marker that follows the board's needle.
//
// Threads: any (pure).
#pragma once

#include <cstdint>

#include "design/qv_framemove.h"
#include "design/qv_track.h"
#include "machine/qv_macstate.h"

constexpr uint32_t QUICK_STEP_DEFAULT = 100;
constexpr uint32_t QUICK_STEP_MIN = 1;
constexpr uint32_t QUICK_STEP_MAX = 50000;
constexpr uint32_t QUICK_FLOAT_MS_PER_STITCH = 10;  // the drawing of a high-speed float

constexpr uint8_t EMB_METHOD_NORMAL = 0;
constexpr uint8_t EMB_METHOD_HIGH_FLOAT = 1;
constexpr uint8_t EMB_METHOD_LOW_FLOAT = 2;

// The start of a high-speed float into rec: from the design's start (stitch
// 0, position 0) for a forward float in the design-end state, else from the
// board's stitch at the track's point.
void quick_float_start(_DSP_YUEKUANG* rec, const _MAC_STATE& st, const _EMB_TRACK& track, bool forward);
// The end of a float: stitch needles, the track's colour, and the track's
// displacement from the recorded start (x to the right, y upwards).
void quick_float_end(_DSP_YUEKUANG* rec, const _EMB_TRACK& track, uint32_t needles);

constexpr int NEEDLES_MAX = 15;
// Needle keys shown: needles 1 .. stitchnumber + 1, at most 15.
int needle_keys_shown(uint16_t stitchnumber);
// The marker after the board reported needle reported while marker shown
// was shown (0 none): the needle whose marker is shown now. *hide and *show
// are the markers (needle numbers) to hide and show, 0 for none.
uint8_t needle_marker_follow(uint8_t shown, uint8_t reported, uint8_t* hide, uint8_t* show);
