// Picture colour preparation: saturation, sharpening, CMYK split.
#include <gtest/gtest.h>

#include <vector>

#include "design/qv_bmp_color.h"
#include "tests/common/test_root.h"

namespace
{

struct rgb {
    int r, g, b;
};

// One pixel through the saturation step, with the fourth byte 0x5A.
rgb saturate(rgb in)
{
    // Pixels are stored blue, green, red, so the result is read back in reverse order.
    uint8_t px[4] = {(uint8_t)in.b, (uint8_t)in.g, (uint8_t)in.r, 0x5A};
    AdjustSaturation(px, 1, 1, 4);
    EXPECT_EQ(px[3], 0x5A);
    return {px[2], px[1], px[0]};
}

std::vector<uint8_t> picture(int w, int h, int channels, uint8_t (*value)(int x, int y, int c))
{
    std::vector<uint8_t> p((size_t)w * h * channels);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < channels; c++)
                p[((size_t)y * w + x) * channels + c] = value(x, y, c);
    return p;
}

}  // namespace

TEST(BmpColor, SaturationBoostKeepsLightness)
{
    struct row {
        rgb in, out;
    };
    // In the first row the largest and smallest channels average 150, and each channel moves away
    // from that by alpha, 0.4286: 200 + 50 x 0.4286 = 221.4 and 100 - 50 x 0.4286 = 78.6, both cut
    // to whole numbers. Black and white are the cases where the HSL saturation formula would
    // divide by zero.
    const row rows[] = {
        {{200, 100, 100}, {221, 78, 78}},  // L 0.588, S 0.476: alpha 1 / 0.7 - 1
        {{100, 100, 200}, {78, 78, 221}},
        {{255, 0, 0}, {255, 0, 0}},          // S 1: alpha 0
        {{120, 120, 120}, {120, 120, 120}},  // grey
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {255, 255, 255}},
        {{60, 30, 30}, {66, 23, 23}},  // L < 0.5: S = delta / value
    };
    for (const row& r : rows) {
        rgb got = saturate(r.in);
        EXPECT_EQ(got.r, r.out.r) << r.in.r << "," << r.in.g << "," << r.in.b;
        EXPECT_EQ(got.g, r.out.g) << r.in.r << "," << r.in.g << "," << r.in.b;
        EXPECT_EQ(got.b, r.out.b) << r.in.r << "," << r.in.g << "," << r.in.b;
    }
}

TEST(BmpColor, BlurWeightsAreSquaredDistancesFromTheRim)
{
    int w[21];
    ASSERT_EQ(GaussianWeights(10, w), 670);
    // The two end weights are 0, so a radius of 10 reaches only 9 pixels each way. The sum is 2 x
    // 285 + 100 = 670.
    const int expect[21] = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 81, 64, 49, 36, 25, 16, 9, 4, 1, 0};
    for (int k = 0; k < 21; k++)
        EXPECT_EQ(w[k], expect[k]) << k;
    // The radius is held at 10; 25 would need 51 entries and run past this array.
    int capped[21];
    EXPECT_EQ(GaussianWeights(25, capped), 670);
    EXPECT_EQ(std::vector<int>(capped, capped + 21), std::vector<int>(w, w + 21));
    int one[21];
    // Radius 0 leaves a single weight of 0 and so no sum to divide by; the 17 x 9 picture in the
    // next test blurs with that radius.
    EXPECT_EQ(GaussianWeights(0, one), 0);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(GaussianWeights(2, one), 1 + 4 + 1);
}

TEST(BmpColor, UniformPictureIsUnchangedBySharpening)
{
    // also pictures smaller than the kernel: the wrap-around reads only the picture
    struct size {
        int w, h, channels, radius;
    };
    for (size s : {size{40, 30, 4, 10}, size{5, 3, 4, 10}, size{1, 1, 3, 10}, size{17, 9, 3, 0}}) {
        auto p = picture(s.w, s.h, s.channels, [](int, int, int c) { return (uint8_t)(37 + 50 * c); });
        // The call overwrites p with the blurred picture, so the input is kept for comparison.
        const auto in = p;
        std::vector<uint8_t> sharp(p.size());
        GaussianBlur(p.data(), s.w, s.h, s.channels, s.radius, sharp.data());
        EXPECT_EQ(p, in) << s.w << "x" << s.h;
        EXPECT_EQ(sharp, in) << s.w << "x" << s.h;
    }
}

