/*
 * Draws a thumbnail of an embroidery design while its file arrives in blocks. Block 0 brings the
 * header, from which the scale and offsets are set; the bytes after it are gathered into a window,
 * and each full window is decoded into pen moves, mapped to pixels and painted as strokes. Pen
 * position and colour count live in the net_breviary between windows, so blocks have to come in
 * order, starting with 0. Once ended is set, further data is ignored until the next block 0.
 */
#include "network/qv_net_breviary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "design/qv_render.h"
#include "machine/qv_palette.h"
#include "uilt/log.h"

// Both steps are called through this table, so either can be replaced without touching
// draw_net_breviary().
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

// The records of a DSB file, and of the others (DST records).
template <int Type>
struct records {
    static bool ends(const uint8_t* r) { return Type == FILE_DSB ? r[0] == DSB_END : dst_is_end(r[2]); }
    static bool changes_colour(const uint8_t* r)
    {
        if (Type == FILE_DSB) {
            const uint8_t low = r[0] & 0x0F;
            // Only the low four bits decide: 0x81 is no colour change, 0x82 is one.
            return !(low == 0 || low == 1 || low == 7 || low == 8);
        }
        return (r[2] & DST_KIND_MASK) == DST_KIND_COLOR;
    }
    static void decode(const uint8_t* r, int16_t* dx, int16_t* dy)
    {
        if (Type == FILE_DSB)
            DsbDecode(r, dx, dy);
        else
            DstDecode(r, dx, dy);
    }
};

// Pen positions (0.1 mm) to pixels: the scale, then the offsets that centre
// the design, added as floats. The offsets are whole numbers, so while the
// pixel stays well within a float's whole numbers the sum is the integer
// sum, which is taken then.
class pixel_map
{
public:
    // The pen starts at 0 and can go xn to the left and yp up, so adding these makes the smallest
    // coordinate 0 before k_edge is added. It is yp and not yn because draw_records() turns y
    // over.
    explicit pixel_map(const net_breviary* p)
        : m_rate(p->usb_image.rate), m_ox(int64_t{p->flw_info.xn} + k_edge),
          m_oy(int64_t{p->flw_info.yp} + k_edge), m_sx(p->usb_image.sx_float), m_sy(p->usb_image.sy_float),
          m_whole(whole(m_sx) && whole(m_sy)), m_isx(m_whole ? static_cast<int32_t>(m_sx) : 0),
          m_isy(m_whole ? static_cast<int32_t>(m_sy) : 0)
    {
    }
    POINT operator()(int64_t x, int64_t y) const
    {
        // The rate is fixed point with 20 fraction bits: at 524288, which is 0.5, a sum of 101
        // gives pixel 50.
        const int64_t px = (m_rate * (x + m_ox)) >> 20;
        const int64_t py = (m_rate * (y + m_oy)) >> 20;
        if (m_whole && px > -k_exact && px < k_exact && py > -k_exact && py < k_exact)
            return POINT{static_cast<int32_t>(px) + m_isx, static_cast<int32_t>(py) + m_isy};
        return POINT{static_cast<int32_t>(static_cast<float>(px) + m_sx),
                     static_cast<int32_t>(static_cast<float>(py) + m_sy)};
    }

private:
    static constexpr int64_t k_exact = 1 << 22;  // sums below 2^23: exact in a float
    static bool whole(float f)
    {
        // The range is tested first because converting a float that does not fit an int32_t is
        // undefined.
        return f > -k_exact && f < k_exact && f == static_cast<float>(static_cast<int32_t>(f));
    }

    const int64_t m_rate, m_ox, m_oy;
    const float m_sx, m_sy;
    // Members are initialised in the order declared here: m_whole needs m_sx and m_sy, and m_isx
    // and m_isy need m_whole, so this order must stay.
    const bool m_whole;
    const int32_t m_isx, m_isy;
};

// The strokes of one window into the picture. A stroke along a pixel row
// draws the pixels between its ends pulled onto the picture (as MemLine's
// walk does), so a run of them in one colour along one row, each starting
// where the last ended, draws the span between the run's outermost ends:
// the run is kept open and drawn once, when anything else comes.
class stroke_painter
{
public:
    stroke_painter(const net_breviary_image& im, uint32_t* guard_breaks)
        : m_im(im), m_breaks(guard_breaks),
          m_proper(im.scr_rect.left <= im.scr_rect.right && im.scr_rect.top <= im.scr_rect.bottom)
    {
    }
    // Draws the run still open; without it the last horizontal strokes of a window would be
    // missing.
    ~stroke_painter() { flush(); }
    stroke_painter(const stroke_painter&) = delete;
    stroke_painter& operator=(const stroke_painter&) = delete;

    void stroke(POINT from, POINT to, uint32_t colour)
    {
        if (from.y == to.y && m_proper) {
            // from is not compared, so the caller must start each stroke where the last one ended.
            // Strokes 10 to 14 and 14 to 12 then become one span, 10..14.
            if (m_open && m_y == to.y && m_colour == colour) {
                m_x1 = std::min(m_x1, to.x);
                m_x2 = std::max(m_x2, to.x);
                return;
            }
            flush();
            m_open = true;
            m_y = to.y;
            m_x1 = std::min(from.x, to.x);
            m_x2 = std::max(from.x, to.x);
            m_colour = colour;
            return;
        }
        // The open run goes first, so that later strokes still cover earlier ones.
        flush();
        if (!mem_line_unlogged(from, to, &m_im.scr_rect, m_im.img_addr, colour))
            (*m_breaks)++;
    }

private:
    void flush()
    {
        if (!m_open)
            return;
        m_open = false;
        const RECT& r = m_im.scr_rect;
        // Clamping keeps a run that lies outside visible at the border: with columns 0..99, a run
        // 120..130 paints column 99 only. The index below takes the rectangle to start at 0,0, as
        // net_breviary_init_image() sets it.
        const int64_t y = std::min(std::max(m_y, r.top), r.bottom);
        const int32_t x1 = std::min(std::max(m_x1, r.left), r.right);
        const int32_t x2 = std::min(std::max(m_x2, r.left), r.right);
        const int64_t stride = static_cast<int64_t>(r.right) - r.left + 1;
        std::fill_n(m_im.img_addr + y * stride + x1, x2 - x1 + 1, m_colour);
    }

