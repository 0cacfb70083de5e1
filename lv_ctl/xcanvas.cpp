// Canvases for outside pictures, and thick lines.
//
// Threads: main-loop thread only.
#include "lv_ctl/xcanvas.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xbmp.h"
#include "lv_ctl/xfactory.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/img_probe.h"
#include "uilt/log.h"

// Decodes picture files, draws them scaled into static buffers shown by toolkit canvases, writes
// the result as BMP and draws thick lines into a caller's pixels. The scaled loads differ only in
// buffer, accepted names and PNG treatment, and meet in scaled_load, which decodes, computes the
// fit, checks the room, points the canvas at the buffer and draws. Since the buffers are shared,
// loading into a slot also replaces the pixels of any other canvas showing that slot.
QV_REGISTER_WIDGET(xcanvas);

namespace
{

// The program's static picture memory.
alignas(4) uint32_t s_buf[xcanvas::k_s_buf_px];
// The byte buffers are aligned to 4 because show_buffer fills them as 32-bit pixels.
alignas(4) uint8_t buf_bmp[xcanvas::k_buf_bmp_bytes];
alignas(4) uint8_t buf_udisk_bmp[xcanvas::k_udisk_slots][xcanvas::k_udisk_slot_bytes];
alignas(4) uint8_t buf_frame_img[xcanvas::k_frame_slots][xcanvas::k_frame_slot_bytes];

const uint64_t k_max_px = xcanvas::k_s_buf_px;
const uint32_t k_max_side = LV_IMG_MAX_SIDE;  // what a picture header holds
const uint32_t k_white = 0xFFFFFFFFu;
const uint32_t k_grey = 0xFFC7C7C7u;

enum route_t { ROUTE_NONE, ROUTE_PNG, ROUTE_JPG_BMP };

std::string last4(const std::string& path)
{
    // A shorter path comes back whole and matches no route.
    return path.size() < 4 ? path : path.substr(path.size() - 4);
}

// Any letter case (the name is never renamed to lower case).
route_t route_any_case(const std::string& path)
{
    std::string e = last4(path);
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // of non-ASCII names could give.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return (char)tolower(c); });
    if (e == ".png")
        return ROUTE_PNG;
    return e == ".jpg" || e == ".bmp" ? ROUTE_JPG_BMP : ROUTE_NONE;
}

// The names as written: all upper or all lower case.
route_t route_exact(const std::string& path, bool jpeg)
{
    std::string e = last4(path);
    if (e == ".PNG" || e == ".png")
        return ROUTE_PNG;
    // "JPEG" has no dot here because last4 keeps four characters: "a.jpeg" yields "jpeg".
    if (e == ".JPG" || e == ".jpg" || e == ".BMP" || e == ".bmp" || (jpeg && (e == "JPEG" || e == "jpeg")))
        return ROUTE_JPG_BMP;
    return ROUTE_NONE;
}

// The picture of a file, decoded by its content from a copy in memory; a
// BMP whose image-size field is 0 is mended in that copy only.
bool read_picture(const std::string& path, lv_img_decoded* out)
{
    std::string data;
    // LVGL file paths start with a drive letter, X here.
    if (!lv_fs_load_file(("X" + path).c_str(), &data, LV_IMG_MAX_FILE))
        return false;
    auto* d = reinterpret_cast<uint8_t*>(&data[0]);
    size_t n = data.size();
    bool ok = false;
    // The leading bytes choose the decoder, whatever the name says; the route taken from the name
    // still decides how scaled_load treats the pixels.
    if (n >= 8 && memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
        ok = lv_img_decode_png(d, n, out);
    } else if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8) {
        ok = lv_img_decode_jpg(d, n, out);
    } else if (n >= 2 && d[0] == 'B' && d[1] == 'M') {
        uint32_t fixed = 0;
        // The result is not needed: when the field cannot be mended the header is unchanged, and
        // the decoder decides.
        bmp_fix_size_field(d, n, &fixed);
        ok = lv_img_decode_bmp(d, n, out);
    }
    return ok && out->w >= 1 && out->h >= 1;
}

