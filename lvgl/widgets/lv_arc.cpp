// Arc widget.
//
// Threads: the toolkit's thread only.
#include "lv_arc.h"

#include <cmath>

#include "../core/lv_indev.h"
#include "../core/lv_obj_draw.h"

// Draws a ring-shaped gauge and turns presses on it into values. The setters keep the background
// angles, range and mode in lv_arc_t, and lv_arc_set_value() derives the indicator's angles from
// them, so a change of background, range or mode runs through it again. Angles are stored without
// the rotation, which draw() adds and drag() takes off. Events enter through arc_event(): a press
// goes to drag(), which finds the value under the pointer, stores it with lv_arc_set_value() and
// reports the change.
static void arc_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_add_flag(obj, LV_OBJ_FLAG_CLICKABLE);
    // A drag along the ring has to stay with the arc; with these flags set it could be taken as a
    // scroll of the arc or passed on to a scrollable parent.
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN | LV_OBJ_FLAG_SCROLLABLE);
    // Presses a little outside the ring count too. drag() allows the same distance on the inner
    // side.
    lv_obj_set_ext_click_area(obj, LV_DPI_DEF / 10);
}

static void arc_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* arc_alloc()
{
    return new lv_arc_t;
}

// The destructor slot is empty: the arc holds plain numbers and has nothing of its own to free.
const lv_obj_class_t lv_arc_class = {
    &lv_obj_class,    arc_constructor, nullptr, nullptr, arc_event, LV_DPI_DEF, LV_DPI_DEF, 0, 0,
    sizeof(lv_arc_t), arc_alloc,
};

lv_obj_t* lv_arc_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_arc_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static uint16_t norm(int32_t a)
{
    // The remainder keeps the sign of a, so negative angles need one more turn: -30 becomes 330,
    // and 725 becomes 5.
    a %= 360;
    return (uint16_t)(a < 0 ? a + 360 : a);
}

// An end angle after start: a whole turn or more stays a full circle.
static uint16_t norm_end(uint16_t start, int32_t end)
{
    // With start 135, an end of 495 is kept as 495, since reducing it to 135 would make a full
    // circle look like an empty arc. An end of 405 is less than a turn away and becomes 45.
    return end - start >= 360 ? (uint16_t)(start + 360) : norm(end);
}

void lv_arc_set_start_angle(lv_obj_t* obj, uint16_t start)
{
    ((lv_arc_t*)obj)->indic_angle_start = norm(start);
    lv_obj_invalidate(obj);
}

void lv_arc_set_end_angle(lv_obj_t* obj, uint16_t end)
{
    auto* arc = (lv_arc_t*)obj;
    // The end is judged against the start stored at this moment, so a new start has to be set
    // first.
    arc->indic_angle_end = norm_end(arc->indic_angle_start, end);
    lv_obj_invalidate(obj);
}

void lv_arc_set_angles(lv_obj_t* obj, uint16_t start, uint16_t end)
{
    // Start before end, because the end setter measures the turn from the stored start.
    lv_arc_set_start_angle(obj, start);
    lv_arc_set_end_angle(obj, end);
}

void lv_arc_set_bg_start_angle(lv_obj_t* obj, uint16_t start)
{
    ((lv_arc_t*)obj)->bg_angle_start = norm(start);
    // The indicator lies within the background arc, so it is worked out again from the value. This
    // replaces indicator angles that were set directly.
    lv_arc_set_value(obj, ((lv_arc_t*)obj)->value);
    lv_obj_invalidate(obj);
}

void lv_arc_set_bg_end_angle(lv_obj_t* obj, uint16_t end)
{
    auto* arc = (lv_arc_t*)obj;
    arc->bg_angle_end = norm_end(arc->bg_angle_start, end);
    lv_arc_set_value(obj, arc->value);
    lv_obj_invalidate(obj);
}

void lv_arc_set_bg_angles(lv_obj_t* obj, uint16_t start, uint16_t end)
{
    // The same order as in lv_arc_set_angles(): the end is normalised against the new start.
    lv_arc_set_bg_start_angle(obj, start);
    lv_arc_set_bg_end_angle(obj, end);
}

void lv_arc_set_rotation(lv_obj_t* obj, uint16_t rotation)
{
    ((lv_arc_t*)obj)->rotation = rotation;
    lv_obj_invalidate(obj);
}

void lv_arc_set_mode(lv_obj_t* obj, lv_arc_mode_t type)
{
    ((lv_arc_t*)obj)->type = type;
    // The same value covers a different stretch of the ring in each mode.
    lv_arc_set_value(obj, ((lv_arc_t*)obj)->value);
}

