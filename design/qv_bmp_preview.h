// The preview of a converted picture: its stitch words drawn over a
// cleared ARGB picture as 1-pixel lines, one colour per ink layer (yellow,
// red, cyan, near black), the design centred with 2-pixel margins.
//
// Threads: main-loop thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/qv_render.h"
#include "machine/qv_embinfo.h"

struct _IMGTOEMB_IMAGE {
    uint32_t rate;       // 0.1 mm to preview pixels, 20 fraction bits
    uint32_t col_times;  // colour changes passed while drawing
    float sx_float;      // offsets that centre the design
    float sy_float;
    float x_00;  // src_xnegative and src_yplusa of the design
    float y_00;
    RECT scr_rect;    // clip rectangle (0, 0, width - 1, height - 1)
    POINT start_pos;  // not used
    uint32_t* img_addr;
    uint32_t img_size;  // bytes
};

// Palette indexes of the four layers' preview colours.
constexpr uint8_t BMP_PREVIEW_COLORS[4] = {211, 187, 35, 7};

// Sets up the preview of a design with the extents of emb_info on an
// xs x ys ARGB picture and clears the picture. An axis without extent
// scales as one of 0.1 mm.
void initimgtobmpimage(_IMGTOEMB_IMAGE* img, uint32_t* image_addr, uint16_t xs, uint16_t ys,
                       const _EMB_INFO* emb_info);

// Draws the stitch words (up to the end word or qv_stitch_size bytes) into
// the preview picture; nothing with a null state or buffer.
void loadimgtobmpimage(_IMGTOEMB_IMAGE* img, const uint16_t* qv_stitch, size_t qv_stitch_size,
                       const _EMB_INFO* embinfo);
