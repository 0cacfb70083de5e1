// The picture widget and the picture loader.
//
// Threads: main-loop thread only.
#include "lv_ctl/ximg.h"

#include <algorithm>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xwin.h"
#include "uilt/log.h"

QV_REGISTER_WIDGET(ximg);

std::map<std::string, ximg::share_img> ximg::s_map_share_img;
ximg::fb_page_fn ximg::s_fb_page = nullptr;

namespace
{

// The panel's framebuffer page: 1280 x 800, the portrait screen turned a
// quarter.
const int32_t k_fb_w = 1280;
const int32_t k_fb_h = 800;
const int32_t k_screen_w = 800;
const int32_t k_screen_h = 1280;
const uint32_t k_mode_redraw = 0;
const uint32_t k_mode_90 = 1;
const uint32_t k_mode_270 = 3;

// Without a window the folder is empty, and the attribute's text alone becomes the path.
std::string window_picture_folder(const xwin* w)
{
    return w ? w->dir_png() : std::string();
}

}  // namespace

ximg::ximg(xobj* parent) : xobj(parent)
{
    m_type = "ximg";
    bind(lv_img_create(lv_parent_of(parent)));
}

ximg::~ximg()
{
    exit();
}

ximg* ximg::CreateSlef(xobj* parent)
{
    return new ximg(parent);
}

bool ximg::load_png(const std::string& path)
{
    if (!p_lv_self)
        return false;
    m_path_png = "X" + path;
    lv_img_set_src(p_lv_self, m_path_png.c_str());
    // The toolkit works out sizes lazily, so the layout is brought up to date before the size is
    // read. A width or height below 1 then counts as a failed load.
    lv_obj_update_layout(p_lv_self);
    lv_coord_t w = lv_obj_get_width(p_lv_self);
    lv_coord_t h = lv_obj_get_height(p_lv_self);
    if (w < 1 || h < 1) {
        log::d("ximg::load_png() fail : name=%s,m_path_png=%s", m_name.c_str(), m_path_png.c_str());
        return false;
    }
    m_b_real_load = true;
    m_lv_dsc = lv_img_get_src(p_lv_self);
    m_rect.set_w(w);
    m_rect.set_h(h);
    return true;
}

const ximg::share_img* ximg::find(const std::string& path)
{
    auto it = s_map_share_img.find(path);
    // Inserting into a std::map does not move its entries, so the pointer holds until
    // forget_shared() empties the cache.
    return it == s_map_share_img.end() ? nullptr : &it->second;
}

bool ximg::load_share_png(const std::string& path)
{
    const share_img* cached = find(path);
    if (!cached) {
        if (!load_png(path))
            return false;
        // load_png has just set m_path_png and m_rect, which the entry copies. The key is the
        // plain path while src carries the drive: "/a/b.png" maps to "X/a/b.png". A path that
        // failed never gets here, so the next widget naming it tries the file again.
        s_map_share_img[path] = share_img{m_path_png, (lv_coord_t)m_rect.w(), (lv_coord_t)m_rect.h()};
        return true;
    }
    if (!p_lv_self)
        return false;
    m_path_png = cached->src;
    lv_img_set_src(p_lv_self, m_path_png.c_str());
    m_lv_dsc = lv_img_get_src(p_lv_self);
    // The size comes from the cache, so neither a layout update nor a size check is made on this
    // path.
    m_rect.set_w(cached->w);
    m_rect.set_h(cached->h);
    return true;
}

const uint8_t* ximg::pixs() const
{
    // After load_png the source is a file name, not a descriptor, so the type is tested before the
    // cast.
    if (!m_lv_dsc || lv_img_src_get_type(m_lv_dsc) != LV_IMG_SRC_VARIABLE)
        return nullptr;
    return static_cast<const lv_img_dsc_t*>(m_lv_dsc)->data;
}

void ximg::set_fb_page_source(fb_page_fn fn)
{
    s_fb_page = fn;
}

