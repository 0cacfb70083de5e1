// Label: a text (copied, or kept static by the caller) with a long mode,
// recolour commands, wrapping at the label's width. In the SCROLL modes a
// text wider than the label slides back and forth (SCROLL) or round
// (SCROLL_CIRCULAR) at the main part's anim_speed (pixels a second).
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

typedef uint8_t lv_label_long_mode_t;
enum {
    LV_LABEL_LONG_WRAP,
    LV_LABEL_LONG_DOT,
    LV_LABEL_LONG_SCROLL,
    LV_LABEL_LONG_SCROLL_CIRCULAR,
    LV_LABEL_LONG_CLIP,
};

#define LV_LABEL_DOT_NUM 3
#define LV_LABEL_POS_LAST 0xFFFF
#define LV_LABEL_SCROLL_DELAY 300
#define LV_LABEL_WAIT_CHAR_COUNT 3

struct lv_label_t : lv_obj_t {
    char* text = nullptr;
    lv_label_long_mode_t long_mode = LV_LABEL_LONG_WRAP;
    uint8_t static_txt = 0;
    uint8_t recolor = 0;
    lv_point_t offset = {0, 0};  // scroll position of the SCROLL modes
};

extern const lv_obj_class_t lv_label_class;

lv_obj_t* lv_label_create(lv_obj_t* parent);
void lv_label_set_text(lv_obj_t* obj, const char* text);
void lv_label_set_text_fmt(lv_obj_t* obj, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void lv_label_set_text_static(lv_obj_t* obj, const char* text);
void lv_label_set_long_mode(lv_obj_t* obj, lv_label_long_mode_t long_mode);
void lv_label_set_recolor(lv_obj_t* obj, bool en);
char* lv_label_get_text(const lv_obj_t* obj);
lv_label_long_mode_t lv_label_get_long_mode(const lv_obj_t* obj);
bool lv_label_get_recolor(const lv_obj_t* obj);
