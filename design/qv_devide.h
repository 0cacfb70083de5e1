// Splitting a stored design in two: the design decoded into the
// split/combine work buffer, the part before or from the split point drawn
// into an index map, the preview with the other part in white, and the save
// that stores both parts as new designs "devide%04u.DST" with their sidecars.
//
// Threads: main-loop thread only (the work buffer, the maps and the output
// image are shared with the combine page).
#pragma once

#include <cstdint>

#include "design/qv_combine.h"
#include "design/qv_embdecode.h"

constexpr const char* DEVIDE_NAME_PATTERN = "devide%04u.DST";

struct _DEVIDE_FILE_INFO {
    uint16_t devide_mode;     // highlighted part: 0 before the split point, 1 from it on
    int32_t devide_stitches;  // split point in move words, 0..flw_info.st
    _FLOWER_INFO flw_info;    // the whole design (st: moves + 1)
    _FLOWER_INFO flw_info1;   // the parts, filled by the save
    _FLOWER_INFO flw_info2;
};

// The split of the design being split.
extern _DEVIDE_FILE_INFO s_devide_info;

// Decodes the design path + name of size bytes into the work buffer and
// draws it whole; the split starts at point 0 in mode 0. A SYS_ERROR code
// (0 on success).
int devidebuildflowerhandle(const char* path, const char* name, uint32_t size);
// The decoder's file callback of the split.
bool devidecallback(_COMBINE_INFO* info, _COMBINE_FLOWER* flower);

// Draws the highlighted part (the whole design at split point 0) into
// MEM_DEVIDE_COMBINE_BASE1.
void devideembdrawmemory(const _DEVIDE_FILE_INFO* info);
// The whole design's map: MEM_DEVIDE_COMBINE_BASE1 copied into
// MEM_DEVIDE_COMBINE_BASE2.
void devide_keep_whole_design();
// The split and combine pages' preview canvas MEM_DEVIDE_COMBINE_IMAGE_BASE
// cleared to an opaque backdrop, on which the white part shows, with the
// 32-pixel grid.
constexpr uint32_t DEVIDE_BACKDROP = 0xFF9AA3B8;
void devide_combine_backdrop();
// The preview canvas MEM_DEVIDE_COMBINE_IMAGE_BASE from both maps: grid,
// the highlighted part in the colour cycle with its shading, the rest white
// (all white at split point 0 in mode 0).
void InitMemDevideImageBase(const _DEVIDE_FILE_INFO* info);

// The split point lies inside the design: both parts would hold stitches.
bool devide_point_inside(const _DEVIDE_FILE_INFO& info);
// Stores both parts. 0 on success, and 0 with nothing written when the
// split point is not inside the design; ERROR_NO_SPACE_IN_MEMORY (200) when
// no two numbers are free, a part does not fit the output image or a file
// cannot be written: then no file of the split is left. The decoded design
// is not changed, so a save can be repeated.
int builddevideembtoflash(_DEVIDE_FILE_INFO* info);

// The moves of the decoded design (the words up to its end word).
uint32_t devide_words();
