// BMP decoder: uncompressed 24- and 32-bit pictures, bottom-up or top-down
// rows, an image-size field that may be 0. Bounds are checked against the
// data actually present.
//
// Threads: any (no shared state).
#include <cstring>

#include "../draw/lv_img_decoder.h"

static uint32_t rd32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}
static uint16_t rd16(const uint8_t* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

bool lv_img_decode_bmp(const uint8_t* data, size_t size, lv_img_decoded* out)
{
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    uint32_t offset = rd32(data + 10);
    uint32_t dib = rd32(data + 14);
    if (dib < 40)
        return false;
    int64_t w = (int32_t)rd32(data + 18);
    int64_t h = (int32_t)rd32(data + 22);  // wide enough to negate any height
    uint16_t bpp = rd16(data + 28);
    uint32_t compression = rd32(data + 30);
    bool top_down = h < 0;
    if (top_down)
        h = -h;
    if (w <= 0 || h <= 0 || w > LV_IMG_MAX_SIDE || h > LV_IMG_MAX_SIDE)
        return false;
    if (!(bpp == 24 && compression == 0) && !(bpp == 32 && (compression == 0 || compression == 3)))
        return false;
    uint64_t row = (((uint64_t)bpp * (uint64_t)w + 31) / 32) * 4;
    if (offset > size || row * (uint64_t)h > size - offset)
        return false;
    out->w = (uint32_t)w;
    out->h = (uint32_t)h;
    out->px.assign((size_t)w * (size_t)h, 0);
    bool any_alpha = false;
    for (int32_t y = 0; y < h; y++) {
        const uint8_t* src = data + offset + row * (uint64_t)(top_down ? y : h - 1 - y);
        uint32_t* dst = &out->px[(size_t)y * (size_t)w];
        for (int32_t x = 0; x < w; x++) {
            const uint8_t* p = src + (size_t)x * (bpp / 8);
            uint32_t a = bpp == 32 ? p[3] : 0xFF;
            any_alpha |= a != 0;
            dst[x] = (a << 24) | ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
        }
    }
    // A 32-bit picture whose fourth bytes are all zero carries no alpha.
    if (bpp == 32 && !any_alpha) {
        for (uint32_t& p : out->px)
            p |= 0xFF000000u;
    }
    return true;
}
