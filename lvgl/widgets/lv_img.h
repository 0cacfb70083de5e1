// Image: a picture from a file of a drive ("X/abs/path", "X:/abs/path") or
// from an lv_img_dsc_t, sized to the picture unless sized, tiled over a
// larger object, or zoomed and turned around a pivot.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"
#include "../draw/lv_img_buf.h"

typedef uint8_t lv_img_size_mode_t;
enum { LV_IMG_SIZE_MODE_VIRTUAL = 0, LV_IMG_SIZE_MODE_REAL };

struct lv_img_t : lv_obj_t {
    const void* src = nullptr;  // file sources are the image's own copy
    lv_point_t offset = {0, 0};
    lv_coord_t w = 0;
    lv_coord_t h = 0;
    uint16_t angle = 0;
    lv_point_t pivot = {0, 0};
    uint16_t zoom = LV_IMG_ZOOM_NONE;
    uint8_t src_type = LV_IMG_SRC_UNKNOWN;
    uint8_t cf = LV_IMG_CF_UNKNOWN;
    uint8_t antialias = 1;
    uint8_t obj_size_mode = LV_IMG_SIZE_MODE_VIRTUAL;
};

extern const lv_obj_class_t lv_img_class;

lv_obj_t* lv_img_create(lv_obj_t* parent);
void lv_img_set_src(lv_obj_t* obj, const void* src);
void lv_img_set_offset_x(lv_obj_t* obj, lv_coord_t x);
void lv_img_set_offset_y(lv_obj_t* obj, lv_coord_t y);
void lv_img_set_angle(lv_obj_t* obj, int16_t angle);
void lv_img_set_pivot(lv_obj_t* obj, lv_coord_t x, lv_coord_t y);
void lv_img_set_zoom(lv_obj_t* obj, uint16_t zoom);
void lv_img_set_antialias(lv_obj_t* obj, bool antialias);
void lv_img_set_size_mode(lv_obj_t* obj, lv_img_size_mode_t mode);
const void* lv_img_get_src(lv_obj_t* obj);
lv_coord_t lv_img_get_offset_x(lv_obj_t* obj);
lv_coord_t lv_img_get_offset_y(lv_obj_t* obj);
uint16_t lv_img_get_angle(lv_obj_t* obj);
void lv_img_get_pivot(lv_obj_t* obj, lv_point_t* pivot);
uint16_t lv_img_get_zoom(lv_obj_t* obj);
bool lv_img_get_antialias(lv_obj_t* obj);
