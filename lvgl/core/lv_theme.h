// The default theme: the look a new object of each widget class gets.
//
// Threads: the toolkit's thread only.
#pragma once

#include "lv_obj.h"

typedef struct _lv_theme_t {
    void (*apply_cb)(struct _lv_theme_t*, lv_obj_t*);
    struct _lv_theme_t* parent;
    void* user_data;
    struct _lv_disp_t* disp;
    lv_color_t color_primary;
    lv_color_t color_secondary;
    const lv_font_t* font_small;
    const lv_font_t* font_normal;
    const lv_font_t* font_large;
    uint32_t flags;
} lv_theme_t;

lv_theme_t* lv_theme_default_init(struct _lv_disp_t* disp, lv_color_t color_primary,
                                  lv_color_t color_secondary, bool dark, const lv_font_t* font);
lv_theme_t* lv_theme_get_from_obj(lv_obj_t* obj);
void lv_theme_apply(lv_obj_t* obj);
void _lv_theme_default_deinit(void);
