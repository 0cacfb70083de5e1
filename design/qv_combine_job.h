// The combine job: two to four stored designs placed side by side in a work
// area and saved as one. Each design is decoded with its orientation and
// scale into the split/combine work buffer and drawn into its own canvas
// for the combine page; the save decodes them all once more as one design
// with their relative placement and stores it as "comb%04u.DST" with its
// sidecar.
//
// Threads: main-loop thread only (the work buffer, the canvases and the
// output image are shared with the split page).
#pragma once

#include <cstdint>

#include "design/qv_combine.h"
#include "design/qv_embdecode.h"
#include "machine/qv_rect.h"

constexpr const char* COMBINE_NAME_PATTERN = "comb%04u.DST";
constexpr int COMBINE_MAX_DESIGNS = 4;
constexpr uint32_t COMBINE_DRAW_CANVAS = 4;  // design i is drawn into canvas 4 + i

// One design of the job.
struct _COMBINE_FILE_BASE {
    const char* path;  // folder and file name (the job keeps its own copies)
    const char* name;
    uint16_t file_type;  // QV_FILE_TYPE
    uint32_t file_size;
    uint32_t data_addr;   // first stitch word in MEM_FILE_DEVIDE_COMBINE (word index)
    uint32_t data_size;   // its words
    uint16_t image_wide;  // its drawing in pixels
    uint16_t image_height;
    uint32_t* image_addr;  // its drawing canvas
    uint32_t image_size;
    _FLOWER_INFO flw_info;  // after orientation and scale
    POINT draw_pos;         // its start point from the work area's centre, 0.1 mm, y up
};

struct _COMBINE_FILE_INFO {
    uint16_t file_rdnums;  // the design being decoded; 0 after a save
    uint16_t file_totle;   // designs in the job
    _COMBINE_FILE_BASE combine_base[COMBINE_MAX_DESIGNS];
};

extern _COMBINE_FILE_INFO m_combine_info;

// Where a design's start point lies from its middle (0.1 mm, y up).
inline int32_t combine_start_x(const _FLOWER_INFO& f)
{
    return (f.xn - f.xp) / 2;
}
inline int32_t combine_start_y(const _FLOWER_INFO& f)
{
    return (f.yn - f.yp) / 2;
}

// How the page turns and scales one design.
struct combine_orient {
    uint16_t angle = 0;  // degrees 0..359
    bool mirror = false;
    uint16_t xrate = 100;  // percent; the decoder takes the low byte
    uint16_t yrate = 100;
};

// The work area in mm.
struct combine_area {
    uint32_t xarea = 1000;
    uint32_t yarea = 672;
};

// Records design `slot` (0..3) of the job: folder, name, size, and its kind
// from the name's suffix. The count of designs is the caller's.
void combine_edit_name(uint8_t slot, const char* path, const char* name, uint32_t size);
// Takes design `slot` out of the job: the later designs move one slot down
// (their decoded words and drawings are rebuilt by the next decode).
void combine_remove_design(uint8_t slot);

// Decodes and draws every design of the job; each design's start point is
// placed at its gap (0.1 mm from the area's centre to its middle). A
// SYS_ERROR code: the first failing design's.
int maincombineembhandle(const combine_orient* orient, const int* gap_x, const int* gap_y, combine_area area);
// Draws one decoded design into its canvas at the area's scale.
void combineembdrawmemory(_COMBINE_FILE_BASE* base, combine_area area);
// The decoder's file callback of the combine job.
bool combineembcallback(_COMBINE_INFO* info, _COMBINE_FLOWER* flower);

// Builds the combined design from the designs' files and stores it. 0 on
// success; the decoder's code when a file fails; ERROR_NO_SPACE_IN_MEMORY
// (200) when every number is in use, the design does not fit the output
// image or a file cannot be written (nothing is then left of it).
int savacombinefile(const combine_orient* orient);

// The decoder's record of a design with its orientation: quarter turns and
// mirror as the direction, the rest of the angle, the scales' low bytes.
_COMBINE_FLOWER combine_flower_of(const _COMBINE_FILE_BASE& base, const combine_orient& orient, uint8_t slot);

// Display canvas `slot` (0..3) from the design's drawing: the drawing itself
// when the design is selected, else every pixel of it painted white.
void combine_build_display_canvas(uint8_t slot, bool selected);
