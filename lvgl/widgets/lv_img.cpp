// Image widget.
//
// Threads: the toolkit's thread only.
#include "lv_img.h"

#include <cstdlib>
#include <cstring>

#include "../core/lv_obj_draw.h"
#include "../draw/lv_img_decoder.h"

// Draws one picture source either tiled across the object or, when turned or zoomed, once around a
// pivot. lv_img_set_src reads the picture's size through the decoder and stores it, and the event
// handler later reports that size, the extra area a transformed picture needs, and draws from the
// same fields. Setters change a field and then invalidate or refresh whatever depends on it. File
// and symbol sources are held as heap copies, while a variable source stays the caller's memory.
static void img_constructor(const lv_obj_class_t*, lv_obj_t* obj);
static void img_destructor(const lv_obj_class_t*, lv_obj_t* obj);
static void img_event(const lv_obj_class_t*, lv_event_t* e);
static lv_obj_t* img_alloc()
{
    return new lv_img_t;
}

// The entries are positional, so they must stay in the field order of lv_obj_class_t.
const lv_obj_class_t lv_img_class = {
    &lv_obj_class,
    img_constructor,
    img_destructor,
    nullptr,
    img_event,
    LV_SIZE_CONTENT,
    LV_SIZE_CONTENT,
    0,
    0,
    sizeof(lv_img_t),
    img_alloc,
};

lv_obj_t* lv_img_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_img_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void img_constructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_ADV_HITTEST);
}

// src_type tells whether src is a heap copy, so this must run while src_type still describes the
// old source. Clearing src makes a second call harmless, since free accepts null.
static void free_src(lv_img_t* img)
{
    if (img->src_type == LV_IMG_SRC_FILE || img->src_type == LV_IMG_SRC_SYMBOL)
        free((void*)img->src);
    img->src = nullptr;
}

static void img_destructor(const lv_obj_class_t*, lv_obj_t* obj)
{
    free_src((lv_img_t*)obj);
}

void lv_img_set_src(lv_obj_t* obj, const void* src)
{
    auto* img = (lv_img_t*)obj;
    lv_obj_invalidate(obj);
    lv_img_src_t type = lv_img_src_get_type(src);
    // A null or unrecognised source empties the image: with zero width and height, draw_img
    // returns at once.
    if (src == nullptr || type == LV_IMG_SRC_UNKNOWN) {
        free_src(img);
        img->src_type = LV_IMG_SRC_UNKNOWN;
        img->w = img->h = 0;
        lv_obj_refresh_self_size(obj);
        return;
    }
    lv_img_header_t header;
    lv_img_decoder_get_info(src, &header);
    if (type == LV_IMG_SRC_VARIABLE) {
        // The descriptor is not copied, so the caller must keep it alive for as long as the image
        // shows it.
        free_src(img);
        img->src = src;
    } else if (img->src != src) {
        // The copy is made before the old one is freed, because src may point into the old string.
        // If memory runs out, the previous source, type and size all stay in place.
        char* copy = strdup((const char*)src);
        if (!copy)
            return;
        free_src(img);
        img->src = copy;
    }
    img->src_type = type;
    img->w = (lv_coord_t)header.w;
    img->h = (lv_coord_t)header.h;
    img->cf = (uint8_t)header.cf;
    // Each successful change of source puts the pivot back at the centre, so a custom pivot has to
    // be set afterwards. A picture 51 wide gets pivot x 25.
    img->pivot.x = (lv_coord_t)(header.w / 2);
    img->pivot.y = (lv_coord_t)(header.h / 2);
    lv_obj_refresh_self_size(obj);
    lv_obj_refresh_ext_draw_size(obj);
    lv_obj_invalidate(obj);
}

// The first call marks the area under the old extra draw size and the second the area under the
// new one, so neither a shrinking nor a growing picture leaves stale pixels.
static void transform_changed(lv_obj_t* obj)
{
    lv_obj_invalidate(obj);
    lv_obj_refresh_ext_draw_size(obj);
    lv_obj_invalidate(obj);
}

void lv_img_set_offset_x(lv_obj_t* obj, lv_coord_t x)
{
    ((lv_img_t*)obj)->offset.x = x;
    lv_obj_invalidate(obj);
}

void lv_img_set_offset_y(lv_obj_t* obj, lv_coord_t y)
{
    ((lv_img_t*)obj)->offset.y = y;
    lv_obj_invalidate(obj);
}

void lv_img_set_angle(lv_obj_t* obj, int16_t angle)
{
    // Angles are in tenths of a degree and are brought into 0 to 3599: 3700 becomes 100 and -900
    // becomes 2700.
    while (angle >= 3600)
        angle = (int16_t)(angle - 3600);
    while (angle < 0)
        angle = (int16_t)(angle + 3600);
    lv_obj_invalidate(obj);
    ((lv_img_t*)obj)->angle = (uint16_t)angle;
    transform_changed(obj);
}

void lv_img_set_pivot(lv_obj_t* obj, lv_coord_t x, lv_coord_t y)
{
    lv_obj_invalidate(obj);
    ((lv_img_t*)obj)->pivot = {x, y};
    transform_changed(obj);
}

// A zoom of 0 is stored as 1, so the factor is never zero.
void lv_img_set_zoom(lv_obj_t* obj, uint16_t zoom)
{
    lv_obj_invalidate(obj);
    ((lv_img_t*)obj)->zoom = zoom == 0 ? 1 : zoom;
    transform_changed(obj);
}

