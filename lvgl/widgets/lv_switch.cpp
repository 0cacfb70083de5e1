// Switch widget.
//
// Threads: the toolkit's thread only.
#include "lv_switch.h"

#include "../core/lv_disp.h"
#include "../core/lv_obj_draw.h"

static void switch_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    // Lets the base object's event handling toggle LV_STATE_CHECKED on a click, so this class
    // needs no toggle code of its own.
    lv_obj_add_flag(obj, LV_OBJ_FLAG_CHECKABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
}

static void switch_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* switch_alloc()
{
    return new lv_switch_t;
}

// The toolkit's default size: 52 x 30 at 130 dpi.
const lv_obj_class_t lv_switch_class = {
    &lv_obj_class,         switch_constructor,    nullptr, nullptr, switch_event,
    (4 * LV_DPI_DEF) / 10, (4 * LV_DPI_DEF) / 17, 0,       0,       sizeof(lv_switch_t),
    switch_alloc,
};

lv_obj_t* lv_switch_create(lv_obj_t* parent)
{
    // This call only creates the object; switch_constructor() runs in the init call that follows.
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_switch_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void draw(lv_obj_t* obj, lv_event_t* e)
{
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    lv_area_t ind = obj->coords;
    _lv_obj_pad_in(obj, LV_PART_MAIN, &ind);
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_INDICATOR, &d);
    lv_draw_rect(ctx, &d, &ind);
    lv_coord_t h = lv_obj_get_height(obj), w = lv_obj_get_width(obj);
    // At the default 52 x 30 the knob is a 30 pixel square, and a checked switch moves it right by
    // 52 - 30 = 22, to columns x1 + 22 to x1 + 51. Areas include both ends, hence the - 1 below.
    lv_coord_t x = lv_obj_has_state(obj, LV_STATE_CHECKED) ? (lv_coord_t)(w - h) : 0;
    lv_area_t k = {(lv_coord_t)(obj->coords.x1 + x), obj->coords.y1, (lv_coord_t)(obj->coords.x1 + x + h - 1),
                   obj->coords.y2};
    _lv_obj_pad_out(obj, LV_PART_KNOB, &k);
    // Reset so that no indicator setting carries over into the knob's descriptor.
    lv_draw_rect_dsc_init(&d);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_KNOB, &d);
    lv_draw_rect(ctx, &d, &k);
}

static void switch_event(const lv_obj_class_t*, lv_event_t* e)
{
    // The base class goes first; a result other than LV_RES_OK ends the handling, since the object
    // may have been deleted.
    if (lv_obj_event_base(&lv_switch_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    if (lv_event_get_code(e) == LV_EVENT_DRAW_MAIN)
        draw(obj, e);
    else if (lv_event_get_code(e) == LV_EVENT_REFR_EXT_DRAW_SIZE)
        lv_event_set_ext_draw_size(e,
                                   (lv_coord_t)LV_MAX(0, lv_obj_get_style_pad_left(obj, LV_PART_KNOB)) + 2);
}
