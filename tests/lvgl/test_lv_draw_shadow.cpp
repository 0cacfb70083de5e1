// Shadows drawn from the cache of masks: a held mask (its long sides
// shortened) gives the coverage of the mask made whole; after an object with
// a shadow moves or changes shape, the screen equals the one drawn with an
// empty cache, a move reuses the held mask and a new shape makes a new one;
// more shapes than the cache holds still draw right.
#include <vector>

#include "lv_test_env.h"
#include "lvgl/draw/lv_draw_mask_a8.h"
#include "lvgl/draw/lv_draw_shadow.h"

using namespace lv_test;

namespace
{

struct shadow_look {
    lv_coord_t x, y, w, h, radius, width, spread, ofs_x, ofs_y;
};

// A button-like shape, and a long card whose sides are shortened in its mask.
const shadow_look kButton = {100, 120, 150, 48, 10, 12, 2, 0, 4};
// "The blur of width 50 and the corners of radius 24 reach only a little way along the 700 and 300
// pixel sides, so the middle of a side has the same coverage all along and need not be held in
// full."
const shadow_look kCard = {40, 400, 700, 300, 24, 50, 0, 6, 10};

// One step from a drawn look to another. new_mask tells whether the step must cost a new mask:
// position and shadow offset only shift the same coverage, while size, radius, spread and shadow
// width alter it.
struct change_case {
    const char* name;
    shadow_look from, to;
    bool new_mask;
};

shadow_look with(shadow_look l, lv_coord_t shadow_look::*field, lv_coord_t v)
{
    l.*field = v;
    return l;
}

// The height step of one pixel, 48 to 49, already needs a mask of its own, so a held mask may not
// serve a shape that is merely close.
const change_case kChanges[] = {
    {"button moved", kButton, with(with(kButton, &shadow_look::x, 333), &shadow_look::y, 77), false},
    {"button's shadow offset", kButton, with(kButton, &shadow_look::ofs_y, -6), false},
    {"button wider", kButton, with(kButton, &shadow_look::w, 190), true},
    {"button taller", kButton, with(kButton, &shadow_look::h, 49), true},
    {"button narrower", kButton, with(kButton, &shadow_look::w, 40), true},
    {"button's radius", kButton, with(kButton, &shadow_look::radius, 20), true},
    {"button's spread", kButton, with(kButton, &shadow_look::spread, 5), true},
    {"button's shadow width", kButton, with(kButton, &shadow_look::width, 30), true},
    {"card moved", kCard, with(kCard, &shadow_look::x, 60), false},
    {"card shorter", kCard, with(kCard, &shadow_look::h, 200), true},
    {"card to a circle", kCard,
     with(with(kCard, &shadow_look::w, 300), &shadow_look::radius, LV_RADIUS_CIRCLE), true},
};

class DrawShadow : public env
{
protected:
    void apply(lv_obj_t* o, const shadow_look& l)
    {
        lv_obj_set_pos(o, l.x, l.y);
        lv_obj_set_size(o, l.w, l.h);
        lv_obj_set_style_radius(o, l.radius, 0);
        lv_obj_set_style_shadow_width(o, l.width, 0);
        lv_obj_set_style_shadow_spread(o, l.spread, 0);
        lv_obj_set_style_shadow_ofs_x(o, l.ofs_x, 0);
        lv_obj_set_style_shadow_ofs_y(o, l.ofs_y, 0);
    }

    // Drops the theme's styles first, as a border or padding from them would add pixels the test
    // does not set. The colours are fixed, so a picture differs only through the look and the
    // background opacity.
    lv_obj_t* shadowed(const shadow_look& l, lv_opa_t bg_opa)
    {
        lv_obj_t* o = lv_obj_create(lv_scr_act());
        lv_obj_remove_style_all(o);
        lv_obj_set_style_bg_opa(o, bg_opa, 0);
        lv_obj_set_style_bg_color(o, lv_color_hex(0x1E88E5), 0);
        lv_obj_set_style_shadow_color(o, lv_color_hex(0x202020), 0);
        lv_obj_set_style_shadow_opa(o, LV_OPA_70, 0);
        apply(o, l);
        return o;
    }

