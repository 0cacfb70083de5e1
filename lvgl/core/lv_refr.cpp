// Display refresh: invalidated areas are joined, each is rendered into the
// draw buffer (in strips when the buffer is smaller) with the area's own
// width as stride and handed to flush_cb; the last flush of a cycle carries
// the "last" mark. A strip is drawn from the topmost object of the screen
// that covers it, then the top and system layers.
//
// Threads: the toolkit's thread only.
#include <algorithm>
#include <cstring>

#include "../misc/lv_anim.h"
#include "lv_disp.h"

static lv_disp_t* s_disp_refr = nullptr;

lv_disp_t* _lv_refr_get_disp_refreshing(void)
{
    return s_disp_refr;
}

void _lv_inv_area(lv_disp_t* disp, const lv_area_t* area_p)
{
    if (!disp)
        disp = lv_disp_get_default();
    if (!disp || disp->rendering)
        return;
    if (!area_p) {
        disp->inv_p = 0;
        return;
    }
    lv_area_t scr_area = {0, 0, (lv_coord_t)(lv_disp_get_hor_res(disp) - 1),
                          (lv_coord_t)(lv_disp_get_ver_res(disp) - 1)};
    lv_area_t com;
    if (!_lv_area_intersect(&com, area_p, &scr_area))
        return;
    if (disp->refr_timer)
        lv_timer_resume(disp->refr_timer);
    if (disp->driver->full_refresh) {
        disp->inv_areas[0] = scr_area;
        disp->inv_p = 1;
        return;
    }
    if (disp->driver->rounder_cb)
        disp->driver->rounder_cb(disp->driver, &com);
    for (uint16_t i = 0; i < disp->inv_p; i++) {
        if (_lv_area_is_in(&com, &disp->inv_areas[i], 0))
            return;
    }
    if (disp->inv_p < LV_INV_BUF_SIZE) {
        disp->inv_areas[disp->inv_p] = com;
    } else {
        disp->inv_p = 0;
        disp->inv_areas[0] = scr_area;
    }
    disp->inv_p++;
}

static void join_areas(lv_disp_t* d)
{
    for (uint16_t in = 0; in < d->inv_p; in++) {
        if (d->inv_area_joined[in])
            continue;
        for (uint16_t from = 0; from < d->inv_p; from++) {
            if (d->inv_area_joined[from] || in == from)
                continue;
            if (!_lv_area_is_on(&d->inv_areas[in], &d->inv_areas[from]))
                continue;
            lv_area_t joined;
            _lv_area_join(&joined, &d->inv_areas[in], &d->inv_areas[from]);
            if (lv_area_get_size(&joined) <
                lv_area_get_size(&d->inv_areas[in]) + lv_area_get_size(&d->inv_areas[from])) {
                d->inv_areas[in] = joined;
                d->inv_area_joined[from] = 1;
            }
        }
    }
}

static void refr_obj(lv_draw_ctx_t* ctx, lv_obj_t* obj)
{
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN))
        return;
    const lv_area_t* clip_ori = ctx->clip_area;
    lv_area_t obj_ext = obj->coords;
    lv_area_increase(&obj_ext, obj->ext_draw_size, obj->ext_draw_size);
    lv_area_t clip_obj;
    if (!_lv_area_intersect(&clip_obj, clip_ori, &obj_ext))
        return;
    ctx->clip_area = &clip_obj;
    lv_event_send(obj, LV_EVENT_DRAW_MAIN_BEGIN, ctx);
    lv_event_send(obj, LV_EVENT_DRAW_MAIN, ctx);
    lv_event_send(obj, LV_EVENT_DRAW_MAIN_END, ctx);
    lv_area_t clip_children;
    const lv_area_t* holder = lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE) ? &obj_ext : &obj->coords;
    if (_lv_area_intersect(&clip_children, clip_ori, holder)) {
        for (size_t i = 0; i < obj->children.size(); i++) {
            ctx->clip_area = &clip_children;
            refr_obj(ctx, obj->children[i]);
        }
    }
    ctx->clip_area = &clip_obj;
    lv_event_send(obj, LV_EVENT_DRAW_POST_BEGIN, ctx);
    lv_event_send(obj, LV_EVENT_DRAW_POST, ctx);
    lv_event_send(obj, LV_EVENT_DRAW_POST_END, ctx);
    ctx->clip_area = clip_ori;
}