void lv_arc_set_value(lv_obj_t* obj, int16_t value)
{
    auto* arc = (lv_arc_t*)obj;
    // Out-of-range values are moved to the nearer limit, not refused.
    value = (int16_t)LV_CLAMP(arc->min_value, value, arc->max_value);
    arc->value = value;
    int32_t bg_end = arc->bg_angle_end;
    // The end is unrolled past the start so that the mapping runs upwards: 135 to 45 becomes 135
    // to 405, a span of 270 degrees. Equal angles count as a whole turn.
    if (bg_end <= arc->bg_angle_start)
        bg_end += 360;
    // For a background of 135 to 405 and a range of 0 to 100, value 50 gives 270.
    int32_t angle = lv_map(value, arc->min_value, arc->max_value, arc->bg_angle_start, bg_end);
    if (arc->type == LV_ARC_MODE_REVERSE) {
        // The mapping is turned round and the indicator hangs from the background's end: with the
        // same numbers, value 20 gives 351, so it runs from 351 to 45.
        angle = lv_map(value, arc->min_value, arc->max_value, bg_end, arc->bg_angle_start);
        arc->indic_angle_start = norm(angle);
        arc->indic_angle_end = norm(bg_end);
    } else if (arc->type == LV_ARC_MODE_SYMMETRICAL) {
        // The indicator grows from the middle of the background, here 270. Value 80 gives 351 and
        // shows 270 to 351; value 20 gives 189 and shows 189 to 270.
        int32_t mid = (arc->bg_angle_start + bg_end) / 2;
        arc->indic_angle_start = norm(LV_MIN(mid, angle));
        arc->indic_angle_end = norm(LV_MAX(mid, angle));
    } else {
        arc->indic_angle_start = arc->bg_angle_start;
        // norm_end() keeps a full ring full: with a background of 0 to 360, the largest value
        // gives 360, which plain norm() would turn into 0.
        arc->indic_angle_end = norm_end(arc->bg_angle_start, angle);
    }
    lv_obj_invalidate(obj);
}

void lv_arc_set_range(lv_obj_t* obj, int16_t min, int16_t max)
{
    auto* arc = (lv_arc_t*)obj;
    // A reversed range is ignored and the old one stays; equal limits are accepted.
    if (min > max)
        return;
    arc->min_value = min;
    arc->max_value = max;
    // Clamps the old value into the new range and moves the indicator to match.
    lv_arc_set_value(obj, arc->value);
}

void lv_arc_set_change_rate(lv_obj_t* obj, uint16_t rate)
{
    ((lv_arc_t*)obj)->chg_rate = rate;
}
uint16_t lv_arc_get_angle_start(lv_obj_t* obj)
{
    return ((lv_arc_t*)obj)->indic_angle_start;
}
uint16_t lv_arc_get_angle_end(lv_obj_t* obj)
{
    return ((lv_arc_t*)obj)->indic_angle_end;
}
uint16_t lv_arc_get_bg_angle_start(lv_obj_t* obj)
{
    return ((lv_arc_t*)obj)->bg_angle_start;
}
uint16_t lv_arc_get_bg_angle_end(lv_obj_t* obj)
{
    return ((lv_arc_t*)obj)->bg_angle_end;
}
int16_t lv_arc_get_value(const lv_obj_t* obj)
{
    return ((const lv_arc_t*)obj)->value;
}
int16_t lv_arc_get_min_value(const lv_obj_t* obj)
{
    return ((const lv_arc_t*)obj)->min_value;
}
int16_t lv_arc_get_max_value(const lv_obj_t* obj)
{
    return ((const lv_arc_t*)obj)->max_value;
}
lv_arc_mode_t lv_arc_get_mode(const lv_obj_t* obj)
{
    return ((const lv_arc_t*)obj)->type;
}
uint16_t lv_arc_get_rotation(const lv_obj_t* obj)
{
    return ((const lv_arc_t*)obj)->rotation;
}

static void draw(lv_arc_t* arc, lv_event_t* e)
{
    // Background, indicator and knob are drawn in this order, so the knob lies on top.
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    lv_area_t c;
    lv_obj_get_content_coords(arc, &c);
    lv_point_t center = {(lv_coord_t)(c.x1 + lv_area_get_width(&c) / 2),
                         (lv_coord_t)(c.y1 + lv_area_get_height(&c) / 2)};
    // Half the shorter side, so the ring stays round and fits when the content area is not square.
    lv_coord_t r = (lv_coord_t)(LV_MIN(lv_area_get_width(&c), lv_area_get_height(&c)) / 2);
    lv_draw_arc_dsc_t d;
    lv_draw_arc_dsc_init(&d);
    lv_obj_init_draw_arc_dsc(arc, LV_PART_MAIN, &d);
    if (r > 0)
        lv_draw_arc(ctx, &d, &center, (uint16_t)r, (uint16_t)(arc->bg_angle_start + arc->rotation),
                    (uint16_t)(arc->bg_angle_end + arc->rotation));
    // The indicator's left padding alone sets how far it is drawn inside the background's outer
    // edge.
    lv_coord_t ir = (lv_coord_t)(r - lv_obj_get_style_pad_left(arc, LV_PART_INDICATOR));
    // Starts from defaults again, so that nothing set for the background carries over.
    lv_draw_arc_dsc_init(&d);
    lv_obj_init_draw_arc_dsc(arc, LV_PART_INDICATOR, &d);
    if (ir > 0)
        lv_draw_arc(ctx, &d, &center, (uint16_t)ir, (uint16_t)(arc->indic_angle_start + arc->rotation),
                    (uint16_t)(arc->indic_angle_end + arc->rotation));
    lv_draw_rect_dsc_t k;
    lv_draw_rect_dsc_init(&k);
    lv_obj_init_draw_rect_dsc(arc, LV_PART_KNOB, &k);
    if (k.bg_opa > LV_OPA_MIN && ir > 0) {
        // Screen y grows downwards, so a growing angle turns clockwise: 90 degrees puts the knob
        // straight below the centre.
        double a = (arc->indic_angle_end + arc->rotation) * M_PI / 180.0;
        // d still holds the indicator's settings here, so the knob's size follows the indicator's
        // line width.
        lv_coord_t kr = (lv_coord_t)(d.width / 2);
        // The radius reaches the line's outer edge; the knob sits on the line's middle. Radius 50
        // and width 10 give 45.
        lv_coord_t mid = (lv_coord_t)(ir - d.width / 2);
        lv_coord_t kx = (lv_coord_t)(center.x + std::lround(mid * std::cos(a)));
        lv_coord_t ky = (lv_coord_t)(center.y + std::lround(mid * std::sin(a)));
        lv_coord_t pad = lv_obj_get_style_pad_left(arc, LV_PART_KNOB);
        // The padding enlarges the knob on each side: a half width of 5 and padding 2 reach 7
        // pixels either way from the middle.
        lv_area_t ka = {(lv_coord_t)(kx - kr - pad), (lv_coord_t)(ky - kr - pad), (lv_coord_t)(kx + kr + pad),
                        (lv_coord_t)(ky + kr + pad)};
        lv_draw_rect(ctx, &k, &ka);
    }
}