void lv_img_set_antialias(lv_obj_t* obj, bool antialias)
{
    ((lv_img_t*)obj)->antialias = antialias ? 1 : 0;
    lv_obj_invalidate(obj);
}

void lv_img_set_size_mode(lv_obj_t* obj, lv_img_size_mode_t mode)
{
    ((lv_img_t*)obj)->obj_size_mode = mode;
    lv_obj_refresh_self_size(obj);
}

const void* lv_img_get_src(lv_obj_t* obj)
{
    return ((lv_img_t*)obj)->src;
}
lv_coord_t lv_img_get_offset_x(lv_obj_t* obj)
{
    return ((lv_img_t*)obj)->offset.x;
}
lv_coord_t lv_img_get_offset_y(lv_obj_t* obj)
{
    return ((lv_img_t*)obj)->offset.y;
}
uint16_t lv_img_get_angle(lv_obj_t* obj)
{
    return ((lv_img_t*)obj)->angle;
}
void lv_img_get_pivot(lv_obj_t* obj, lv_point_t* pivot)
{
    *pivot = ((lv_img_t*)obj)->pivot;
}
uint16_t lv_img_get_zoom(lv_obj_t* obj)
{
    return ((lv_img_t*)obj)->zoom;
}
bool lv_img_get_antialias(lv_obj_t* obj)
{
    return ((lv_img_t*)obj)->antialias;
}

static void draw_img(lv_img_t* img, lv_event_t* e)
{
    if (img->w == 0 || img->h == 0 || !img->src)
        return;
    lv_draw_ctx_t* ctx = lv_event_get_draw_ctx(e);
    lv_draw_img_dsc_t d;
    lv_draw_img_dsc_init(&d);
    lv_obj_init_draw_img_dsc(img, LV_PART_MAIN, &d);
    d.antialias = img->antialias;
    // A transformed picture is drawn once and is not tiled; the offset then shifts the whole
    // picture instead of the tile pattern.
    if (img->angle != 0 || img->zoom != LV_IMG_ZOOM_NONE) {
        d.angle = (int16_t)img->angle;
        d.zoom = img->zoom;
        d.pivot = img->pivot;
        lv_area_t a = {(lv_coord_t)(img->coords.x1 + img->offset.x),
                       (lv_coord_t)(img->coords.y1 + img->offset.y), 0, 0};
        a.x2 = (lv_coord_t)(a.x1 + img->w - 1);
        a.y2 = (lv_coord_t)(a.y1 + img->h - 1);
        lv_draw_img(ctx, &d, &a, img->src);
        return;
    }
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, &img->coords, ctx->clip_area))
        return;
    const lv_area_t* ori = ctx->clip_area;
    // The context now points at a local area, so the old pointer must be put back before
    // returning.
    ctx->clip_area = &clip;
    const lv_area_t& box = img->coords;
    // Tiling starts at or just before the top edge, so no gap shows there. With height 20, an
    // offset of 5 gives y1 + 5, moved back to y1 - 15; an offset of -5 gives y1 - 5 directly, as %
    // keeps the sign.
    int32_t y = box.y1 + img->offset.y % img->h;
    if (y > box.y1)
        y -= img->h;
    for (; y <= box.y2; y += img->h) {
        int32_t x = box.x1 + img->offset.x % img->w;
        if (x > box.x1)
            x -= img->w;
        for (; x <= box.x2; x += img->w) {
            lv_area_t a = {(lv_coord_t)x, (lv_coord_t)y, (lv_coord_t)(x + img->w - 1),
                           (lv_coord_t)(y + img->h - 1)};
            lv_draw_img(ctx, &d, &a, img->src);
        }
    }
    ctx->clip_area = ori;
}

static void img_event(const lv_obj_class_t*, lv_event_t* e)
{
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t* obj = lv_event_get_current_target(e);
    auto* img = (lv_img_t*)obj;
    if (lv_obj_event_base(&lv_img_class, e) != LV_RES_OK)
        return;
    if (code == LV_EVENT_GET_SELF_SIZE) {
        lv_point_t* p = lv_event_get_self_size_info(e);
        // The size is that of the untransformed picture; zoom and angle affect the extra draw size
        // instead.
        p->x = LV_MAX(p->x, img->w);
        p->y = LV_MAX(p->y, img->h);
    } else if (code == LV_EVENT_REFR_EXT_DRAW_SIZE) {
        if (img->angle || img->zoom != LV_IMG_ZOOM_NONE) {
            lv_area_t a;
            _lv_img_buf_get_transformed_area(&a, img->w, img->h, (int16_t)img->angle, img->zoom, &img->pivot);
            lv_coord_t w = lv_obj_get_width(obj), h = lv_obj_get_height(obj);
            // Takes the largest overhang on the four sides. For an object 40 wide and a
            // transformed area from x -10 to 49, left and right both give 10; with no offset and
            // no larger vertical overhang, 11 is reported.
            lv_coord_t ext = (lv_coord_t)LV_MAX(LV_MAX(-a.x1, -a.y1), LV_MAX(a.x2 - w + 1, a.y2 - h + 1));
            ext = (lv_coord_t)(ext + LV_MAX(LV_ABS(img->offset.x), LV_ABS(img->offset.y)));
            lv_event_set_ext_draw_size(e, (lv_coord_t)LV_MAX(0, ext + 1));
        }
    } else if (code == LV_EVENT_DRAW_MAIN) {
        draw_img(img, e);
    }
}