// The topmost object of obj's tree that draws every pixel of area opaque
// (its cover check says so and every object above it on the way contains
// area), or null.
static lv_obj_t* top_covering(const lv_area_t* area, lv_obj_t* obj)
{
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN) || !_lv_area_is_in(area, &obj->coords, 0))
        return nullptr;
    lv_cover_check_info_t info = {LV_COVER_RES_COVER, area};
    lv_event_send(obj, LV_EVENT_COVER_CHECK, &info);
    if (info.res == LV_COVER_RES_MASKED)
        return nullptr;
    for (size_t i = obj->children.size(); i-- > 0;) {
        if (lv_obj_t* found = top_covering(area, obj->children[i]))
            return found;
    }
    return info.res == LV_COVER_RES_COVER ? obj : nullptr;
}

// Draws top and what lies above it: the younger siblings of it and of each
// of its parents, and the parents' post-drawing (scroll bars). The parents
// contain the area, so it is their children's clip area as it is.
static void refr_from(lv_draw_ctx_t* ctx, lv_obj_t* top)
{
    const lv_area_t* area = ctx->clip_area;
    refr_obj(ctx, top);
    lv_obj_t* border = top;
    for (lv_obj_t* parent = top->parent; parent; border = parent, parent = parent->parent) {
        auto& kids = parent->children;
        size_t i = (size_t)(std::find(kids.begin(), kids.end(), border) - kids.begin());
        for (i++; i < kids.size(); i++) {
            ctx->clip_area = area;
            refr_obj(ctx, kids[i]);
        }
        ctx->clip_area = area;
        lv_event_send(parent, LV_EVENT_DRAW_POST_BEGIN, ctx);
        lv_event_send(parent, LV_EVENT_DRAW_POST, ctx);
        lv_event_send(parent, LV_EVENT_DRAW_POST_END, ctx);
    }
    ctx->clip_area = area;
}

// Turns the rendered pixels of a logical area into the driver's physical
// orientation; the area becomes the physical one.
static lv_color_t* rotate_area(lv_disp_t* d, lv_area_t* area, const lv_color_t* src)
{
    lv_coord_t hor = d->driver->hor_res, ver = d->driver->ver_res;
    uint32_t rot = d->driver->rotated;
    auto to_phys = [&](lv_coord_t lx, lv_coord_t ly) -> lv_point_t {
        if (rot == LV_DISP_ROT_90)
            return {ly, (lv_coord_t)(ver - 1 - lx)};
        if (rot == LV_DISP_ROT_180)
            return {(lv_coord_t)(hor - 1 - lx), (lv_coord_t)(ver - 1 - ly)};
        return {(lv_coord_t)(hor - 1 - ly), lx};
    };
    lv_area_t a = *area;
    lv_coord_t w = lv_area_get_width(&a), h = lv_area_get_height(&a);
    d->rot_buf.resize((size_t)w * (size_t)h);
    lv_point_t c1 = to_phys(a.x1, a.y1), c2 = to_phys(a.x2, a.y2);
    lv_area_t r = {LV_MIN(c1.x, c2.x), LV_MIN(c1.y, c2.y), LV_MAX(c1.x, c2.x), LV_MAX(c1.y, c2.y)};
    lv_coord_t rw = lv_area_get_width(&r);
    for (lv_coord_t y = 0; y < h; y++) {
        for (lv_coord_t x = 0; x < w; x++) {
            lv_point_t p = to_phys((lv_coord_t)(a.x1 + x), (lv_coord_t)(a.y1 + y));
            d->rot_buf[(size_t)(p.y - r.y1) * rw + (p.x - r.x1)] = src[(size_t)y * w + x];
        }
    }
    *area = r;
    return d->rot_buf.data();
}

static void wait_flush(lv_disp_t* d)
{
    while (__atomic_load_n(&d->driver->draw_buf->flushing, __ATOMIC_ACQUIRE)) {
        if (d->driver->wait_cb)
            d->driver->wait_cb(d->driver);
    }
}

