// Object geometry: position, size, alignment, layout, scrolling offsets and
// invalidation of what an object covers.
//
// Positions are relative to the parent's content area (inside its padding
// and border). Layout is applied at once: coordinates are up to date right
// after every setter.
//
// Threads: the toolkit's thread only.
#pragma once

#include "../misc/lv_types.h"

struct lv_obj_t;

void lv_obj_set_pos(struct lv_obj_t* obj, lv_coord_t x, lv_coord_t y);
void lv_obj_set_x(struct lv_obj_t* obj, lv_coord_t x);
void lv_obj_set_y(struct lv_obj_t* obj, lv_coord_t y);
void lv_obj_set_size(struct lv_obj_t* obj, lv_coord_t w, lv_coord_t h);
void lv_obj_set_width(struct lv_obj_t* obj, lv_coord_t w);
void lv_obj_set_height(struct lv_obj_t* obj, lv_coord_t h);
void lv_obj_set_align(struct lv_obj_t* obj, lv_align_t align);
void lv_obj_align(struct lv_obj_t* obj, lv_align_t align, lv_coord_t x_ofs, lv_coord_t y_ofs);
void lv_obj_align_to(struct lv_obj_t* obj, const struct lv_obj_t* base, lv_align_t align, lv_coord_t x_ofs,
                     lv_coord_t y_ofs);
static inline void lv_obj_center(struct lv_obj_t* obj)
{
    lv_obj_align(obj, LV_ALIGN_CENTER, 0, 0);
}

lv_coord_t lv_obj_get_x(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_y(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_x2(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_y2(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_width(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_height(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_content_width(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_content_height(const struct lv_obj_t* obj);
void lv_obj_get_coords(const struct lv_obj_t* obj, lv_area_t* coords);
void lv_obj_get_content_coords(const struct lv_obj_t* obj, lv_area_t* area);
lv_coord_t lv_obj_get_self_width(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_self_height(const struct lv_obj_t* obj);

// Recomputes the geometry of the screen of obj. Geometry follows each change
// at once, so the walk is left out while nothing changed that it does not
// follow (a shared style edited, the floating flags, a change made during a
// walk) since the screen's last walk.
void lv_obj_update_layout(const struct lv_obj_t* obj);
// Something changed that the geometry does not follow at once.
void _lv_obj_layout_stale(void);
// Recomputes the geometry of obj and its subtree (and of the ancestors that
// size themselves to their content).
void lv_obj_refr_geom(struct lv_obj_t* obj);
bool lv_obj_refresh_self_size(struct lv_obj_t* obj);
// A child of parent appeared, went or changed size: parents sized to their
// content follow.
void _lv_obj_child_geom_changed(struct lv_obj_t* parent);
void lv_obj_mark_layout_as_dirty(struct lv_obj_t* obj);

// Scrolling
void lv_obj_set_scrollbar_mode(struct lv_obj_t* obj, uint8_t mode);
uint8_t lv_obj_get_scrollbar_mode(const struct lv_obj_t* obj);
void lv_obj_scroll_to_y(struct lv_obj_t* obj, lv_coord_t y, lv_anim_enable_t anim_en);
void lv_obj_scroll_to_x(struct lv_obj_t* obj, lv_coord_t x, lv_anim_enable_t anim_en);
void lv_obj_scroll_by(struct lv_obj_t* obj, lv_coord_t dx, lv_coord_t dy, lv_anim_enable_t anim_en);
lv_coord_t lv_obj_get_scroll_x(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_scroll_y(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_scroll_top(const struct lv_obj_t* obj);
lv_coord_t lv_obj_get_scroll_bottom(const struct lv_obj_t* obj);

// Invalidation: the area (absolute coordinates) is clipped to the object
// and to its ancestors and redrawn at the next refresh.
void lv_obj_invalidate(const struct lv_obj_t* obj);
void lv_obj_invalidate_area(const struct lv_obj_t* obj, const lv_area_t* area);
bool lv_obj_area_is_visible(const struct lv_obj_t* obj, lv_area_t* area);
bool lv_obj_is_visible(const struct lv_obj_t* obj);
lv_coord_t _lv_obj_get_ext_draw_size(const struct lv_obj_t* obj);
void lv_obj_refresh_ext_draw_size(struct lv_obj_t* obj);
