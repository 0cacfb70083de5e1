// Frame moves along the design: the frame travels to the next or previous
// colour, forwards or back by a number of stitches, or to the position of
// the current stitch, without sewing. Each walk starts at the board's
// current stitch (a word index of the stream), adds up the steps it passes
// and fills the frame-position record that the caller sends with the
// frame-position commands.
//
// Threads: main-loop thread only; the start values come from the machine
// state as the board link published it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/qv_embmemory.h"

// The frame-position record, 20 bytes on the wire, little-endian.
struct _DSP_YUEKUANG {
    int32_t xcoor;        // frame displacement along x, 0.1 mm
    int32_t ycoor;        // along y
    uint16_t colors;      // colour number at the new position
    uint16_t pad0;        // zero
    uint32_t needles;     // word index of the new position
    uint8_t piecestatus;  // sequin mode there, 0 or 1
    uint8_t pad1[3];      // zero
};
static_assert(sizeof(_DSP_YUEKUANG) == 20, "frame-position record size");
static_assert(offsetof(_DSP_YUEKUANG, colors) == 8 && offsetof(_DSP_YUEKUANG, needles) == 12 &&
                  offsetof(_DSP_YUEKUANG, piecestatus) == 16,
              "frame-position record layout");

extern _DSP_YUEKUANG g_dsp_yuekuang;

// Each walks words (at most nwords of them; the working design by default)
// and returns true when the record holds a new position.
//
// To the next colour change (or the end word).
bool HollowForwardAColor(const uint16_t* words, _DSP_YUEKUANG* rec, uint32_t nwords = MEM_FILE_START_WORDS);
// Forward by n stitches (moves), stopping early at the end word.
bool HollowAddStitch(const uint16_t* words, uint32_t n, _DSP_YUEKUANG* rec,
                     uint32_t nwords = MEM_FILE_START_WORDS);
// Back to the previous colour change (or word 0). False, with the record
// unchanged, when the design is finished, ready to embroider or at stitch 0.
bool HollowBackAColor(const uint16_t* words, _DSP_YUEKUANG* rec, uint32_t nwords = MEM_FILE_START_WORDS);
// Back by n stitches (or to word 0); false as HollowBackAColor.
bool HollowSubStitch(const uint16_t* words, uint32_t n, _DSP_YUEKUANG* rec,
                     uint32_t nwords = MEM_FILE_START_WORDS);
// The displacement from the design's start to the current stitch, into
// xcoor and ycoor only.
void ResetEmbPos(const uint16_t* words, _DSP_YUEKUANG* rec, uint32_t nwords = MEM_FILE_START_WORDS);
