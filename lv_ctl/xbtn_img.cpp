// Buttons with placed pictures.
//
// Threads: main-loop thread only.
#include "lv_ctl/xbtn_img.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/ximg.h"
#include "uilt/log.h"

// Places pictures over a plain button. load lets xbtn::load run first, because each position is
// worked out from the button's rectangle, and a picture that cannot be loaded is left out without
// failing the button. The picture objects belong to the button and are deleted with it.
QV_REGISTER_WIDGET(xbtn_img);

xbtn_img::xbtn_img(xobj* parent) : xbtn(parent) {}

xbtn_img::~xbtn_img()
{
    // The toolkit button goes before the picture objects; entries that were never loaded are null,
    // which delete accepts.
    exit();
    for (ximg* img : m_img)
        delete img;
    delete m_img_up;
}

xbtn_img* xbtn_img::CreateSlef(xobj* parent)
{
    return new xbtn_img(parent);
}

bool xbtn_img::load(xml_node node, void* pdlg)
{
    xbtn::load(node, pdlg);
    if (xattr_given(node, "up_png")) {
        m_img_up = ximg::load_png(node, p_xwin, this, "", "", "up_png", "");
        if (m_img_up) {
            // the picture starts at the button's origin, then is centred in it
            m_img_up->moveTo(x(), y());
            // A 60-wide picture in a 100-wide button moves right by 20; a 140-wide one moves by
            // -20 and overhangs both sides.
            m_img_up->translate((w() - m_img_up->w()) / 2, (h() - m_img_up->h()) / 2);
        } else {
            log::d("xbtn_img::load name=%sfail", m_name.c_str());
        }
    }
    int32_t ofs_x = (int32_t)atol(xattr(node, "ofs_x", "0").c_str());
    int32_t ofs_y = (int32_t)atol(xattr(node, "ofs_y", "0").c_str());
    const char* shared[2] = {"up_share_png", "down_share_png"};
    for (int i = 0; i < 2; i++) {
        m_img[i] = ximg::load_png(node, p_xwin, this, shared[i], "", "", "");
        if (m_img[i])
            m_img[i]->set_rect(Rect(x() + ofs_x, y() + ofs_y, m_img[i]->w(), m_img[i]->h()));
    }
    return true;
}