// While pressed on the ring, the value follows the pointer's angle within the
// background arc.
static void drag(lv_arc_t* arc, lv_event_t* e)
{
    lv_indev_t* indev = lv_event_get_indev(e);
    if (!indev)
        return;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    lv_area_t c;
    lv_obj_get_content_coords(arc, &c);
    double cx = c.x1 + lv_area_get_width(&c) / 2.0, cy = c.y1 + lv_area_get_height(&c) / 2.0;
    double r = LV_MIN(lv_area_get_width(&c), lv_area_get_height(&c)) / 2.0;
    double dx = p.x - cx, dy = p.y - cy;
    double dist = std::sqrt(dx * dx + dy * dy);
    lv_coord_t w = lv_obj_get_style_arc_width(arc, LV_PART_MAIN);
    // Points in the hollow middle are ignored, as small moves there would swing the angle widely.
    // There is no outer limit, so the pointer may leave the ring outwards during a drag.
    if (dist < r - w - LV_DPI_DEF / 10 || !arc->dragging)
        return;
    // Taking off the rotation brings the pointer's angle into the frame of the stored angles.
    int32_t angle = (int32_t)std::lround(std::atan2(dy, dx) * 180.0 / M_PI) - arc->rotation;
    int32_t start = arc->bg_angle_start;
    int32_t span = arc->bg_angle_end - start;
    if (span <= 0)
        span += 360;
    // Clockwise distance from the start, in 0 to 359. The second remainder is for negative
    // differences: angle 0 with start 135 gives -135, then 225.
    int32_t rel = ((angle - start) % 360 + 360) % 360;
    // With a span of 270, 300 is 30 past the end and 60 before the start, so it becomes 270; 340
    // becomes 0. A tie goes to the start.
    if (rel > span)
        rel = rel - span < 360 - rel ? span : 0;  // outside: the nearer end
    int32_t v = lv_map(rel, 0, span, arc->min_value, arc->max_value);
    // Holding still sends no repeated events. The value is stored first, so a handler that asks
    // for it gets the new one.
    if (v != arc->value) {
        lv_arc_set_value(arc, (int16_t)v);
        lv_event_send(arc, LV_EVENT_VALUE_CHANGED, nullptr);
    }
}

static void arc_event(const lv_obj_class_t*, lv_event_t* e)
{
    // The base class handles the event first; any result but LV_RES_OK means the arc must not be
    // touched further.
    if (lv_obj_event_base(&lv_arc_class, e) != LV_RES_OK)
        return;
    auto* arc = (lv_arc_t*)lv_event_get_current_target(e);
    lv_event_code_t code = lv_event_get_code(e);
    if (code == LV_EVENT_PRESSED) {
        // Set before the call, because drag() does nothing while this is 0.
        arc->dragging = 1;
        drag(arc, e);
    } else if (code == LV_EVENT_PRESSING) {
        drag(arc, e);
    } else if (code == LV_EVENT_RELEASED || code == LV_EVENT_PRESS_LOST) {
        arc->dragging = 0;
    }
    // The knob may stick out of the object, so the size event asks for its padding plus 4 pixels
    // of extra room; negative padding counts as 0.
    if (code == LV_EVENT_DRAW_MAIN)
        draw(arc, e);
    else if (lv_event_get_code(e) == LV_EVENT_REFR_EXT_DRAW_SIZE)
        lv_event_set_ext_draw_size(e,
                                   (lv_coord_t)(LV_MAX(0, lv_obj_get_style_pad_left(arc, LV_PART_KNOB)) + 4));
}
