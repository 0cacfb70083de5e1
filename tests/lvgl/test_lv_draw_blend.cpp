// The span blender against a per-pixel reference blender kept here: many
// overlapping rounded, bordered, shadowed, semi-transparent rectangles and
// pictures drawn into buffers of several backgrounds and clip areas (an
// opaque one also with the blenders told so, as a refresh tells them) must
// match, within 1 a channel, the same scene composited one pixel at a time
// with the textbook straight-alpha formulas and real divisions.
//
// The reference takes each layer's coverage (shadow, background, border)
// from the rasteriser, drawn alone in white at full opacity onto a clear
// buffer, where a pixel's alpha is its coverage; colours and opacities are
// applied by the reference itself.
//
// Gradients: a horizontal one (drawn a row of colours at a time) is the
// transpose of the vertical one of the transposed rectangle (drawn a row of
// one colour at a time).
#include <cstdlib>
#include <vector>

#include "lv_test_env.h"
#include "lvgl/draw/lv_draw_blend.h"

using namespace lv_test;

namespace
{

const lv_coord_t kW = 240, kH = 200;

// ---- the reference blender ----

// Alpha of coverage cov at opacity opa; opacities from LV_OPA_MAX up cover.
int ref_alpha(int cov, int opa)
{
    return opa >= LV_OPA_MAX ? cov : cov * opa / 255;
}

// Straight-alpha "over" of c at alpha a onto d.
lv_color_t ref_over(lv_color_t d, lv_color_t c, int a)
{
    if (a <= 0)
        return d;
    if (a >= 255) {
        c.ch.alpha = 255;
        return c;
    }
    int da = d.ch.alpha;
    int dw = da * (255 - a) / 255;
    int oa = a + dw;
    auto ch = [&](int s, int t) {
        return (uint8_t)(da == 255 ? (s * a + t * (255 - a) + 127) / 255 : (s * a + t * dw) / oa);
    };
    lv_color_t r;
    r.ch.red = ch(c.ch.red, d.ch.red);
    r.ch.green = ch(c.ch.green, d.ch.green);
    r.ch.blue = ch(c.ch.blue, d.ch.blue);
    r.ch.alpha = (uint8_t)(da == 255 ? 255 : oa);
    return r;
}

// ---- the scene ----

uint32_t s_seed;
int rnd(int lo, int hi)
{
    s_seed = s_seed * 1103515245u + 12345u;
    return lo + (int)((s_seed >> 8) % (uint32_t)(hi - lo + 1));
}

// Opacities around the edges of the blender's cases.
const lv_opa_t kOpas[] = {LV_OPA_COVER, 254, LV_OPA_MAX, 252, 200, LV_OPA_50, 60, 3, LV_OPA_TRANSP};

lv_opa_t rnd_opa()
{
    return kOpas[rnd(0, (int)(sizeof(kOpas) / sizeof(kOpas[0])) - 1)];
}

lv_color_t rnd_color()
{
    return lv_color_make((uint8_t)rnd(0, 255), (uint8_t)rnd(0, 255), (uint8_t)rnd(0, 255));
}

struct shape {
    lv_area_t coords;
    lv_draw_rect_dsc_t dsc;
};

std::vector<shape> make_shapes(int n)
{
    std::vector<shape> v;
    for (int i = 0; i < n; i++) {
        shape s;
        lv_coord_t x = (lv_coord_t)rnd(-30, kW - 20), y = (lv_coord_t)rnd(-30, kH - 20);
        s.coords = {x, y, (lv_coord_t)(x + rnd(8, 150)), (lv_coord_t)(y + rnd(8, 110))};
        lv_draw_rect_dsc_init(&s.dsc);
        s.dsc.radius = (lv_coord_t)(rnd(0, 3) == 0 ? LV_RADIUS_CIRCLE : rnd(0, 40));
        s.dsc.bg_color = rnd_color();
        s.dsc.bg_opa = rnd_opa();
        s.dsc.border_width = (lv_coord_t)rnd(0, 7);
        s.dsc.border_color = rnd_color();
        s.dsc.border_opa = rnd_opa();
        s.dsc.shadow_width = (lv_coord_t)rnd(0, 36);
        s.dsc.shadow_ofs_x = (lv_coord_t)rnd(-8, 8);
        s.dsc.shadow_ofs_y = (lv_coord_t)rnd(-8, 8);
        s.dsc.shadow_spread = (lv_coord_t)rnd(-3, 6);
        s.dsc.shadow_color = rnd_color();
        s.dsc.shadow_opa = rnd_opa();
        v.push_back(s);
    }
    return v;
}

struct picture {
    std::vector<uint32_t> px;
    lv_img_dsc_t img;
    lv_draw_img_dsc_t dsc;
    lv_area_t coords;
};

// Pictures with every alpha of a ramp (or none), drawn at several opacities.
std::vector<picture> make_pictures(int n)
{
    std::vector<picture> v((size_t)n);
    for (picture& p : v) {
        uint32_t w = (uint32_t)rnd(5, 70), h = (uint32_t)rnd(5, 50);
        bool alpha = rnd(0, 2) != 0;
        for (uint32_t i = 0; i < w * h; i++)
            p.px.push_back(((uint32_t)rnd(0, 255) << 24) | (uint32_t)rnd(0, 0xFFFFFF));
        p.img = lv_img_dsc_t{};
        p.img.header.cf = alpha ? LV_IMG_CF_TRUE_COLOR_ALPHA : LV_IMG_CF_TRUE_COLOR;
        p.img.header.w = w;
        p.img.header.h = h;
        p.img.data = (const uint8_t*)p.px.data();
        p.img.data_size = w * h * 4;
        lv_draw_img_dsc_init(&p.dsc);
        p.dsc.opa = rnd_opa();
        lv_coord_t x = (lv_coord_t)rnd(-20, kW - 10), y = (lv_coord_t)rnd(-20, kH - 10);
        p.coords = {x, y, (lv_coord_t)(x + w - 1), (lv_coord_t)(y + h - 1)};
    }
    return v;
}

// A buffer of kW x kH pixels at (0, 0) with its draw context.
struct canvas {
    std::vector<lv_color_t> px;
    lv_area_t area = {0, 0, kW - 1, kH - 1};
    lv_area_t clip;
    lv_draw_ctx_t ctx;
    // said_opaque: the blenders are told every pixel is opaque, as a
    // refresh over an opaque screen tells them.
    canvas(lv_color_t bg, const lv_area_t& clip_area, bool said_opaque = false)
        : px((size_t)kW * kH, bg), clip(clip_area)
    {
        ctx.buf = px.data();
        ctx.buf_area = &area;
        ctx.clip_area = &clip;
        ctx.dst_opaque = said_opaque;
    }
    lv_color_t& at(int x, int y) { return px[(size_t)y * kW + x]; }
};

enum layer { e_shadow, e_bg, e_border };

// dsc reduced to one layer, in white at full opacity.
lv_draw_rect_dsc_t white_layer(const lv_draw_rect_dsc_t& dsc, layer l)
{
    lv_draw_rect_dsc_t d = dsc;
    d.bg_opa = l == e_bg ? LV_OPA_COVER : LV_OPA_TRANSP;
    d.bg_color = lv_color_white();
    d.border_width = l == e_border ? dsc.border_width : 0;
    d.border_color = lv_color_white();
    d.border_opa = LV_OPA_COVER;
    d.shadow_width = l == e_shadow ? dsc.shadow_width : 0;
    d.shadow_color = lv_color_white();
    d.shadow_opa = LV_OPA_COVER;
    return d;
}

// Composites one layer of a shape onto ref, inside clip.
void ref_layer(canvas* ref, const shape& s, layer l)
{
    if ((l == e_bg && s.dsc.bg_opa <= LV_OPA_MIN) || (l == e_border && s.dsc.border_opa <= LV_OPA_MIN) ||
        (l == e_shadow && s.dsc.shadow_opa <= LV_OPA_MIN))
        return;
    lv_color_t clear;
    clear.full = 0;
    canvas cov(clear, ref->clip);
    lv_draw_rect_dsc_t d = white_layer(s.dsc, l);
    lv_draw_rect(&cov.ctx, &d, &s.coords);
    lv_color_t color = l == e_bg ? s.dsc.bg_color : (l == e_border ? s.dsc.border_color : s.dsc.shadow_color);
    int opa = l == e_bg ? s.dsc.bg_opa : (l == e_border ? s.dsc.border_opa : s.dsc.shadow_opa);
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            ref->at(x, y) = ref_over(ref->at(x, y), color, ref_alpha(cov.at(x, y).ch.alpha, opa));
}

void ref_picture(canvas* ref, const picture& p)
{
    if (p.dsc.opa <= LV_OPA_MIN)
        return;
    bool alpha = p.img.header.cf == LV_IMG_CF_TRUE_COLOR_ALPHA;
    for (int y = LV_MAX(p.coords.y1, ref->clip.y1); y <= LV_MIN(p.coords.y2, ref->clip.y2); y++)
        for (int x = LV_MAX(p.coords.x1, ref->clip.x1); x <= LV_MIN(p.coords.x2, ref->clip.x2); x++) {
            lv_color_t c;
            c.full = p.px[(size_t)(y - p.coords.y1) * p.img.header.w + (x - p.coords.x1)];
            ref->at(x, y) = ref_over(ref->at(x, y), c, ref_alpha(alpha ? c.ch.alpha : 255, p.dsc.opa));
        }
}

struct blend_case {
    const char* name;
    uint32_t bg;  // 0xAARRGGBB of the buffer before drawing
    lv_area_t clip;
    bool said_opaque;  // the blenders are told the buffer is opaque
};

const blend_case kCases[] = {
    {"opaque buffer", 0xFFF4F1EA, {0, 0, kW - 1, kH - 1}, false},
    {"opaque buffer said opaque", 0xFFF4F1EA, {0, 0, kW - 1, kH - 1}, true},
    {"opaque buffer, clipped", 0xFF202830, {17, 23, 190, 151}, false},
    {"clear buffer", 0x00000000, {0, 0, kW - 1, kH - 1}, false},
    {"translucent buffer", 0x80406080, {5, 0, kW - 1, 180}, false},
};

class DrawBlend : public env
{
};

TEST_F(DrawBlend, SpanBlenderMatchesThePerPixelReference)
{
    for (const blend_case& bc : kCases) {
        SCOPED_TRACE(bc.name);
        s_seed = 2024;
        std::vector<shape> shapes = make_shapes(36);
        std::vector<picture> pictures = make_pictures(8);
        lv_color_t bg;
        bg.full = bc.bg;
        canvas got(bg, bc.clip, bc.said_opaque), ref(bg, bc.clip);
        for (const shape& s : shapes) {
            lv_draw_rect(&got.ctx, &s.dsc, &s.coords);
            for (layer l : {e_shadow, e_bg, e_border})
                ref_layer(&ref, s, l);
        }
        for (const picture& p : pictures) {
            lv_draw_img(&got.ctx, &p.dsc, &p.coords, &p.img);
            ref_picture(&ref, p);
        }
        int worst = 0, bad = 0;
        for (size_t i = 0; i < got.px.size(); i++) {
            const lv_color_t g = got.px[i], r = ref.px[i];
            int d = LV_MAX(LV_MAX(std::abs(g.ch.red - r.ch.red), std::abs(g.ch.green - r.ch.green)),
                           LV_MAX(std::abs(g.ch.blue - r.ch.blue), std::abs(g.ch.alpha - r.ch.alpha)));
            worst = LV_MAX(worst, d);
            bad += d > 1;
        }
        EXPECT_LE(worst, 1) << bad << " pixels differ by more than 1";
    }
}

// Over opaque pixels every span blender gives exactly the rounded mix
// (s * a + d * (255 - a) + 127) / 255 of each channel, a being the
// coverage (times the opacity, rounded down, below LV_OPA_MAX): for every
// length and start, masks of clear, full and mixed runs, and pictures.
TEST_F(DrawBlend, SpanBlendersAreExactOverOpaquePixels)
{
    auto mix = [](lv_color_t d, lv_color_t s, int a) {
        auto ch = [a](int x, int y) { return (uint8_t)((x * a + y * (255 - a) + 127) / 255); };
        return lv_color_make(ch(s.ch.red, d.ch.red), ch(s.ch.green, d.ch.green), ch(s.ch.blue, d.ch.blue));
    };
    auto alpha = [](int cov, lv_opa_t opa) { return opa >= LV_OPA_MAX ? cov : cov * opa / 255; };
    const lv_opa_t opas[] = {LV_OPA_COVER, LV_OPA_MAX, 254, 200, LV_OPA_50, 3};
    s_seed = 77;
    for (int n = 0; n <= 41; n++) {
        for (int start = 0; start < 4; start++) {
            for (lv_opa_t opa : opas) {
                SCOPED_TRACE(testing::Message() << "n " << n << ", start " << start << ", opa " << (int)opa);
                std::vector<lv_color_t> dst(64), src(64);
                std::vector<uint8_t> mask(64);
                for (int i = 0; i < 64; i++) {
                    dst[i] = rnd_color();
                    src[i] = rnd_color();
                    src[i].ch.alpha = (uint8_t)(i % 7 == 0 ? 0 : (i % 5 == 0 ? 255 : rnd(0, 255)));
                    // runs of clear and full coverage between mixed ones
                    const int run = (i / 9) % 3;
                    mask[i] = (uint8_t)(run == 0 ? 0 : (run == 1 ? 255 : rnd(0, 255)));
                }
                const lv_color_t c = rnd_color();
                const uint8_t cov = (uint8_t)rnd(1, 255);
                std::vector<lv_color_t> fill = dst, masked = dst, covered = dst, pic = dst, opaque_pic = dst;
                _lv_blend_fill_span(fill.data() + start, n, c, opa, true);
                _lv_blend_mask_span(masked.data() + start, mask.data() + start, n, c, opa, true);
                _lv_blend_cov_span(covered.data() + start, n, cov, c, opa, true);
                _lv_blend_img_span(pic.data() + start, src.data() + start, n, opa, true, true);
                _lv_blend_img_span(opaque_pic.data() + start, src.data() + start, n, opa, false, true);
                for (int i = 0; i < 64; i++) {
                    const bool in = i >= start && i < start + n;
                    const lv_color_t d = dst[i];
                    const lv_color_t want[] = {
                        in ? mix(d, c, alpha(255, opa)) : d,
                        in ? mix(d, c, alpha(mask[i], opa)) : d,
                        in ? mix(d, c, alpha(cov, opa)) : d,
                        in ? mix(d, src[i], alpha(src[i].ch.alpha, opa)) : d,
                        in ? mix(d, src[i], alpha(255, opa)) : d,
                    };
                    const lv_color_t got[] = {fill[i], masked[i], covered[i], pic[i], opaque_pic[i]};
                    const char* what[] = {"fill", "mask", "coverage", "picture", "opaque picture"};
                    for (int k = 0; k < 5; k++) {
                        lv_color_t w = want[k];
                        w.ch.alpha = 255;
                        ASSERT_EQ(got[k].full, w.full) << what[k] << " at " << i;
                    }
                }
            }
        }
    }
}

// The gradient rectangle of w x h at (0, 0), drawn into a buffer of its size.
std::vector<lv_color_t> gradient(lv_coord_t w, lv_coord_t h, lv_grad_dir_t dir, lv_coord_t radius,
                                 lv_opa_t opa)
{
    std::vector<lv_color_t> px((size_t)w * h, lv_color_hex(0x30A050));
    lv_area_t area = {0, 0, (lv_coord_t)(w - 1), (lv_coord_t)(h - 1)};
    lv_draw_ctx_t ctx = {px.data(), &area, &area, false};
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    d.radius = radius;
    d.bg_opa = opa;
    d.bg_grad.dir = dir;
    d.bg_grad.stops[0] = {lv_color_hex(0xF0E010), 30};
    d.bg_grad.stops[1] = {lv_color_hex(0x1020C0), 220};
    lv_draw_rect(&ctx, &d, &area);
    return px;
}

TEST_F(DrawBlend, HorizontalGradientIsTheTransposedVerticalOne)
{
    const lv_coord_t w = 180, h = 70;
    for (lv_coord_t radius : {0, 12})
        for (lv_opa_t opa : {LV_OPA_COVER, LV_OPA_50}) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << ", opa " << (int)opa);
            std::vector<lv_color_t> hor = gradient(w, h, LV_GRAD_DIR_HOR, radius, opa);
            std::vector<lv_color_t> ver = gradient(h, w, LV_GRAD_DIR_VER, radius, opa);
            int worst = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    bool corner = (x < radius || x >= w - radius) && (y < radius || y >= h - radius);
                    if (corner)  // anti-aliased arcs are not rasterised symmetrically
                        continue;
                    lv_color_t a = hor[(size_t)y * w + x], b = ver[(size_t)x * h + y];
                    worst =
                        LV_MAX(worst, LV_MAX(std::abs(a.ch.red - b.ch.red), std::abs(a.ch.blue - b.ch.blue)));
                }
            EXPECT_LE(worst, 1);
            EXPECT_NE(hor[(size_t)h / 2 * w].full, hor[(size_t)h / 2 * w + w - 1].full);
        }
}

}  // namespace
