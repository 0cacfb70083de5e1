// Our compact stand-in for the LVGL 8.3 toolkit: the subset the panel uses,
// under LVGL's names, values and record fields.
//
// Threads: everything on one thread (the one that runs lv_timer_handler),
// except lv_tick_inc() and lv_disp_flush_ready().
#pragma once

#define LVGL_VERSION_MAJOR 8
#define LVGL_VERSION_MINOR 3
#define LVGL_VERSION_PATCH 0

#include "lv_anim.h"
#include "lv_arc.h"
#include "lv_bar.h"
#include "lv_btn.h"
#include "lv_canvas.h"
#include "lv_disp.h"
#include "lv_draw.h"
#include "lv_dropdown.h"
#include "lv_event.h"
#include "lv_font.h"
#include "lv_freetype.h"
#include "lv_fs.h"
#include "lv_gif.h"
#include "lv_img.h"
#include "lv_img_buf.h"
#include "lv_img_decoder.h"
#include "lv_imgbtn.h"
#include "lv_indev.h"
#include "lv_init.h"
#include "lv_label.h"
#include "lv_line.h"
#include "lv_log.h"
#include "lv_mem_disp.h"
#include "lv_obj.h"
#include "lv_obj_draw.h"
#include "lv_qrcode.h"
#include "lv_slider.h"
#include "lv_style.h"
#include "lv_switch.h"
#include "lv_symbol_def.h"
#include "lv_theme.h"
#include "lv_timer.h"
#include "lv_txt.h"
#include "lv_types.h"
