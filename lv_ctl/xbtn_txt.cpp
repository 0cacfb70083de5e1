// Text buttons.
//
// Threads: main-loop thread only.
#include "lv_ctl/xbtn_txt.h"

#include "lv_ctl/xcaption.h"
#include "lv_ctl/xfactory.h"

// Adds a label to the toolkit button and switches looks on press and release. load resolves the
// text first, then creates the label, attaches the styles and enters the up state.
QV_REGISTER_WIDGET(xbtn_txt);

xbtn_txt::xbtn_txt(xobj* parent) : xbtn(parent)
{
    m_type = "xbtn_txt";
}

xbtn_txt::~xbtn_txt()
{
    exit();
}

xbtn_txt* xbtn_txt::CreateSlef(xobj* parent)
{
    return new xbtn_txt(parent);
}

bool xbtn_txt::load(xml_node node, void* pdlg)
{
    xbtn::load(node, pdlg);
    txt_source src;
    // Leaving here means no label exists; set_txt then only stores its text.
    if (!caption_source(node, &src, &m_p_db_id))
        return false;
    m_p_lv_lable = lv_label_create(p_lv_self);
    add_look_styles(node, m_style_id, false);
    m_p_style_inf = caption_apply(node, m_p_lv_lable, src, &m_txt);
    // The label spans the button, giving wrapping and text alignment the full width to work with.
    lv_obj_set_width(m_p_lv_lable, (lv_coord_t)w());
    set_state(QV_STATE_DEFAULT);
    return true;
}

void xbtn_txt::lv_event_call(win_call*, uint32_t code, uint32_t, void*)
{
    if (code == LV_EVENT_PRESSED)
        set_state(QV_STATE_PRESSED);
    else if (code == LV_EVENT_RELEASED)
        set_state(QV_STATE_DEFAULT);
}

void xbtn_txt::set_txt(const std::string& t)
{
    m_txt = t;
    if (m_p_lv_lable)
        lv_label_set_text(m_p_lv_lable, m_txt.c_str());
}
