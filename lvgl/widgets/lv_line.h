// Line: a polyline through points relative to the object (the array stays
// the caller's), sized to its points.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

struct lv_line_t : lv_obj_t {
    const lv_point_t* point_array = nullptr;
    uint16_t point_num = 0;
    uint8_t y_inv = 0;
};

extern const lv_obj_class_t lv_line_class;

lv_obj_t* lv_line_create(lv_obj_t* parent);
void lv_line_set_points(lv_obj_t* obj, const lv_point_t points[], uint16_t point_num);
void lv_line_set_y_invert(lv_obj_t* obj, bool en);
bool lv_line_get_y_invert(const lv_obj_t* obj);
