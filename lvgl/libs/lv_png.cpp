// PNG decoder (libpng) to 32-bit pixels with alpha.
//
// Threads: any (no shared state).
#include <png.h>

#include <cstring>

#include "../draw/lv_img_decoder.h"

bool lv_img_decode_png(const uint8_t* data, size_t size, lv_img_decoded* out)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size))
        return false;
    if (img.width == 0 || img.height == 0 || img.width > LV_IMG_MAX_SIDE || img.height > LV_IMG_MAX_SIDE) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_BGRA;  // memory order B,G,R,A = 0xAARRGGBB words
    out->w = img.width;
    out->h = img.height;
    out->px.assign((size_t)img.width * img.height, 0);
    if (!png_image_finish_read(&img, nullptr, out->px.data(), 0, nullptr)) {
        png_image_free(&img);
        out->px.clear();
        return false;
    }
    return true;
}