TEST(BmpColor, SharpeningOvershootsAtAnEdgeAndWrapsAround)
{
    // left half 100, right half 200 (fourth byte 7); the left edge meets the
    // right one through the wrap-around
    const int w = 64, h = 12;
    auto p = picture(w, h, 4, [](int x, int, int c) { return (uint8_t)(c == 3 ? 7 : (x < 32 ? 100 : 200)); });
    const auto in = p;
    std::vector<uint8_t> sharp(p.size());
    GaussianBlur(p.data(), w, h, 4, 10, sharp.data());
    auto at = [&](const std::vector<uint8_t>& v, int x, int y, int c) {
        return (int)v[((size_t)y * w + x) * 4 + c];
    };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            for (int c = 0; c < 3; c++) {
                // the blur stays within the two levels and only reaches 9 pixels from an edge
                const int blurred = at(p, x, y, c);
                EXPECT_GE(blurred, 100);
                EXPECT_LE(blurred, 200);
                // Distance to the nearest change of level, counting the left and right rims
                // because of the wrap-around. At x = 43 it is 11, and the kernel sees only 200s.
                const int from_edge = std::min({std::abs(x - 32), std::abs(x + 1 - 32), x + 1, w - x});
                if (from_edge > 10) {
                    EXPECT_EQ(blurred, at(in, x, y, c)) << x;
                    EXPECT_EQ(at(sharp, x, y, c), at(in, x, y, c)) << x;
                }
                // This is the input plus three times its difference from the blur. At x = 31 the
                // nine pixels to the right carry 285 of the 670, so the blur is about 142 and the
                // result, 100 - 3 x 42 = -26, becomes 0.
                const int expect = std::min(255, std::max(0, 4 * at(in, x, y, c) - 3 * blurred));
                EXPECT_EQ(at(sharp, x, y, c), expect) << x;
            }
            EXPECT_EQ(at(p, x, y, 3), 7);
            EXPECT_EQ(at(sharp, x, y, 3), 7);
        }
    }
    // rows are alike, so the vertical pass changes nothing; both edges blur alike
    EXPECT_GT(at(p, 31, 0, 0), 100);
    EXPECT_LT(at(p, 32, 0, 0), 200);
    EXPECT_GT(at(p, 0, 0, 0), 100);   // wrapped from the right edge
    EXPECT_LT(at(p, 63, 0, 0), 200);  // wrapped from the left edge
    EXPECT_EQ(at(p, 31, 0, 0), at(p, 0, 0, 0));
    EXPECT_EQ(at(sharp, 31, 0, 0), 0);    // 100 - 3 x (blurred - 100), clamped
    EXPECT_EQ(at(sharp, 32, 0, 0), 255);  // clamped the other way
}

TEST(BmpColor, PicturesAboveTheSizeLimitPassUnchanged)
{
    const int w = 1281, h = 10;
    // Neighbouring pixels and channels differ, so either step would visibly change this picture if
    // it ran.
    auto p = picture(w, h, 4, [](int x, int y, int c) { return (uint8_t)(x * 7 + y * 13 + c * 50); });
    const auto in = p;
    AdjustSaturation(p.data(), w, h, 4);
    EXPECT_EQ(p, in);
    std::vector<uint8_t> sharp(p.size());
    GaussianBlur(p.data(), w, h, 4, 10, sharp.data());
    EXPECT_EQ(p, in);
    // The output buffer began as zeros, so the input must be copied there even though no
    // sharpening is done.
    EXPECT_EQ(sharp, in);
}

TEST(BmpColor, CmykSplit)
{
    struct row {
        rgb in;
        _CCMYK out;
    };
    // Black is 255 less the largest channel, and the other inks are scaled to that channel. For
    // 128, 64, 0, black is 127, magenta is 64 x 255 / 128 = 127.5, cut to 127, and yellow is 255.
    // Pure black has a largest channel of 0, and its three colour inks are expected to be 0.
    const row rows[] = {
        {{255, 255, 255}, {0, 0, 0, 0}},    {{0, 0, 0}, {0, 0, 0, 255}},     {{255, 0, 0}, {0, 255, 255, 0}},
        {{120, 120, 120}, {0, 0, 0, 135}},  {{0, 255, 255}, {255, 0, 0, 0}}, {{255, 255, 0}, {0, 0, 255, 0}},
        {{128, 64, 0}, {0, 127, 255, 127}},
    };
    for (const row& r : rows) {
        const _CCMYK c = RgbToCmyk((uint8_t)r.in.r, (uint8_t)r.in.g, (uint8_t)r.in.b);
        EXPECT_EQ(c.m_c, r.out.m_c) << r.in.r << "," << r.in.g << "," << r.in.b;
        EXPECT_EQ(c.m_m, r.out.m_m) << r.in.r << "," << r.in.g << "," << r.in.b;
        EXPECT_EQ(c.m_y, r.out.m_y) << r.in.r << "," << r.in.g << "," << r.in.b;
        EXPECT_EQ(c.m_k, r.out.m_k) << r.in.r << "," << r.in.g << "," << r.in.b;
    }
    // a picture's bytes are blue, green, red, then the fourth byte
    const uint8_t px[2 * 4] = {0, 0, 255, 9, 255, 0, 0, 9};
    _CCMYK out[2];
    ImageToCmyk(px, 2, 1, 4, out);
    // The first pixel is red and the second blue; reading the bytes as red, green, blue would swap
    // them and give the first one cyan.
    EXPECT_EQ(out[0].m_m, 255);
    EXPECT_EQ(out[0].m_c, 0);
    EXPECT_EQ(out[1].m_c, 255);
    EXPECT_EQ(out[1].m_y, 0);
    EXPECT_TRUE(qv_test::log_has("savacmyk="));
}