lv_img_dsc_t picture_dsc(const void* px, uint32_t w, uint32_t h)
{
    lv_img_dsc_t d{};
    d.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    d.header.w = w;
    d.header.h = h;
    d.data_size = w * h * 4;
    d.data = static_cast<const uint8_t*>(px);
    return d;
}

// Does a w x h picture of 32-bit pixels fit bytes?
bool fits(uint64_t w, uint64_t h, uint64_t bytes)
{
    // The 64-bit parameters keep the product from wrapping. For a thumbnail slot, 125 x 153 x 4 =
    // 76,500 just fits, while 125 x 154 x 4 = 77,000 is refused.
    return w >= 1 && h >= 1 && w <= k_max_side && h <= k_max_side && w * h * 4 <= bytes;
}

}  // namespace

// Where a scaled load puts its picture and how it treats a PNG.
struct xcanvas::target {
    uint8_t* buf;
    uint32_t bytes;
    route_t route;
    bool png_centred;  // a PNG is drawn unscaled, centred on the target
};

xcanvas::xcanvas(xobj* parent) : xobj(parent)
{
    m_type = "xcanvas";
    bind(lv_canvas_create(lv_parent_of(parent)));
    lv_draw_img_dsc_init(&m_dsc);
}

xcanvas::~xcanvas()
{
    exit();
}

xcanvas* xcanvas::CreateSlef(xobj* parent)
{
    return new xcanvas(parent);
}

bool xcanvas::load(xml_node node, void*)
{
    obj_init(node);
    load_place(node);
    return true;
}

void xcanvas::exit()
{
    xobj::exit();
    // Nothing is freed: the pixels are static or belong to the caller, so only their description
    // is dropped.
    if (m_b_load)
        clear();
}

xcanvas::fit_t xcanvas::fit(uint32_t w, uint32_t h, uint32_t ui_w, uint32_t ui_h)
{
    fit_t f{};
    // Avoids dividing by zero; the all-zero fit is then refused by fits().
    if (w == 0 || h == 0)
        return f;
    // The smaller ratio wins, so both sides stay within the target. 800 x 600 into 400 x 400 gives
    // 0.5 and 0.667, so 400 x 300 at zoom 128; 100 x 50 gives 4 and 8, so 400 x 200 at zoom 1024.
    float sw = (float)ui_w / (float)w;
    float sh = (float)ui_h / (float)h;
    if (w > ui_w || h > ui_h)
        f.scale = std::min(sw, sh);
    else if ((w == ui_w && h < ui_h) || (w < ui_w && h == ui_h))
        f.scale = 1.0f;
    else
        f.scale = std::min(sw, sh);
    // Fractions are cut off, so a very flat picture can vanish: 1000 x 1 into 100 x 100 has scale
    // 0.1 and height 0, which fits() refuses.
    f.w = (uint32_t)((float)w * f.scale);
    f.h = (uint32_t)((float)h * f.scale);
    float zoom = f.scale * 256.0f;
    // 256 means full size. Clamping before the cast keeps a scale of 256 or more from overflowing
    // 16 bits, and a tiny one from becoming 0.
    f.zoom = (uint16_t)std::max(1.0f, std::min(zoom, 65535.0f));
    return f;
}

bool xcanvas::load_img(const std::string& path, int ui_w, int ui_h, bool aa)
{
    return scaled_load(path, ui_w, ui_h, aa, target{buf_bmp, k_buf_bmp_bytes, route_any_case(path), false});
}

bool xcanvas::load_img(const std::string& path, int ui_w, int ui_h, bool aa, int id)
{
    log::d("xcanvas::load_img path=%s, ui_w=%d, ui_h=%d", path.c_str(), ui_w, ui_h);
    // Checked before the slot's address is formed.
    if (id < 0 || id >= k_udisk_slots)
        return false;
    return scaled_load(path, ui_w, ui_h, aa,
                       target{buf_udisk_bmp[id], k_udisk_slot_bytes, route_exact(path, false), true});
}

