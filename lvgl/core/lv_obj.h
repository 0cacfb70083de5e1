// Core objects: the object record, classes, creation and deletion, the
// object tree, flags and states.
//
// Threads: the toolkit's thread only.
#pragma once

#include <memory>
#include <vector>

#include "../misc/lv_style.h"
#include "../misc/lv_types.h"
#include "lv_event.h"

struct _lv_disp_t;

typedef uint32_t lv_obj_flag_t;
enum {
    LV_OBJ_FLAG_HIDDEN = (1L << 0),
    LV_OBJ_FLAG_CLICKABLE = (1L << 1),
    LV_OBJ_FLAG_CLICK_FOCUSABLE = (1L << 2),
    LV_OBJ_FLAG_CHECKABLE = (1L << 3),
    LV_OBJ_FLAG_SCROLLABLE = (1L << 4),
    LV_OBJ_FLAG_SCROLL_ELASTIC = (1L << 5),
    LV_OBJ_FLAG_SCROLL_MOMENTUM = (1L << 6),
    LV_OBJ_FLAG_SCROLL_ONE = (1L << 7),
    LV_OBJ_FLAG_SCROLL_CHAIN_HOR = (1L << 8),
    LV_OBJ_FLAG_SCROLL_CHAIN_VER = (1L << 9),
    LV_OBJ_FLAG_SCROLL_CHAIN = (LV_OBJ_FLAG_SCROLL_CHAIN_HOR | LV_OBJ_FLAG_SCROLL_CHAIN_VER),
    LV_OBJ_FLAG_SCROLL_ON_FOCUS = (1L << 10),
    LV_OBJ_FLAG_SCROLL_WITH_ARROW = (1L << 11),
    LV_OBJ_FLAG_SNAPPABLE = (1L << 12),
    LV_OBJ_FLAG_PRESS_LOCK = (1L << 13),
    LV_OBJ_FLAG_EVENT_BUBBLE = (1L << 14),
    LV_OBJ_FLAG_GESTURE_BUBBLE = (1L << 15),
    LV_OBJ_FLAG_ADV_HITTEST = (1L << 16),
    LV_OBJ_FLAG_IGNORE_LAYOUT = (1L << 17),
    LV_OBJ_FLAG_FLOATING = (1L << 18),
    LV_OBJ_FLAG_OVERFLOW_VISIBLE = (1L << 19),
    LV_OBJ_FLAG_LAYOUT_1 = (1L << 23),
    LV_OBJ_FLAG_LAYOUT_2 = (1L << 24),
    LV_OBJ_FLAG_WIDGET_1 = (1L << 25),
    LV_OBJ_FLAG_WIDGET_2 = (1L << 26),
    LV_OBJ_FLAG_USER_1 = (1L << 27),
    LV_OBJ_FLAG_USER_2 = (1L << 28),
    LV_OBJ_FLAG_USER_3 = (1L << 29),
    LV_OBJ_FLAG_USER_4 = (1L << 30),
};

typedef uint8_t lv_scrollbar_mode_t;
enum { LV_SCROLLBAR_MODE_OFF, LV_SCROLLBAR_MODE_ON, LV_SCROLLBAR_MODE_ACTIVE, LV_SCROLLBAR_MODE_AUTO };

typedef struct _lv_obj_class_t {
    const struct _lv_obj_class_t* base_class;
    void (*constructor_cb)(const struct _lv_obj_class_t* class_p, struct lv_obj_t* obj);
    void (*destructor_cb)(const struct _lv_obj_class_t* class_p, struct lv_obj_t* obj);
    void* user_data;
    void (*event_cb)(const struct _lv_obj_class_t* class_p, lv_event_t* e);
    lv_coord_t width_def;
    lv_coord_t height_def;
    uint8_t editable : 2;
    uint8_t group_def : 2;
    uint32_t instance_size;
    // Allocates the record of the class (the stand-in's own field).
    struct lv_obj_t* (*alloc_cb)(void);
} lv_obj_class_t;

typedef struct {
    lv_style_t* style;
    uint32_t selector : 24;
    uint32_t is_local : 1;
    uint32_t is_trans : 1;
} _lv_obj_style_t;

