// Shadows of rectangles from a cache of blurred masks.
//
// A shadow is the rounded rectangle grown by the spread, filled and
// box-blurred (twice each way). Along a straight side every column (or row)
// of that mask is the same, so a long side is kept as its two ends and one
// middle pixel that repeats: a mask holds only what its corners and blur
// need, however long the sides. Masks depend only on the shape, not on where
// it is, so they are cached by (size, radius, spread, width) in a small
// most-recently-used list.
//
// Threads: the toolkit's thread only.
#include "lv_draw_shadow.h"

#include <cmath>
#include <cstring>
#include <list>
#include <vector>

#include "lv_draw_aa.h"
#include "lv_draw_blend.h"
#include "lv_draw_mask_a8.h"

namespace
{

const size_t kMaxEntries = 16;
const size_t kMaxBytes = 256 * 1024;  // a bigger mask is made, drawn and dropped

struct shadow_key {
    lv_coord_t w, h;  // the object's size
    lv_coord_t radius, spread, width;
    bool operator==(const shadow_key& o) const
    {
        return w == o.w && h == o.h && radius == o.radius && spread == o.spread && width == o.width;
    }
};

// One axis of a mask: len pixels drawn from stored ones; pixels [0, edge)
// and the last edge pixels are kept, those between repeat pixel edge.
struct shadow_axis {
    int32_t len = 0, stored = 0, edge = 0;
    int32_t map(int32_t i) const
    {
        if (stored == len || i < edge)
            return i;
        return i >= len - edge ? i - (len - stored) : edge;
    }
};

struct shadow_mask {
    shadow_key key;
    shadow_axis x, y;
    std::vector<uint8_t> px;  // x.stored * y.stored coverage values
    // px times an opacity below LV_OPA_MAX (rounded down, as the blender
    // would), made when the mask is first drawn at it: blended as they are
    lv_opa_t scaled_opa = 0;
    std::vector<uint8_t> scaled;
};

size_t bytes_of(const shadow_mask& sm)
{
    return sm.px.size() + sm.scaled.size();
}

// The coverage of sm to blend at full opacity for a shadow of opacity opa.
const uint8_t* coverage_at(shadow_mask& sm, lv_opa_t opa, size_t* cache_bytes)
{
    if (opa >= LV_OPA_MAX)
        return sm.px.data();
    if (sm.scaled_opa != opa || sm.scaled.size() != sm.px.size()) {
        if (cache_bytes)
            *cache_bytes += sm.px.size() - sm.scaled.size();
        sm.scaled.resize(sm.px.size());
        for (size_t i = 0; i < sm.px.size(); i++)
            sm.scaled[i] = (uint8_t)(sm.px[i] * opa / 255);
        sm.scaled_opa = opa;
    }
    return sm.scaled.data();
}

struct shadow_cache {
    std::list<shadow_mask> masks;  // most recently used first
    size_t bytes = 0;
    uint32_t hits = 0, misses = 0;
};
shadow_cache s_cache;

// Geometry of a shape's blur: the margin around the grown rectangle and the
// box radius of each pass.
struct blur_geom {
    int32_t margin, box;
};

blur_geom geom_of(const shadow_key& k)
{
    int32_t blur = k.width / 2;
    return {blur + 1, LV_MAX(1, blur / 2)};
}

// An axis of core pixels (the grown rectangle) whose corners take corner
// pixels: a side longer than both corners, both blur passes and a guard is
// shortened.
shadow_axis make_axis(int32_t core, int32_t corner, const blur_geom& g)
{
    shadow_axis a;
    a.len = core + 2 * g.margin;
    a.edge = g.margin + corner + 2 * g.box + 2;
    a.stored = LV_MIN(a.len, 2 * a.edge + 1);
    return a;
}

bool make_mask(const shadow_key& k, shadow_mask* sm)
{
    blur_geom g = geom_of(k);
    int32_t cw = k.w + 2 * k.spread, ch = k.h + 2 * k.spread;
    double rad = LV_MIN((double)(k.radius + k.spread), LV_MIN(cw, ch) / 2.0);
    int32_t corner = rad > 0 ? (int32_t)std::ceil(rad) : 0;
    sm->key = k;
    sm->x = make_axis(cw, corner, g);
    sm->y = make_axis(ch, corner, g);
    lv_area_t area = {0, 0, (lv_coord_t)(sm->x.stored - 1), (lv_coord_t)(sm->y.stored - 1)};
    lv_mask_a8 m(area);
    if (!m.ok())
        return false;
    lv_area_t core = {(lv_coord_t)g.margin, (lv_coord_t)g.margin, (lv_coord_t)(sm->x.stored - g.margin - 1),
                      (lv_coord_t)(sm->y.stored - g.margin - 1)};
    m.fill_rounded_rect(core, (float)(k.radius + k.spread));
    m.blur(g.box);
    const uint8_t* d = m.data();
    sm->px.resize((size_t)sm->x.stored * (size_t)sm->y.stored);
    for (int32_t y = 0; y < sm->y.stored; y++)
        memcpy(&sm->px[(size_t)y * sm->x.stored], d + (size_t)y * m.stride(), (size_t)sm->x.stored);
    return true;
}

void trim_cache()
{
    while (!s_cache.masks.empty() && (s_cache.masks.size() > kMaxEntries || s_cache.bytes > kMaxBytes)) {
        s_cache.bytes -= bytes_of(s_cache.masks.back());
        s_cache.masks.pop_back();
    }
}

// The mask of k from the cache, made (and kept when small enough) on a
// miss; a mask too big to keep is made in *spare.
shadow_mask* get_mask(const shadow_key& k, shadow_mask* spare)
{
    for (auto it = s_cache.masks.begin(); it != s_cache.masks.end(); ++it) {
        if (it->key == k) {
            s_cache.masks.splice(s_cache.masks.begin(), s_cache.masks, it);
            s_cache.hits++;
            return &s_cache.masks.front();
        }
    }
    s_cache.misses++;
    if (!make_mask(k, spare))
        return nullptr;
    if (spare->px.size() > kMaxBytes)
        return spare;
    s_cache.bytes += spare->px.size();
    s_cache.masks.push_front(std::move(*spare));
    trim_cache();
    return &s_cache.masks.front();
}

// Columns [*x1, *x2] of row y the opaque background of coords (radius r)
// covers fully; *x1 > *x2 when none. In a corner's rows the corner's own
// fully covered columns count too when its coverage (corner_rows: row j
// from the outer edge, r values each) is kept.
void covered_cols(const lv_area_t* coords, lv_coord_t r, const uint8_t* corner_rows, int32_t y, int32_t* x1,
                  int32_t* x2)
{
    *x1 = 1;
    *x2 = 0;
    if (y < coords->y1 || y > coords->y2)
        return;
    bool side = y >= coords->y1 + r && y <= coords->y2 - r;
    *x1 = side ? coords->x1 : coords->x1 + r;
    *x2 = side ? coords->x2 : coords->x2 - r;
    if (side || !corner_rows)
        return;
    // coverage grows towards the middle: the columns from the first full one on
    const uint8_t* row = corner_rows + (size_t)LV_MIN(y - coords->y1, coords->y2 - y) * r;
    int32_t k = r;
    while (k > 0 && row[k - 1] == 255)
        k--;
    *x1 = coords->x1 + k;
    *x2 = coords->x2 - k;
}

struct shadow_paint {
    lv_color_t color;
    const uint8_t* cov;      // the mask's coverage, the shadow's opacity applied
    const lv_area_t* cover;  // the object when its background is opaque, else null
    lv_coord_t radius;
    const uint8_t* cover_rows;  // the kept corner rows of cover, or null
};

// Blends the columns [a, b] (absolute) of row y, which is row sy of the
// mask: the stored pixels of the ends straight from the mask, the repeated
// middle pixel as one coverage.
void blend_cols(lv_draw_ctx_t* ctx, const shadow_mask& sm, const lv_area_t& full, int32_t y, int32_t sy,
                int32_t a, int32_t b, const shadow_paint& p)
{
    const uint8_t* src = p.cov + (size_t)sy * sm.x.stored;
    const shadow_axis& ax = sm.x;
    lv_color_t* row = _lv_draw_buf_row(ctx, y) + full.x1;
    bool whole = ax.stored == ax.len;
    for (int32_t i = a - full.x1, last = b - full.x1; i <= last;) {
        if (whole || i < ax.edge || i >= ax.len - ax.edge) {
            int32_t end = LV_MIN(last, (whole || i >= ax.len - ax.edge) ? ax.len - 1 : ax.edge - 1);
            _lv_blend_mask_span(row + i, src + ax.map(i), end - i + 1, p.color, LV_OPA_COVER,
                                ctx->dst_opaque);
            i = end + 1;
        } else {
            int32_t end = LV_MIN(last, ax.len - ax.edge - 1);
            _lv_blend_cov_span(row + i, end - i + 1, src[ax.edge], p.color, LV_OPA_COVER, ctx->dst_opaque);
            i = end + 1;
        }
    }
}

void blend_mask(lv_draw_ctx_t* ctx, const shadow_mask& sm, const lv_area_t& full, const lv_area_t& vis,
                const shadow_paint& p)
{
    for (int32_t y = vis.y1; y <= vis.y2; y++) {
        int32_t sy = sm.y.map(y - full.y1);
        int32_t cx1 = 1, cx2 = 0;
        if (p.cover)
            covered_cols(p.cover, p.radius, p.cover_rows, y, &cx1, &cx2);
        if (cx1 > cx2) {
            blend_cols(ctx, sm, full, y, sy, vis.x1, vis.x2, p);
            continue;
        }
        blend_cols(ctx, sm, full, y, sy, vis.x1, LV_MIN(vis.x2, cx1 - 1), p);
        blend_cols(ctx, sm, full, y, sy, LV_MAX(vis.x1, cx2 + 1), vis.x2, p);
    }
}

}  // namespace