    const net_breviary_image& m_im;
    uint32_t* const m_breaks;
    const bool m_proper;
    bool m_open = false;
    int32_t m_y = 0, m_x1 = 0, m_x2 = 0;
    uint32_t m_colour = 0;
};

// Window bytes drawn once it is full (or at the end), then emptied.
void draw_window(net_breviary* p, uint32_t nbytes)
{
    // Emptied even when nothing is drawn; p->win_fill was passed by value, so nbytes keeps the
    // count.
    p->win_fill = 0;
    if (p->ended || nbytes == 0)
        return;
    p->rd_size += nbytes;
    // A non-zero result means the end record was met; rd_size then jumps to the file size, so
    // progress reads as complete.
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
        // The smaller ratio lets both axes fit. Extents of 995 by 495 become 1000 by 500 with the
        // pad; in a 100 by 100 picture the ratios are 0.1 and 0.2, so fit is 0.1 and rate 104857.
        // That uses 99 by 49 pixels, and half of what is left gives offsets of 0 and 25.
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

namespace
{

template <int Type>
int16_t draw_records(net_breviary* p, uint32_t n)
{
    net_breviary_image& im = p->usb_image;
    const pixel_map pixel(p);
    POINT pen = im.start_pos;  // kept here, given back at the end
    uint16_t changes = im.col_times;
    // Worked out again from the saved pen, so the first stroke of this window joins the last one
    // of the window before.
    POINT from = pixel(pen.x, pen.y);
    uint32_t colour = 0;
    // changes is never negative, so -1 forces a colour lookup at the first stroke.
    int32_t colour_of = -1;  // the colour change colour belongs to
    int16_t ended = 0;
    {
        stroke_painter paint(im, &p->guard_breaks);
        // One or two bytes left at the end are dropped, not carried into the next window, so
        // records stay in step only if the window size is a multiple of 3.
        for (uint32_t k = 0; k + k_record <= n; k += k_record) {
            const uint8_t* r = p->rd_buff + k;
            if (records<Type>::ends(r)) {
                ended = 1;
                break;
            }
            int16_t dx = 0, dy = 0;
            records<Type>::decode(r, &dx, &dy);
            if (records<Type>::changes_colour(r))
                changes++;
            // Skipped only after the colour change has been counted, since such a record may have
            // no movement.
            if (dx == 0 && dy == 0)
                continue;
            pen.x += dx;
            // Design y grows upwards, pixel rows grow downwards.
            pen.y -= dy;
            const POINT to = pixel(pen.x, pen.y);
            // Without a picture, pen and colour count still advance.
            if (im.img_addr) {
                if (colour_of != changes) {
                    colour = Get216Color(p->colors[changes % NET_THUMB_COLORS]);
                    colour_of = changes;
                }
                paint.stroke(from, to, colour);
            }
            from = to;
        }
    }
    im.start_pos = pen;
    im.col_times = changes;
    return ended;
}

}  // namespace

int16_t net_breviary_draw(net_breviary* p, uint32_t nbytes)
{
    const uint32_t n = std::min(nbytes, NET_BREVIARY_WINDOW);
    return p->file_type == FILE_DSB ? draw_records<FILE_DSB>(p, n) : draw_records<FILE_DST>(p, n);
}

void draw_net_breviary(net_breviary* p, uint32_t img_w, uint32_t img_h, uint32_t* img_addr, uint64_t fsize,
                       uint32_t block_cur, uint32_t block_tol, const uint8_t* data, uint32_t data_nbyte)
{
    if (block_cur == 0) {
        p->rd_size = 0;
        p->win_fill = 0;
        p->fsize = fsize;
        p->guard_breaks = 0;
        // Data too short for the header, or another file type, ends the job at once, with rd_size
        // reported as the full size.
        p->ended = data_nbyte < DST_HEADER_SIZE || !is_design(p->file_type);
        memset(&p->flw_info, 0, sizeof(p->flw_info));
        if (p->ended) {
            p->rd_size = fsize;
            return;
        }
        JudgeDstDsbHead(data, &p->flw_info);
        // Must follow the header parse, because the scale is computed from the extents in
        // flw_info.
        g_net_breviary_ops.init_image(p, static_cast<uint16_t>(img_w), static_cast<uint16_t>(img_h),
                                      img_addr);
        p->rd_size = DST_HEADER_SIZE;
        data += DST_HEADER_SIZE;
        data_nbyte -= DST_HEADER_SIZE;
    }
    add_to_window(p, data, data_nbyte);
    // The last block draws the partly filled window, then sets rd_size to the file size even if
    // fewer bytes came.
    if (block_cur + 1 >= block_tol && !p->ended) {
        draw_window(p, p->win_fill);
        p->rd_size = p->fsize;
    }
    if (block_cur + 1 >= block_tol && p->guard_breaks > 0) {
        log::d("net thumbnail: %u strokes stopped by the line guard (the design leaves its header's extents)",
               p->guard_breaks);
        p->guard_breaks = 0;
    }
}
