// xobj: the base of every widget. A widget owns one toolkit object, sits in
// a tree of widgets that mirrors the toolkit's object tree, and keeps beside
// its object its absolute screen rectangle, a name by which window code
// finds it, a type text naming its class, a state, four user texts from the
// layout and per-state style values.
//
// Geometry: every operation that places the toolkit object keeps the
// toolkit position equal to the stored first corner minus the parent's
// stored first corner (as 16-bit values).
//
// Ownership: a widget owns the children in m_v and destroys them with
// itself. When the toolkit deletes a widget's object (with an ancestor's),
// the widget forgets it, so a later exit() or destruction touches nothing
// that is gone.
//
// Threads: main-loop thread only (window code, the paint step and the
// toolkit's timer handler).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lv_ctl/xrect.h"
#include "lvgl/lvgl.h"
#include "uilt/xml_node.h"

// The widget state; also the index of the per-look arrays.
enum _QV_STATE : uint32_t {
    QV_STATE_DEFAULT = 0,  // up look
    QV_STATE_PRESSED = 1,  // down look; also the latched look of toggles
    QV_STATE_DISABLE = 2,
    QV_STATE_CHECKED = 3,
    QV_STATE_TOL = 4,  // number of states, never a state of its own
};
typedef _QV_STATE QV_STATE;

// The toolkit states the widget states map to, cleared together when one
// of them is set.
constexpr lv_state_t k_qv_lv_states = LV_STATE_CHECKED | LV_STATE_PRESSED | LV_STATE_DISABLED;

class xwin;
class win_call;

class xobj
{
public:
    explicit xobj(xobj* parent);
    virtual ~xobj();
    xobj(const xobj&) = delete;
    xobj& operator=(const xobj&) = delete;

    // The bare base: no toolkit object.
    static xobj* CreateSlef(xobj* parent);

    // Builds the widget from its layout element: obj_init, then "parent",
    // the default look and "show". Always true. pdlg is unused.
    virtual bool load(xml_node node, void* pdlg);
    // Deletes the owned toolkit object (with its toolkit descendants).
    virtual void exit();
    // The widget's own reaction to an input event, called by its window
    // before the event is queued; the base does nothing.
    virtual void lv_event_call(win_call* w, uint32_t code, uint32_t xy, void* obj);
    // Stores s and sets the mapped toolkit state (QV_STATE_DEFAULT sets
    // LV_STATE_CHECKED); QV_STATE_CHECKED and QV_STATE_TOL are only stored.
    virtual void set_state(_QV_STATE s);
    virtual _QV_STATE get_state();
    // Makes o the owned object; a previous one is neither deleted nor freed.
    virtual void bind(lv_obj_t* o);
    // Forgets the owned object without deleting it.
    virtual void unbind();
    // Passed on to every child; text widgets reload their texts.
    virtual void update_language(uint8_t lang);
    // Adds a shared style to the main part for the state's selector
    // (default, pressed, disabled); other states are ignored.
    virtual void add_style(lv_style_t* style, _QV_STATE s);
    virtual void show();
    virtual void hide();
    virtual void invalidate();
    // Redraws part of the widget; area is relative to the widget.
    virtual void invalidate(Rect area);

    // The common initialisation: the toolkit object prepared (no scrolling,
    // no press lock, no theme styles), then "name", "rect", "user1".."user4".
    void obj_init(xml_node node);

    // Geometry (see the top of this file).
    void set_rect(Rect r);
    void set_x(int32_t x);
    void set_y(int32_t y);
    void set_xy(int32_t x, int32_t y);
    void set_xywh(int32_t x, int32_t y, int32_t w, int32_t h);
    void set_w(int32_t w);
    void set_width(int32_t w) { set_w(w); }
    void set_h(int32_t h);
    void set_height(int32_t h) { set_h(h); }
    void moveTo(int32_t x, int32_t y);
    void translate(int32_t dx, int32_t dy);
    int32_t x() const { return m_rect.x(); }
    int32_t y() const { return m_rect.y(); }
    int32_t w() const { return m_rect.w(); }
    int32_t h() const { return m_rect.h(); }
    const Rect& rect() const { return m_rect; }
    uint16_t lv_x() const;
    uint16_t lv_y() const;

