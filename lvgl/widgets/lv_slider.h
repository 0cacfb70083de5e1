// Slider: a bar with a knob whose value follows the pointer while pressed.
//
// Threads: the toolkit's thread only.
#pragma once

#include "lv_bar.h"

typedef uint8_t lv_slider_mode_t;
enum {
    // The mode values are the bar's own, so lv_slider_set_mode() can hand a mode straight to
    // lv_bar_set_mode() without translating it.
    LV_SLIDER_MODE_NORMAL = LV_BAR_MODE_NORMAL,
    LV_SLIDER_MODE_SYMMETRICAL = LV_BAR_MODE_SYMMETRICAL,
    LV_SLIDER_MODE_RANGE = LV_BAR_MODE_RANGE,
};

// Value, range and mode are handled by the bar calls below; only the knob's area and the drag flag
// are added here.
struct lv_slider_t : lv_bar_t {
    lv_area_t right_knob_area = {0, 0, 0, 0};
    uint8_t dragging = 0;
};

extern const lv_obj_class_t lv_slider_class;

lv_obj_t* lv_slider_create(lv_obj_t* parent);
static inline void lv_slider_set_value(lv_obj_t* obj, int32_t value, lv_anim_enable_t anim)
{
    // The slider is passed on as a bar, which works because lv_slider_t derives from lv_bar_t.
    lv_bar_set_value(obj, value, anim);
}
static inline void lv_slider_set_range(lv_obj_t* obj, int32_t min, int32_t max)
{
    lv_bar_set_range(obj, min, max);
}
static inline void lv_slider_set_mode(lv_obj_t* obj, lv_slider_mode_t mode)
{
    lv_bar_set_mode(obj, mode);
}
static inline int32_t lv_slider_get_value(const lv_obj_t* obj)
{
    return lv_bar_get_value(obj);
}
static inline int32_t lv_slider_get_min_value(const lv_obj_t* obj)
{
    return lv_bar_get_min_value(obj);
}
static inline int32_t lv_slider_get_max_value(const lv_obj_t* obj)
{
    return lv_bar_get_max_value(obj);
}
bool lv_slider_is_dragged(const lv_obj_t* obj);
