// Image drawing: straight copies with alpha and opacity, and pictures
// zoomed and turned around a pivot (nearest or bilinear sampling).
//
// Threads: the toolkit's thread only.
#include <cmath>
#include <cstring>

#include "lv_draw.h"
#include "lv_draw_blend.h"
#include "lv_img_decoder.h"

// Draws an image into the draw buffer. lv_draw_img() fetches it from the cache, rejects what can't
// be drawn and passes it to blit() at natural size or to transformed() when it is turned or
// zoomed. blit() blends whole rows where the format allows; otherwise both work pixel by pixel,
// reading through src_px() and writing through put(), which applies opacity and recolouring.
// transformed() walks the destination and maps each pixel back into the source, so the result has
// no holes.
void lv_draw_img_dsc_init(lv_draw_img_dsc_t* dsc)
{
    *dsc = lv_draw_img_dsc_t{};
    dsc->recolor = lv_color_black();
    dsc->opa = LV_OPA_COVER;
    dsc->zoom = LV_IMG_ZOOM_NONE;
    dsc->antialias = 1;
}

// Colour with effective alpha of one source pixel.
static inline lv_color_t src_px(const lv_img_dsc_t* img, int32_t x, int32_t y, const lv_draw_img_dsc_t* dsc)
{
    lv_img_cf_t cf = img->header.cf;
    lv_color_t c;
    if (cf == LV_IMG_CF_TRUE_COLOR_ALPHA) {
        // Rows are packed at four bytes per pixel: in an image 10 wide, pixel (3, 2) starts at
        // byte (2 * 10 + 3) * 4 = 92. memcpy keeps this valid for data that isn't aligned for
        // lv_color_t.
        memcpy(&c, img->data + ((uint32_t)y * img->header.w + (uint32_t)x) * 4, 4);
        return c;
    }
    if (cf == LV_IMG_CF_TRUE_COLOR) {
        memcpy(&c, img->data + ((uint32_t)y * img->header.w + (uint32_t)x) * 4, 4);
        c.ch.alpha = 0xFF;
        return c;
    }
    // Alpha-only pixels take their colour from recolor; the range test needs these formats to stay
    // contiguous in the enum.
    if (cf >= LV_IMG_CF_ALPHA_1BIT && cf <= LV_IMG_CF_ALPHA_8BIT)
        c = dsc->recolor;
    else
        c = lv_img_buf_get_px_color(img, (lv_coord_t)x, (lv_coord_t)y, dsc->recolor);
    c.ch.alpha = lv_img_buf_get_px_alpha(img, (lv_coord_t)x, (lv_coord_t)y);
    return c;
}

static inline void put(lv_color_t* d, lv_color_t c, const lv_draw_img_dsc_t* dsc)
{
    // Read before the mix below, so the coverage doesn't depend on the alpha lv_color_mix()
    // returns.
    uint32_t a = c.ch.alpha;
    if (dsc->opa < LV_OPA_MAX)
        a = a * dsc->opa / 255;
    if (dsc->recolor_opa > LV_OPA_MIN)
        c = lv_color_mix(dsc->recolor, c, dsc->recolor_opa);
    _lv_draw_blend_px(d, c, a);
}

static void blit(lv_draw_ctx_t* ctx, const lv_draw_img_dsc_t* dsc, const lv_area_t* coords,
                 const lv_img_dsc_t* img)
{
    // Only the top left corner of coords counts; the size comes from the image header.
    lv_area_t area = {coords->x1, coords->y1, (lv_coord_t)(coords->x1 + img->header.w - 1),
                      (lv_coord_t)(coords->y1 + img->header.h - 1)};
    lv_area_t b;
    if (!_lv_draw_clip_to_buf(ctx, &area, &b))
        return;
    lv_img_cf_t cf = img->header.cf;
    // A row can be read as lv_color_t only if it is stored that way, needs no recolouring and is
    // aligned.
    bool spans = (cf == LV_IMG_CF_TRUE_COLOR_ALPHA || cf == LV_IMG_CF_TRUE_COLOR) &&
                 dsc->recolor_opa <= LV_OPA_MIN && ((uintptr_t)img->data % alignof(lv_color_t)) == 0;
    int32_t n = lv_area_get_width(&b);
    for (int32_t y = b.y1; y <= b.y2; y++) {
        lv_color_t* row = _lv_draw_buf_row(ctx, y);
        int32_t sy = y - area.y1;
        if (spans) {
            const lv_color_t* s =
                (const lv_color_t*)img->data + (size_t)sy * img->header.w + (b.x1 - area.x1);
            _lv_blend_img_span(row + b.x1, s, n, dsc->opa, cf == LV_IMG_CF_TRUE_COLOR_ALPHA, ctx->dst_opaque);
        } else {
            for (int32_t x = b.x1; x <= b.x2; x++)
                put(&row[x], src_px(img, x - area.x1, sy, dsc), dsc);
        }
    }
}

