// Blending into straight-alpha 32-bit buffers, a span at a time.
//
// Over an opaque destination a channel becomes
// (src * a + dst * (255 - a) + 127) / 255, computed as a multiply and
// shifts on red and blue packed in one word and green in another; over a
// translucent destination the general straight-alpha "over" divides by the
// resulting alpha through a table of reciprocals. No loop divides.
//
// Threads: the toolkit's thread only (callers own the buffers).
#include "lv_draw_blend.h"

#include <algorithm>
#include <cstring>

namespace
{

const uint32_t kOpaque = 0xFF000000u;
const uint32_t kRedBlue = 0x00FF00FFu;

// x / 255 rounded down, exact for 0 <= x <= 255 * 255.
inline uint32_t div255_floor(uint32_t x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

// Coverage cov at opacity opa, as the per-pixel alpha.
inline uint32_t scale_opa(uint32_t cov, uint32_t opa)
{
    return div255_floor(cov * opa);
}

// c at alpha a (0..255) over the opaque pixel d; the alpha byte of c is
// ignored and the result is opaque.
inline uint32_t mix_opaque(uint32_t c, uint32_t d, uint32_t a)
{
    uint32_t ia = 255 - a;
    uint32_t rb = (c & kRedBlue) * a + (d & kRedBlue) * ia + 0x00800080u;
    uint32_t g = ((c >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * ia + 0x80u;
    rb = ((rb + ((rb >> 8) & kRedBlue)) >> 8) & kRedBlue;
    g = (g + (g >> 8)) & 0xFF00u;
    return kOpaque | rb | g;
}

// Two pixels at a time, in eight 16-bit lanes (a channel each): the
// arithmetic of mix_opaque, lane by lane (c * a + d * (255 - a) + 128
// stays below 65,536), so the results are the same.
typedef uint16_t lanes8 __attribute__((vector_size(16)));
typedef uint8_t bytes8 __attribute__((vector_size(8)));

inline lanes8 widen2(const uint32_t* p)
{
    bytes8 b;
    memcpy(&b, p, sizeof(b));
    return __builtin_convertvector(b, lanes8);
}

// The two alphas, each over its pixel's four channels.
inline lanes8 alpha2(uint32_t a0, uint32_t a1)
{
    return lanes8{(uint16_t)a0, (uint16_t)a0, (uint16_t)a0, (uint16_t)a0,
                  (uint16_t)a1, (uint16_t)a1, (uint16_t)a1, (uint16_t)a1};
}

inline lanes8 colour2(uint32_t c)
{
    const uint32_t two[2] = {c, c};
    return widen2(two);
}

// The colours c at the alphas a over the two opaque pixels d.
inline void mix_opaque2(uint32_t* d, lanes8 c, lanes8 a)
{
    const bytes8 opaque = {0, 0, 0, 255, 0, 0, 0, 255};
    lanes8 x = c * a + widen2(d) * (255 - a) + 128;
    x = (x + (x >> 8)) >> 8;
    bytes8 r = __builtin_convertvector(x, bytes8) | opaque;
    memcpy(d, &r, sizeof(r));
}

// ceil(2^32 / d): n / d == (n * m[d]) >> 32 for every n <= 255 * d.
struct reciprocals {
    uint64_t m[256];
    constexpr reciprocals() : m()
    {
        for (uint64_t d = 1; d < 256; d++)
            m[d] = ((1ull << 32) + d - 1) / d;
    }
};
constexpr reciprocals s_recip;

inline uint8_t div_small(uint32_t n, uint32_t d)
{
    return (uint8_t)((n * s_recip.m[d]) >> 32);
}

// Straight-alpha "over" of c at alpha a onto a pixel of any alpha.
inline void over_any(lv_color_t* dst, lv_color_t c, uint32_t a)
{
    if (a == 0)
        return;
    uint32_t da = dst->ch.alpha;
    if (a >= 255 || da == 255) {
        dst->full = a >= 255 ? (c.full | kOpaque) : mix_opaque(c.full, dst->full, a);
        return;
    }
    uint32_t dw = div255_floor(da * (255 - a));
    uint32_t oa = a + dw;
    dst->ch.red = div_small(c.ch.red * a + dst->ch.red * dw, oa);
    dst->ch.green = div_small(c.ch.green * a + dst->ch.green * dw, oa);
    dst->ch.blue = div_small(c.ch.blue * a + dst->ch.blue * dw, oa);
    dst->ch.alpha = (uint8_t)oa;
}

// True when every pixel of the span is opaque.
bool span_opaque(const uint32_t* __restrict d, int32_t n)
{
    uint32_t acc = kOpaque;
    for (int32_t i = 0; i < n; i++)
        acc &= d[i];
    return acc == kOpaque;
}

// The blending loops. Each takes the branch-free path of two pixels at a
// time when every destination pixel of its run is opaque, else goes pixel
// by pixel.

// c at the alpha mask[i] (times opa when opa < 255) over d[i].
void mix_mask(lv_color_t* dst, const uint8_t* __restrict a, int32_t n, lv_color_t color, uint32_t opa,
              bool opaque)
{
    uint32_t* __restrict d = &dst->full;
    uint32_t c = color.full;
    if (!opaque && !span_opaque(d, n)) {
        for (int32_t i = 0; i < n; i++)
            over_any(&dst[i], color, opa >= 255 ? a[i] : scale_opa(a[i], opa));
    } else {
        lanes8 cl = colour2(c);
        int32_t i = 0;
        if (opa >= 255) {
            for (; i + 2 <= n; i += 2)
                mix_opaque2(d + i, cl, alpha2(a[i], a[i + 1]));
        } else {
            for (; i + 2 <= n; i += 2)
                mix_opaque2(d + i, cl, alpha2(scale_opa(a[i], opa), scale_opa(a[i + 1], opa)));
        }
        for (; i < n; i++)
            d[i] = mix_opaque(c, d[i], opa >= 255 ? a[i] : scale_opa(a[i], opa));
    }
}

// c at the alpha a over every pixel.
void mix_const(lv_color_t* dst, int32_t n, lv_color_t color, uint32_t a, bool opaque)
{
    uint32_t* __restrict d = &dst->full;
    if (a >= 255) {
        std::fill_n(d, n, color.full | kOpaque);
    } else if (!opaque && !span_opaque(d, n)) {
        for (int32_t i = 0; i < n; i++)
            over_any(&dst[i], color, a);
    } else {
        uint32_t c = color.full;
        lanes8 cl = colour2(c), al = alpha2(a, a);
        int32_t i = 0;
        for (; i + 2 <= n; i += 2)
            mix_opaque2(d + i, cl, al);
        for (; i < n; i++)
            d[i] = mix_opaque(c, d[i], a);
    }
}

// s[i] at its own alpha (or opaque) times opa over d[i].
void mix_colours(lv_color_t* dst, const lv_color_t* src, int32_t n, uint32_t opa, bool own_alpha, bool opaque)
{
    uint32_t* __restrict d = &dst->full;
    const uint32_t* __restrict s = &src->full;
    if (!opaque && !span_opaque(d, n)) {
        for (int32_t i = 0; i < n; i++) {
            uint32_t sa = own_alpha ? s[i] >> 24 : 255;
            over_any(&dst[i], src[i], opa >= 255 ? sa : scale_opa(sa, opa));
        }
    } else if (!own_alpha) {
        for (int32_t i = 0; i < n; i++)
            d[i] = mix_opaque(s[i], d[i], opa);
    } else if (opa >= 255) {
        for (int32_t i = 0; i < n; i++)
            d[i] = mix_opaque(s[i], d[i], s[i] >> 24);
    } else {
        for (int32_t i = 0; i < n; i++)
            d[i] = mix_opaque(s[i], d[i], scale_opa(s[i] >> 24, opa));
    }
}

// A short span (a glyph's row, the side of a shadow) is mixed whole,
// without looking at its coverage a chunk at a time.
const int32_t kShortSpan = 16;

// Coverage is looked at 8 values at a time: runs of clear chunks are
// skipped, runs of full chunks filled, the rest mixed.
const int32_t kChunk = 8;
enum chunk_kind { e_clear, e_full, e_mixed };

chunk_kind kind_at(const uint8_t* a, int32_t left)
{
    if (left < kChunk)
        return e_mixed;
    uint64_t w;
    memcpy(&w, a, sizeof(w));
    return w == 0 ? e_clear : (w == ~0ull ? e_full : e_mixed);
}

// Opacities of LV_OPA_MAX and more draw as cover.
inline uint32_t eff_opa(lv_opa_t opa)
{
    return opa >= LV_OPA_MAX ? 255u : opa;
}

}  // namespace

void _lv_draw_blend_px(lv_color_t* dst, lv_color_t src, uint32_t a)
{
    over_any(dst, src, a > 255 ? 255 : a);
}

void _lv_blend_fill_span(lv_color_t* dst, int32_t n, lv_color_t color, lv_opa_t opa, bool dst_opaque)
{
    mix_const(dst, n, color, eff_opa(opa), dst_opaque);
}

void _lv_blend_mask_span(lv_color_t* dst, const uint8_t* mask, int32_t n, lv_color_t color, lv_opa_t opa,
                         bool dst_opaque)
{
    uint32_t o = eff_opa(opa);
    if (n <= kShortSpan) {
        mix_mask(dst, mask, n, color, o, dst_opaque);
        return;
    }
    int32_t i = 0;
    while (i < n) {
        chunk_kind k = kind_at(mask + i, n - i);
        int32_t j = LV_MIN(n, i + kChunk);
        while (j < n && kind_at(mask + j, n - j) == k)
            j = LV_MIN(n, j + kChunk);
        if (k == e_mixed)
            mix_mask(dst + i, mask + i, j - i, color, o, dst_opaque);
        else if (k == e_full)
            mix_const(dst + i, j - i, color, o, dst_opaque);
        i = j;
    }
}

void _lv_blend_cov_span(lv_color_t* dst, int32_t n, uint8_t cov, lv_color_t color, lv_opa_t opa,
                        bool dst_opaque)
{
    uint32_t o = eff_opa(opa);
    if (cov != 0)
        mix_const(dst, n, color, o >= 255 ? cov : scale_opa(cov, o), dst_opaque);
}

void _lv_blend_img_span(lv_color_t* dst, const lv_color_t* src, int32_t n, lv_opa_t opa, bool src_alpha,
                        bool dst_opaque)
{
    uint32_t o = eff_opa(opa);
    if (!src_alpha && o >= 255) {
        for (int32_t i = 0; i < n; i++)
            dst[i].full = src[i].full | kOpaque;
        return;
    }
    mix_colours(dst, src, n, o, src_alpha, dst_opaque);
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
    int32_t n = lv_area_get_width(&a);
    for (int32_t y = a.y1; y <= a.y2; y++)
        _lv_blend_fill_span(_lv_draw_buf_row(ctx, y) + a.x1, n, color, opa, ctx->dst_opaque);
}

void _lv_draw_blend_mask(lv_draw_ctx_t* ctx, const lv_area_t* area, const uint8_t* mask, int32_t mask_stride,
                         lv_color_t color, lv_opa_t opa)
{
    lv_area_t a;
    if (opa <= LV_OPA_MIN || !_lv_draw_clip_to_buf(ctx, area, &a))
        return;
    int32_t n = lv_area_get_width(&a);
    for (int32_t y = a.y1; y <= a.y2; y++) {
        const uint8_t* m = mask + (y - area->y1) * mask_stride + (a.x1 - area->x1);
        _lv_blend_mask_span(_lv_draw_buf_row(ctx, y) + a.x1, m, n, color, opa, ctx->dst_opaque);
    }
}