struct lv_obj_t {
    virtual ~lv_obj_t() = default;
    const lv_obj_class_t* class_p = nullptr;
    lv_obj_t* parent = nullptr;
    std::vector<lv_obj_t*> children;
    std::vector<_lv_obj_style_t> styles;
    std::vector<std::unique_ptr<lv_event_dsc_t>> event_dsc;  // stable addresses
    lv_area_t coords = {0, 0, 0, 0};
    void* user_data = nullptr;
    uint32_t flags = 0;
    lv_state_t state = LV_STATE_DEFAULT;
    // Geometry as set: position relative to the parent's content area and
    // its alignment, and sizes (plain, LV_PCT or LV_SIZE_CONTENT).
    lv_coord_t x_set = 0;
    lv_coord_t y_set = 0;
    lv_coord_t w_set = 0;
    lv_coord_t h_set = 0;
    lv_align_t align = LV_ALIGN_DEFAULT;
    lv_coord_t scroll_x = 0;
    lv_coord_t scroll_y = 0;
    lv_coord_t ext_click_pad = 0;
    lv_coord_t ext_draw_size = 0;
    lv_scrollbar_mode_t scrollbar_mode = LV_SCROLLBAR_MODE_AUTO;
    uint8_t being_deleted = 0;
    uint8_t layout_busy = 0;            // one of the values below
    uint32_t layout_stamp = 0;          // screens: the changes their last whole walk saw
    struct _lv_disp_t* disp = nullptr;  // screens and layers only
};
typedef struct lv_obj_t lv_obj_t;

// layout_busy: its subtree being walked, or the object being built (its
// geometry is computed once it is built).
enum { LV_OBJ_LAYOUT_WALKING = 1, LV_OBJ_LAYOUT_BUILDING = 2 };

extern const lv_obj_class_t lv_obj_class;

// Creation (parent NULL: a new screen of the default display) and deletion
// of an object with all its descendants.
lv_obj_t* lv_obj_create(lv_obj_t* parent);
void lv_obj_del(lv_obj_t* obj);
void lv_obj_clean(lv_obj_t* obj);
void lv_obj_del_async(lv_obj_t* obj);
bool lv_obj_is_valid(const lv_obj_t* obj);
bool lv_obj_check_type(const lv_obj_t* obj, const lv_obj_class_t* class_p);
bool lv_obj_has_class(const lv_obj_t* obj, const lv_obj_class_t* class_p);
const lv_obj_class_t* lv_obj_get_class(const lv_obj_t* obj);

lv_obj_t* lv_obj_class_create_obj(const lv_obj_class_t* class_p, lv_obj_t* parent);
void lv_obj_class_init_obj(lv_obj_t* obj);

// Tree
void lv_obj_set_parent(lv_obj_t* obj, lv_obj_t* parent);
lv_obj_t* lv_obj_get_parent(const lv_obj_t* obj);
lv_obj_t* lv_obj_get_screen(const lv_obj_t* obj);
struct _lv_disp_t* lv_obj_get_disp(const lv_obj_t* obj);
lv_obj_t* lv_obj_get_child(const lv_obj_t* obj, int32_t id);
uint32_t lv_obj_get_child_cnt(const lv_obj_t* obj);
uint32_t lv_obj_get_index(const lv_obj_t* obj);
void lv_obj_move_to_index(lv_obj_t* obj, int32_t index);
void lv_obj_move_foreground(lv_obj_t* obj);
void lv_obj_move_background(lv_obj_t* obj);

// Flags and states
void lv_obj_add_flag(lv_obj_t* obj, lv_obj_flag_t f);
void lv_obj_clear_flag(lv_obj_t* obj, lv_obj_flag_t f);
bool lv_obj_has_flag(const lv_obj_t* obj, lv_obj_flag_t f);
bool lv_obj_has_flag_any(const lv_obj_t* obj, lv_obj_flag_t f);
void lv_obj_add_state(lv_obj_t* obj, lv_state_t state);
void lv_obj_clear_state(lv_obj_t* obj, lv_state_t state);
lv_state_t lv_obj_get_state(const lv_obj_t* obj);
bool lv_obj_has_state(const lv_obj_t* obj, lv_state_t state);

static inline void lv_obj_set_user_data(lv_obj_t* obj, void* user_data)
{
    obj->user_data = user_data;
}
static inline void* lv_obj_get_user_data(lv_obj_t* obj)
{
    return obj->user_data;
}

// Hit test: clickable, enabled and the point within the (extended) area.
bool lv_obj_hit_test(lv_obj_t* obj, const lv_point_t* point);
void lv_obj_set_ext_click_area(lv_obj_t* obj, lv_coord_t size);

// Calls fn on obj and every descendant (parents first).
void _lv_obj_tree_walk(lv_obj_t* obj, void (*fn)(lv_obj_t*, void*), void* user_data);

#include "lv_obj_pos.h"
#include "lv_obj_style.h"
