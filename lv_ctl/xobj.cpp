// xobj: construction, ownership, geometry, tree, states and toolkit access.
//
// Threads: main-loop thread only.
#include "lv_ctl/xobj.h"

#include "lv_ctl/xfactory.h"

// Keeps a widget tree in step with the toolkit's object tree. bind() registers a delete callback
// that clears p_lv_self when the toolkit removes the object, and code here tests that pointer
// before calling the toolkit, so a widget without an object still keeps its stored state. Geometry
// calls change m_rect first and derive the toolkit position from it. Ownership through m_v is
// separate from p_parent, which set_parent() can change alone.
QV_REGISTER_WIDGET(xobj);

std::string xobj::dir_app;

// The window is taken from the parent once, at construction; set_parent() does not update it.
xobj::xobj(xobj* parent) : p_parent(parent), p_xwin(parent ? parent->p_xwin : nullptr) {}

xobj::~xobj()
{
    // If a derived destructor has already deleted the toolkit object, the children's objects went
    // with it and on_lv_deleted() cleared their pointers, so their own exit() finds nothing to
    // delete.
    for (xobj* child : m_v)
        delete child;
    m_v.clear();
    xobj::exit();
}

xobj* xobj::CreateSlef(xobj* parent)
{
    return new xobj(parent);
}

void xobj::on_lv_deleted(lv_event_t* e)
{
    auto* self = (xobj*)lv_event_get_user_data(e);
    // Only the deletion of the object bound now counts; an event for another target leaves the
    // pointer alone.
    if (self->p_lv_self == lv_event_get_target(e))
        self->p_lv_self = nullptr;
}

void xobj::bind(lv_obj_t* o)
{
    // The callback carries this as user data. Left on the old object, it could later be called for
    // a widget that no longer exists.
    if (p_lv_self)
        lv_obj_remove_event_cb_with_user_data(p_lv_self, on_lv_deleted, this);
    p_lv_self = o;
    if (o)
        lv_obj_add_event_cb(o, on_lv_deleted, LV_EVENT_DELETE, this);
}

void xobj::unbind()
{
    if (p_lv_self)
        lv_obj_remove_event_cb_with_user_data(p_lv_self, on_lv_deleted, this);
    p_lv_self = nullptr;
}

void xobj::exit()
{
    lv_obj_t* o = p_lv_self;
    if (!o)
        return;
    // Unbinding first keeps the delete event from reaching this widget; the callbacks of child
    // widgets still run and clear their pointers.
    unbind();
    lv_obj_del(o);
}

void xobj::lv_event_call(win_call*, uint32_t, uint32_t, void*) {}

void xobj::set_state(_QV_STATE s)
{
    m_state = s;
    switch (s) {
    case QV_STATE_DEFAULT: lv_set_state(LV_STATE_CHECKED); break;
    case QV_STATE_PRESSED: lv_set_state(LV_STATE_PRESSED); break;
    case QV_STATE_DISABLE: lv_set_state(LV_STATE_DISABLED); break;
    default: break;
    }
}

