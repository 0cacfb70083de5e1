// Image button: a clickable object drawn with a left, middle (tiled) and
// right picture per state; the pressed pictures show while pressed.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"
#include "../draw/lv_img_buf.h"

typedef enum {
    LV_IMGBTN_STATE_RELEASED,
    LV_IMGBTN_STATE_PRESSED,
    LV_IMGBTN_STATE_DISABLED,
    LV_IMGBTN_STATE_CHECKED_RELEASED,
    LV_IMGBTN_STATE_CHECKED_PRESSED,
    LV_IMGBTN_STATE_CHECKED_DISABLED,
    _LV_IMGBTN_STATE_NUM,
} lv_imgbtn_state_t;

struct lv_imgbtn_t : lv_obj_t {
    const void* img_src_mid[_LV_IMGBTN_STATE_NUM] = {};
    const void* img_src_left[_LV_IMGBTN_STATE_NUM] = {};
    const void* img_src_right[_LV_IMGBTN_STATE_NUM] = {};
    lv_img_cf_t act_cf = LV_IMG_CF_UNKNOWN;
};

extern const lv_obj_class_t lv_imgbtn_class;

lv_obj_t* lv_imgbtn_create(lv_obj_t* parent);
void lv_imgbtn_set_src(lv_obj_t* obj, lv_imgbtn_state_t state, const void* src_left, const void* src_mid,
                       const void* src_right);
void lv_imgbtn_set_state(lv_obj_t* obj, lv_imgbtn_state_t state);
const void* lv_imgbtn_get_src_left(lv_obj_t* obj, lv_imgbtn_state_t state);
const void* lv_imgbtn_get_src_middle(lv_obj_t* obj, lv_imgbtn_state_t state);
const void* lv_imgbtn_get_src_right(lv_obj_t* obj, lv_imgbtn_state_t state);
