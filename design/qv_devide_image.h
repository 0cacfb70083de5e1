// The thumbnail of a design the panel stores (split parts and combined
// designs): its DST records drawn as 1-pixel lines into a small ARGB
// picture, centred with a margin, each colour block in the next colour of
// the split and combine pages' colour cycle.
//
// Threads: main-loop thread (the pages that store designs).
#pragma once

#include <cstdint>

#include "design/qv_embdecode.h"
#include "machine/qv_rect.h"

// The 15 palette numbers (216-colour palette) the split and combine pages
// draw colour blocks in, one after another.
constexpr int DEVIDE_COLOR_CYCLE_LEN = 15;
extern const uint8_t DEVIDE_COLOR_CYCLE[DEVIDE_COLOR_CYCLE_LEN];

struct _DEVIDE_IMAGE {
    uint32_t rate;       // scale, 12.20 fixed point
    uint32_t col_times;  // colour changes met
    float sx_float;      // left and top margin in pixels
    float sy_float;
    RECT scr_rect;       // clip rectangle
    POINT start_pos;     // pen position, 0.1 mm
    uint32_t* img_addr;  // the pixels
    uint32_t img_size;   // bytes
};
typedef _DEVIDE_IMAGE _COMBINE_IMAGE;

// Clears the record and the pixels and fits a design of design_width x
// design_height (0.1 mm) into width x height pixels less a 2-pixel margin.
void init_devide_image(_DEVIDE_IMAGE* img, uint32_t* pixels, uint16_t width, uint16_t height,
                       uint32_t design_width, uint32_t design_height);
// Draws the records of a DST file image of size bytes (from byte 512 up to
// the end record) with the design's extents from its summary.
void load_devide_image(_DEVIDE_IMAGE* img, const _FLOWER_INFO* info, const uint8_t* dst_image, uint32_t size);

inline void init_combine_image(_COMBINE_IMAGE* img, uint32_t* pixels, uint16_t width, uint16_t height,
                               uint32_t design_width, uint32_t design_height)
{
    init_devide_image(img, pixels, width, height, design_width, design_height);
}
inline void load_combine_image(_COMBINE_IMAGE* img, const _FLOWER_INFO* info, const uint8_t* dst_image,
                               uint32_t size)
{
    load_devide_image(img, info, dst_image, size);
}
