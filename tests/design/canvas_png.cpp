/*
 * Turns canvases into PNG files for viewing. write_index_map gives each non-zero entry a colour
 * through colour_of and passes the result to write_argb, which blends in a background if asked and
 * writes to the file path_of names.
 */
#include "tests/design/canvas_png.h"

#include <cstdlib>
#include <vector>

#include "design/qv_render.h"
#include "lvgl/lvgl.h"
#include "machine/qv_palette.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

namespace canvas_png
{

namespace
{

// A colour per colour number, spread over the palette.
uint32_t colour_of(uint16_t entry)
{
    // Colour numbers start at 1. As 47 and 216 share no factor, 216 numbers in a row get different
    // palette entries: 1 gives 5, 2 gives 52, 3 gives 99.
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
    std::vector<lv_color_t> px((size_t)w * h);
    for (int i = 0; i < w * h; i++) {
        const uint32_t p = argb[i];
        const uint32_t a = p >> 24;
        uint32_t out = background < 0 ? p : 0xFF000000u;
        for (int sh = 0; background >= 0 && sh <= 16; sh += 8) {
            const uint32_t c = p >> sh & 0xFF, bg = (uint32_t)background >> sh & 0xFF;
            // Straight alpha blending per channel: 200 over 100 with alpha 128 gives 38300 / 255 =
            // 150. The division comes before the shift.
            out |= (c * a + bg * (255 - a)) / 255 << sh;
        }
        px[i].full = out;
    }
    return lv_png_write(path_of(name).c_str(), px.data(), w, h, w);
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
