// Bar widget.
//
// Threads: the toolkit's thread only.
#include "lv_bar.h"

#include "../core/lv_obj_draw.h"
#include "../misc/lv_anim.h"

// Shows a value as a filled strip whose two ends can slide to new places. The setters clamp and
// store the new target at once, so the getters give the final value even while the strip is still
// moving. An animation changes just a progress number in _lv_bar_anim_t; shown() turns it into a
// value, and calc_indic() turns values into pixels at each drawing. In RANGE mode the setters keep
// minimum, start, current value and maximum in ascending order.
static void bar_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void bar_destructor(const lv_obj_class_t*, lv_obj_t* obj);
static void bar_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* bar_alloc()
{
    return new lv_bar_t;
}

const lv_obj_class_t lv_bar_class = {
    &lv_obj_class,
    bar_constructor,
    bar_destructor,
    nullptr,
    bar_event,
    LV_DPI_DEF * 2,
    LV_DPI_DEF / 10,
    0,
    0,
    sizeof(lv_bar_t),
    bar_alloc,
};

lv_obj_t* lv_bar_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_bar_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void bar_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* bar = (lv_bar_t*)obj;
    // The animation callbacks receive just the _lv_bar_anim_t, so each one needs the way back to
    // the bar it redraws.
    bar->cur_value_anim.bar = obj;
    bar->start_value_anim.bar = obj;
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CHECKABLE);
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
}

static void bar_destructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    auto* bar = (lv_bar_t*)obj;
    // Both animations point at fields inside the bar, so they have to end before its memory goes.
    lv_anim_del(&bar->cur_value_anim, nullptr);
    lv_anim_del(&bar->start_value_anim, nullptr);
}

static void anim_exec(void* var, int32_t v)
{
    auto* a = (_lv_bar_anim_t*)var;
    // Stores the progress alone; the redraw works out the value from it.
    a->anim_state = v;
    lv_obj_invalidate(a->bar);
}

static void anim_ready(lv_anim_t* a)
{
    auto* va = (_lv_bar_anim_t*)a->var;
    // From here on shown() returns the stored value itself.
    va->anim_state = LV_BAR_ANIM_STATE_INV;
    lv_obj_invalidate(va->bar);
}

static int32_t shown(const _lv_bar_anim_t* a, int32_t value)
{
    // With no animation the stored value counts. Otherwise the progress of 0 to 256 is a share of
    // the way: from 20 to 80 at 128 gives 50. The product is taken in 64 bits, as a wide range
    // times 256 can exceed 32.
    if (a->anim_state == LV_BAR_ANIM_STATE_INV)
        return value;
    return a->anim_start +
           (int32_t)((int64_t)(a->anim_end - a->anim_start) * a->anim_state / LV_BAR_ANIM_STATE_END);
}

static void set_value_with_anim(lv_obj_t* obj, int32_t new_value, int32_t* value_ptr, _lv_bar_anim_t* a,
                                lv_anim_enable_t en)
{
    uint32_t time = lv_obj_get_style_anim_time(obj, LV_PART_MAIN);
    if (en == LV_ANIM_OFF || time == 0) {
        // A running animation would go on writing its progress, so it is removed before the state
        // is reset.
        lv_anim_del(a, nullptr);
        a->anim_state = LV_BAR_ANIM_STATE_INV;
        *value_ptr = new_value;
        lv_obj_invalidate(obj);
        return;
    }
    // Read before the fields below are overwritten. A new target during a move then starts from
    // what is on screen: halfway from 20 to 80, it starts at 50 without a jump.
    int32_t from = shown(a, *value_ptr);
    a->anim_start = from;
    a->anim_end = new_value;
    *value_ptr = new_value;
    lv_anim_t an;
    lv_anim_init(&an);
    lv_anim_set_var(&an, a);
    lv_anim_set_exec_cb(&an, anim_exec);
    lv_anim_set_values(&an, LV_BAR_ANIM_STATE_START, LV_BAR_ANIM_STATE_END);
    lv_anim_set_ready_cb(&an, anim_ready);
    lv_anim_set_time(&an, time);
    lv_anim_start(&an);
}

void lv_bar_set_value(lv_obj_t* obj, int32_t value, lv_anim_enable_t anim)
{
    auto* bar = (lv_bar_t*)obj;
    value = LV_CLAMP(bar->min_value, value, bar->max_value);
    if (bar->mode == LV_BAR_MODE_RANGE && value < bar->start_value)
        value = bar->start_value;
    // Asking for the current target again leaves a running animation alone.
    if (bar->cur_value == value)
        return;
    set_value_with_anim(obj, value, &bar->cur_value, &bar->cur_value_anim, anim);
}

void lv_bar_set_start_value(lv_obj_t* obj, int32_t start_value, lv_anim_enable_t anim)
{
    auto* bar = (lv_bar_t*)obj;
    if (bar->mode != LV_BAR_MODE_RANGE)
        return;
    // The start cannot pass the current value: with a value of 60, a start of 75 becomes 60. To
    // move both ends up, set the value first.
    start_value = LV_CLAMP(bar->min_value, start_value, bar->cur_value);
    if (bar->start_value == start_value)
        return;
    set_value_with_anim(obj, start_value, &bar->start_value, &bar->start_value_anim, anim);
}

