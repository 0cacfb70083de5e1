// Themes: the look a new object gets, applied when it is created. The
// themes themselves live above the widgets they style (lvgl/themes/); a
// display takes, when registered, the theme of the initialiser lv_init()
// sets here.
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

lv_theme_t* lv_theme_get_from_obj(lv_obj_t* obj);
void lv_theme_apply(lv_obj_t* obj);

// The theme of a display being registered: cb(disp), or none when unset.
typedef lv_theme_t* (*lv_theme_disp_init_cb_t)(struct _lv_disp_t* disp);
void _lv_theme_set_disp_init_cb(lv_theme_disp_init_cb_t cb);
lv_theme_t* _lv_theme_init_for_disp(struct _lv_disp_t* disp);
