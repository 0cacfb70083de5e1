// The picture widget and the picture loader.
//
// Threads: main-loop thread only.
#include "lv_ctl/ximg.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xwin.h"
#include "uilt/log.h"

QV_REGISTER_WIDGET(ximg);

namespace
{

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

void ximg::set_dsc(const lv_img_dsc_t* d)
{
    m_lv_dsc = d;
    if (p_lv_self)
        lv_img_set_src(p_lv_self, d);
}

bool ximg::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    if (xattr_given(node, "up_share_png")) {
        std::string path = dir_app + xattr(node, "up_share_png");
        if (!load_png(path))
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
    const char* names[] = {up_share, down_share, up, down};
    for (int i = 0; i < 4; i++) {
        if (!names[i] || !*names[i] || !xattr_given(node, names[i]))
            continue;
        std::string folder = i < 2 ? dir_app : window_picture_folder(w);
        ximg* img = new ximg(parent);
        if (img->load_png(folder + xattr(node, names[i])))
            return img;
        delete img;
        return nullptr;
    }
    return nullptr;
}
