// The default theme: a light look with one primary colour, for every
// widget class.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_theme.h"

lv_theme_t* lv_theme_default_init(struct _lv_disp_t* disp, lv_color_t color_primary,
                                  lv_color_t color_secondary, bool dark, const lv_font_t* font);
// The default theme in its default colours, as a display registered after
// lv_init() takes it.
lv_theme_t* _lv_theme_default_for_disp(struct _lv_disp_t* disp);
void _lv_theme_default_deinit(void);