    // Copies the pixels out, because the next refresh draws into the same buffer. It does not
    // refresh by itself, and the 800 x 1280 must match the display the fixture sets up.
    std::vector<lv_color_t> frame() const
    {
        const lv_color_t* fb = lv_mem_disp_get_fb(m_disp);
        return std::vector<lv_color_t>(fb, fb + 800 * 1280);
    }

    // The screen drawn again from an empty cache.
    std::vector<lv_color_t> fresh_frame()
    {
        _lv_draw_shadow_cache_clear();
        // Without this nothing would be due for drawing, and the refresh would leave the pixels
        // made from the cached masks in place.
        lv_obj_invalidate(lv_scr_act());
        refresh();
        return frame();
    }
};

size_t differing(const std::vector<lv_color_t>& a, const std::vector<lv_color_t>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += a[i].full != b[i].full;
    return n;
}

struct mask_case {
    lv_coord_t w, h, radius, width, spread;
};

const mask_case kMasks[] = {
    {.w = 600, .h = 40, .radius = 8, .width = 4, .spread = 0},      // long button
    {.w = 40, .h = 500, .radius = 12, .width = 20, .spread = 3},    // tall bar
    {.w = 700, .h = 300, .radius = 24, .width = 60, .spread = -4},  // card
    {.w = 300, .h = 300, .radius = 150, .width = 40, .spread = 0},  // circle: nothing to shorten
    {.w = 400, .h = 30, .radius = 15, .width = 33, .spread = 6},    // pill
    {.w = 250, .h = 120, .radius = 0, .width = 1, .spread = 0},     // square corners, thinnest blur
    {.w = 250, .h = 120, .radius = 5, .width = 2, .spread = 1},
    {.w = 90, .h = 64, .radius = 10, .width = 120, .spread = 0},  // blur wider than the shape
};

// The coverage of a shadow made whole: the grown rounded rectangle, filled
// and box-blurred, in an area at (0, 0).
std::vector<uint8_t> whole_mask(const mask_case& c, lv_area_t* area)
{
    // Room for the blur to run out around the shape; grow adds the spread to it. A 40 x 500 bar
    // with width 20 and spread 3 has margin 11 and grow 14: the area is 68 wide, and the core runs
    // from 11 to 56, which is 46 or 40 plus 3 on both sides.
    lv_coord_t margin = (lv_coord_t)(c.width / 2 + 1);
    lv_coord_t grow = (lv_coord_t)(margin + c.spread);
    *area = {0, 0, (lv_coord_t)(c.w + 2 * grow - 1), (lv_coord_t)(c.h + 2 * grow - 1)};
    lv_mask_a8 m(*area);
    lv_area_t core = {margin, margin, (lv_coord_t)(area->x2 - margin), (lv_coord_t)(area->y2 - margin)};
    m.fill_rounded_rect(core, (float)(c.radius + c.spread));
    // The blur takes a quarter of the shadow width, but at least 1: width 33 gives 8, while widths
    // 1 and 2 would give 0.
    m.blur(LV_MAX(1, c.width / 4));
    std::vector<uint8_t> v;
    for (int y = 0; y <= area->y2; y++)
        v.insert(v.end(), m.data() + y * m.stride(), m.data() + y * m.stride() + area->x2 + 1);
    return v;
}

TEST_F(DrawShadow, HeldMaskEqualsTheMaskMadeWhole)
{
    for (const mask_case& c : kMasks) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r" << c.radius << " w" << c.width);
        lv_area_t area;
        std::vector<uint8_t> want = whole_mask(c, &area);
        std::vector<lv_color_t> px((size_t)lv_area_get_size(&area), lv_color_t{});
        lv_draw_ctx_t ctx = {px.data(), &area, &area, false};
        lv_draw_rect_dsc_t d;
        lv_draw_rect_dsc_init(&d);
        // With no background the shadow is drawn under the object too, so its middle can be
        // compared as well. Drawn on clear pixels, its alpha is the coverage itself.
        d.bg_opa = LV_OPA_TRANSP;
        d.radius = c.radius;
        d.shadow_width = c.width;
        d.shadow_spread = c.spread;
        d.shadow_color = lv_color_white();
        lv_coord_t grow = (lv_coord_t)(c.width / 2 + 1 + c.spread);
        // Set in by grow, the object has its shadow start at (0, 0), as in whole_mask. For w = 90,
        // width 120 and spread 0, grow is 61 and the object spans 61..150 of 0..211.
        lv_area_t obj = {grow, grow, (lv_coord_t)(grow + c.w - 1), (lv_coord_t)(grow + c.h - 1)};
        for (int pass = 0; pass < 2; pass++) {  // the mask made, then the mask held
            // Cleared for both passes, or the second would blend over the alpha left by the first.
            std::fill(px.begin(), px.end(), lv_color_t{});
            lv_draw_rect(&ctx, &d, &obj);
            size_t bad = 0;
            for (size_t i = 0; i < px.size(); i++)
                bad += px[i].ch.alpha != want[i];
            EXPECT_EQ(bad, 0u) << "pass " << pass;
        }
    }
}