    // Tree and identity.
    xobj* parent() const { return p_parent; }
    xwin* get_xwin() const { return p_xwin; }
    std::string name() const { return m_name; }
    std::string type() const { return m_type; }
    void set_type(const std::string& t) { m_type = t; }
    // Moves the toolkit object under p's (drawn above its new siblings) and
    // makes p the parent; the stored rectangle and both m_v lists stay.
    void set_parent(xobj* p);
    // The first widget named so in depth-first pre-order, or null.
    xobj* ByName(const std::string& name);
    const std::vector<xobj*>& children() const { return m_v; }
    // Takes ownership of a loaded child.
    void add_child(xobj* child) { m_v.push_back(child); }

    bool b_show() const { return b_shw; }
    bool is_show() const { return b_shw; }
    bool b_hide() const { return !b_shw; }

    // Thin pass-throughs on the owned object; style setters are local
    // styles of the main part in the default state.
    lv_obj_t* lv_obj() const { return p_lv_self; }
    lv_state_t lv_state() const;
    void add_state(lv_state_t bits);
    void clear_state(lv_state_t bits);
    // Clears LV_STATE_CHECKED, LV_STATE_PRESSED and LV_STATE_DISABLED, then
    // adds bits.
    void lv_set_state(lv_state_t bits);
    void enable() { clear_state(LV_STATE_DISABLED); }
    void disable() { add_state(LV_STATE_DISABLED); }
    void set_style_bg_color(lv_color_t c);
    void set_style_bg_grad_color(lv_color_t c);
    void set_style_bg_opa(lv_opa_t opa);
    void set_style_bg_grad_dir(lv_grad_dir_t dir);
    void set_style_border_color(lv_color_t c);
    void set_style_border_opa(lv_opa_t opa);
    void set_style_border_width(int16_t w);
    // A flat background: colour and gradient colour both c.
    void set_bg_color(lv_color_t c);

    // The program folder with a trailing "/": the base of layout and
    // shared-picture paths (a system path). Set once before any load.
    static std::string dir_app;

    // Free texts of the layout attributes "user1".."user4".
    std::string m_user1;
    std::string m_user2;
    std::string m_user3;
    std::string m_user4;

protected:
    // The toolkit object to create a child's object on (null: none).
    static lv_obj_t* lv_parent_of(const xobj* parent) { return parent ? parent->p_lv_self : nullptr; }
    // Places the toolkit object at the stored first corner relative to the
    // parent's.
    void place_lv();
    // The common loader's "parent", "name", "rect" and "show", without the
    // look.
    void load_place(xml_node node);
    // The look of a button that latches with "down_hold" "true" on an input
    // event: down on press when it latches; on a click down when it
    // latches, else up; other codes change nothing.
    void follow_latch(uint32_t code);

    Rect m_rect;
    _QV_STATE m_state = QV_STATE_DEFAULT;
    lv_obj_t* p_lv_self = nullptr;
    std::string m_type;
    xobj* p_parent;
    xwin* p_xwin;
    bool b_shw = true;
    std::string m_name;
    // Per-look style values, indexed by _QV_STATE 0..3.
    uint8_t m_radius[4] = {};
    uint8_t m_opa[4] = {};
    uint32_t m_bg_color[4] = {};
    uint32_t m_bg_grad_color[4] = {};
    uint32_t m_border_width[4] = {};
    uint32_t m_border_color[4] = {};
    uint32_t m_border_opa[4] = {};
    // The latch mode of a button (read from "down_hold" by the buttons).
    _QV_STATE m_down_hold = QV_STATE_DEFAULT;
    std::vector<xobj*> m_v;

private:
    static void on_lv_deleted(lv_event_t* e);
    void read_look(xml_node node);
    void apply_look();
};
