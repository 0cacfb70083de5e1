// Loading a design for work: the inputs of the design builder laid out from
// the design record (orientation, scale, repair, repeats or a mirrored
// pair), the area limit, and the build into the main design buffer with the
// summary copied back into the record. The design browser's select-for-work
// adds its previews and the time estimate around these.
//
// Threads: main-loop thread only (the builder's rule: one build at a time).
#pragma once

#include <cstdint>

#include "design/qv_combine.h"
#include "machine/qv_embinfo.h"

constexpr int32_t WORK_DESIGN_AREA_LIMIT = 30000;  // 3.0 m on either axis

// Orientation of the second design of a mirrored pair (repeat_type 1
// left-right, 2 top-bottom, 3 both); other repeat types keep dir.
uint8_t work_design_mirror_dir(int repeat_type, uint8_t dir);

// File kind by the name's suffix (".DST" 0, ".DSB" 1, ".QVP" 2), -1 for others.
int work_design_file_type(const char* name);

// Writes the builder's inputs for the record into out (room for max); the
// number written, 0 when they do not fit.
int work_design_inputs(const _EMB_BASE& base, const char* path, const char* name, int file_type,
                       _COMBINE_FLOWER* out, int max);

// True when the repeat layout stays within the area limit on both axes.
bool work_design_area_ok(const _EMB_BASE& base);

// Builds the design into MEM_FILE_START and copies the summary (colours,
// words, stitches, extents) into base whatever the result. 0 or a system
// error code: 202 unknown file kind, 204 area limit, 200 build failure.
uint32_t work_design_build(const char* path, const char* name, _EMB_BASE* base);

// work_design_build, then the start point (the frame position, on first use)
// and the offset point of the machine's current hoop. 0 or the error code.
uint32_t work_design_select(const char* path, const char* name, _EMB_BASE* base);

// What the main window draws from the working design once it is built: both
// index maps (shaded lines) and the whole-design sewing-time table.
void work_design_draw_views(const _EMB_BASE& base);
