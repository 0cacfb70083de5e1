// Line widget.
//
// Threads: the toolkit's thread only.
#include "lv_line.h"

#include "../core/lv_obj_draw.h"

// Draws a polyline from an array of points that it refers to but does not copy. lv_line_set_points
// stores the pointer and count and asks for a new self size; the event handler answers the size
// query from the largest coordinates and draws one segment per neighbouring pair. The array is
// read again at each size query and draw, so it must stay valid while the line uses it.
static void line_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CLICKABLE);
}

static void line_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* line_alloc()
{
    return new lv_line_t;
}

const lv_obj_class_t lv_line_class = {
    &lv_obj_class,     line_constructor, nullptr, nullptr, line_event, LV_SIZE_CONTENT, LV_SIZE_CONTENT, 0, 0,
    sizeof(lv_line_t), line_alloc,
};

lv_obj_t* lv_line_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_line_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_line_set_points(lv_obj_t* obj, const lv_point_t points[], uint16_t point_num)
{
    auto* l = (lv_line_t*)obj;
    // Marks the old area before the size may change; the second call covers the new one.
    lv_obj_invalidate(obj);
    l->point_array = points;
    // A null array forces the count to 0, so the size loop never reads through it.
    l->point_num = points ? point_num : 0;
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

void lv_line_set_y_invert(lv_obj_t* obj, bool en)
{
    ((lv_line_t*)obj)->y_inv = en ? 1 : 0;
    lv_obj_invalidate(obj);
}

bool lv_line_get_y_invert(const lv_obj_t* obj)
{
    return ((const lv_line_t*)obj)->y_inv;
}

static void line_event(const lv_obj_class_t*, lv_event_t* e)
{
    if (lv_obj_event_base(&lv_line_class, e) != LV_RES_OK)
        return;
    lv_obj_t* obj = lv_event_get_current_target(e);
    auto* l = (lv_line_t*)obj;
    lv_event_code_t code = lv_event_get_code(e);
    if (code == LV_EVENT_REFR_EXT_DRAW_SIZE) {
        // Half the stroke falls outside the points: a width of 5 gives 5 / 2 + 1 = 3 pixels of
        // margin.
        lv_event_set_ext_draw_size(e, (lv_coord_t)(lv_obj_get_style_line_width(obj, LV_PART_MAIN) / 2 + 1));
    } else if (code == LV_EVENT_GET_SELF_SIZE) {
        lv_point_t* p = lv_event_get_self_size_info(e);
        // Starting from 0, negative coordinates add nothing. Points (0,0) and (30,10) with a width
        // of 4 ask for 34 x 14.
        lv_coord_t w = 0, h = 0;
        for (uint16_t i = 0; i < l->point_num; i++) {
            w = LV_MAX(w, l->point_array[i].x);
            h = LV_MAX(h, l->point_array[i].y);
        }
        lv_coord_t lw = lv_obj_get_style_line_width(obj, LV_PART_MAIN);
        p->x = LV_MAX(p->x, (lv_coord_t)(w + lw));
        p->y = LV_MAX(p->y, (lv_coord_t)(h + lw));
    } else if (code == LV_EVENT_STYLE_CHANGED) {
        lv_obj_refresh_ext_draw_size(obj);
    } else if (code == LV_EVENT_DRAW_MAIN) {
        if (l->point_num < 2 || !l->point_array)
            return;
        lv_draw_line_dsc_t d;
        lv_draw_line_dsc_init(&d);
        lv_obj_init_draw_line_dsc(obj, LV_PART_MAIN, &d);
        lv_coord_t h = lv_obj_get_height(obj);
        for (uint16_t i = 0; i + 1 < l->point_num; i++) {
            // Copies, so flipping and shifting leave the caller's array alone.
            lv_point_t a = l->point_array[i], b = l->point_array[i + 1];
            if (l->y_inv) {
                // Measures y up from the bottom: with a height of 50, y = 10 becomes 40.
                a.y = (lv_coord_t)(h - a.y);
                b.y = (lv_coord_t)(h - b.y);
            }
            a.x = (lv_coord_t)(a.x + obj->coords.x1);
            a.y = (lv_coord_t)(a.y + obj->coords.y1);
            b.x = (lv_coord_t)(b.x + obj->coords.x1);
            b.y = (lv_coord_t)(b.y + obj->coords.y1);
            lv_draw_line(lv_event_get_draw_ctx(e), &d, &a, &b);
        }
    }
}
