// Fast texts.
//
// Threads: main-loop thread only.
#include "lv_ctl/xtxt_fast.h"

#include <cstring>

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"

// Shows short, often changing texts from a fixed buffer inside the widget. load creates the label,
// and set_txt rewrites the buffer and hands it to the label again. As the label only points at the
// buffer, the destructor calls exit so that the label goes first.
QV_REGISTER_WIDGET(xtxt_fast);

size_t utf8_cut(const std::string& s, size_t max)
{
    if (s.size() <= max)
        return s.size();
    // s is longer than max here, so s[n] is a valid byte. For the bytes 61 C3 A9 and max 2, s[2]
    // is a continuation byte, n drops to 1 at C3, and only the first character is kept.
    size_t n = max;
    // back off continuation bytes (10xxxxxx) to the start of the character
    // that does not fit
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        n--;
    return n;
}

xtxt_fast::xtxt_fast(xobj* parent) : xobj(parent)
{
    m_type = "xtxt_fast";
    bind(lv_obj_create(lv_parent_of(parent)));
}

xtxt_fast::~xtxt_fast()
{
    exit();
}

xtxt_fast* xtxt_fast::CreateSlef(xobj* parent)
{
    return new xtxt_fast(parent);
}

bool xtxt_fast::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    if (!p_lv_self)
        return true;
    m_p_lv_lable = lv_label_create(p_lv_self);
    lv_obj_set_size(m_p_lv_lable, (lv_coord_t)w(), (lv_coord_t)h());
    lv_obj_clear_flag(m_p_lv_lable, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_clear_flag(p_lv_self, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_set_style_text_font(m_p_lv_lable, &lv_font_montserrat_16, 0);
    lv_label_set_long_mode(m_p_lv_lable, LV_LABEL_LONG_DOT);
    lv_label_set_recolor(m_p_lv_lable, true);
    // Comes after the label exists, since set_txt without one only fills the buffer.
    if (xattr_given(node, "txt"))
        set_txt(xattr(node, "txt"));
    return true;
}

void xtxt_fast::exit()
{
    m_p_lv_lable = nullptr;  // goes with the container
    xobj::exit();
}

void xtxt_fast::set_txt(const std::string& t)
{
    if (t.empty())
        return;
    memset(m_txt, 0, sizeof m_txt);
    // At most 99 bytes are copied over the zeroed buffer, so the text stays terminated.
    memcpy(m_txt, t.data(), utf8_cut(t, sizeof m_txt - 1));
    if (m_p_lv_lable)
        lv_label_set_text_static(m_p_lv_lable, m_txt);
}

void xtxt_fast::set_w(int32_t w)
{
    xobj::set_w(w);
    if (m_p_lv_lable)
        lv_obj_set_width(m_p_lv_lable, (lv_coord_t)w);
}
