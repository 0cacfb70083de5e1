// Button: a plain clickable object sized to its content, styled by the theme.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

struct lv_btn_t : lv_obj_t {
};

extern const lv_obj_class_t lv_btn_class;

lv_obj_t* lv_btn_create(lv_obj_t* parent);
