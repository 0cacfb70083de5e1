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

// Four pixels at a time, in two vectors of eight 16-bit lanes (a channel
// each): the arithmetic of mix_opaque, lane by lane (c * a + d * (255 - a)
// + 128 stays below 65,536), so the results are the same.
typedef uint16_t lanes8 __attribute__((vector_size(16)));
typedef uint8_t bytes16 __attribute__((vector_size(16)));

inline bytes16 load16(const void* p)
{
    bytes16 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline void store16(void* p, bytes16 v)
{
    memcpy(p, &v, sizeof(v));
}

typedef uint32_t words4 __attribute__((vector_size(16)));

// The shuffles below are interleaves and lane shifts, which every vector
// unit has (no byte-table shuffle).

// Bytes 0-7 (lo) or 8-15 (hi) as 16-bit lanes: interleaved with zeros.
inline lanes8 lo_lanes(bytes16 b)
{
    return (lanes8)__builtin_shufflevector(b, bytes16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7,
                                           23);
}

inline lanes8 hi_lanes(bytes16 b)
{
    return (lanes8)__builtin_shufflevector(b, bytes16{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30,
                                           15, 31);
}

// Lanes of values up to 255 back to bytes, lo first.
inline bytes16 to_bytes(lanes8 lo, lanes8 hi)
{
    return __builtin_shufflevector((bytes16)lo, (bytes16)hi, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24,
                                   26, 28, 30);
}

// A byte of each 32-bit lane (in its low byte, the rest zero) over the
// lane's four bytes.
inline bytes16 spread_low_bytes(words4 w)
{
    w |= w << 8;
    w |= w << 16;
    return (bytes16)w;
}

// Each of the first four bytes of m over its pixel's four channels.
inline bytes16 spread4(bytes16 m)
{
    const lanes8 w16 = lo_lanes(m);
    const words4 w32 = (words4)__builtin_shufflevector(w16, lanes8{}, 0, 8, 1, 9, 2, 10, 3, 11);
    return spread_low_bytes(w32);
}

// Byte 3 of each pixel (its alpha) over its four channels.
inline bytes16 alphas4(bytes16 px)
{
    return spread_low_bytes((words4)px >> 24);
}

// x / 255 rounded, for x = c * a + d * (255 - a) + 128.
inline lanes8 div255_round(lanes8 x)
{
    return (x + (x >> 8)) >> 8;
}

const bytes16 kOpaque4 = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};

// The four pixels s at the alphas a (spread over the channels) over the
// four opaque pixels at d.
inline void mix4(uint32_t* d, bytes16 s, bytes16 a)
{
    const bytes16 dv = load16(d);
    const lanes8 al = lo_lanes(a), ah = hi_lanes(a);
    const lanes8 lo = lo_lanes(s) * al + lo_lanes(dv) * (255 - al) + 128;
    const lanes8 hi = hi_lanes(s) * ah + hi_lanes(dv) * (255 - ah) + 128;
    store16(d, to_bytes(div255_round(lo), div255_round(hi)) | kOpaque4);
}

// The same for the two pixels at d (s and a in their first eight bytes).
inline void mix2(uint32_t* d, bytes16 s, bytes16 a)
{
    const bytes16 dv = (bytes16)words4{d[0], d[1], 0, 0};
    const lanes8 al = lo_lanes(a);
    const lanes8 lo = lo_lanes(s) * al + lo_lanes(dv) * (255 - al) + 128;
    const words4 r = (words4)(to_bytes(div255_round(lo), lanes8{}) | kOpaque4);
    d[0] = r[0];
    d[1] = r[1];
}

// One colour at one alpha a over opaque pixels, its share c * a + 128 and
// the pixels' weight 255 - a made once.
struct const_mix {
    lanes8 share, weight;
    const_mix(uint32_t c, uint32_t a)
    {
        const uint32_t four[4] = {c, c, c, c};
        share = lo_lanes(load16(four)) * (uint16_t)a + 128;
        weight = lanes8{} + (uint16_t)(255 - a);
    }
    void mix4(uint32_t* d) const
    {
        const bytes16 dv = load16(d);
        const lanes8 lo = lo_lanes(dv) * weight + share;
        const lanes8 hi = hi_lanes(dv) * weight + share;
        store16(d, to_bytes(div255_round(lo), div255_round(hi)) | kOpaque4);
    }
};

// Coverage values m times opa (below 255), rounded down as scale_opa does.
inline bytes16 scale16(bytes16 m, uint32_t opa)
{
    auto scale = [opa](lanes8 v) {
        const lanes8 x = v * (uint16_t)opa;
        return (x + 1 + (x >> 8)) >> 8;
    };
    return to_bytes(scale(lo_lanes(m)), scale(hi_lanes(m)));
}

inline uint32_t load4(const uint8_t* a)
{
    uint32_t w;
    memcpy(&w, a, sizeof(w));
    return w;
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

// The blending loops. Over opaque pixels (every pixel of the run, or the
// caller says so) they go four pixels at a time in vectors, else pixel by
// pixel.

// c at the alphas of a coverage row (times opa when opa < 255) over opaque
// pixels: made once for a colour, run over any number of rows. Four clear
// values leave their pixels; four full ones at full opacity write c.
struct mask_kernel {
    const uint32_t c, solid, opa;
    const bytes16 cv;
    mask_kernel(lv_color_t color, uint32_t o)
        : c(color.full), solid(color.full | kOpaque), opa(o), cv((bytes16)(words4{} + color.full))
    {
    }
    void run(uint32_t* __restrict d, const uint8_t* __restrict a, int32_t n) const
    {
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const uint32_t w = load4(a + i);
            if (w == 0)
                continue;
            if (w == ~0u && opa >= 255) {
                d[i] = d[i + 1] = d[i + 2] = d[i + 3] = solid;
                continue;
            }
            bytes16 m = (bytes16)words4{w, 0, 0, 0};
            if (opa < 255)
                m = scale16(m, opa);
            mix4(d + i, cv, spread4(m));
        }
        if (i + 2 <= n) {
            const uint32_t w = a[i] | (uint32_t)a[i + 1] << 8;
            if (w == 0xFFFFu && opa >= 255) {
                d[i] = d[i + 1] = solid;
            } else if (w != 0) {
                bytes16 m = (bytes16)words4{w, 0, 0, 0};
                if (opa < 255)
                    m = scale16(m, opa);
                mix2(d + i, cv, spread4(m));
            }
            i += 2;
        }
        if (i < n)
            d[i] = mix_opaque(c, d[i], opa >= 255 ? a[i] : scale_opa(a[i], opa));
    }
};

inline void mix_mask(lv_color_t* dst, const uint8_t* __restrict a, int32_t n, lv_color_t color, uint32_t opa,
                     bool opaque)
{
    if (!opaque && !span_opaque(&dst->full, n)) {
        for (int32_t i = 0; i < n; i++)
            over_any(&dst[i], color, opa >= 255 ? a[i] : scale_opa(a[i], opa));
        return;
    }
    mask_kernel(color, opa).run(&dst->full, a, n);
}

// c at the alpha a over every pixel.
void mix_const(lv_color_t* dst, int32_t n, lv_color_t color, uint32_t a, bool opaque)
{
    uint32_t* __restrict d = &dst->full;
    if (a >= 255) {
        std::fill_n(d, n, color.full | kOpaque);
        return;
    }
    if (!opaque && !span_opaque(d, n)) {
        for (int32_t i = 0; i < n; i++)
            over_any(&dst[i], color, a);
        return;
    }
    const const_mix k(color.full, a);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        k.mix4(d + i);
    for (; i < n; i++)
        d[i] = mix_opaque(color.full, d[i], a);
}

// s[i] at its own alpha (or opaque) times opa over d[i]. Four clear source
// pixels leave theirs; four opaque ones at full opacity are copied.
void mix_colours(lv_color_t* dst, const lv_color_t* src, int32_t n, uint32_t opa, bool own_alpha, bool opaque)
{
    uint32_t* __restrict d = &dst->full;
    const uint32_t* __restrict s = &src->full;
    if (!opaque && !span_opaque(d, n)) {
        for (int32_t i = 0; i < n; i++) {
            uint32_t sa = own_alpha ? s[i] >> 24 : 255;
            over_any(&dst[i], src[i], opa >= 255 ? sa : scale_opa(sa, opa));
        }
        return;
    }
    if (!own_alpha) {
        const bytes16 a = bytes16{} + (uint8_t)opa;
        int32_t i = 0;
        for (; i + 4 <= n; i += 4)
            mix4(d + i, load16(s + i), a);
        for (; i < n; i++)
            d[i] = mix_opaque(s[i], d[i], opa);
        return;
    }
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const bytes16 sv = load16(s + i);
        const uint32_t alphas =
            (s[i] >> 24) | (s[i + 1] >> 24) << 8 | (s[i + 2] >> 24) << 16 | (s[i + 3] >> 24) << 24;
        if (alphas == 0)
            continue;
        if (alphas == ~0u && opa >= 255) {
            store16(d + i, sv | kOpaque4);
            continue;
        }
        bytes16 a = alphas4(sv);
        if (opa < 255)
            a = scale16(a, opa);
        mix4(d + i, sv, a);
    }
    for (; i < n; i++)
        d[i] = mix_opaque(s[i], d[i], opa >= 255 ? s[i] >> 24 : scale_opa(s[i] >> 24, opa));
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
    mix_mask(dst, mask, n, color, eff_opa(opa), dst_opaque);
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
    const int32_t n = lv_area_get_width(&a);
    const uint32_t o = eff_opa(opa);
    const mask_kernel k(color, o);
    for (int32_t y = a.y1; y <= a.y2; y++) {
        const uint8_t* m = mask + (y - area->y1) * mask_stride + (a.x1 - area->x1);
        lv_color_t* d = _lv_draw_buf_row(ctx, y) + a.x1;
        if (ctx->dst_opaque)
            k.run(&d->full, m, n);
        else
            mix_mask(d, m, n, color, o, false);
    }
}
