// Events: codes, the event record handed to callbacks, and sending.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../misc/lv_types.h"

struct lv_obj_t;
struct _lv_obj_class_t;

typedef enum {
    LV_EVENT_ALL = 0,
    LV_EVENT_PRESSED,
    LV_EVENT_PRESSING,
    LV_EVENT_PRESS_LOST,
    LV_EVENT_SHORT_CLICKED,
    LV_EVENT_LONG_PRESSED,
    LV_EVENT_LONG_PRESSED_REPEAT,
    LV_EVENT_CLICKED,
    LV_EVENT_RELEASED,
    LV_EVENT_SCROLL_BEGIN,
    LV_EVENT_SCROLL_END,
    LV_EVENT_SCROLL,
    LV_EVENT_GESTURE,
    LV_EVENT_KEY,
    LV_EVENT_FOCUSED,
    LV_EVENT_DEFOCUSED,
    LV_EVENT_LEAVE,
    LV_EVENT_HIT_TEST,
    LV_EVENT_COVER_CHECK,
    LV_EVENT_REFR_EXT_DRAW_SIZE,
    LV_EVENT_DRAW_MAIN_BEGIN,
    LV_EVENT_DRAW_MAIN,
    LV_EVENT_DRAW_MAIN_END,
    LV_EVENT_DRAW_POST_BEGIN,
    LV_EVENT_DRAW_POST,
    LV_EVENT_DRAW_POST_END,
    LV_EVENT_DRAW_PART_BEGIN,
    LV_EVENT_DRAW_PART_END,
    LV_EVENT_VALUE_CHANGED,
    LV_EVENT_INSERT,
    LV_EVENT_REFRESH,
    LV_EVENT_READY,
    LV_EVENT_CANCEL,
    LV_EVENT_DELETE,
    LV_EVENT_CHILD_CHANGED,
    LV_EVENT_CHILD_CREATED,
    LV_EVENT_CHILD_DELETED,
    LV_EVENT_SCREEN_UNLOAD_START,
    LV_EVENT_SCREEN_LOAD_START,
    LV_EVENT_SCREEN_LOADED,
    LV_EVENT_SCREEN_UNLOADED,
    LV_EVENT_SIZE_CHANGED,
    LV_EVENT_STYLE_CHANGED,
    LV_EVENT_LAYOUT_CHANGED,
    LV_EVENT_GET_SELF_SIZE,
    _LV_EVENT_LAST,
    LV_EVENT_PREPROCESS = 0x80,
} lv_event_code_t;

typedef struct _lv_event_t {
    struct lv_obj_t* target;
    struct lv_obj_t* current_target;
    lv_event_code_t code;
    void* user_data;
    void* param;
    struct _lv_event_t* prev;
    uint8_t deleted : 1;
    uint8_t stop_processing : 1;
    uint8_t stop_bubbling : 1;
} lv_event_t;

typedef void (*lv_event_cb_t)(lv_event_t* e);

// The answer to LV_EVENT_COVER_CHECK: whether the object draws every pixel
// of area opaque, so that nothing under it needs drawing there.
typedef enum {
    LV_COVER_RES_COVER = 0,
    LV_COVER_RES_NOT_COVER = 1,
    LV_COVER_RES_MASKED = 2,
} lv_cover_res_t;

typedef struct {
    lv_cover_res_t res;
    const lv_area_t* area;
} lv_cover_check_info_t;

typedef struct {
    lv_event_cb_t cb;
    void* user_data;
    lv_event_code_t filter;
} lv_event_dsc_t;

// Runs the class handlers of obj and then its callbacks for the code
// (bubbling to the parents when LV_OBJ_FLAG_EVENT_BUBBLE is set). LV_RES_INV
// when obj was deleted meanwhile.
lv_res_t lv_event_send(struct lv_obj_t* obj, lv_event_code_t event_code, void* param);
// Calls the handler of the base class of class_p (used inside class handlers).
lv_res_t lv_obj_event_base(const struct _lv_obj_class_t* class_p, lv_event_t* e);

lv_event_dsc_t* lv_obj_add_event_cb(struct lv_obj_t* obj, lv_event_cb_t event_cb, lv_event_code_t filter,
                                    void* user_data);
bool lv_obj_remove_event_cb(struct lv_obj_t* obj, lv_event_cb_t event_cb);
bool lv_obj_remove_event_cb_with_user_data(struct lv_obj_t* obj, lv_event_cb_t event_cb,
                                           const void* user_data);
bool lv_obj_remove_event_dsc(struct lv_obj_t* obj, lv_event_dsc_t* event_dsc);
void* lv_obj_get_event_user_data(struct lv_obj_t* obj, lv_event_cb_t event_cb);

struct lv_obj_t* lv_event_get_target(lv_event_t* e);
struct lv_obj_t* lv_event_get_current_target(lv_event_t* e);
lv_event_code_t lv_event_get_code(lv_event_t* e);
void* lv_event_get_param(lv_event_t* e);
void* lv_event_get_user_data(lv_event_t* e);
void lv_event_stop_bubbling(lv_event_t* e);
void lv_event_stop_processing(lv_event_t* e);
struct _lv_draw_ctx_t* lv_event_get_draw_ctx(lv_event_t* e);
struct _lv_indev_t* lv_event_get_indev(lv_event_t* e);
lv_point_t* lv_event_get_self_size_info(lv_event_t* e);
lv_coord_t* lv_event_get_ext_draw_size(lv_event_t* e);
lv_cover_check_info_t* lv_event_get_cover_check_info(lv_event_t* e);
void lv_event_set_ext_draw_size(lv_event_t* e, lv_coord_t size);

// Marks running events of a deleted object so that their senders stop.
void _lv_event_mark_deleted(struct lv_obj_t* obj);
