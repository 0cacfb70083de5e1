// Roller: a column of options, one a line, rolled by dragging; the option
// in the middle band is the selected one, drawn in the SELECTED part's
// look (its background and text font and colour). A tap on another line
// rolls it into the band. A change by the user sends LV_EVENT_VALUE_CHANGED
// once the roll stands; lv_roller_set_selected sends nothing. In the
// infinite mode the options follow each other round and round.
//
// The line pitch is the main part's font height plus its text line space.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

typedef uint8_t lv_roller_mode_t;
enum { LV_ROLLER_MODE_NORMAL, LV_ROLLER_MODE_INFINITE };

struct lv_roller_t : lv_obj_t {
    char* options = nullptr;
    uint16_t option_cnt = 0;
    uint16_t sel_opt_id = 0;
    lv_roller_mode_t mode = LV_ROLLER_MODE_NORMAL;
    int32_t ofs = 0;   // the lines drawn this many pixels lower than at rest
    int32_t drag = 0;  // pointer travel of the present press
    uint8_t moved = 0;
};

extern const lv_obj_class_t lv_roller_class;

lv_obj_t* lv_roller_create(lv_obj_t* parent);
// Options separated by '\n' (copied); the first one selected.
void lv_roller_set_options(lv_obj_t* obj, const char* options, lv_roller_mode_t mode);
// Beyond the last option: the last. Animated over the main part's
// anim_time on request.
void lv_roller_set_selected(lv_obj_t* obj, uint16_t sel_opt, lv_anim_enable_t anim);
// The height that shows row_cnt lines.
void lv_roller_set_visible_row_count(lv_obj_t* obj, uint8_t row_cnt);
uint16_t lv_roller_get_selected(const lv_obj_t* obj);
void lv_roller_get_selected_str(const lv_obj_t* obj, char* buf, uint32_t buf_size);
const char* lv_roller_get_options(const lv_obj_t* obj);
uint16_t lv_roller_get_option_cnt(const lv_obj_t* obj);
