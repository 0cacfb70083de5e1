// Outline mode and the active design. While outline mode is in force the
// board receives, streams and sews the outline design (g_outline_data)
// instead of the working design in MEM_FILE_START, and the main window shows
// the outline and its progress. The context keeps the outline's words, its
// own copies of the design record and of the embroidery parameters, its
// drawing track and its preview image. Until an outline has been built none
// is valid and the working design is always the active one.
//
// Threads: main-loop thread. Outline_IsEnabled reads the board's outline
// flag from the machine state as it stands, so the mode can follow the
// board between two calls.
#pragma once

#include <cstdint>

#include "design/qv_track.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"

struct _OUTLINE_RUNTIME_CTX {
    bool valid;                // an outline has been built for the loaded design
    bool enabled;              // the operator switched outline mode on
    int16_t (*raw_points)[2];  // the hull polygon (g_outline)
    uint16_t* stitch_data;     // the outline design (g_outline_data)
    uint32_t stitch_bytes;     // its bytes, the end word included
    uint32_t stitch_count;     // its words, the end word included
    _EMB_INFO outline_info;    // the design record as the outline presents it
    _EMB_PARAM outline_param;  // the embroidery parameters as it presents them
    _EMB_TRACK outline_track;  // its drawing on the main canvas
};

extern _OUTLINE_RUNTIME_CTX g_outline_ctx;

// The grid and the outline, for the preview; valid after a rebuild.
extern uint32_t g_outline_preview_image[CANVAS_PIXELS];
extern bool g_outline_preview_valid;

constexpr uint32_t OUTLINE_BASE_COLOR = 0x663A3A3A;    // the outline over the base map
constexpr uint32_t OUTLINE_ACTIVE_COLOR = 0xFFFF0000;  // the sewn outline without a needle colour
constexpr uint32_t OUTLINE_MAX_SEGMENTS = 60000;       // a base map draws no more

// The whole context zeroed, the buffers bound, the preview cleared.
void Outline_InitContext();
// Builds the outline of the loaded design and refreshes the canvases;
// returns valid.
bool Outline_RebuildFromCurrentDesign();
// Switches outline mode on (only with a valid outline) or off, mirrored in
// the machine state's outline flag; switching on draws the base map and
// the preview and resets the outline track. Returns the mode now in force.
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
// The live track of the active design: the outline up to the board's
// stitch mapped onto it, else RealtimeDisplayTrack(stitch, cycles).
void Outline_RealtimeDisplayByMode(uint32_t stitch, uint32_t cycles);
// The outline track; the active track (the outline's or g_emb_track); the
// preview image.
_EMB_TRACK* Outline_GetTrack();
_EMB_TRACK* Outline_GetActiveTrack();
const uint32_t* Outline_GetPreviewImageData();
// Draws the outline's words up to word index target into the main canvas.
void RealtimeDisplayOutline(uint32_t target);

// The board's current stitch of the design as an outline word index.
uint32_t outline_map_stitch_to_preview(uint32_t stitch);
// Words of g_outline_data up to and including the end word (all of them
// when there is none).
uint32_t ParseOutlineData();
// The outline's copies of the embroidery parameters and the design record.
void CreateOutlineEmbParam();
void CreateOutLineFlowerInfoFromGlobalData();
// Resets the outline track.
void InitOutlineTrackParam();