void _lv_draw_shadow(lv_draw_ctx_t* ctx, const lv_draw_rect_dsc_t* dsc, const lv_area_t* coords, lv_coord_t r)
{
    if (dsc->shadow_width == 0 || dsc->shadow_opa <= LV_OPA_MIN)
        return;
    shadow_key k = {lv_area_get_width(coords), lv_area_get_height(coords), r, dsc->shadow_spread,
                    dsc->shadow_width};
    if (k.w + 2 * k.spread < 1 || k.h + 2 * k.spread < 1)
        return;
    blur_geom g = geom_of(k);
    lv_area_t full;
    full.x1 = (lv_coord_t)(coords->x1 + dsc->shadow_ofs_x - k.spread - g.margin);
    full.y1 = (lv_coord_t)(coords->y1 + dsc->shadow_ofs_y - k.spread - g.margin);
    full.x2 = (lv_coord_t)(full.x1 + k.w + 2 * (k.spread + g.margin) - 1);
    full.y2 = (lv_coord_t)(full.y1 + k.h + 2 * (k.spread + g.margin) - 1);
    lv_area_t vis;
    if (!_lv_draw_clip_to_buf(ctx, &full, &vis))
        return;
    shadow_mask spare;
    shadow_mask* sm = get_mask(k, &spare);
    if (!sm)
        return;
    const uint8_t* cov = coverage_at(*sm, dsc->shadow_opa, sm == &spare ? nullptr : &s_cache.bytes);
    bool opaque_bg = dsc->bg_opa >= LV_OPA_MAX;
    const uint8_t* cover_rows = nullptr;
    if (opaque_bg && r > 0) {
        lv_aa_rrect_t rr;
        _lv_aa_rrect_init(&rr, coords, r);
        if (rr.corner == r)
            cover_rows = _lv_aa_rrect_corner_rows(&rr, false);
    }
    blend_mask(ctx, *sm, full, vis, {dsc->shadow_color, cov, opaque_bg ? coords : nullptr, r, cover_rows});
}

lv_draw_shadow_cache_stats_t _lv_draw_shadow_cache_stats(void)
{
    return {(uint32_t)s_cache.masks.size(), (uint32_t)s_cache.bytes, s_cache.hits, s_cache.misses};
}

void _lv_draw_shadow_cache_clear(void)
{
    s_cache.masks.clear();
    s_cache.bytes = 0;
    s_cache.hits = s_cache.misses = 0;
}
