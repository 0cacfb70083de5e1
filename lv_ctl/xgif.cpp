// Animated GIFs.
//
// Threads: main-loop thread only.
#include "lv_ctl/xgif.h"

#include <cstring>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xwin.h"
#include "uilt/log.h"

QV_REGISTER_WIDGET(xgif);

xgif::xgif(xobj* parent) : xobj(parent)
{
    m_type = "xgif";
    bind(lv_gif_create(lv_parent_of(parent)));
}

xgif::~xgif()
{
    exit();
}

xgif* xgif::CreateSlef(xobj* parent)
{
    return new xgif(parent);
}

bool xgif::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    // The cast keeps the low eight bits: an "opa" of 300 becomes 44.
    m_opa[0] = static_cast<uint8_t>(xattr_int(node, "opa", "0"));
    set_style_bg_opa(m_opa[0]);
    std::string folder = p_xwin ? p_xwin->dir_png() : std::string();
    if (!load_gif(folder + xattr(node, "path_gif"))) {
        log::d("xgif::load path_gif=%s%s,fail", folder.c_str(), xattr(node, "path_gif").c_str());
        return true;
    }
    auto* g = reinterpret_cast<lv_gif_t*>(p_lv_self);
    // Zeroes the frame buffer, four bytes a pixel: a 100 x 50 GIF clears 20000 bytes. It is
    // reached only after load_gif succeeded, so g->gif is not null here.
    memset(const_cast<uint8_t*>(g->imgdsc.data), 0, (size_t)g->gif->width * g->gif->height * 4);
    // Stops the frame timer, which would otherwise draw the next frame over the blank one;
    // restart() sets it going again.
    pause();
    return true;
}

bool xgif::load_gif(const std::string& path)
{
    m_path = "X" + path;
    if (!p_lv_self)
        return false;
    lv_gif_set_src(p_lv_self, m_path.c_str());
    // lv_gif_set_src returns nothing, so the decoder handle it leaves behind tells whether the
    // file opened.
    return is_open();
}

bool xgif::is_open() const
{
    return p_lv_self && reinterpret_cast<lv_gif_t*>(p_lv_self)->gif;
}

void xgif::restart()
{
    if (is_open())
        lv_gif_restart(p_lv_self);
}

void xgif::pause()
{
    if (is_open())
        lv_timer_pause(reinterpret_cast<lv_gif_t*>(p_lv_self)->timer);
}
