// g_lv_style: the 400 shared styles that button layouts name by number
// ("up_style_id", "dn_style_id", "chk_style_id", "dis_style_id"). Entries
// the table does not fill stay empty styles.
//
// Threads: qv_style_init runs once on the start-up thread that initialises
// the toolkit, before any layout loads; afterwards the table is only read,
// on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "lvgl/lvgl.h"

constexpr int k_qv_style_count = 400;

extern lv_style_t g_lv_style[k_qv_style_count];

void qv_style_init();
void qv_style_deinit();

// Radius, background opacity (low 8 bits), colour and gradient colour
// (RRGGBB), vertical gradient, no shadow.
void setstylerbase(uint16_t id, uint16_t radius, uint16_t opa, uint32_t color, uint32_t grad_color);
// Border opacity (low 8 bits), width and colour (RRGGBB).
void setstylerborder(uint16_t id, uint16_t opa, uint16_t wide, uint32_t color);

// The shared style of a layout's style id; null, with a log line naming
// the widget, for an id outside 0..399.
lv_style_t* qv_style_of(long id, const std::string& who);
