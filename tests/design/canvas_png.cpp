#include "tests/design/canvas_png.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "design/qv_render.h"
#include "machine/qv_palette.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

namespace canvas_png
{

namespace
{

bool write_rgba(const std::string& file, const std::vector<uint8_t>& rgba, int w, int h)
{
    FILE* f = fopen(file.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; y++)
            png_write_row(png, rgba.data() + (size_t)y * w * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0 && ok;
}

// A colour per colour number, spread over the palette.
uint32_t colour_of(uint16_t entry)
{
    const int c = (entry & INDEX_COLOR_MASK) - 1;
    uint32_t base = Get216Color((uint8_t)((c * 47 + 5) % 216));
    int L, i;
    if (!shade_of_code((uint8_t)(entry >> INDEX_SHADE_SHIFT), &L, &i))
        return base;
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh <= 16; sh += 8) {
        const int b = base >> sh & 0xFF;
        out |= (uint32_t)ramp_channel(b / 3, b, i, L) << sh;
    }
    return out;
}

}  // namespace

std::string path_of(const std::string& name)
{
    const char* dir = getenv("QV_CANVAS_PNG_DIR");
    if (dir && *dir)
        return std::string(dir) + "/" + name + ".png";
    qv_test::make_dirs("/tmp/canvas");
    return qv_path("/tmp/canvas/" + name + ".png");
}

bool write_argb(const std::string& name, const uint32_t* argb, int w, int h, int32_t background)
{
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    for (int i = 0; i < w * h; i++) {
        const uint32_t p = argb[i];
        const int a = p >> 24;
        for (int ch = 0; ch < 3; ch++) {
            const int c = p >> (16 - 8 * ch) & 0xFF;
            const int bg = background >> (16 - 8 * ch) & 0xFF;
            rgba[4 * i + ch] = (uint8_t)(background < 0 ? c : (c * a + bg * (255 - a)) / 255);
        }
        rgba[4 * i + 3] = (uint8_t)(background < 0 ? a : 255);
    }
    return write_rgba(path_of(name), rgba, w, h);
}

bool write_index_map(const std::string& name, const uint16_t* map, int w, int h, int stride)
{
    std::vector<uint32_t> argb((size_t)w * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (const uint16_t e = map[y * stride + x])
                argb[y * w + x] = colour_of(e);
    return write_argb(name, argb.data(), w, h);
}

}  // namespace canvas_png
