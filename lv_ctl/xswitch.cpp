// Switches and sliders.
//
// Threads: main-loop thread only.
#include "lv_ctl/xswitch.h"

#include "lv_ctl/xattr.h"
#include "lv_ctl/xbtn.h"
#include "lv_ctl/xcolor.h"
#include "lv_ctl/xfactory.h"

// Wraps the toolkit's switch and slider as layout widgets. Events of the switch are routed through
// xbtn, and after each one the switch copies the position the toolkit shows into m_state;
// set_state goes the other way and moves the toolkit switch. The slider keeps no value of its own:
// set_value and get_value work straight on the toolkit object, and its two styles live in the
// widget.
QV_REGISTER_WIDGET(xswitch);
QV_REGISTER_WIDGET(xslider);

xswitch::xswitch(xobj* parent) : xobj(parent)
{
    m_type = "xswitch";
    bind(lv_switch_create(lv_parent_of(parent)));
    xbtn::route_events(this);
}

xswitch::~xswitch()
{
    // A virtual call made here still reaches xswitch::exit; from the destructor of xobj it no
    // longer would, and the events would stay routed.
    exit();
}

xswitch* xswitch::CreateSlef(xobj* parent)
{
    return new xswitch(parent);
}

void xswitch::exit()
{
    xbtn::unroute_events(this);
    xobj::exit();
}

bool xswitch::load(xml_node node, void*)
{
    // obj_init is not used here because it removes all styles, which would strip the switch of its
    // toolkit look.
    m_name = xattr(node, "name");
    m_rect.setRect(xattr(node, "rect", "0,0,0,0"));
    set_rect(m_rect);
    if (xattr_is(node, "show", "true", "true"))
        show();
    else
        hide();
    set_state(QV_STATE_DEFAULT);
    return true;
}

void xswitch::lv_event_call(win_call*, uint32_t, uint32_t, void*)
{
    lv_state_t s = lv_state();
    if (s == (LV_STATE_CHECKED | LV_STATE_FOCUSED))
        m_state = QV_STATE_PRESSED;
    else if (s == LV_STATE_FOCUSED)
        m_state = QV_STATE_DEFAULT;
}

void xswitch::set_state(_QV_STATE s)
{
    m_state = s;
    // Without focus neither case in lv_event_call matches, so the state recorded here holds until
    // the switch is focused again.
    clear_state(LV_STATE_FOCUSED);
    if (s == QV_STATE_DEFAULT) {
        clear_state(LV_STATE_CHECKED);
    } else if (s == QV_STATE_PRESSED) {
        clear_state(LV_STATE_CHECKED);
        add_state(LV_STATE_CHECKED);
    }
}

xslider::xslider(xobj* parent) : xobj(parent)
{
    m_type = "xslider";
    bind(lv_slider_create(lv_parent_of(parent)));
    // Initialised here and not in load, so that the destructor can reset them even when load never
    // ran.
    lv_style_init(&m_style_indic);
    lv_style_init(&m_style_knob);
}

xslider::~xslider()
{
    // The toolkit object refers to both styles by pointer, so it has to go before they are reset.
    exit();
    lv_style_reset(&m_style_indic);
    lv_style_reset(&m_style_knob);
}

xslider* xslider::CreateSlef(xobj* parent)
{
    return new xslider(parent);
}

bool xslider::load(xml_node node, void*)
{
    obj_init(node);
    // The range comes first because the toolkit clamps a value to the current range: with max 200
    // and val 150, the reverse order would stop at the default limit of 100.
    set_range(xattr_int(node, "min", "0"), xattr_int(node, "max", "100"));
    set_value(xattr_int(node, "val", "50"), LV_ANIM_OFF);
    lv_style_set_bg_color(&m_style_indic, to_lv_color(xattr(node, "color_indic", "85D20F")));
    lv_style_set_bg_color(&m_style_knob, to_lv_color(xattr(node, "color_bg", "989898")));
    if (p_lv_self) {
        // Added after obj_init, which would have removed them again.
        lv_obj_add_style(p_lv_self, &m_style_indic, LV_PART_INDICATOR);
        lv_obj_add_style(p_lv_self, &m_style_knob, LV_PART_MAIN);
    }
    return true;
}

void xslider::set_range(int32_t min, int32_t max)
{
    if (p_lv_self)
        lv_slider_set_range(p_lv_self, min, max);
}

void xslider::set_value(int32_t value, lv_anim_enable_t anim)
{
    if (p_lv_self)
        lv_slider_set_value(p_lv_self, value, anim);
}

int32_t xslider::get_value() const
{
    return p_lv_self ? lv_slider_get_value(p_lv_self) : 0;
}
