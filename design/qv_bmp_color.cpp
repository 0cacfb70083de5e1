// Saturation, sharpening and the CMYK split of a picture.
#include "design/qv_bmp_color.h"

#include <algorithm>
#include <cstring>

#include "uilt/busy_hook.h"
#include "uilt/log.h"

namespace
{

// Works on packed pixel bytes in three independent steps: stretching colour away from grey,
// sharpening against a blurred copy, and turning pixels into ink amounts. The sharpening weighs
// neighbours through a product table filled afresh for every blur, then runs a horizontal and a
// vertical pass over separate colour planes held in static memory. Those planes have a fixed size,
// so the size test must come before any use of them.
constexpr float SATURATION_INCREMENT = 0.3f;
constexpr int SHARPEN_AMOUNT = 3;
constexpr int MAX_TAPS = 2 * BMP_BLUR_MAX_RADIUS + 1;
constexpr int PLANE_SIZE = BMP_PREP_MAX_W * BMP_PREP_MAX_H;

bool too_large(int width, int height)
{
    return width > BMP_PREP_MAX_W || height > BMP_PREP_MAX_H;
}

uint8_t clamp_byte(int v)
{
    return (uint8_t)std::min(255, std::max(0, v));
}

void saturate_pixel(uint8_t* px)
{
    const int b = px[0], g = px[1], r = px[2];
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    // Grey pixels stop here, which also keeps black from dividing by a zero value below.
    const float delta = (hi - lo) / 255.0f;
    if (delta < 0.0001f)
        return;
    const float value = (hi + lo) / 255.0f;
    const float light = value / 2;
    const float sat = light < 0.5f ? delta / value : delta / (2 - value);
    // Below saturation 0.7 the distance from mid-lightness grows by 1 / 0.7; from there on by 1 /
    // sat, which just reaches full saturation. With channels 200 and 100 the lightness is 150 and
    // sat about 0.48, so they become 221 and 78.
    float alpha = SATURATION_INCREMENT + sat >= 1 ? sat : 1 - SATURATION_INCREMENT;
    alpha = 1 / alpha - 1;
    for (int c = 0; c < 3; c++) {
        const float v = px[c] + (px[c] - light * 255) * alpha;
        px[c] = clamp_byte((int)v);
    }
}

// The three colour planes and their horizontal blur: the only working memory.
uint8_t s_planes[3][PLANE_SIZE];
uint8_t s_hblur[3][PLANE_SIZE];
int s_product[MAX_TAPS][256];

// One line of n samples at `stride` apart, blurred into out (same stride):
// the line is first laid out with `radius` wrapped samples on each side, so
// the tap loop needs no bounds tests.
void blur_line(const uint8_t* in, uint8_t* out, int n, int stride, int radius, float inv)
{
    uint8_t ext[BMP_PREP_MAX_W + 2 * BMP_BLUR_MAX_RADIUS];
    const int taps = 2 * radius + 1;
    // The second modulo lifts negative remainders: with n 5 and radius 2, j = 0 gives -2 and reads
    // sample 3. It also holds when the line is shorter than the radius.
    for (int j = 0; j < n + 2 * radius; j++)
        ext[j] = in[(size_t)((((j - radius) % n) + n) % n) * stride];
    for (int i = 0; i < n; i++) {
        int acc = 0;
        for (int k = 0; k < taps; k++)
            acc += s_product[k][ext[i + k]];
        // The weights times inv sum to 1, so adding 0.5 rounds to nearest and the result stays
        // within a byte.
        out[(size_t)i * stride] = (uint8_t)(acc * inv + 0.5f);
    }
}

void blur_planes(uint8_t* image, int width, int height, int channels, int radius, float inv)
{
    const size_t n = (size_t)width * height;
    for (size_t i = 0; i < n; i++) {
        for (int c = 0; c < 3; c++)
            s_planes[c][i] = image[i * channels + c];
    }
    for (int c = 0; c < 3; c++) {
        for (int y = 0; y < height; y++) {
            busy_repaint();
            blur_line(&s_planes[c][(size_t)y * width], &s_hblur[c][(size_t)y * width], width, 1, radius, inv);
        }
        // the vertical pass goes back into the first plane
        for (int x = 0; x < width; x++) {
            busy_repaint();
            // A column is a line with stride width, so the same routine serves both passes.
            blur_line(&s_hblur[c][x], &s_planes[c][x], height, width, radius, inv);
        }
    }
    for (size_t i = 0; i < n; i++) {
        for (int c = 0; c < 3; c++)
            image[i * channels + c] = s_planes[c][i];
    }
}

}  // namespace

