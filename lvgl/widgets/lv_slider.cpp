// Slider widget.
//
// Threads: the toolkit's thread only.
#include "lv_slider.h"

#include "../core/lv_indev.h"
#include "../core/lv_obj_draw.h"

// Adds a draggable knob to the bar widget. The slider turns the pointer's position into a value
// within the bar's range, stores it through lv_bar_set_value and sends LV_EVENT_VALUE_CHANGED when
// it differs. The base handler runs first for each event, and the knob is then drawn over the bar
// at one end of the indicator area. The longer side sets the direction for both dragging and
// drawing, a square counting as horizontal.
static void slider_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void slider_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* slider_alloc()
{
    return new lv_slider_t;
}

const lv_obj_class_t lv_slider_class = {
    &lv_bar_class,       slider_constructor, nullptr, nullptr, slider_event, 0, 0, 0, 0,
    sizeof(lv_slider_t), slider_alloc,
};

lv_obj_t* lv_slider_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_slider_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void slider_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    // Without this, dragging the knob could scroll a parent along with it.
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN);
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    // At 130 dpi the touch area grows by 13 pixels, so a thin bar is easier to hit.
    lv_obj_set_ext_click_area(obj, LV_DPI_DEF / 10);
}

bool lv_slider_is_dragged(const lv_obj_t* obj)
{
    return ((const lv_slider_t*)obj)->dragging;
}

static void knob_area(lv_slider_t* s, lv_area_t* k)
{
    bool hor = lv_obj_get_width(s) >= lv_obj_get_height(s);
    lv_coord_t size = hor ? lv_obj_get_height(s) : lv_obj_get_width(s);
    const lv_area_t& ia = s->indic_area;
    if (hor) {
        // Centred on the indicator's right end: cx 100 and a size of 20 cover 90 to 109 before the
        // knob's padding is applied.
        lv_coord_t cx = ia.x2;
        *k = {(lv_coord_t)(cx - size / 2), s->coords.y1, (lv_coord_t)(cx - size / 2 + size - 1),
              s->coords.y2};
    } else {
        lv_coord_t cy = ia.y1;
        *k = {s->coords.x1, (lv_coord_t)(cy - size / 2), s->coords.x2,
              (lv_coord_t)(cy - size / 2 + size - 1)};
    }
    _lv_obj_pad_out(s, LV_PART_KNOB, k);
}

static void drag(lv_obj_t* obj, lv_event_t* e)
{
    auto* s = (lv_slider_t*)obj;
    lv_indev_t* indev = lv_event_get_indev(e);
    if (!indev)
        return;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    lv_area_t a;
    lv_obj_get_content_coords(obj, &a);
    bool hor = lv_obj_get_width(obj) >= lv_obj_get_height(obj);
    int32_t range = s->max_value - s->min_value;
    int32_t v;
    if (hor) {
        int32_t w = LV_MAX(1, lv_area_get_width(&a));
        // Multiplied in 64 bits, since pixels times a large range can overflow 32. In a width of
        // 200 with a range of 0 to 100, 50 pixels in gives 25.
        v = s->min_value + (int32_t)((int64_t)(p.x - a.x1) * range / w);
    } else {
        int32_t h = LV_MAX(1, lv_area_get_height(&a));
        // Counted up from the bottom edge, so larger values lie higher.
        v = s->min_value + (int32_t)((int64_t)(a.y2 - p.y) * range / h);
    }
    // The pointer may leave the slider during a drag; the value then stops at the nearer end.
    v = LV_CLAMP(s->min_value, v, s->max_value);
    if (v != s->cur_value) {
        // Set before the event is sent, so a handler can read the new value from the object.
        lv_bar_set_value(obj, v, LV_ANIM_OFF);
        lv_event_send(obj, LV_EVENT_VALUE_CHANGED, nullptr);
    }
}

static void slider_event(const lv_obj_class_t*, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_slider_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    auto* s = (lv_slider_t*)obj;
    switch (lv_event_get_code(e)) {
    case LV_EVENT_PRESSED:
        s->dragging = 1;
        drag(obj, e);
        break;
    case LV_EVENT_PRESSING:
        if (s->dragging)
            drag(obj, e);
        break;
    case LV_EVENT_RELEASED:
    case LV_EVENT_PRESS_LOST: s->dragging = 0; break;
    case LV_EVENT_REFR_EXT_DRAW_SIZE: {
        lv_coord_t pad = (lv_coord_t)LV_MAX(
            LV_MAX(lv_obj_get_style_pad_left(obj, LV_PART_KNOB), lv_obj_get_style_pad_top(obj, LV_PART_KNOB)),
            0);
        lv_coord_t size = (lv_coord_t)LV_MIN(lv_obj_get_width(obj), lv_obj_get_height(obj));
        // Room for the knob to overhang the ends: a short side of 20 and a padding of 4 give 10 +
        // 4 + 2 = 16, plus what the knob's own style needs.
        lv_event_set_ext_draw_size(
            e, (lv_coord_t)(size / 2 + pad + 2 + lv_obj_calculate_ext_draw_size(obj, LV_PART_KNOB)));
        break;
    }
    // The knob's size follows the shorter side, so the margin must be worked out again.
    case LV_EVENT_SIZE_CHANGED: lv_obj_refresh_ext_draw_size(obj); break;
    case LV_EVENT_DRAW_MAIN: {
        lv_area_t k;
        knob_area(s, &k);
        s->right_knob_area = k;
        lv_draw_rect_dsc_t d;
        lv_draw_rect_dsc_init(&d);
        lv_obj_init_draw_rect_dsc(obj, LV_PART_KNOB, &d);
        lv_draw_rect(lv_event_get_draw_ctx(e), &d, &k);
        break;
    }
    default: break;
    }
}
