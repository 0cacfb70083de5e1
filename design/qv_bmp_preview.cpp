// Drawing a converted picture's stitches.
#include "design/qv_bmp_preview.h"

#include <algorithm>
#include <cstring>

#include "design/qv_stitch.h"
#include "machine/qv_palette.h"
#include "uilt/busy_hook.h"

namespace
{

constexpr int MARGIN = 2;
constexpr int FRAC_BITS = 20;

// Adding x_00 and y_00 first moves the leftmost and topmost stitch to 0, so the scaled position is
// not negative inside the extents. The product is shifted right only after the multiplication,
// which keeps the fraction of the rate.
POINT canvas_point(const _IMGTOEMB_IMAGE* img, int64_t x, int64_t y)
{
    return POINT{
        (int32_t)((((x + (int64_t)img->x_00) * img->rate) >> FRAC_BITS) + (int64_t)img->sx_float + MARGIN),
        (int32_t)((((y + (int64_t)img->y_00) * img->rate) >> FRAC_BITS) + (int64_t)img->sy_float + MARGIN)};
}

}  // namespace

void initimgtobmpimage(_IMGTOEMB_IMAGE* img, uint32_t* image_addr, uint16_t xs, uint16_t ys,
                       const _EMB_INFO* emb_info)
{
    memset(img, 0, sizeof(*img));
    img->img_addr = image_addr;
    img->img_size = (uint32_t)xs * ys * 4;
    img->scr_rect = {0, 0, xs - 1, ys - 1};
    const _EMB_BASE& b = emb_info->emb_base;
    img->x_00 = b.src_xnegative;
    img->y_00 = b.src_yplusa;
    const int64_t w = std::max(1, b.src_xnegative + b.src_xplusa),
                  h = std::max(1, b.src_ynegative + b.src_yplusa);
    // The smaller of the two ratios makes both axes fit: a 400 x 100 design on 204 x 104 pixels
    // gets min(0.5, 1.0), a rate of 524288, and sy_float becomes 25. A picture too small for the
    // margins keeps rate 0, so the design collapses to one point.
    if (xs > 2 * MARGIN && ys > 2 * MARGIN)
        img->rate = (uint32_t)(std::min((double)(xs - 2 * MARGIN) / w, (double)(ys - 2 * MARGIN) / h) *
                               (1 << FRAC_BITS));
    img->sx_float = (float)((xs - ((w * img->rate) >> FRAC_BITS) - 2 * MARGIN) >> 1);
    img->sy_float = (float)((ys - ((h * img->rate) >> FRAC_BITS) - 2 * MARGIN) >> 1);
    if (image_addr)
        memset(image_addr, 0, img->img_size);
}

void loadimgtobmpimage(_IMGTOEMB_IMAGE* img, const uint16_t* qv_stitch, size_t qv_stitch_size,
                       const _EMB_INFO* /*embinfo*/)
{
    if (!img || !qv_stitch || !img->img_addr)
        return;
    int64_t px = 0, py = 0;
    for (size_t i = 0; i < qv_stitch_size / 2 && qv_stitch[i] != ST_END; i++) {
        const uint16_t w = qv_stitch[i];
        if (w == ST_COLOR)
            img->col_times++;
        int16_t xy[2];
        if (!st_move_of(w, xy))
            continue;
        busy_repaint();
        // Colours after the fourth keep the last preview colour, so the index stays inside the
        // table.
        const uint32_t color = Get216Color(BMP_PREVIEW_COLORS[std::min<uint32_t>(img->col_times, 3)]);
        // Stitch words count y upwards and the picture downwards, hence the subtraction.
        MemLine(canvas_point(img, px, py), canvas_point(img, px + xy[0], py - xy[1]), &img->scr_rect,
                img->img_addr, color);
        px += xy[0], py -= xy[1];
    }
}