bool xcanvas::zoom_frame_img(const std::string& path, int ui_w, int ui_h, bool aa, int id)
{
    if (id < 0 || id >= k_frame_slots)
        return false;
    return scaled_load(path, ui_w, ui_h, aa,
                       target{buf_frame_img[id], k_frame_slot_bytes, route_exact(path, true), false});
}

bool xcanvas::scaled_load(const std::string& path, int ui_w, int ui_h, bool aa, const target& t)
{
    log::d(" xcanvas::load_img path=%s ", path.c_str());
    if (t.route == ROUTE_NONE || ui_w < 1 || ui_h < 1 || !p_lv_self) {
        log::d(" xcanvas::load_img path=%s ,fail", path.c_str());
        return false;
    }
    // A refusal above keeps the former picture on record; from here on, a failure leaves the
    // canvas without one.
    clear();
    lv_img_decoded pic;
    bool centred = t.png_centred && t.route == ROUTE_PNG;
    // The pixel limit is the capacity of s_buf. A centred PNG is exempt, as it is drawn straight
    // from the decoder's memory.
    bool ok = read_picture(path, &pic) && (centred || (uint64_t)pic.w * pic.h <= k_max_px);
    fit_t f = fit(pic.w, pic.h, (uint32_t)ui_w, (uint32_t)ui_h);
    // a centred picture larger than its target shrinks to fit it, whole
    const bool shrunk = centred && (pic.w > (uint32_t)ui_w || pic.h > (uint32_t)ui_h);
    // A centred picture occupies the whole target including its white margin; the others occupy
    // just their fitted size.
    uint32_t out_w = centred ? (uint32_t)ui_w : f.w;
    uint32_t out_h = centred ? (uint32_t)ui_h : f.h;
    if (!ok || !fits(out_w, out_h, t.bytes)) {
        log::d(" xcanvas::load_img path=%s ,fail", path.c_str());
        return false;
    }
    const void* src_px = pic.px.data();
    if (t.route == ROUTE_JPG_BMP) {
        // The full-size pixels stay here after the load for users of get_s_buf(); clearing first
        // removes what a larger earlier picture left behind.
        memset(s_buf, 0, sizeof s_buf);
        memcpy(s_buf, pic.px.data(), (size_t)pic.w * pic.h * 4);
        src_px = s_buf;
        log::d("w => %d / %d=%f; %d x %f=%d", ui_w, (int)pic.w, (double)f.scale, (int)pic.w, (double)f.scale,
               (int)f.w);
        log::d("h => %d / %d=%f; %d x %f=%d", ui_h, (int)pic.h, (double)f.scale, (int)pic.h, (double)f.scale,
               (int)f.h);
    }
    m_path = path;
    m_b_load = true;
    m_w = out_w;
    m_h = out_h;
    // Describes the scaled output, not the decoded source, so data() and save_to_bmp work on what
    // is shown.
    m_src_cvs = picture_dsc(t.buf, m_w, m_h);
    // Has to come before drawing: it directs the canvas to this buffer and paints the white that
    // shows through transparent parts.
    show_buffer(t.buf, m_w, m_h, k_white);
    lv_draw_img_dsc_init(&m_dsc);
    m_dsc.antialias = aa;
    // fit() would enlarge a small centred PNG, so its zoom is used only when the picture has to
    // shrink.
    m_dsc.zoom = centred && !shrunk ? LV_IMG_ZOOM_NONE : f.zoom;
    lv_img_dsc_t src = picture_dsc(src_px, pic.w, pic.h);
    const int drawn_w = shrunk ? (int)f.w : (int)pic.w, drawn_h = shrunk ? (int)f.h : (int)pic.h;
    // A 50 x 40 PNG on a 125 x 153 target lands at ((125 - 50) / 2, (153 - 40) / 2) = (37, 56).
    lv_coord_t at_x = centred ? (lv_coord_t)(((int)out_w - drawn_w) / 2) : 0;
    lv_coord_t at_y = centred ? (lv_coord_t)(((int)out_h - drawn_h) / 2) : 0;
    lv_canvas_draw_img(p_lv_self, at_x, at_y, &src, &m_dsc);
    return true;
}

