// Our compact stand-in for the LVGL 8.3 toolkit: the subset the panel uses,
// under LVGL's names, values and record fields.
//
// Threads: everything on one thread (the one that runs lv_timer_handler),
// except lv_tick_inc() and lv_disp_flush_ready().
#pragma once

#define LVGL_VERSION_MAJOR 8
#define LVGL_VERSION_MINOR 3
#define LVGL_VERSION_PATCH 0

#include "core/lv_disp.h"
#include "core/lv_event.h"
#include "core/lv_indev.h"
#include "core/lv_mem_disp.h"
#include "core/lv_obj.h"
#include "core/lv_obj_draw.h"
#include "core/lv_theme.h"
#include "draw/lv_draw.h"
#include "draw/lv_img_buf.h"
#include "draw/lv_img_decoder.h"
#include "font/lv_font.h"
#include "font/lv_symbol_def.h"
#include "libs/lv_freetype.h"
#include "libs/lv_gif.h"
#include "libs/lv_qrcode.h"
#include "lv_init.h"
#include "misc/lv_anim.h"
#include "misc/lv_bidi.h"
#include "misc/lv_fs.h"
#include "misc/lv_log.h"
#include "misc/lv_style.h"
#include "misc/lv_timer.h"
#include "misc/lv_txt.h"
#include "misc/lv_types.h"
#include "themes/lv_theme_default.h"
#include "widgets/lv_arc.h"
#include "widgets/lv_bar.h"
#include "widgets/lv_btn.h"
#include "widgets/lv_calendar.h"
#include "widgets/lv_canvas.h"
#include "widgets/lv_dropdown.h"
#include "widgets/lv_img.h"
#include "widgets/lv_imgbtn.h"
#include "widgets/lv_label.h"
#include "widgets/lv_led.h"
#include "widgets/lv_line.h"
#include "widgets/lv_roller.h"
#include "widgets/lv_slider.h"
#include "widgets/lv_switch.h"
