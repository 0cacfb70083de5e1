// Bar: a value between a minimum and a maximum shown as an indicator
// (horizontal, or vertical when taller than wide), animated on request over
// the main part's anim_time; RANGE mode shows start to value.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

typedef uint8_t lv_bar_mode_t;
enum { LV_BAR_MODE_NORMAL, LV_BAR_MODE_SYMMETRICAL, LV_BAR_MODE_RANGE };

#define LV_BAR_ANIM_STATE_START 0
#define LV_BAR_ANIM_STATE_END 256
#define LV_BAR_ANIM_STATE_INV -1

typedef struct {
    lv_obj_t* bar;
    int32_t anim_start;
    int32_t anim_end;
    int32_t anim_state;
} _lv_bar_anim_t;

struct lv_bar_t : lv_obj_t {
    int32_t cur_value = 0;
    int32_t min_value = 0;
    int32_t max_value = 100;
    int32_t start_value = 0;
    lv_area_t indic_area = {0, 0, 0, 0};
    _lv_bar_anim_t cur_value_anim = {nullptr, 0, 0, LV_BAR_ANIM_STATE_INV};
    _lv_bar_anim_t start_value_anim = {nullptr, 0, 0, LV_BAR_ANIM_STATE_INV};
    lv_bar_mode_t mode = LV_BAR_MODE_NORMAL;
};

extern const lv_obj_class_t lv_bar_class;

lv_obj_t* lv_bar_create(lv_obj_t* parent);
void lv_bar_set_value(lv_obj_t* obj, int32_t value, lv_anim_enable_t anim);
void lv_bar_set_start_value(lv_obj_t* obj, int32_t start_value, lv_anim_enable_t anim);
void lv_bar_set_range(lv_obj_t* obj, int32_t min, int32_t max);
void lv_bar_set_mode(lv_obj_t* obj, lv_bar_mode_t mode);
int32_t lv_bar_get_value(const lv_obj_t* obj);
int32_t lv_bar_get_start_value(const lv_obj_t* obj);
int32_t lv_bar_get_min_value(const lv_obj_t* obj);
int32_t lv_bar_get_max_value(const lv_obj_t* obj);
lv_bar_mode_t lv_bar_get_mode(lv_obj_t* obj);
// The indicator area the last drawing used (absolute coordinates).
void _lv_bar_get_indic_area(lv_obj_t* obj, lv_area_t* area);