bool xcanvas::load_frame_img(const std::string& path, bool aa, bool b_frame_status, int id)
{
    if (id < 0 || id >= k_frame_slots || !p_lv_self ||
        (path.find(".BMP") == std::string::npos && path.find(".bmp") == std::string::npos))
        return false;
    lv_img_decoded pic;
    if (!read_picture(path, &pic))
        return false;
    // Tested before the slot is touched, so a refusal leaves its pixels alone. 132 x 132 is 17,424
    // pixels and fits; 133 x 132 is 17,556 and does not.
    if (!fits(pic.w, pic.h, k_frame_slot_bytes)) {
        log::d("xcanvas::load_frame_img path=%s: %ux%u does not fit its slot, fail", path.c_str(), pic.w,
               pic.h);
        return false;
    }
    uint8_t* slot = buf_frame_img[id];
    memset(slot, 0, k_frame_slot_bytes);
    lv_draw_img_dsc_t dsc;
    lv_draw_img_dsc_init(&dsc);
    dsc.antialias = aa;
    show_buffer(slot, pic.w, pic.h, b_frame_status ? k_grey : k_white);
    lv_img_dsc_t src = picture_dsc(pic.px.data(), pic.w, pic.h);
    lv_canvas_draw_img(p_lv_self, 0, 0, &src, &dsc);
    m_b_load = true;
    return true;
}

void xcanvas::show_buffer(uint8_t* buf, uint32_t w, uint32_t h, uint32_t bg)
{
    std::fill_n(reinterpret_cast<uint32_t*>(buf), (size_t)w * h, bg);
    // This position holds only without a parent; otherwise the picture is centred on it. A parent
    // at x 100, 400 wide, puts a 300-wide picture at 100 + 50 = 150.
    Rect r(x(), y(), (int32_t)w, (int32_t)h);
    if (p_parent)
        r.set_xywh(p_parent->x() + (p_parent->rect().w() - (int32_t)w) / 2,
                   p_parent->y() + (p_parent->rect().h() - (int32_t)h) / 2, (int32_t)w, (int32_t)h);
    set_rect(r);
    lv_canvas_set_buffer(p_lv_self, buf, (lv_coord_t)w, (lv_coord_t)h, LV_IMG_CF_TRUE_COLOR_ALPHA);
    lv_obj_set_size(p_lv_self, (lv_coord_t)w, (lv_coord_t)h);
}

void xcanvas::set_raw_buffer(void* buf, int w, int h, lv_img_cf_t cf)
{
    m_b_load = true;
    m_w = (uint32_t)w;
    m_h = (uint32_t)h;
    // Just the pointer is kept, so the caller's buffer must outlive its use here. It is recorded
    // even without a toolkit object, so data() and save_to_bmp still work.
    m_src_cvs = picture_dsc(buf, m_w, m_h);
    m_src_cvs.header.cf = cf;
    if (!p_lv_self)
        return;
    lv_canvas_set_buffer(p_lv_self, buf, (lv_coord_t)w, (lv_coord_t)h, cf);
    lv_obj_set_size(p_lv_self, (lv_coord_t)w, (lv_coord_t)h);
}

void xcanvas::clear()
{
    if (!m_b_load)
        return;
    m_path.clear();
    m_b_load = false;
    m_w = m_h = 0;
    m_src_cvs = lv_img_dsc_t{};
    m_dsc = lv_draw_img_dsc_t{};
}

uint32_t* xcanvas::get_s_buf()
{
    return s_buf;
}

bool xcanvas::get_img_inf(const std::string& path, int* w, int* h)
{
    return img_probe_size(path, w, h);
}

