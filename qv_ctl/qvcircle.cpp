// Progress circles.
//
// Threads: main-loop thread only.
#include "qv_ctl/qvcircle.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xlab.h"
#include "uilt/tstr.h"

QV_REGISTER_WIDGET(qvcircle);

qvcircle::qvcircle(xobj* parent) : xobj(parent)
{
    m_type = "qvcircle";
    // The LVGL object is made and bound in the constructor, so it is in place before load runs.
    bind(lv_obj_create(lv_parent_of(parent)));
}

qvcircle::~qvcircle()
{
    exit();
    for (ximg* img : m_img)
        delete img;
    delete m_lab;
}

qvcircle* qvcircle::CreateSlef(xobj* parent)
{
    return new qvcircle(parent);
}

bool qvcircle::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    long tol = atol(xattr(node, "png_tol", "0").c_str());
    // Limited before the cast because int8_t ends at 127: 200 becomes 127 and -5 becomes 0.
    m_png_tol = (int8_t)(tol < 0 ? 0 : tol > k_max_png ? k_max_png : tol);
    // Slots start null and keep their number, so a missing share_png1 does not shift share_png2 to
    // another id.
    m_img.assign((size_t)m_png_tol, nullptr);
    for (int i = 0; i < m_png_tol; i++) {
        std::string attr = tprintf("share_png%d", i);
        m_img[i] = ximg::load_png(node, p_xwin, this, attr.c_str(), "", "", "");
        if (m_img[i])
            m_img[i]->set_rect(m_rect);
    }
    xml_node caption = node.child_find("xlab");
    if (caption.exist()) {
        m_lab = new xlab(this);
        if (!m_lab->load(caption, pdlg)) {
            delete m_lab;
            m_lab = nullptr;
        }
    }
    return true;
}

void qvcircle::set_range(uint32_t range)
{
    // set_pos divides by this value, so it must never be 0.
    m_range = range ? range : 1;
}

void qvcircle::set_pos(uint32_t pos)
{
    // The division drops the fraction: 1 of 3 shows 33%. A pos above the range shows more than
    // 100%, and pos * 100 has to fit in 32 bits, which holds up to 42949672.
    if (m_lab)
        m_lab->set_txt(tprintf("%u%%", pos * 100 / m_range));
}

void qvcircle::set_img(uint8_t id)
{
    // All are hidden first, so one picture at most remains visible whatever was shown before.
    for (ximg* img : m_img) {
        if (img && img->b_show())
            img->hide();
    }
    if (id < m_img.size() && m_img[id])
        m_img[id]->show();
}
