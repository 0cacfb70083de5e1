// Dropdown: a button showing the selected option (or a fixed text) that
// opens a list of options on its screen; choosing one closes the list and
// sends LV_EVENT_VALUE_CHANGED. The open list scrolls by dragging.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../core/lv_obj.h"

#define LV_DROPDOWN_POS_LAST 0xFFFF

struct lv_dropdown_t : lv_obj_t {
    lv_obj_t* list = nullptr;
    const char* text = nullptr;  // kept by the caller
    const void* symbol = nullptr;
    char* options = nullptr;
    uint16_t option_cnt = 0;
    uint16_t sel_opt_id = 0;
    uint16_t sel_opt_id_orig = 0;
    uint16_t pr_opt_id = LV_DROPDOWN_POS_LAST;
    lv_dir_t dir = LV_DIR_BOTTOM;
    uint8_t static_txt = 0;
    uint8_t selected_highlight = 1;
};

struct lv_dropdown_list_t : lv_obj_t {
    lv_obj_t* dropdown = nullptr;
};

extern const lv_obj_class_t lv_dropdown_class;
extern const lv_obj_class_t lv_dropdownlist_class;

lv_obj_t* lv_dropdown_create(lv_obj_t* parent);
void lv_dropdown_set_text(lv_obj_t* obj, const char* txt);
void lv_dropdown_set_options(lv_obj_t* obj, const char* options);
void lv_dropdown_set_options_static(lv_obj_t* obj, const char* options);
void lv_dropdown_add_option(lv_obj_t* obj, const char* option, uint32_t pos);
void lv_dropdown_clear_options(lv_obj_t* obj);
void lv_dropdown_set_selected(lv_obj_t* obj, uint16_t sel_opt);
void lv_dropdown_set_dir(lv_obj_t* obj, lv_dir_t dir);
void lv_dropdown_set_symbol(lv_obj_t* obj, const void* symbol);
void lv_dropdown_set_selected_highlight(lv_obj_t* obj, bool en);
lv_obj_t* lv_dropdown_get_list(lv_obj_t* obj);
const char* lv_dropdown_get_text(lv_obj_t* obj);
const char* lv_dropdown_get_options(const lv_obj_t* obj);
uint16_t lv_dropdown_get_selected(const lv_obj_t* obj);
uint16_t lv_dropdown_get_option_cnt(const lv_obj_t* obj);
void lv_dropdown_get_selected_str(const lv_obj_t* obj, char* buf, uint32_t buf_size);
int32_t lv_dropdown_get_option_index(lv_obj_t* obj, const char* option);
const char* lv_dropdown_get_symbol(lv_obj_t* obj);
bool lv_dropdown_get_selected_highlight(lv_obj_t* obj);
lv_dir_t lv_dropdown_get_dir(const lv_obj_t* obj);
void lv_dropdown_open(lv_obj_t* dropdown_obj);
void lv_dropdown_close(lv_obj_t* obj);
bool lv_dropdown_is_open(lv_obj_t* obj);