bool xcanvas::save_to_bmp(const std::string& path)
{
    if (!m_b_load || !m_src_cvs.data)
        return false;
    uint8_t hdr[k_bmp_header_bytes];
    bmp_header32(hdr, m_w, m_h);
    std::string file(reinterpret_cast<const char*>(hdr), sizeof hdr);
    file.reserve(sizeof hdr + (size_t)m_w * m_h * 4);
    std::vector<uint32_t> row(m_w);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(m_src_cvs.data);
    // BMP stores the bottom row first. Testing before the decrement lets the unsigned counter
    // reach 0 without wrapping: height 3 visits rows 2, 1, 0.
    for (uint32_t y = m_h; y-- > 0;) {
        for (uint32_t x = 0; x < m_w; x++) {
            uint32_t c = px[(size_t)y * m_w + x];
            row[x] = (c >> 24) == 0 ? k_white : c;  // transparent background as white
        }
        // Rows of 32-bit pixels are already multiples of 4 bytes, so no padding is added.
        file.append(reinterpret_cast<const char*>(row.data()), row.size() * 4);
    }
    // replaced whole: a cut leaves the old picture or the new one
    const bool ok = durable_replace(path, file);
    if (!ok)
        log::d("xcanvas::save_to_bmp %s: write fail", path.c_str());
    return ok;
}

bool xcanvas::fix_bmp_header(const std::string& path)
{
    // "r+b" updates in place: it neither creates a missing file nor empties an existing one.
    FILE* f = fopen(qv_path(path).c_str(), "r+b");
    if (!f)
        return false;
    uint8_t hdr[k_bmp_header_bytes];
    uint32_t fixed = 0;
    bool ok = fread(hdr, 1, sizeof hdr, f) == sizeof hdr && bmp_fix_size_field(hdr, sizeof hdr, &fixed);
    // ok with fixed 0 means the size was already there, and the file is closed unwritten.
    if (ok && fixed) {
        log::d("BMP fix: Found ImageSize=0. Fixed to %d (W:%d H:%d Bit:%d)", (int)fixed,
               (int)bmp_rd32(hdr + 18), (int)bmp_rd32(hdr + 22), hdr[28] | hdr[29] << 8);
        ok = fseek(f, (long)k_bmp_size_field, SEEK_SET) == 0 && fwrite(hdr + k_bmp_size_field, 1, 4, f) == 4;
        // ok stands last so that flushing and syncing run even after a failed write, while the
        // failure is still carried forward.
        ok = fflush(f) == 0 && ok;
        ok = fsync(fileno(f)) == 0 && ok;
    }
    // fclose stands first for the same reason: the file is closed on success and failure alike.
    return fclose(f) == 0 && ok;
}

void xdraw_line_rgb565(lv_color32_t* buf, int buf_w, int buf_h, int x0, int y0, int x1, int y1,
                       uint32_t color, float thickness)
{
    if (!buf || buf_w <= 0 || buf_h <= 0)
        return;
    lv_color_t c = lv_color_hex(color & 0xFFFFFF);
    // Half the thickness, cut to whole pixels: 5 gives radius 2, while 1 gives radius 0, a single
    // pixel.
    int r = std::max(0, (int)(thickness / 2));
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is kept negative, so one error term serves both axes. From (0, 0) to (3, 1), err starts
    // at 3 - 1 = 2 and the walk visits (0, 0), (1, 0), (2, 1), (3, 1).
    int err = dx + dy;
    for (int x = x0, y = y0;;) {
        for (int oy = -r; oy <= r; oy++) {
            for (int ox = -r; ox <= r; ox++) {
                int px = x + ox, py = y + oy;
                // Clipping is per pixel, so a disc centred outside the buffer still paints the
                // part that reaches in.
                if (ox * ox + oy * oy <= r * r && px >= 0 && px < buf_w && py >= 0 && py < buf_h)
                    buf[(size_t)py * (size_t)buf_w + (size_t)px] = c;
            }
        }
        // Tested after stamping, so the end point is painted and a line of equal ends gives one
        // dot.
        if (x == x1 && y == y1)
            break;
        // Saved because the first test changes err, and both tests must judge the same value.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}