static void refr_area_part(lv_disp_t* d, const lv_area_t* area)
{
    lv_disp_draw_buf_t* db = d->driver->draw_buf;
    if (!db->buf2)
        wait_flush(d);
    lv_area_t buf_area = *area;
    lv_draw_ctx_t ctx{};
    ctx.buf = db->buf_act;
    ctx.buf_area = &buf_area;
    ctx.clip_area = area;
    // Drawing starts from the topmost object that covers the area: nothing
    // under it (the display's background included) is drawn.
    lv_obj_t* top = d->act_scr ? top_covering(area, d->act_scr) : nullptr;
    bool covered = top != nullptr;
    if (!covered) {
        if (d->driver->screen_transp)
            memset(db->buf_act, 0, lv_area_get_size(area) * sizeof(lv_color_t));
        else if (d->bg_opa > LV_OPA_MIN)
            _lv_draw_fill(&ctx, area, d->bg_color, d->bg_opa);
        top = d->act_scr;
    }
    // Opaque from here on: the display's background, or the top object's,
    // which only its own shadow is drawn under.
    ctx.dst_opaque = !d->driver->screen_transp && (covered || d->bg_opa >= LV_OPA_MAX);
    if (top)
        refr_from(&ctx, top);
    if (d->top_layer)
        refr_obj(&ctx, d->top_layer);
    if (d->sys_layer)
        refr_obj(&ctx, d->sys_layer);
    if (db->buf2)
        wait_flush(d);
    __atomic_store_n(&db->flushing_last, (db->last_area && db->last_part) ? 1 : 0, __ATOMIC_RELAXED);
    __atomic_store_n(&db->flushing, 1, __ATOMIC_RELEASE);
    d->flush_area = *area;
    auto* px = (lv_color_t*)db->buf_act;
    if (d->driver->sw_rotate && d->driver->rotated != LV_DISP_ROT_NONE)
        px = rotate_area(d, &d->flush_area, px);
    if (d->driver->flush_cb)
        d->driver->flush_cb(d->driver, &d->flush_area, px);
    else
        lv_disp_flush_ready(d->driver);
    if (db->buf1 && db->buf2)
        db->buf_act = db->buf_act == db->buf1 ? db->buf2 : db->buf1;
}

static void refr_area(lv_disp_t* d, const lv_area_t* area)
{
    lv_disp_draw_buf_t* db = d->driver->draw_buf;
    lv_coord_t w = lv_area_get_width(area);
    lv_coord_t h = lv_area_get_height(area);
    int32_t max_row = (int32_t)(db->size / (uint32_t)w);
    if (max_row > h)
        max_row = h;
    if (max_row < 1)
        return;
    lv_area_t sub = *area;
    for (lv_coord_t y = area->y1; y <= area->y2; y = (lv_coord_t)(y + max_row)) {
        sub.y1 = y;
        sub.y2 = (lv_coord_t)LV_MIN(area->y2, y + max_row - 1);
        db->last_part = sub.y2 == area->y2;
        refr_area_part(d, &sub);
    }
}

static void refr_disp(lv_disp_t* d)
{
    if (d->rendering || !d->driver->draw_buf || !d->driver->draw_buf->buf1)
        return;
    s_disp_refr = d;
    join_areas(d);
    int32_t last = -1;
    for (int32_t i = 0; i < d->inv_p; i++) {
        if (!d->inv_area_joined[i])
            last = i;
    }
    d->rendering = 1;
    uint32_t start = lv_tick_get();
    uint32_t px = 0;
    for (int32_t i = 0; i <= last; i++) {
        if (d->inv_area_joined[i])
            continue;
        d->driver->draw_buf->last_area = i == last;
        d->driver->draw_buf->last_part = 0;
        refr_area(d, &d->inv_areas[i]);
        px += lv_area_get_size(&d->inv_areas[i]);
    }
    d->rendering = 0;
    memset(d->inv_area_joined, 0, sizeof(d->inv_area_joined));
    d->inv_p = 0;
    if (px && d->driver->monitor_cb)
        d->driver->monitor_cb(d->driver, lv_tick_elaps(start), px);
    s_disp_refr = nullptr;
}

void _lv_disp_refr_timer(lv_timer_t* timer)
{
    auto* d = (lv_disp_t*)(timer ? timer->user_data : lv_disp_get_default());
    if (!d)
        return;
    refr_disp(d);
    if (timer && d->inv_p == 0)
        lv_timer_pause(timer);
}

void lv_refr_now(lv_disp_t* disp)
{
    lv_anim_refr_now();
    if (disp) {
        refr_disp(disp);
        return;
    }
    for (lv_disp_t* d = lv_disp_get_next(nullptr); d; d = lv_disp_get_next(d))
        refr_disp(d);
}
