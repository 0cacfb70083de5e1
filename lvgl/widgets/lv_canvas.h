// Canvas: an image over a caller's pixel buffer that can be filled and drawn
// into (rectangles, pictures, lines, text, arcs). Fills write every pixel
// exactly, alpha included.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../draw/lv_draw.h"
#include "lv_img.h"

struct lv_canvas_t : lv_img_t {
    lv_img_dsc_t dsc = {};
};

extern const lv_obj_class_t lv_canvas_class;

lv_obj_t* lv_canvas_create(lv_obj_t* parent);
void lv_canvas_set_buffer(lv_obj_t* canvas, void* buf, lv_coord_t w, lv_coord_t h, lv_img_cf_t cf);
void lv_canvas_set_px_color(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_color_t c);
static inline void lv_canvas_set_px(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_color_t c)
{
    lv_canvas_set_px_color(canvas, x, y, c);
}
void lv_canvas_set_px_opa(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_opa_t opa);
void lv_canvas_set_palette(lv_obj_t* canvas, uint8_t id, lv_color_t c);
lv_color_t lv_canvas_get_px(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y);
lv_img_dsc_t* lv_canvas_get_img(lv_obj_t* canvas);
void lv_canvas_copy_buf(lv_obj_t* canvas, const void* to_copy, lv_coord_t x, lv_coord_t y, lv_coord_t w,
                        lv_coord_t h);
// Every pixel becomes color with alpha opa.
void lv_canvas_fill_bg(lv_obj_t* canvas, lv_color_t color, lv_opa_t opa);
void lv_canvas_draw_rect(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_coord_t w, lv_coord_t h,
                         const lv_draw_rect_dsc_t* draw_dsc);
void lv_canvas_draw_text(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_coord_t max_w,
                         lv_draw_label_dsc_t* draw_dsc, const char* txt);
// The picture src with its top-left corner at x, y, zoomed from that corner.
void lv_canvas_draw_img(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, const void* src,
                        const lv_draw_img_dsc_t* draw_dsc);
void lv_canvas_draw_line(lv_obj_t* canvas, const lv_point_t points[], uint32_t point_cnt,
                         const lv_draw_line_dsc_t* draw_dsc);
void lv_canvas_draw_arc(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_coord_t r, int32_t start_angle,
                        int32_t end_angle, const lv_draw_arc_dsc_t* draw_dsc);
