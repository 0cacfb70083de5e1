// Switch: a checkable object (a click toggles LV_STATE_CHECKED and sends
// LV_EVENT_VALUE_CHANGED) drawn as a track with a knob.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

struct lv_switch_t : lv_obj_t {
    int32_t anim_state = -1;
};

extern const lv_obj_class_t lv_switch_class;

lv_obj_t* lv_switch_create(lv_obj_t* parent);
