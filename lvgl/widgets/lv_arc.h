// Arc: a background arc and an indicator arc (degrees, 0 at 3 o'clock,
// clockwise, turned by a rotation) whose end follows a value in a range;
// pressing on the ring and dragging sets the value.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

typedef uint8_t lv_arc_mode_t;
enum { LV_ARC_MODE_NORMAL, LV_ARC_MODE_SYMMETRICAL, LV_ARC_MODE_REVERSE };

struct lv_arc_t : lv_obj_t {
    uint16_t rotation = 0;
    uint16_t indic_angle_start = 135;
    uint16_t indic_angle_end = 270;
    uint16_t bg_angle_start = 135;
    uint16_t bg_angle_end = 45;
    int16_t value = 0;
    int16_t min_value = 0;
    int16_t max_value = 100;
    uint8_t dragging = 0;
    uint8_t type = LV_ARC_MODE_NORMAL;
    uint16_t chg_rate = 720;
};

extern const lv_obj_class_t lv_arc_class;

lv_obj_t* lv_arc_create(lv_obj_t* parent);
void lv_arc_set_start_angle(lv_obj_t* obj, uint16_t start);
void lv_arc_set_end_angle(lv_obj_t* obj, uint16_t end);
void lv_arc_set_angles(lv_obj_t* obj, uint16_t start, uint16_t end);
void lv_arc_set_bg_start_angle(lv_obj_t* obj, uint16_t start);
void lv_arc_set_bg_end_angle(lv_obj_t* obj, uint16_t end);
void lv_arc_set_bg_angles(lv_obj_t* obj, uint16_t start, uint16_t end);
void lv_arc_set_rotation(lv_obj_t* obj, uint16_t rotation);
void lv_arc_set_mode(lv_obj_t* obj, lv_arc_mode_t type);
void lv_arc_set_value(lv_obj_t* obj, int16_t value);
void lv_arc_set_range(lv_obj_t* obj, int16_t min, int16_t max);
void lv_arc_set_change_rate(lv_obj_t* obj, uint16_t rate);
uint16_t lv_arc_get_angle_start(lv_obj_t* obj);
uint16_t lv_arc_get_angle_end(lv_obj_t* obj);
uint16_t lv_arc_get_bg_angle_start(lv_obj_t* obj);
uint16_t lv_arc_get_bg_angle_end(lv_obj_t* obj);
int16_t lv_arc_get_value(const lv_obj_t* obj);
int16_t lv_arc_get_min_value(const lv_obj_t* obj);
int16_t lv_arc_get_max_value(const lv_obj_t* obj);
lv_arc_mode_t lv_arc_get_mode(const lv_obj_t* obj);
uint16_t lv_arc_get_rotation(const lv_obj_t* obj);
