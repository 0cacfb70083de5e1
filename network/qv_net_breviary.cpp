#include "network/qv_net_breviary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "design/qv_render.h"
#include "machine/qv_palette.h"

net_breviary_ops g_net_breviary_ops = {net_breviary_init_image, net_breviary_draw};

namespace
{

constexpr uint32_t k_record = 3;
constexpr int32_t k_extent_pad = 5;  // 0.1 mm added to the design's extents
constexpr int64_t k_edge = 2;        // 0.1 mm between the design and its picture's edge
constexpr uint8_t DSB_END = 0xF8;

bool is_design(int type)
{
    return type == FILE_DST || type == FILE_DSB || type == FILE_QVP;
}

bool record_ends(int type, const uint8_t* r)
{
    return type == FILE_DSB ? r[0] == DSB_END : dst_is_end(r[2]);
}

bool record_changes_colour(int type, const uint8_t* r)
{
    if (type == FILE_DSB) {
        const uint8_t low = r[0] & 0x0F;
        return !(low == 0 || low == 1 || low == 7 || low == 8);
    }
    return (r[2] & DST_KIND_MASK) == DST_KIND_COLOR;
}

POINT pixel_of(const net_breviary* p, int64_t x, int64_t y)
{
    const net_breviary_image& im = p->usb_image;
    const int64_t px = (static_cast<int64_t>(im.rate) * (x + p->flw_info.xn + k_edge)) >> 20;
    const int64_t py = (static_cast<int64_t>(im.rate) * (y + p->flw_info.yp + k_edge)) >> 20;
    return POINT{static_cast<int32_t>(static_cast<float>(px) + im.sx_float),
                 static_cast<int32_t>(static_cast<float>(py) + im.sy_float)};
}

// Window bytes drawn once it is full (or at the end), then emptied.
void draw_window(net_breviary* p, uint32_t nbytes)
{
    p->win_fill = 0;
    if (p->ended || nbytes == 0)
        return;
    p->rd_size += nbytes;
    if (g_net_breviary_ops.draw(p, nbytes) != 0) {
        p->ended = true;
        p->rd_size = p->fsize;
    }
}

void add_to_window(net_breviary* p, const uint8_t* data, uint32_t n)
{
    while (n > 0 && !p->ended) {
        const uint32_t take = std::min(n, NET_BREVIARY_WINDOW - p->win_fill);
        memcpy(p->rd_buff + p->win_fill, data, take);
        p->win_fill += take;
        data += take;
        n -= take;
        if (p->win_fill == NET_BREVIARY_WINDOW)
            draw_window(p, NET_BREVIARY_WINDOW);
    }
}

}  // namespace

void net_breviary_init_image(net_breviary* p, uint16_t w, uint16_t h, uint32_t* img_addr)
{
    net_breviary_image& im = p->usb_image;
    im.start_pos = POINT{0, 0};
    im.img_size = static_cast<uint32_t>(w) * h * 4;
    im.img_addr = img_addr;
    SetRect(&im.scr_rect, 0, 0, w - 1, h - 1);
    if (is_design(p->file_type)) {
        const float dx = static_cast<float>(p->flw_info.xn + p->flw_info.xp + k_extent_pad);
        const float dy = static_cast<float>(p->flw_info.yn + p->flw_info.yp + k_extent_pad);
        const float W = static_cast<float>(std::abs(im.scr_rect.right - im.scr_rect.left) + 1);
        const float H = static_cast<float>(std::abs(im.scr_rect.bottom - im.scr_rect.top) + 1);
        const float fit = H / dy <= W / dx ? H / dy : W / dx;
        im.rate = fit > 0 ? static_cast<uint32_t>(fit * 1048576.0f) : 0;
        const int64_t used_w = (static_cast<int64_t>(dx) * im.rate) >> 20;
        const int64_t used_h = (static_cast<int64_t>(dy) * im.rate) >> 20;
        im.sx_float = static_cast<float>((static_cast<int64_t>(W) - used_w) >> 1);
        im.sy_float = static_cast<float>((static_cast<int64_t>(H) - used_h) >> 1);
    }
    im.col_times = 0;
    if (img_addr)
        memset(img_addr, 0, im.img_size);
}

int16_t net_breviary_draw(net_breviary* p, uint32_t nbytes)
{
    net_breviary_image& im = p->usb_image;
    const uint32_t n = std::min(nbytes, NET_BREVIARY_WINDOW);
    for (uint32_t k = 0; k + k_record <= n; k += k_record) {
        const uint8_t* r = p->rd_buff + k;
        if (record_ends(p->file_type, r))
            return 1;
        int16_t dx = 0, dy = 0;
        if (p->file_type == FILE_DSB)
            DsbDecode(r, &dx, &dy);
        else
            DstDecode(r, &dx, &dy);
        if (record_changes_colour(p->file_type, r))
            im.col_times++;
        if (dx == 0 && dy == 0)
            continue;
        const POINT from = pixel_of(p, im.start_pos.x, im.start_pos.y);
        im.start_pos.x += dx;
        im.start_pos.y -= dy;
        const POINT to = pixel_of(p, im.start_pos.x, im.start_pos.y);
        if (im.img_addr)
            MemLine(from, to, &im.scr_rect, im.img_addr,
                    Get216Color(p->colors[im.col_times % NET_THUMB_COLORS]));
    }
    return 0;
}

void draw_net_breviary(net_breviary* p, uint32_t img_w, uint32_t img_h, uint32_t* img_addr, uint64_t fsize,
                       uint32_t block_cur, uint32_t block_tol, const uint8_t* data, uint32_t data_nbyte)
{
    if (block_cur == 0) {
        p->rd_size = 0;
        p->win_fill = 0;
        p->fsize = fsize;
        p->ended = data_nbyte < DST_HEADER_SIZE || !is_design(p->file_type);
        memset(&p->flw_info, 0, sizeof(p->flw_info));
        if (p->ended) {
            p->rd_size = fsize;
            return;
        }
        JudgeDstDsbHead(data, &p->flw_info);
        g_net_breviary_ops.init_image(p, static_cast<uint16_t>(img_w), static_cast<uint16_t>(img_h),
                                      img_addr);
        p->rd_size = DST_HEADER_SIZE;
        data += DST_HEADER_SIZE;
        data_nbyte -= DST_HEADER_SIZE;
    }
    add_to_window(p, data, data_nbyte);
    if (block_cur + 1 >= block_tol && !p->ended) {
        draw_window(p, p->win_fill);
        p->rd_size = p->fsize;
    }
}
