// The active design: the stitch words the board works on. That is the
// outline design while outline mode is in force, else the working design in
// MEM_FILE_START. The outline itself (its generator, the mode switch and its
// pictures) builds on this context; until an outline has been built none is
// valid and the working design is always the active one.
//
// Threads: main-loop thread. Outline_IsEnabled reads the board's outline
// flag from the machine state as it stands.
#pragma once

#include <cstdint>

#include "machine/qv_embinfo.h"

struct _OUTLINE_RUNTIME_CTX {
    bool valid;              // an outline has been built for the loaded design
    bool enabled;            // the operator switched outline mode on
    uint16_t* stitch_data;   // the outline design (g_outline_data)
    uint32_t stitch_count;   // its words, the end word included
    _EMB_INFO outline_info;  // the design record as the outline presents it
};

extern _OUTLINE_RUNTIME_CTX g_outline_ctx;

// The whole context zeroed, the outline buffer bound.
void Outline_InitContext();
// Switches outline mode on (only with a valid outline) or off, mirrored in
// the machine state's outline flag; returns the mode now in force.
bool Outline_SetMode(bool on);
// A valid outline, switched on by the operator or by the board's flag.
bool Outline_IsEnabled();
// The active design's words and its memory_totle.
const uint16_t* Outline_GetActiveFileData();
uint32_t Outline_GetActiveStitchTotal();
// The active design's words as far as its buffer holds them: what may be
// streamed to the board.
uint32_t Outline_GetActiveStreamWords();
// The active design to the board, each waited for: its design base (2, 3),
// its colour sequence (2, 12) and its first blocks (3, 0). Returns 1.
int Outline_PublishCurrentModeToBoard();
