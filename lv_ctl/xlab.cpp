// State-coloured labels.
//
// Threads: main-loop thread only.
#include "lv_ctl/xlab.h"

#include "lv_ctl/txt_style.h"
#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"

QV_REGISTER_WIDGET(xlab);

xlab::xlab(xobj* parent) : xobj(parent)
{
    m_type = "xlab";
    bind(lv_label_create(lv_parent_of(parent)));
    if (p_lv_self)
        lv_label_set_long_mode(p_lv_self, LV_LABEL_LONG_WRAP);
}

xlab::~xlab()
{
    exit();
}

xlab* xlab::CreateSlef(xobj* parent)
{
    return new xlab(parent);
}

bool xlab::load(xml_node node, void*)
{
    obj_init(node);
    Rect area = m_rect;
    if (!xattr_given(node, "rect") && p_parent)
        area = p_parent->rect();
    if (!txt_db_id_usable(node))
        return false;
    const lv_font_t* font = txt_font_of(node, "22");
    lv_text_align_t align = txt_align_of(xattr(node, "align"));
    if (align == LV_TEXT_ALIGN_AUTO)
        align = LV_TEXT_ALIGN_CENTER;
    const char* colour_attr[3] = {"up_txt_color", "down_txt_color", "dis_txt_color"};
    for (int i = 0; i < 3; i++) {
        if (xattr_given(node, colour_attr[i])) {
            m_txt_color[i] = to_color(xattr(node, colour_attr[i]));
            m_b_txt_color[i] = true;
        }
    }
    m_txt = xattr(node, "txt");
    m_p_style_inf = txt_style_create(font, align, m_txt_color[0]);
    if (p_lv_self)
        lv_obj_add_style(p_lv_self, &m_p_style_inf->style, LV_PART_MAIN);
    int32_t offset = (area.h() - lv_font_get_line_height(font)) / 2;
    area.translate(0, offset - 1);
    set_rect(area);
    set_txt(m_txt);
    set_state(QV_STATE_DEFAULT);
    return true;
}

void xlab::set_state(_QV_STATE s)
{
    m_state = s;
    if (s <= QV_STATE_DISABLE && m_b_txt_color[s])
        set_style_text_color(lv_color_hex(m_txt_color[s]));
}

void xlab::set_txt(const std::string& t)
{
    m_txt = t;
    if (p_lv_self)
        lv_label_set_text(p_lv_self, m_txt.c_str());
}

void xlab::set_style_text_color(lv_color_t c)
{
    if (p_lv_self)
        lv_obj_set_style_text_color(p_lv_self, c, 0);
}

void xlab::set_style_text_font(const lv_font_t* f)
{
    if (p_lv_self)
        lv_obj_set_style_text_font(p_lv_self, f, 0);
}
