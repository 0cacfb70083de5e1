// Canvas widget.
//
// Threads: the toolkit's thread only.
#include "lv_canvas.h"

#include <cstring>

#include "../draw/lv_img_decoder.h"

// Gives an image widget a pixel buffer owned by the caller and writes into it, pixel by pixel, by
// block copy, by fill or through the software draw functions. lv_canvas_set_buffer comes first: it
// describes the buffer in the widget's own dsc, which is also the image source, so each later call
// finds the pixels there. The shape and text calls share one path: a canvas_ctx wraps the buffer
// as a draw target, the shape is drawn, and done() drops the cached image and asks for a redraw.
static lv_obj_t* canvas_alloc()
{
    return new lv_canvas_t;
}

const lv_obj_class_t lv_canvas_class = {
    &lv_img_class, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, sizeof(lv_canvas_t), canvas_alloc,
};

lv_obj_t* lv_canvas_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_canvas_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

// Keeps only the pointer buf, so the memory must outlive its use by the canvas.
void lv_canvas_set_buffer(lv_obj_t* canvas, void* buf, lv_coord_t w, lv_coord_t h, lv_img_cf_t cf)
{
    auto* c = (lv_canvas_t*)canvas;
    c->dsc = lv_img_dsc_t{};
    c->dsc.header.cf = cf;
    c->dsc.header.w = (uint32_t)w;
    c->dsc.header.h = (uint32_t)h;
    c->dsc.data = (const uint8_t*)buf;
    c->dsc.data_size = lv_img_buf_get_img_size(w, h, cf);
    lv_img_set_src(canvas, &c->dsc);
    // The source address is the same for every buffer, so a cached entry for it could still
    // describe the previous one.
    lv_img_cache_invalidate_src(&c->dsc);
}

void lv_canvas_set_px_color(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_color_t c)
{
    lv_img_buf_set_px_color(&((lv_canvas_t*)canvas)->dsc, x, y, c);
    lv_obj_invalidate(canvas);
}

void lv_canvas_set_px_opa(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_opa_t opa)
{
    lv_img_buf_set_px_alpha(&((lv_canvas_t*)canvas)->dsc, x, y, opa);
    lv_obj_invalidate(canvas);
}

void lv_canvas_set_palette(lv_obj_t* canvas, uint8_t id, lv_color_t c)
{
    lv_img_buf_set_palette(&((lv_canvas_t*)canvas)->dsc, id, c);
    lv_obj_invalidate(canvas);
}

lv_color_t lv_canvas_get_px(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y)
{
    const lv_img_dsc_t* d = &((lv_canvas_t*)canvas)->dsc;
    // Reads outside the picture, or before a buffer is set, give black.
    if (!d->data || x < 0 || y < 0 || x >= (lv_coord_t)d->header.w || y >= (lv_coord_t)d->header.h)
        return lv_color_black();
    return lv_img_buf_get_px_color(d, x, y, lv_color_black());
}

lv_img_dsc_t* lv_canvas_get_img(lv_obj_t* canvas)
{
    return &((lv_canvas_t*)canvas)->dsc;
}

void lv_canvas_copy_buf(lv_obj_t* canvas, const void* to_copy, lv_coord_t x, lv_coord_t y, lv_coord_t w,
                        lv_coord_t h)
{
    lv_img_dsc_t* d = &((lv_canvas_t*)canvas)->dsc;
    // A block that does not fit entirely is refused, not clipped.
    if (lv_img_cf_get_px_size(d->header.cf) != 32 || x < 0 || y < 0 || x + w > (lv_coord_t)d->header.w ||
        y + h > (lv_coord_t)d->header.h)
        return;
    // The source rows are packed, w pixels each. On a canvas 10 wide, a 3 x 2 block at x 2, y 1
    // goes to byte offsets 48 and 88, from source offsets 0 and 12.
    for (lv_coord_t r = 0; r < h; r++)
        memcpy((uint8_t*)d->data + (((uint32_t)(y + r) * d->header.w) + (uint32_t)x) * 4,
               (const uint8_t*)to_copy + (uint32_t)r * (uint32_t)w * 4, (size_t)w * 4);
    lv_obj_invalidate(canvas);
}

