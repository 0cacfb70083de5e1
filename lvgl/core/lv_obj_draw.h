// Draw descriptors filled from an object's styles of one part.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../draw/lv_draw.h"

struct lv_obj_t;

void lv_obj_init_draw_rect_dsc(struct lv_obj_t* obj, uint32_t part, lv_draw_rect_dsc_t* draw_dsc);
void lv_obj_init_draw_label_dsc(struct lv_obj_t* obj, uint32_t part, lv_draw_label_dsc_t* draw_dsc);
void lv_obj_init_draw_img_dsc(struct lv_obj_t* obj, uint32_t part, lv_draw_img_dsc_t* draw_dsc);
void lv_obj_init_draw_line_dsc(struct lv_obj_t* obj, uint32_t part, lv_draw_line_dsc_t* draw_dsc);
void lv_obj_init_draw_arc_dsc(struct lv_obj_t* obj, uint32_t part, lv_draw_arc_dsc_t* draw_dsc);
// Moves each side of area in (pad_in) or out (pad_out) by the part's padding.
void _lv_obj_pad_in(const struct lv_obj_t* obj, uint32_t part, lv_area_t* area);
void _lv_obj_pad_out(const struct lv_obj_t* obj, uint32_t part, lv_area_t* area);
// Extra room a part draws outside the object (shadow, outline).
lv_coord_t lv_obj_calculate_ext_draw_size(struct lv_obj_t* obj, uint32_t part);
