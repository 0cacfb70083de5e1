// Styles on objects: added and local styles, their resolution by part and
// state, and the typed getters and local setters of every property.
//
// Resolution: a style applies when its part matches and its state bits are a
// subset of the object's state; the style with the highest state value wins,
// on equal states local styles beat added ones and later-added beat earlier.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../misc/lv_style.h"

struct lv_obj_t;

#define LV_STYLE_PROP_ANY 0xFFFF

void lv_obj_add_style(struct lv_obj_t* obj, lv_style_t* style, lv_style_selector_t selector);
void lv_obj_remove_style(struct lv_obj_t* obj, lv_style_t* style, lv_style_selector_t selector);
static inline void lv_obj_remove_style_all(struct lv_obj_t* obj)
{
    lv_obj_remove_style(obj, NULL, LV_PART_ANY | LV_STATE_ANY);
}
// Tells every object that uses style (NULL: all objects) that it changed.
void lv_obj_report_style_change(lv_style_t* style);
void lv_obj_refresh_style(struct lv_obj_t* obj, lv_style_selector_t selector, lv_style_prop_t prop);
void lv_obj_set_local_style_prop(struct lv_obj_t* obj, lv_style_prop_t prop, lv_style_value_t value,
                                 lv_style_selector_t selector);
bool lv_obj_remove_local_style_prop(struct lv_obj_t* obj, lv_style_prop_t prop, lv_style_selector_t selector);
lv_style_value_t lv_obj_get_style_prop(const struct lv_obj_t* obj, lv_part_t part, lv_style_prop_t prop);

static inline lv_state_t lv_obj_style_get_selector_state(lv_style_selector_t selector)
{
    return (lv_state_t)(selector & 0xFFFF);
}
static inline lv_part_t lv_obj_style_get_selector_part(lv_style_selector_t selector)
{
    return selector & 0xFF0000;
}

#define LV_OBJ_STYLE_ACCESS_(NAME, name, type, member)                                                       \
    static inline type lv_obj_get_style_##name(const struct lv_obj_t* obj, uint32_t part)                    \
    {                                                                                                        \
        lv_style_value_t v = lv_obj_get_style_prop(obj, part, LV_STYLE_##NAME);                              \
        return (type)v.member;                                                                               \
    }                                                                                                        \
    static inline void lv_obj_set_style_##name(struct lv_obj_t* obj, type value,                             \
                                               lv_style_selector_t selector)                                 \
    {                                                                                                        \
        lv_style_value_t v;                                                                                  \
        v.member = value;                                                                                    \
        lv_obj_set_local_style_prop(obj, LV_STYLE_##NAME, v, selector);                                      \
    }
LV_STYLE_PROP_LIST(LV_OBJ_STYLE_ACCESS_)
#undef LV_OBJ_STYLE_ACCESS_

static inline void lv_obj_set_style_pad_all(struct lv_obj_t* obj, lv_coord_t value,
                                            lv_style_selector_t selector)
{
    lv_obj_set_style_pad_left(obj, value, selector);
    lv_obj_set_style_pad_right(obj, value, selector);
    lv_obj_set_style_pad_top(obj, value, selector);
    lv_obj_set_style_pad_bottom(obj, value, selector);
}
static inline void lv_obj_set_style_pad_hor(struct lv_obj_t* obj, lv_coord_t value,
                                            lv_style_selector_t selector)
{
    lv_obj_set_style_pad_left(obj, value, selector);
    lv_obj_set_style_pad_right(obj, value, selector);
}
static inline void lv_obj_set_style_pad_ver(struct lv_obj_t* obj, lv_coord_t value,
                                            lv_style_selector_t selector)
{
    lv_obj_set_style_pad_top(obj, value, selector);
    lv_obj_set_style_pad_bottom(obj, value, selector);
}
// Opacity of a part scaled by the object's opacity.
lv_opa_t lv_obj_get_style_opa_recursive(const struct lv_obj_t* obj, lv_part_t part);