static lv_color_t sample_bilinear(const lv_img_dsc_t* img, double sx, double sy, const lv_draw_img_dsc_t* dsc)
{
    int32_t w = img->header.w, h = img->header.h;
    // Pixel centres lie at .5: sx 2.75 becomes 2.25, so columns 2 and 3 weigh 0.75 and 0.25.
    double fx = sx - 0.5, fy = sy - 0.5;
    // floor, not a cast: fx -0.3 must give -1 with tx 0.7, as truncation to 0 would make a weight
    // negative.
    int32_t x0 = (int32_t)std::floor(fx), y0 = (int32_t)std::floor(fy);
    double tx = fx - x0, ty = fy - y0;
    double acc[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; k++) {
        // Bit 0 of k picks the column, bit 1 the row; clamping repeats the border pixels outside
        // the image.
        int32_t x = LV_CLAMP(0, x0 + (k & 1), w - 1), y = LV_CLAMP(0, y0 + (k >> 1), h - 1);
        double wgt = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty);
        lv_color_t c = src_px(img, x, y, dsc);
        // Colours are summed weighted by alpha, so transparent neighbours don't tint the edge;
        // dividing by acc[3] below undoes it.
        double al = c.ch.alpha * wgt;
        acc[0] += c.ch.red * al;
        acc[1] += c.ch.green * al;
        acc[2] += c.ch.blue * al;
        acc[3] += al;
    }
    lv_color_t r;
    if (acc[3] <= 0.0) {
        r.full = 0;
        return r;
    }
    r.ch.red = (uint8_t)std::lround(acc[0] / acc[3]);
    r.ch.green = (uint8_t)std::lround(acc[1] / acc[3]);
    r.ch.blue = (uint8_t)std::lround(acc[2] / acc[3]);
    r.ch.alpha = (uint8_t)std::lround(acc[3]);
    return r;
}

static void transformed(lv_draw_ctx_t* ctx, const lv_draw_img_dsc_t* dsc, const lv_area_t* coords,
                        const lv_img_dsc_t* img)
{
    if (dsc->zoom == 0)
        return;
    lv_area_t tr;
    _lv_img_buf_get_transformed_area(&tr, (lv_coord_t)img->header.w, (lv_coord_t)img->header.h, dsc->angle,
                                     dsc->zoom, &dsc->pivot);
    lv_area_move(&tr, coords->x1, coords->y1);
    lv_area_t b;
    if (!_lv_draw_clip_to_buf(ctx, &tr, &b))
        return;
    // Angles are in tenths of a degree; the sign is negative because this is the inverse rotation.
    double ang = -dsc->angle * M_PI / 1800.0;
    // At zoom 512 one destination pixel steps 0.5 source pixels.
    double inv = 256.0 / dsc->zoom;
    double cs = std::cos(ang) * inv, sn = std::sin(ang) * inv;
    int32_t w = img->header.w, h = img->header.h;
    for (int32_t y = b.y1; y <= b.y2; y++) {
        lv_color_t* row = _lv_draw_buf_row(ctx, y);
        double dy = y + 0.5 - coords->y1 - dsc->pivot.y;
        for (int32_t x = b.x1; x <= b.x2; x++) {
            double dx = x + 0.5 - coords->x1 - dsc->pivot.x;
            double sx = dx * cs - dy * sn + dsc->pivot.x;
            double sy = dx * sn + dy * cs + dsc->pivot.y;
            // The bounding box of a turned image has corners outside it; this also keeps the
            // nearest-sample casts in range.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            // Pure enlargement takes the nearest pixel even with antialias set.
            lv_color_t c = dsc->antialias && (dsc->angle != 0 || dsc->zoom < LV_IMG_ZOOM_NONE)
                               ? sample_bilinear(img, sx, sy, dsc)
                               : src_px(img, (int32_t)sx, (int32_t)sy, dsc);
            put(&row[x], c, dsc);
        }
    }
}

void lv_draw_img(lv_draw_ctx_t* draw_ctx, const lv_draw_img_dsc_t* dsc, const lv_area_t* coords,
                 const void* src)
{
    if (!src || dsc->opa <= LV_OPA_MIN)
        return;
    const lv_img_dsc_t* img = _lv_img_cache_get(src);
    if (!img || !img->data || img->header.w == 0 || img->header.h == 0)
        return;
    // Keeps the samplers from reading past a short buffer; a data_size of 0 skips the check.
    if (img->data_size && img->data_size < lv_img_buf_get_img_size((lv_coord_t)img->header.w,
                                                                   (lv_coord_t)img->header.h, img->header.cf))
        return;
    if (dsc->angle == 0 && dsc->zoom == LV_IMG_ZOOM_NONE)
        blit(draw_ctx, dsc, coords, img);
    else
        transformed(draw_ctx, dsc, coords, img);
}