void AdjustSaturation(uint8_t* image, int width, int height, int channels)
{
    if (too_large(width, height) || channels < 3)
        return;
    for (int y = 0; y < height; y++) {
        busy_repaint();
        uint8_t* row = image + (size_t)y * width * channels;
        for (int x = 0; x < width; x++)
            saturate_pixel(row + (size_t)x * channels);
    }
}

int GaussianWeights(int radius, int* weights)
{
    radius = std::max(0, std::min(radius, BMP_BLUR_MAX_RADIUS));
    int sum = 0;
    for (int k = 0; k <= 2 * radius; k++) {
        // The outermost taps weigh 0: radius 2 gives 0, 1, 4, 1, 0 with sum 6, and radius 1 leaves
        // the picture as it was.
        const int d = std::abs(k - radius);
        weights[k] = (radius - d) * (radius - d);
        sum += weights[k];
    }
    return sum;
}

void GaussianBlur(uint8_t* image, int width, int height, int channels, int radius, uint8_t* blurimage)
{
    if (width <= 0 || height <= 0 || channels <= 0)
        return;
    const size_t size = (size_t)width * height * channels;
    // Copied before the checks, so an early return below still leaves a complete picture in
    // blurimage. The buffers must not overlap.
    memcpy(blurimage, image, size);
    if (too_large(width, height) || (channels != 3 && channels != 4))
        return;
    int weights[MAX_TAPS];
    // Capped here too, since GaussianWeights caps its own copy and the loops below must match the
    // weights it wrote.
    radius = std::max(0, std::min(radius, BMP_BLUR_MAX_RADIUS));
    const int sum = GaussianWeights(radius, weights);
    if (sum == 0)
        return;  // no weights: nothing is blurred, so nothing is sharpened
    for (int k = 0; k <= 2 * radius; k++) {
        for (int v = 0; v < 256; v++)
            s_product[k][v] = weights[k] * v;
    }
    blur_planes(image, width, height, channels, radius, 1.0f / sum);
    for (size_t i = 0; i < size; i++) {
        // Until now blurimage holds the input: 120 with a blurred 100 gives 4 x 120 - 3 x 100 =
        // 180.
        if (blurimage[i] != image[i])
            blurimage[i] = clamp_byte((SHARPEN_AMOUNT + 1) * blurimage[i] - SHARPEN_AMOUNT * image[i]);
    }
}

_CCMYK RgbToCmyk(uint8_t red, uint8_t green, uint8_t blue)
{
    const float c = (255 - red) / 255.0f, m = (255 - green) / 255.0f, y = (255 - blue) / 255.0f;
    const float k = std::min({c, m, y});
    float cyan = 0, magenta = 0, yellow = 0;
    // Greys go wholly to black; for pure black this also avoids dividing by 1 - k = 0.
    if (std::max({c, m, y}) - k >= 0.001f) {
        cyan = (c - k) / (1 - k);
        magenta = (m - k) / (1 - k);
        yellow = (y - k) / (1 - k);
    }
    return {(uint8_t)(cyan * 255), (uint8_t)(magenta * 255), (uint8_t)(yellow * 255), (uint8_t)(k * 255)};
}

void ImageToCmyk(const uint8_t* image, int width, int height, int channels, _CCMYK* savacmyk)
{
    log::d("savacmyk=%p", (void*)savacmyk);
    if (channels < 3)
        return;
    for (int y = 0; y < height; y++) {
        busy_repaint();
        for (int x = 0; x < width; x++) {
            const uint8_t* px = image + ((size_t)y * width + x) * channels;
            // Pixels are stored blue first, so the bytes are passed in reverse.
            savacmyk[(size_t)y * width + x] = RgbToCmyk(px[2], px[1], px[0]);
        }
    }
}
