// Blending into straight-alpha 32-bit buffers.
//
// Threads: the toolkit's thread only (callers own the buffers).
#include "lv_draw.h"

void _lv_draw_blend_px(lv_color_t* dst, lv_color_t src, uint32_t a)
{
    if (a >= 255) {
        dst->full = src.full | 0xFF000000u;
        return;
    }
    if (a == 0)
        return;
    uint32_t da = dst->ch.alpha;
    if (da == 255) {
        uint32_t ia = 255 - a;
        dst->ch.red = (uint8_t)((src.ch.red * a + dst->ch.red * ia + 127) / 255);
        dst->ch.green = (uint8_t)((src.ch.green * a + dst->ch.green * ia + 127) / 255);
        dst->ch.blue = (uint8_t)((src.ch.blue * a + dst->ch.blue * ia + 127) / 255);
        return;
    }
    // General straight-alpha "over".
    uint32_t dw = da * (255 - a) / 255;
    uint32_t oa = a + dw;
    if (oa == 0)
        return;
    dst->ch.red = (uint8_t)((src.ch.red * a + dst->ch.red * dw) / oa);
    dst->ch.green = (uint8_t)((src.ch.green * a + dst->ch.green * dw) / oa);
    dst->ch.blue = (uint8_t)((src.ch.blue * a + dst->ch.blue * dw) / oa);
    dst->ch.alpha = (uint8_t)oa;
}

bool _lv_draw_clip_to_buf(const lv_draw_ctx_t* ctx, const lv_area_t* area, lv_area_t* res)
{
    lv_area_t a;
    if (!_lv_area_intersect(&a, area, ctx->clip_area))
        return false;
    return _lv_area_intersect(res, &a, ctx->buf_area);
}

lv_color_t* _lv_draw_buf_row(const lv_draw_ctx_t* ctx, int32_t y)
{
    int32_t stride = lv_area_get_width(ctx->buf_area);
    return (lv_color_t*)ctx->buf + (y - ctx->buf_area->y1) * stride - ctx->buf_area->x1;
}

void _lv_draw_fill(lv_draw_ctx_t* ctx, const lv_area_t* area, lv_color_t color, lv_opa_t opa)
{
    lv_area_t a;
    if (opa <= LV_OPA_MIN || !_lv_draw_clip_to_buf(ctx, area, &a))
        return;
    for (int32_t y = a.y1; y <= a.y2; y++) {
        lv_color_t* row = _lv_draw_buf_row(ctx, y);
        if (opa >= LV_OPA_MAX) {
            uint32_t v = color.full | 0xFF000000u;
            for (int32_t x = a.x1; x <= a.x2; x++)
                row[x].full = v;
        } else {
            for (int32_t x = a.x1; x <= a.x2; x++)
                _lv_draw_blend_px(&row[x], color, opa);
        }
    }
}

void _lv_draw_blend_mask(lv_draw_ctx_t* ctx, const lv_area_t* area, const uint8_t* mask, int32_t mask_stride,
                         lv_color_t color, lv_opa_t opa)
{
    lv_area_t a;
    if (opa <= LV_OPA_MIN || !_lv_draw_clip_to_buf(ctx, area, &a))
        return;
    for (int32_t y = a.y1; y <= a.y2; y++) {
        lv_color_t* row = _lv_draw_buf_row(ctx, y);
        const uint8_t* m = mask + (y - area->y1) * mask_stride - area->x1;
        for (int32_t x = a.x1; x <= a.x2; x++) {
            uint32_t cov = m[x];
            if (cov == 0)
                continue;
            uint32_t al = opa >= LV_OPA_MAX ? cov : cov * opa / 255;
            _lv_draw_blend_px(&row[x], color, al);
        }
    }
}
