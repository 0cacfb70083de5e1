// Picture stacks.
//
// Threads: main-loop thread only.
#include "lv_ctl/ximg_mult.h"

#include <cstdio>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/ximg.h"
#include "uilt/log.h"

QV_REGISTER_WIDGET(ximg_mult);

ximg_mult::ximg_mult(xobj* parent) : xobj(parent)
{
    m_type = "ximg_mult";
    bind(lv_obj_create(lv_parent_of(parent)));
    // Without the clickable flag the toolkit passes presses on to whatever lies beneath the stack.
    if (p_lv_self)
        lv_obj_clear_flag(p_lv_self, LV_OBJ_FLAG_CLICKABLE);
}

ximg_mult::~ximg_mult()
{
    // In a destructor the call binds to this class's exit(), which frees the pictures; the base
    // destructor could not reach it.
    exit();
}

ximg_mult* ximg_mult::CreateSlef(xobj* parent)
{
    return new ximg_mult(parent);
}

bool ximg_mult::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    // Just the low byte counts, so 256 gives 0 and no pictures.
    m_tol = static_cast<uint8_t>(xattr_int(node, "png_tol", "0") & 0xFF);
    if (m_tol == 0) {
        log::d("ximg_mult::load m_tol=0, warning!");
        return true;
    }
    if (w() < 1 || h() < 1) {
        log::d("ximg_mult::load w==0 or h==0, warning!");
        // m_img is still null here; a count of 0 keeps set_img_id() and exit() from indexing it.
        m_tol = 0;
        return true;
    }
    // The parentheses zero the slots, so a picture that fails to load leaves a null that later
    // loops skip or delete harmlessly.
    m_img = new ximg*[m_tol]();
    for (int i = 0; i < m_tol; i++) {
        char attr[16];
        snprintf(attr, sizeof attr, "share_png_%02d", i);
        ximg* img = ximg::load_png(node, p_xwin, this, attr, "", "", "");
        if (!img)
            continue;
        Rect r = img->rect();
        if (r.w() == w() && r.h() == h())
            r = m_rect;
        else
            r.set_xywh(x() + (w() - r.w()) / 2, y() + (h() - r.h()) / 2, r.w(), r.h());
        img->set_rect(r);
        if (img->lv_obj())
            lv_obj_clear_flag(img->lv_obj(), LV_OBJ_FLAG_CLICKABLE);
        m_img[i] = img;
    }
    set_img_id(static_cast<uint8_t>(xattr_int(node, "png_default_id", "0") & 0xFF));
    return true;
}

void ximg_mult::set_img_id(uint8_t idx)
{
    if (idx >= m_tol)
        return;
    for (int i = 0; i < m_tol; i++) {
        if (!m_img[i])
            continue;
        if (i == idx)
            m_img[i]->show();
        else
            m_img[i]->hide();
    }
    if (m_img[idx])
        m_id = idx;
}

void ximg_mult::exit()
{
    xobj::exit();
    for (int i = 0; i < m_tol; i++)
        delete m_img[i];
    delete[] m_img;
    // With the pointer and count reset, a second exit(), such as the destructor's, frees nothing
    // twice.
    m_img = nullptr;
    m_tol = 0;
}
