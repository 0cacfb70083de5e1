// LED: a round light of one colour whose brightness runs from
// LV_LED_BRIGHT_MIN (off) to LV_LED_BRIGHT_MAX (on). It draws its main
// part's rectangle (radius, border, outline, shadow as styled) filled with
// its colour, darkened towards black the lower the brightness.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

#define LV_LED_BRIGHT_MIN 80
#define LV_LED_BRIGHT_MAX 255

struct lv_led_t : lv_obj_t {
    lv_color_t color = {};
    uint8_t bright = LV_LED_BRIGHT_MAX;
};

extern const lv_obj_class_t lv_led_class;

lv_obj_t* lv_led_create(lv_obj_t* parent);
void lv_led_set_color(lv_obj_t* obj, lv_color_t color);
// Held to LV_LED_BRIGHT_MIN .. LV_LED_BRIGHT_MAX.
void lv_led_set_brightness(lv_obj_t* obj, uint8_t bright);
void lv_led_on(lv_obj_t* obj);
void lv_led_off(lv_obj_t* obj);
void lv_led_toggle(lv_obj_t* obj);
uint8_t lv_led_get_brightness(const lv_obj_t* obj);
lv_color_t lv_led_get_color(const lv_obj_t* obj);