TEST_F(DrawShadow, ChangedShapeIsDrawnFromTheMaskOfItsNewShape)
{
    for (const change_case& c : kChanges) {
        for (lv_opa_t bg_opa : {LV_OPA_COVER, LV_OPA_40}) {
            SCOPED_TRACE(std::string(c.name) + (bg_opa == LV_OPA_COVER ? ", opaque" : ", translucent"));
            // Also restarts the counters, which is why the first draw of each round must show
            // exactly one miss.
            _lv_draw_shadow_cache_clear();
            lv_obj_t* o = shadowed(c.from, bg_opa);
            refresh();
            lv_draw_shadow_cache_stats_t before = _lv_draw_shadow_cache_stats();
            ASSERT_EQ(before.misses, 1u);
            apply(o, c.to);
            refresh();
            lv_draw_shadow_cache_stats_t after = _lv_draw_shadow_cache_stats();
            EXPECT_EQ(after.misses - before.misses, c.new_mask ? 1u : 0u);
            // The hits are a lower bound, as a move can redraw the old and the new place as
            // separate areas and look the mask up for each.
            EXPECT_GE(after.hits - before.hits, c.new_mask ? 0u : 1u);
            // Kept in a variable before fresh_frame() runs, since that call clears the cache and
            // draws over the buffer.
            std::vector<lv_color_t> cached = frame();
            EXPECT_EQ(differing(cached, fresh_frame()), 0u);
            lv_obj_del(o);
        }
    }
}

TEST_F(DrawShadow, MoreShapesThanTheCacheHoldsDrawRight)
{
    std::vector<lv_obj_t*> objs;
    // Width 60 + i makes all 40 shapes different. They stand in five columns at a pitch of 150;
    // the last, i = 39, is at (620, 1070) and 99 x 44, still inside the screen.
    for (int i = 0; i < 40; i++) {
        shadow_look l = {(lv_coord_t)(20 + (i % 5) * 150),
                         (lv_coord_t)(20 + (i / 5) * 150),
                         (lv_coord_t)(60 + i),
                         (lv_coord_t)(40 + i % 7),
                         (lv_coord_t)(i % 12),
                         16,
                         0,
                         3,
                         3};
        objs.push_back(shadowed(l, LV_OPA_COVER));
    }
    refresh();
    lv_obj_invalidate(lv_scr_act());
    refresh();
    lv_draw_shadow_cache_stats_t st = _lv_draw_shadow_cache_stats();
    EXPECT_GE(st.misses, 40u);
    // Shows that the cache really overflowed. Should it be made to hold 40 masks or more, the loop
    // above needs more shapes.
    EXPECT_LT(st.entries, 40u);
    std::vector<lv_color_t> cached = frame();
    EXPECT_EQ(differing(cached, fresh_frame()), 0u);
}

}  // namespace
