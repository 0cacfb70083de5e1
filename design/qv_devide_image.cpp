/*
 * Draws a stored design as a small picture straight from its DST records, so the thumbnail shows
 * what the file holds. init_devide_image has to run first: it clears the pixels and the colour
 * count and sets the scale and margins by which load_devide_image places each line.
 */
#include "design/qv_devide_image.h"

#include <algorithm>
#include <cstring>

#include "design/qv_render.h"
#include "machine/qv_palette.h"

const uint8_t DEVIDE_COLOR_CYCLE[DEVIDE_COLOR_CYCLE_LEN] = {187, 5,   30,  210, 71,  154, 6,  36,
                                                            69,  120, 129, 209, 215, 0,   198};

namespace
{

constexpr int k_margin = 2;
constexpr uint8_t k_record_end = 240;    // a third byte from here on ends the records
constexpr uint8_t k_record_color = 191;  // above: a colour change

}  // namespace

void init_devide_image(_DEVIDE_IMAGE* img, uint32_t* pixels, uint16_t width, uint16_t height,
                       uint32_t design_width, uint32_t design_height)
{
    memset(img, 0, sizeof(*img));
    img->img_addr = pixels;
    img->img_size = (uint32_t)width * height * 4;
    if (pixels)
        memset(pixels, 0, img->img_size);
    img->scr_rect = RECT{0, 0, width - 1, height - 1};
    const double dw = std::max<uint32_t>(design_width, 1), dh = std::max<uint32_t>(design_height, 1);
    // The 4 is the 2-pixel margin on both sides. For 125 x 153 pixels a 242 x 200 design scales by
    // 0.5 to 121 x 100, leaving sx_float 0 and sy_float 24; the margin itself is added when
    // drawing.
    img->rate = (uint32_t)(std::min((width - 4) / dw, (height - 4) / dh) * (1 << 20));
    img->sx_float = (float)(((int64_t)width - (((int64_t)design_width * img->rate) >> 20) - 4) >> 1);
    img->sy_float = (float)(((int64_t)height - (((int64_t)design_height * img->rate) >> 20) - 4) >> 1);
}

void load_devide_image(_DEVIDE_IMAGE* img, const _FLOWER_INFO* info, const uint8_t* dst_image, uint32_t size)
{
    auto map = [&](int64_t x, int64_t y) {
        return POINT{(int32_t)((((x + info->xn) * img->rate) >> 20) + (int64_t)img->sx_float + k_margin),
                     (int32_t)((((y + info->yp) * img->rate) >> 20) + (int64_t)img->sy_float + k_margin)};
    };
    int64_t x = 0, y = 0;
    // Fewer than three bytes left over are not read as a record.
    for (uint32_t at = DST_HEADER_SIZE; at + 3 <= size && dst_image[at + 2] < k_record_end; at += 3) {
        const uint8_t* r = dst_image + at;
        if (r[2] > k_record_color)
            img->col_times++;
        int16_t dx, dy;
        DstDecode(r, &dx, &dy);
        // A colour change without movement has already been counted above.
        if (dx == 0 && dy == 0)
            continue;
        const uint32_t colour = Get216Color(DEVIDE_COLOR_CYCLE[img->col_times % DEVIDE_COLOR_CYCLE_LEN]);
        MemLine(map(x, y), map(x + dx, y - dy), &img->scr_rect, img->img_addr, colour);
        x += dx;
        y -= dy;
    }
    img->start_pos = POINT{(int32_t)x, (int32_t)y};
}