void xobj::follow_latch(uint32_t code)
{
    bool latches = m_down_hold != QV_STATE_DEFAULT;
    if (code == LV_EVENT_PRESSED && latches)
        set_state(QV_STATE_PRESSED);
    else if (code == LV_EVENT_CLICKED)
        set_state(latches ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

_QV_STATE xobj::get_state()
{
    return m_state;
}

void xobj::update_language(uint8_t lang)
{
    // An override that does not call this version, such as the one in xlab, ends the descent at
    // that widget.
    for (xobj* child : m_v)
        child->update_language(lang);
}

void xobj::add_style(lv_style_t* style, _QV_STATE s)
{
    if (!p_lv_self)
        return;
    // The toolkit stores the pointer and not a copy, so the style must outlive the object or be
    // removed from it first.
    switch (s) {
    case QV_STATE_DEFAULT: lv_obj_add_style(p_lv_self, style, LV_PART_MAIN | LV_STATE_DEFAULT); break;
    case QV_STATE_PRESSED: lv_obj_add_style(p_lv_self, style, LV_PART_MAIN | LV_STATE_PRESSED); break;
    case QV_STATE_DISABLE: lv_obj_add_style(p_lv_self, style, LV_PART_MAIN | LV_STATE_DISABLED); break;
    default: break;
    }
}

void xobj::show()
{
    // b_shw decides here, not the toolkit flag, so LV_OBJ_FLAG_HIDDEN should change only through
    // show() and hide() or the two drift apart.
    if (b_shw)
        return;
    if (p_lv_self)
        lv_obj_clear_flag(p_lv_self, LV_OBJ_FLAG_HIDDEN);
    b_shw = true;
}

void xobj::hide()
{
    if (!b_shw)
        return;
    if (p_lv_self)
        lv_obj_add_flag(p_lv_self, LV_OBJ_FLAG_HIDDEN);
    b_shw = false;
}

void xobj::invalidate()
{
    if (p_lv_self)
        lv_obj_invalidate(p_lv_self);
}

void xobj::invalidate(Rect area)
{
    if (!p_lv_self)
        return;
    // the toolkit takes screen coordinates: offset by where the object is
    // drawn, which also holds when its parent is not at the screen origin
    lv_area_t c;
    lv_obj_get_coords(p_lv_self, &c);
    // For an object drawn at 100,200 the area 0,0,9,9 becomes 100,200,109,209.
    lv_area_t a = {(lv_coord_t)(area.x1 + c.x1), (lv_coord_t)(area.y1 + c.y1), (lv_coord_t)(area.x2 + c.x1),
                   (lv_coord_t)(area.y2 + c.y1)};
    lv_obj_invalidate_area(p_lv_self, &a);
}

// ---- geometry ----

void xobj::place_lv()
{
    if (!p_lv_self)
        return;
    // Both rectangles are absolute: a widget at 110,220 in a parent at 100,200 is placed at 10,20.
    // Without a parent the stored corner is used as it is.
    int32_t px = p_parent ? p_parent->m_rect.x() : 0;
    int32_t py = p_parent ? p_parent->m_rect.y() : 0;
    lv_obj_set_pos(p_lv_self, (int16_t)(m_rect.x() - px), (int16_t)(m_rect.y() - py));
}

void xobj::set_rect(Rect r)
{
    m_rect = r;
    place_lv();
    // An empty rectangle is stored and positioned, but the object keeps its previous size;
    // set_xywh() makes no such test.
    if (p_lv_self && r.w() >= 1 && r.h() >= 1)
        lv_obj_set_size(p_lv_self, (lv_coord_t)r.w(), (lv_coord_t)r.h());
}

void xobj::set_x(int32_t x)
{
    m_rect.set_x(x);
    if (p_lv_self)
        lv_obj_set_x(p_lv_self, (int16_t)(x - (p_parent ? p_parent->m_rect.x() : 0)));
}

void xobj::set_y(int32_t y)
{
    m_rect.set_y(y);
    if (p_lv_self)
        lv_obj_set_y(p_lv_self, (int16_t)(y - (p_parent ? p_parent->m_rect.y() : 0)));
}

void xobj::set_xy(int32_t x, int32_t y)
{
    m_rect.set_xy(x, y);
    place_lv();
}

void xobj::set_xywh(int32_t x, int32_t y, int32_t w, int32_t h)
{
    m_rect.set_xywh(x, y, w, h);
    place_lv();
    if (p_lv_self)
        lv_obj_set_size(p_lv_self, (lv_coord_t)w, (lv_coord_t)h);
}

void xobj::set_w(int32_t w)
{
    m_rect.set_w(w);
    // The width is read back from m_rect, so the toolkit gets the value the rectangle reports.
    if (p_lv_self)
        lv_obj_set_width(p_lv_self, (lv_coord_t)m_rect.w());
}

void xobj::set_h(int32_t h)
{
    m_rect.set_h(h);
    if (p_lv_self)
        lv_obj_set_height(p_lv_self, (lv_coord_t)m_rect.h());
}

void xobj::moveTo(int32_t x, int32_t y)
{
    // Children's objects travel with this one on screen, but their stored rectangles are not
    // changed.
    m_rect.moveTo(x, y);
    place_lv();
}

void xobj::translate(int32_t dx, int32_t dy)
{
    m_rect.translate(dx, dy);
    place_lv();
}

uint16_t xobj::lv_x() const
{
    // The result is unsigned: an object 5 pixels left of its parent's origin reads as 65531.
    return p_lv_self ? (uint16_t)lv_obj_get_x(p_lv_self) : 0;
}

uint16_t xobj::lv_y() const
{
    return p_lv_self ? (uint16_t)lv_obj_get_y(p_lv_self) : 0;
}

// ---- tree ----

void xobj::set_parent(xobj* p)
{
    if (!p)
        return;
    if (p_lv_self && p->p_lv_self)
        lv_obj_set_parent(p_lv_self, p->p_lv_self);
    // Set even when either side has no toolkit object. The widget whose m_v lists this one still
    // owns and deletes it.
    p_parent = p;
}

xobj* xobj::ByName(const std::string& name)
{
    if (m_name == name)
        return this;
    for (xobj* child : m_v) {
        if (xobj* hit = child->ByName(name))
            return hit;
    }
    return nullptr;
}

// ---- toolkit access ----

lv_state_t xobj::lv_state() const
{
    return p_lv_self ? lv_obj_get_state(p_lv_self) : (lv_state_t)0;
}

void xobj::add_state(lv_state_t bits)
{
    if (p_lv_self)
        lv_obj_add_state(p_lv_self, bits);
}

void xobj::clear_state(lv_state_t bits)
{
    if (p_lv_self)
        lv_obj_clear_state(p_lv_self, bits);
}

void xobj::lv_set_state(lv_state_t bits)
{
    if (!p_lv_self)
        return;
    // Only the three mapped bits are cleared, so others such as LV_STATE_FOCUSED survive. Clearing
    // first keeps a former state from staying on beside the new one.
    lv_obj_clear_state(p_lv_self, k_qv_lv_states);
    lv_obj_add_state(p_lv_self, bits);
}

namespace
{

// A local style of the main part in the default state, when there is an object.
template <class T, class V>
void set_local(lv_obj_t* o, void (*setter)(lv_obj_t*, T, lv_style_selector_t), V value)
{
    // T comes from the setter and V from the argument; the cast joins them when they differ, as
    // with an int16_t border width.
    if (o)
        setter(o, (T)value, 0);
}

}  // namespace

void xobj::set_style_bg_color(lv_color_t c)
{
    set_local(p_lv_self, lv_obj_set_style_bg_color, c);
}

void xobj::set_style_bg_grad_color(lv_color_t c)
{
    set_local(p_lv_self, lv_obj_set_style_bg_grad_color, c);
}

void xobj::set_style_bg_opa(lv_opa_t opa)
{
    set_local(p_lv_self, lv_obj_set_style_bg_opa, opa);
}

void xobj::set_style_bg_grad_dir(lv_grad_dir_t dir)
{
    set_local(p_lv_self, lv_obj_set_style_bg_grad_dir, dir);
}

void xobj::set_style_border_color(lv_color_t c)
{
    set_local(p_lv_self, lv_obj_set_style_border_color, c);
}

void xobj::set_style_border_opa(lv_opa_t opa)
{
    set_local(p_lv_self, lv_obj_set_style_border_opa, opa);
}

void xobj::set_style_border_width(int16_t w)
{
    set_local(p_lv_self, lv_obj_set_style_border_width, w);
}

void xobj::set_bg_color(lv_color_t c)
{
    // With both ends of the gradient equal, the background looks flat whatever gradient direction
    // is set.
    set_style_bg_color(c);
    set_style_bg_grad_color(c);
}