void lv_canvas_fill_bg(lv_obj_t* canvas, lv_color_t color, lv_opa_t opa)
{
    lv_img_dsc_t* d = &((lv_canvas_t*)canvas)->dsc;
    if (!d->data)
        return;
    uint32_t n = d->header.w * d->header.h;
    auto* px = (lv_color_t*)d->data;
    if (d->header.cf == LV_IMG_CF_TRUE_COLOR_ALPHA) {
        lv_color_t c = color;
        c.ch.alpha = opa;
        // Plain stores, not blending, so the old content does not show through a low opa.
        for (uint32_t i = 0; i < n; i++)
            px[i] = c;
    } else if (d->header.cf == LV_IMG_CF_TRUE_COLOR || d->header.cf == LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED) {
        // These two formats take color as it is; opa is not used.
        for (uint32_t i = 0; i < n; i++)
            px[i] = color;
    } else {
        // Any other format gets only its alpha set; color is not used.
        for (lv_coord_t y = 0; y < (lv_coord_t)d->header.h; y++) {
            for (lv_coord_t x = 0; x < (lv_coord_t)d->header.w; x++)
                lv_img_buf_set_px_alpha(d, x, y, opa);
        }
    }
    lv_obj_invalidate(canvas);
}

// A draw context over the canvas buffer (32-bit formats only).
struct canvas_ctx {
    // ctx points at this member, so a canvas_ctx must stay where it was built for as long as it is
    // drawn with.
    lv_area_t area;
    lv_draw_ctx_t ctx;
    bool ok;
    explicit canvas_ctx(lv_obj_t* canvas)
    {
        lv_img_dsc_t* d = &((lv_canvas_t*)canvas)->dsc;
        // Callers must test ok before drawing; it is false without a buffer or with a zero size.
        ok = d->data && lv_img_cf_get_px_size(d->header.cf) == 32 && d->header.w && d->header.h;
        area = {0, 0, (lv_coord_t)(d->header.w - 1), (lv_coord_t)(d->header.h - 1)};
        ctx.buf = (void*)d->data;
        ctx.buf_area = &area;
        ctx.clip_area = &area;
        ctx.dst_opaque = false;  // a canvas may hold any alpha
    }
};

static void done(lv_obj_t* canvas)
{
    lv_img_cache_invalidate_src(&((lv_canvas_t*)canvas)->dsc);
    lv_obj_invalidate(canvas);
}

void lv_canvas_draw_rect(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_coord_t w, lv_coord_t h,
                         const lv_draw_rect_dsc_t* draw_dsc)
{
    canvas_ctx c(canvas);
    if (!c.ok || w <= 0 || h <= 0)
        return;
    // Areas include their last pixel: x 5 with w 10 ends at 14.
    lv_area_t a = {x, y, (lv_coord_t)(x + w - 1), (lv_coord_t)(y + h - 1)};
    lv_draw_rect(&c.ctx, draw_dsc, &a);
    done(canvas);
}

void lv_canvas_draw_text(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_coord_t max_w,
                         lv_draw_label_dsc_t* draw_dsc, const char* txt)
{
    canvas_ctx c(canvas);
    if (!c.ok)
        return;
    // Only the width is the caller's; the box reaches down to the last canvas row.
    lv_area_t a = {x, y, (lv_coord_t)(x + max_w - 1), c.area.y2};
    lv_draw_label(&c.ctx, draw_dsc, &a, txt, nullptr);
    done(canvas);
}

void lv_canvas_draw_img(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, const void* src,
                        const lv_draw_img_dsc_t* draw_dsc)
{
    canvas_ctx c(canvas);
    if (!c.ok)
        return;
    lv_img_header_t header;
    // The size comes from the picture itself, so a source that cannot be read ends here with the
    // canvas unchanged.
    if (lv_img_decoder_get_info(src, &header) != LV_RES_OK || header.w == 0 || header.h == 0)
        return;
    lv_area_t a = {x, y, (lv_coord_t)(x + header.w - 1), (lv_coord_t)(y + header.h - 1)};
    lv_draw_img(&c.ctx, draw_dsc, &a, src);
    done(canvas);
}

void lv_canvas_draw_line(lv_obj_t* canvas, const lv_point_t points[], uint32_t point_cnt,
                         const lv_draw_line_dsc_t* draw_dsc)
{
    canvas_ctx c(canvas);
    if (!c.ok)
        return;
    // Four points give three segments. Writing i + 1 on the left keeps a count of 0 from wrapping
    // round.
    for (uint32_t i = 0; i + 1 < point_cnt; i++)
        lv_draw_line(&c.ctx, draw_dsc, &points[i], &points[i + 1]);
    done(canvas);
}

void lv_canvas_draw_arc(lv_obj_t* canvas, lv_coord_t x, lv_coord_t y, lv_coord_t r, int32_t start_angle,
                        int32_t end_angle, const lv_draw_arc_dsc_t* draw_dsc)
{
    canvas_ctx c(canvas);
    if (!c.ok || r <= 0)
        return;
    lv_point_t p = {x, y};
    lv_draw_arc(&c.ctx, draw_dsc, &p, (uint16_t)r, (uint16_t)start_angle, (uint16_t)end_angle);
    done(canvas);
}
