// xobj: the common attributes every layout element may carry.
//
// Threads: main-loop thread (layouts load before the loop starts).
#include "lv_ctl/xattr.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xobj.h"
#include "uilt/log.h"

void xobj::obj_init(xml_node node)
{
    if (p_lv_self) {
        lv_obj_set_scrollbar_mode(p_lv_self, LV_SCROLLBAR_MODE_OFF);
        lv_obj_clear_flag(p_lv_self, LV_OBJ_FLAG_SCROLLABLE | LV_OBJ_FLAG_PRESS_LOCK);
        lv_obj_remove_style_all(p_lv_self);
    }
    m_name = xattr(node, "name");
    m_rect.setRect(xattr(node, "rect", "0,0,0,0"));
    set_rect(m_rect);
    m_user1 = xattr(node, "user1");
    m_user2 = xattr(node, "user2");
    m_user3 = xattr(node, "user3");
    m_user4 = xattr(node, "user4");
}

void xobj::read_look(xml_node node)
{
    m_radius[0] = (uint8_t)xattr_int(node, "radius", "0");
    m_opa[0] = (uint8_t)xattr_int(node, "opa", "0");
    m_bg_color[0] = to_color(xattr(node, "bg_color", "000000"));
    m_bg_grad_color[0] = to_color(xattr(node, "bg_grad_color", "000000"));
    m_border_width[0] = (uint32_t)xattr_int(node, "border_width", "0");
    m_border_opa[0] = (uint32_t)xattr_int(node, "border_opa", "0");
    m_border_color[0] = to_color(xattr(node, "border_color", "000000"));
}

void xobj::apply_look()
{
    if (!p_lv_self)
        return;
    // opaque black as gradient colour stands for a flat background
    uint32_t grad = m_bg_grad_color[0] == 0xFF000000u ? m_bg_color[0] : m_bg_grad_color[0];
    lv_obj_set_style_radius(p_lv_self, m_radius[0], 0);
    lv_obj_set_style_bg_opa(p_lv_self, m_opa[0], 0);
    lv_obj_set_style_bg_color(p_lv_self, lv_color_hex(m_bg_color[0]), 0);
    lv_obj_set_style_bg_grad_color(p_lv_self, lv_color_hex(grad), 0);
    lv_obj_set_style_bg_grad_dir(p_lv_self, LV_GRAD_DIR_VER, 0);
    lv_obj_set_style_border_width(p_lv_self, (int16_t)m_border_width[0], 0);
    lv_obj_set_style_border_opa(p_lv_self, (lv_opa_t)m_border_opa[0], 0);
    lv_obj_set_style_border_color(p_lv_self, lv_color_hex(m_border_color[0]), 0);
}

bool xobj::load(xml_node node, void*)
{
    obj_init(node);
    read_look(node);
    load_place(node);
    apply_look();
    return true;
}

void xobj::load_place(xml_node node)
{
    std::string under = xattr(node, "parent");
    if (!under.empty()) {
        // the container being loaded: itself, its earlier children and their subtrees
        xobj* p = p_parent ? p_parent->ByName(under) : nullptr;
        if (p)
            set_parent(p);
        else
            log::d("xobj::load() name = %s, parent==NULL ,warn !", m_name.c_str());
    }
    m_name = xattr(node, "name");
    // after a move under another parent this places the widget relative to it
    m_rect.setRect(xattr(node, "rect", "0,0,0,0"));
    set_rect(m_rect);
    // the flag and the toolkit's hidden flag only: a window root being loaded
    // must not call its window's OnShow or OnHide before OnInit has run
    if (xattr_is(node, "show", "true", "true"))
        xobj::show();
    else
        xobj::hide();
}
