// The button base and its event callback.
//
// Threads: main-loop thread only.
#include "lv_ctl/xbtn.h"

#include "lv_ctl/qv_style.h"
#include "lv_ctl/win_call.h"
#include "lv_ctl/xattr.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xwin.h"
#include "uilt/log.h"

// Carries toolkit events from a widget to its window and maps button looks to toolkit states. The
// constructor creates the toolkit object and registers the callback; from then on events go
// through lv_event_cb to the window's p_call. Derived buttons call load before add_look_styles,
// because the disabled look depends on the down_hold value that load reads.
QV_REGISTER_WIDGET(xbtn);

xbtn::xbtn(xobj* parent) : xobj(parent)
{
    m_type = "xbtn";
    bind(lv_btn_create(lv_parent_of(parent)));
    route_events(this);
}

xbtn::~xbtn()
{
    exit();
}

xbtn* xbtn::CreateSlef(xobj* parent)
{
    return new xbtn(parent);
}

void xbtn::route_events(xobj* w)
{
    if (w->lv_obj())
        lv_obj_add_event_cb(w->lv_obj(), lv_event_cb, LV_EVENT_ALL, w);
}

void xbtn::unroute_events(xobj* w)
{
    // Removal matches both callback and user data, so a registration of lv_event_cb for another
    // widget stays.
    if (w->lv_obj())
        lv_obj_remove_event_cb_with_user_data(w->lv_obj(), lv_event_cb, w);
}

void xbtn::lv_event_cb(lv_event_t* e)
{
    // The cast must name xobj, the type route_events passed in, since a void pointer keeps no
    // type.
    auto* widget = (xobj*)lv_event_get_user_data(e);
    xwin* w = widget->get_xwin();
    if (w && w->p_call)
        w->p_call->OnLvEvent(widget, e);
}

bool xbtn::load(xml_node node, void* pdlg)
{
    xobj::load(node, pdlg);
    if (m_name.empty())
        log::d("<%s name=NULL ,warn!", node.tag().c_str());
    m_down_hold = xattr_is(node, "down_hold", "true", "false") ? QV_STATE_PRESSED : QV_STATE_DEFAULT;
    return true;
}

void xbtn::exit()
{
    // The callback comes off first, so deleting the toolkit object sends no event to a widget that
    // is being torn down.
    unroute_events(this);
    xobj::exit();
}

void xbtn::set_state(_QV_STATE s)
{
    // Stored before the switch, so a state without a case is still remembered.
    m_state = s;
    switch (s) {
    case QV_STATE_DEFAULT:
    case QV_STATE_CHECKED: lv_set_state(LV_STATE_CHECKED); break;
    case QV_STATE_PRESSED: lv_set_state(LV_STATE_PRESSED); break;
    case QV_STATE_DISABLE: lv_set_state(LV_STATE_DISABLED); break;
    default: break;
    }
}

void xbtn::add_style(lv_style_t* style, _QV_STATE s)
{
    if (!p_lv_self)
        return;
    switch (s) {
    case QV_STATE_DEFAULT: lv_obj_add_style(p_lv_self, style, LV_PART_MAIN | LV_STATE_CHECKED); break;
    case QV_STATE_PRESSED: lv_obj_add_style(p_lv_self, style, LV_PART_MAIN | LV_STATE_PRESSED); break;
    case QV_STATE_DISABLE: lv_obj_add_style(p_lv_self, style, LV_PART_MAIN | LV_STATE_DISABLED); break;
    default: break;
    }
}

void xbtn::add_look_style(const std::string& id_text, int16_t* slot, _QV_STATE look)
{
    if (id_text.empty())
        return;
    long id = atol(id_text.c_str());
    lv_style_t* style = qv_style_of(id, m_name);
    // An unknown id leaves the slot at its former value, -1 in a new xbtn_txt.
    if (!style)
        return;
    *slot = (int16_t)id;
    add_style(style, look);
}

void xbtn::add_look_styles(xml_node node, int16_t ids[4], bool with_checked)
{
    add_look_style(xattr(node, "up_style_id"), &ids[QV_STATE_DEFAULT], QV_STATE_DEFAULT);
    add_look_style(xattr(node, "dn_style_id"), &ids[QV_STATE_PRESSED], QV_STATE_PRESSED);
    if (with_checked)
        add_look_style(xattr(node, "chk_style_id"), &ids[QV_STATE_CHECKED], QV_STATE_CHECKED);
    std::string dis = xattr(node, "dis_style_id");
    bool latches = m_down_hold != QV_STATE_DEFAULT;
    // Fallbacks run in order until one is given. With down_hold "true" and only up_style_id="5",
    // dis_style_id and dn_style_id are both empty, so style 5 is bound to the disabled look.
    if (dis.empty())
        dis = xattr(node, latches ? "dn_style_id" : "up_style_id");
    if (dis.empty())
        dis = xattr(node, latches ? "up_style_id" : "dn_style_id");
    add_look_style(dis, &ids[QV_STATE_DISABLE], QV_STATE_DISABLE);
}
