// Picture colour preparation before hatching: a saturation boost, an
// unsharp mask built on a wrap-around blur, and the split of every pixel
// into cyan, magenta, yellow and black.
//
// Pixels are bytes blue, green, red and, with 4 channels, a fourth byte the
// steps leave alone; rows are packed (stride width x channels).
//
// Threads: main-loop thread only (the blur uses static working planes and
// every loop calls the busy-animation hook).
#pragma once

#include <cstdint>

// One pixel of the split: 0 = none, 255 = full.
struct _CCMYK {
    uint8_t m_c;
    uint8_t m_m;
    uint8_t m_y;
    uint8_t m_k;
};

static_assert(sizeof(_CCMYK) == 4, "cmyk pixel size");

// The saturation and sharpening steps work only up to this size; a larger
// picture passes through them unchanged.
constexpr int BMP_PREP_MAX_W = 1280;
constexpr int BMP_PREP_MAX_H = 800;
constexpr int BMP_BLUR_MAX_RADIUS = 10;

// Lightness-keeping saturation boost, in place.
void AdjustSaturation(uint8_t* image, int width, int height, int channels);

// The blur weights (radius - d)^2 of the 2 x radius + 1 taps into weights
// (room for 2 x BMP_BLUR_MAX_RADIUS + 1); radius is capped at 10 and a
// negative one taken as 0. Returns their sum.
int GaussianWeights(int radius, int* weights);

// Leaves the blurred picture in image and the sharpened one (input plus 3 x
// (input - blurred)) in blurimage; both width x height x channels bytes. The
// blur wraps around the picture's edges. Only 3 or 4 channels are blurred;
// a kernel of sum 0 (radius 0) blurs nothing.
void GaussianBlur(uint8_t* image, int width, int height, int channels, int radius, uint8_t* blurimage);

_CCMYK RgbToCmyk(uint8_t red, uint8_t green, uint8_t blue);

// One _CCMYK per pixel into savacmyk, row by row; no size limit.
void ImageToCmyk(const uint8_t* image, int width, int height, int channels, _CCMYK* savacmyk);
