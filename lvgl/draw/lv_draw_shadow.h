// Shadows of rectangles: the rounded rectangle's coverage, blurred, kept in
// a small cache keyed by the shape (object size, radius, spread, shadow
// width), so an object that moves or is redrawn reuses its mask; only the
// part inside the clip area is blended, and none of it where the object's
// own opaque background covers it anyway.
//
// Threads: the toolkit's thread only.
#pragma once

#include "lv_draw.h"

// The shadow of the rectangle coords with the corner radius r (already
// clamped to the rectangle).
void _lv_draw_shadow(lv_draw_ctx_t* ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords,
                     lv_coord_t r);

typedef struct {
    uint32_t entries;  // masks held
    uint32_t bytes;    // their size
    uint32_t hits;     // shadows drawn from a held mask
    uint32_t misses;   // masks made
} lv_draw_shadow_cache_stats_t;

lv_draw_shadow_cache_stats_t _lv_draw_shadow_cache_stats(void);
// Drops every mask and zeroes the counters (lv_deinit() does it too).
void _lv_draw_shadow_cache_clear(void);