void ximg::qv_invalidate(Rect area, uint32_t mode)
{
    if (mode == k_mode_redraw) {
        invalidate(area);
        return;
    }
    uint32_t* page = s_fb_page ? s_fb_page() : nullptr;
    const uint8_t* px = pixs();
    if (!page || !px || (mode != k_mode_90 && mode != k_mode_270))
        return;
    const lv_img_dsc_t* d = static_cast<const lv_img_dsc_t*>(m_lv_dsc);
    int32_t pw = d->header.w, ph = d->header.h;
    // Clips the area to the picture, with right and bottom exclusive. An area wholly outside
    // leaves x1 <= x0 or y1 <= y0, and the loops write nothing.
    int32_t x0 = std::max(area.left(), 0), y0 = std::max(area.top(), 0);
    int32_t x1 = std::min(area.right(), pw), y1 = std::min(area.bottom(), ph);
    const uint32_t* pic = reinterpret_cast<const uint32_t*>(px);
    for (int32_t py = y0; py < y1; py++) {
        for (int32_t pxx = x0; pxx < x1; pxx++) {
            // The index takes the picture as packed 32-bit pixels, pw to a row, with alpha in the
            // top byte.
            uint32_t c = pic[(size_t)py * (size_t)pw + (size_t)pxx];
            // There is no blending: a pixel that is even slightly transparent is skipped and the
            // page keeps what it had there.
            if ((c >> 24) != 0xFF)
                continue;
            int32_t sx = x() + pxx, sy = y() + py;
            // Turns a portrait screen point into a page point. For sx = 10, sy = 20, mode 90 gives
            // fx = 20, fy = 789, and mode 270 gives fx = 1259, fy = 10.
            int32_t fx = mode == k_mode_90 ? sy : k_screen_h - 1 - sy;
            int32_t fy = mode == k_mode_90 ? k_screen_w - 1 - sx : sx;
            // The clipping above covers the picture only; a widget lying partly off the screen
            // still yields points outside the page, which are dropped here.
            if (fx >= 0 && fx < k_fb_w && fy >= 0 && fy < k_fb_h)
                page[(size_t)fy * k_fb_w + (size_t)fx] = c;
        }
    }
}

void ximg::set_dsc(const lv_img_dsc_t* d)
{
    // Unlike load_png, this leaves the stored rectangle's size as it was.
    m_lv_dsc = d;
    if (p_lv_self)
        lv_img_set_src(p_lv_self, d);
}

bool ximg::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    if (xattr_given(node, "up_share_png")) {
        std::string path = dir_app + xattr(node, "up_share_png");
        if (!load_share_png(path))
            log::d("ximg::load() 1 m_path_png=%s,fail", path.c_str());
        return true;
    }
    if (xattr_given(node, "up_png"))
        return load_png(window_picture_folder(p_xwin) + xattr(node, "up_png"));
    log::d("ximg::load() 2 name=%s,up_png=NULL,fail", m_name.c_str());
    return true;
}

ximg* ximg::load_png(xml_node node, xwin* w, xobj* parent, const char* up_share, const char* down_share,
                     const char* up, const char* down)
{
    // The order matters: indices 0 and 1 use the program folder and the shared cache, 2 and 3 the
    // window's folder and a plain load.
    const char* names[] = {up_share, down_share, up, down};
    for (int i = 0; i < 4; i++) {
        if (!names[i] || !*names[i] || !xattr_given(node, names[i]))
            continue;
        std::string folder = i < 2 ? dir_app : window_picture_folder(w);
        ximg* img = new ximg(parent);
        std::string path = folder + xattr(node, names[i]);
        if (i < 2 ? img->load_share_png(path) : img->load_png(path))
            return img;
        // A failed load ends the search: when up_share is given but does not load, the result is
        // null even if up would have loaded.
        delete img;
        return nullptr;
    }
    return nullptr;
}