void lv_bar_set_range(lv_obj_t* obj, int32_t min, int32_t max)
{
    auto* bar = (lv_bar_t*)obj;
    // Reversed limits are swapped, not refused.
    if (min > max) {
        int32_t t = min;
        min = max;
        max = t;
    }
    bar->min_value = min;
    bar->max_value = max;
    // The value goes first because the start is clamped against it: with a new range of 0 to 50,
    // value 80 and start 60 both become 50.
    bar->cur_value = LV_CLAMP(min, bar->cur_value, max);
    bar->start_value = LV_CLAMP(min, bar->start_value, bar->cur_value);
    // Outside RANGE mode the start follows the minimum.
    if (bar->mode != LV_BAR_MODE_RANGE)
        bar->start_value = min;
    lv_obj_invalidate(obj);
}

void lv_bar_set_mode(lv_obj_t* obj, lv_bar_mode_t mode)
{
    auto* bar = (lv_bar_t*)obj;
    bar->mode = mode;
    if (mode != LV_BAR_MODE_RANGE)
        bar->start_value = bar->min_value;
    lv_obj_invalidate(obj);
}

int32_t lv_bar_get_value(const lv_obj_t* obj)
{
    return ((const lv_bar_t*)obj)->cur_value;
}
int32_t lv_bar_get_start_value(const lv_obj_t* obj)
{
    auto* bar = (const lv_bar_t*)obj;
    return bar->mode == LV_BAR_MODE_RANGE ? bar->start_value : bar->min_value;
}
int32_t lv_bar_get_min_value(const lv_obj_t* obj)
{
    return ((const lv_bar_t*)obj)->min_value;
}
int32_t lv_bar_get_max_value(const lv_obj_t* obj)
{
    return ((const lv_bar_t*)obj)->max_value;
}
lv_bar_mode_t lv_bar_get_mode(lv_obj_t* obj)
{
    return ((lv_bar_t*)obj)->mode;
}
void _lv_bar_get_indic_area(lv_obj_t* obj, lv_area_t* area)
{
    *area = ((lv_bar_t*)obj)->indic_area;
}

static void calc_indic(lv_bar_t* bar)
{
    lv_area_t a = bar->coords;
    // The main part's padding leaves a rim of background around the indicator.
    _lv_obj_pad_in(bar, LV_PART_MAIN, &a);
    int32_t range = bar->max_value - bar->min_value;
    int32_t end = shown(&bar->cur_value_anim, bar->cur_value);
    // SYMMETRICAL grows from zero, or from the limit nearest to zero when the range leaves it out:
    // 10 to 50 starts at 10.
    int32_t start = bar->mode == LV_BAR_MODE_RANGE         ? shown(&bar->start_value_anim, bar->start_value)
                    : bar->mode == LV_BAR_MODE_SYMMETRICAL ? LV_CLAMP(bar->min_value, 0, bar->max_value)
                                                           : bar->min_value;
    // A value below zero in SYMMETRICAL mode lies before its start, so the ends change places.
    if (start > end) {
        int32_t t = start;
        start = end;
        end = t;
    }
    bool hor = lv_obj_get_width(bar) >= lv_obj_get_height(bar);
    int32_t len = hor ? lv_area_get_width(&a) : lv_area_get_height(&a);
    // Offsets in pixels from the minimum's end. For a range of -100 to 100 over 200 pixels, 0 to
    // 50 gives 100 and 150. An empty range gives 0, which avoids dividing by zero.
    int32_t p1 = range > 0 ? (int32_t)((int64_t)(start - bar->min_value) * len / range) : 0;
    int32_t p2 = range > 0 ? (int32_t)((int64_t)(end - bar->min_value) * len / range) : 0;
    bar->indic_area = a;
    if (hor) {
        bar->indic_area.x1 = (lv_coord_t)(a.x1 + p1);
        // Area edges are inclusive, hence the -1: offsets 100 and 150 cover 150 - 100 = 50
        // columns.
        bar->indic_area.x2 = (lv_coord_t)(a.x1 + p2 - 1);
    } else {
        // Vertical bars fill from the bottom up, so the offsets are taken from y2: 0 and 30 cover
        // the lowest 30 rows.
        bar->indic_area.y2 = (lv_coord_t)(a.y2 - p1);
        bar->indic_area.y1 = (lv_coord_t)(a.y2 - p2 + 1);
    }
}

static void bar_event(const lv_obj_class_t*, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_bar_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    auto* bar = (lv_bar_t*)obj;
    if (lv_event_get_code(e) == LV_EVENT_DRAW_MAIN) {
        calc_indic(bar);
        // Equal ends give an area of zero length, which means there is no indicator to draw.
        if (lv_area_get_width(&bar->indic_area) < 1 || lv_area_get_height(&bar->indic_area) < 1)
            return;
        lv_draw_rect_dsc_t d;
        lv_draw_rect_dsc_init(&d);
        lv_obj_init_draw_rect_dsc(obj, LV_PART_INDICATOR, &d);
        lv_draw_rect(lv_event_get_draw_ctx(e), &d, &bar->indic_area);
    } else if (lv_event_get_code(e) == LV_EVENT_REFR_EXT_DRAW_SIZE) {
        lv_event_set_ext_draw_size(e, lv_obj_calculate_ext_draw_size(obj, LV_PART_INDICATOR));
    }
}
