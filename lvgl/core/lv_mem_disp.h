// A display back end that keeps the rendered screen in memory: every
// flushed area is copied into a full-screen frame that can be read or
// written to a PNG file; the flushed areas of the last cycles are recorded.
//
// Threads: the toolkit's thread only.
#pragma once

#include <vector>

#include "lv_disp.h"

typedef struct _lv_mem_disp_t {
    lv_disp_drv_t drv;
    lv_disp_draw_buf_t draw_buf;
    std::vector<lv_color_t> buf;
    std::vector<lv_color_t> fb;
    lv_disp_t* disp;
    std::vector<lv_area_t> flushed;  // areas since the last lv_mem_disp_clear_log()
    std::vector<bool> flushed_last;
} lv_mem_disp_t;

// A display of hor_res x ver_res with a draw buffer of buf_px pixels
// (0: the whole screen), made the default display.
lv_mem_disp_t* lv_mem_disp_create(lv_coord_t hor_res, lv_coord_t ver_res, uint32_t buf_px);
void lv_mem_disp_delete(lv_mem_disp_t* md);
const lv_color_t* lv_mem_disp_get_fb(const lv_mem_disp_t* md);
lv_color_t lv_mem_disp_get_px(const lv_mem_disp_t* md, lv_coord_t x, lv_coord_t y);
void lv_mem_disp_clear_log(lv_mem_disp_t* md);
// Writes the frame to a PNG file at a host path (flushed and synced).
bool lv_mem_disp_write_png(const lv_mem_disp_t* md, const char* path);

// PNG of w x h 32-bit pixels (stride in pixels) at a host path, with alpha.
bool lv_png_write(const char* path, const lv_color_t* px, int w, int h, int stride);
