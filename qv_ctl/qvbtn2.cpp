// The standard button.
//
// Threads: main-loop thread only.
#include "qv_ctl/qvbtn2.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xlab.h"

QV_REGISTER_WIDGET(qvbtn2);

namespace
{

// A missing or unknown word centres the picture.
lv_align_t picture_align(const std::string& text)
{
    if (text == "left")
        return LV_ALIGN_LEFT_MID;
    if (text == "right")
        return LV_ALIGN_RIGHT_MID;
    return LV_ALIGN_CENTER;
}

// The result is the state set after a click; any other word, or none, means the button comes back
// up.
_QV_STATE latch_of(const std::string& text)
{
    if (text == "disable")
        return QV_STATE_DISABLE;
    if (text == "press")
        return QV_STATE_PRESSED;
    return QV_STATE_DEFAULT;
}

// Accepts null because each look's picture is optional.
void show_if(xobj* w, bool on)
{
    if (!w)
        return;
    if (on)
        w->show();
    else
        w->hide();
}

}  // namespace

qvbtn2::qvbtn2(xobj* parent) : xbtn(parent)
{
    m_type = "qvbtn2";
}

qvbtn2::~qvbtn2()
{
    exit();
    delete m_p_txt2;
    for (ximg* img : m_img)
        delete img;
}

qvbtn2* qvbtn2::CreateSlef(xobj* parent)
{
    return new qvbtn2(parent);
}

void qvbtn2::load_pictures(xml_node node)
{
    // The order must match the values of QV_STATE_DEFAULT, QV_STATE_PRESSED and QV_STATE_DISABLE,
    // since set_state uses those as indexes into m_img.
    const char* tags[3] = {"jimg_up", "jimg_dn", "jimg_dis"};
    for (int i = 0; i < 3; i++) {
        xml_node child = node.child_find(tags[i]);
        if (!child.exist())
            continue;
        m_img[i] = ximg::load_png(child, p_xwin, this, "share_png", "", "png", "");
        // The picture is placed relative to the button once it has been loaded, with the offsets
        // added to the chosen alignment.
        if (m_img[i] && p_lv_self)
            lv_obj_align_to(m_img[i]->lv_obj(), p_lv_self, picture_align(xattr(child, "align")),
                            (lv_coord_t)xattr_int(child, "ofs_x", "0"),
                            (lv_coord_t)xattr_int(child, "ofs_y", "0"));
    }
}

bool qvbtn2::load(xml_node node, void*)
{
    obj_init(node);
    m_down_hold = latch_of(xattr(node, "down_hold"));
    // Without this flag LVGL sends the object no press or click from a pointer, so the look
    // changes only through code.
    if (xattr_is(node, "click", "false") && p_lv_self)
        lv_obj_clear_flag(p_lv_self, LV_OBJ_FLAG_CLICKABLE);
    add_look_styles(node, m_style_id, true);
    load_pictures(node);
    xml_node caption = node.child_find("xlab");
    if (caption.exist()) {
        m_p_txt2 = new xlab(this);
        if (!m_p_txt2->load(caption, nullptr)) {
            delete m_p_txt2;
            m_p_txt2 = nullptr;
        }
    }
    m_checkable = xattr_is(node, "checkable", "true");
    // "checked" counts only together with "checkable", so a plain button cannot start in a checked
    // state.
    m_checked = m_checkable && xattr_is(node, "checked", "true");
    // Set directly and not through set_checked, which returns early when the value is unchanged
    // and would leave an unchecked toggle without its first look. The pictures and the caption
    // must exist by now, as set_state updates them.
    set_state(m_checked ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
    if (xattr_is(node, "show", "true", "true"))
        show();
    else
        hide();
    return true;
}

void qvbtn2::lv_event_call(win_call*, uint32_t code, uint32_t, void*)
{
    // Events never flip m_checked; the owner does that with set_checked. They only put the down
    // look back on a checked toggle, and the return keeps the latch away from toggles.
    if (m_checkable) {
        if (m_checked &&
            (code == LV_EVENT_PRESSED || code == LV_EVENT_PRESS_LOST || code == LV_EVENT_CLICKED))
            set_state(QV_STATE_PRESSED);
        return;
    }
    if (code == LV_EVENT_PRESSED)
        set_state(QV_STATE_PRESSED);
    else if (code == LV_EVENT_PRESS_LOST)
        set_state(QV_STATE_DEFAULT);
    else if (code == LV_EVENT_CLICKED)
        set_state(m_down_hold);
}

void qvbtn2::set_state(_QV_STATE s)
{
    xbtn::set_state(s);
    if (m_p_txt2)
        m_p_txt2->set_state(s);
    // States above QV_STATE_DISABLE have no picture here, so the one shown before stays; the base
    // and the caption have already taken the new state.
    if (s > QV_STATE_DISABLE)
        return;
    // One condition holds at most, so the other two pictures are hidden; a look without a picture
    // shows none.
    show_if(m_img[QV_STATE_DEFAULT], s == QV_STATE_DEFAULT);
    show_if(m_img[QV_STATE_PRESSED], s == QV_STATE_PRESSED);
    show_if(m_img[QV_STATE_DISABLE], s == QV_STATE_DISABLE);
}

void qvbtn2::update_language(uint8_t lang)
{
    if (m_p_txt2)
        m_p_txt2->update_language(lang);
}

void qvbtn2::set_checked(bool checked)
{
    // The early return also means that repeating the current value does not restore a look changed
    // by a direct set_state call.
    if (!m_checkable || checked == m_checked)
        return;
    m_checked = checked;
    set_state(checked ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

void qvbtn2::set_txt(const std::string& t)
{
    if (m_p_txt2)
        m_p_txt2->set_txt(t);
}

bool qvbtn2::set_db_id(int db_id)
{
    // A missing caption ends the expression before the pointer is used.
    return m_p_txt2 && m_p_txt2->set_db_id(db_id);
}

void qvbtn2::set_txt_color(lv_color_t c)
{
    if (m_p_txt2)
        m_p_txt2->set_txt_color(c);
}

std::string qvbtn2::txt() const
{
    return m_p_txt2 ? m_p_txt2->txt() : std::string();
}
