// Core objects: the base class, creation and deletion, the tree, flags and
// states.
//
// Threads: the toolkit's thread only.
#include "lv_obj.h"

#include <algorithm>

#include "../draw/lv_draw_aa.h"
#include "../misc/lv_anim.h"
#include "lv_disp.h"
#include "lv_indev.h"
#include "lv_obj_draw.h"
#include "lv_theme.h"

// Builds, links, changes and deletes the objects of the widget tree. Creation has two stages:
// lv_obj_class_create_obj() allocates an object and links it to its parent or to the default
// display, then lv_obj_class_init_obj() runs constructors, theme and geometry. Deletion goes
// through del_core(), which removes children first and clears references held by input devices and
// the display. Changes to tree, flags or states invalidate the affected area or refresh the style.
// lv_obj_event() reacts to input and draw events, turning presses and focus into states.
static void lv_obj_event(const lv_obj_class_t* class_p, lv_event_t* e);
static lv_obj_t* alloc_obj()
{
    return new lv_obj_t;
}

const lv_obj_class_t lv_obj_class = {
    nullptr,    nullptr, nullptr, nullptr,          lv_obj_event, LV_DPI_DEF,
    LV_DPI_DEF, 0,       0,       sizeof(lv_obj_t), alloc_obj,
};

// The two stages must stay in this order: constructors, theme and parent events need an object
// whose class and parent are already set.
lv_obj_t* lv_obj_create(lv_obj_t* parent)
{
    lv_obj_t* obj = lv_obj_class_create_obj(&lv_obj_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

lv_obj_t* lv_obj_class_create_obj(const lv_obj_class_t* class_p, lv_obj_t* parent)
{
    const lv_obj_class_t* c = class_p;
    // A class without its own allocator uses that of its nearest base class, so the memory fits
    // the type that base class expects.
    while (c && !c->alloc_cb)
        c = c->base_class;
    lv_obj_t* obj = c ? c->alloc_cb() : new lv_obj_t;
    obj->class_p = class_p;
    obj->parent = parent;
    obj->flags = LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SNAPPABLE | LV_OBJ_FLAG_CLICK_FOCUSABLE |
                 LV_OBJ_FLAG_SCROLLABLE | LV_OBJ_FLAG_SCROLL_ELASTIC | LV_OBJ_FLAG_SCROLL_MOMENTUM |
                 LV_OBJ_FLAG_SCROLL_WITH_ARROW;
    if (parent) {
        // Only objects with a parent get these. A screen therefore lacks the gesture bubble flag,
        // which is where the climb in the gesture code stops.
        obj->flags |= LV_OBJ_FLAG_PRESS_LOCK | LV_OBJ_FLAG_SCROLL_CHAIN | LV_OBJ_FLAG_GESTURE_BUBBLE;
        // A provisional square at the parent's corner; lv_obj_refr_geom() works out the real
        // position later. Areas include their end pixels, hence the -1.
        obj->coords = {parent->coords.x1, parent->coords.y1, (lv_coord_t)(parent->coords.x1 + LV_DPI_DEF - 1),
                       (lv_coord_t)(parent->coords.y1 + LV_DPI_DEF - 1)};
        parent->children.push_back(obj);
    } else {
        // An object without a parent is a screen of the default display. If there is no display it
        // is in no list, and lv_obj_is_valid() does not find it.
        lv_disp_t* d = lv_disp_get_default();
        obj->disp = d;
        if (d) {
            d->screens.push_back(obj);
            obj->coords = {0, 0, (lv_coord_t)(lv_disp_get_hor_res(d) - 1),
                           (lv_coord_t)(lv_disp_get_ver_res(d) - 1)};
        }
    }
    return obj;
}

// Base classes run first, so a derived constructor can build on what they have set up.
static void call_constructor(const lv_obj_class_t* c, lv_obj_t* obj)
{
    if (c->base_class)
        call_constructor(c->base_class, obj);
    if (c->constructor_cb)
        c->constructor_cb(c, obj);
}

// A zero in the class means that the size is inherited from the base class; LV_DPI_DEF is used if
// the whole chain has none.
static lv_coord_t width_def(const lv_obj_class_t* c)
{
    while (c && c->width_def == 0)
        c = c->base_class;
    return c ? c->width_def : LV_DPI_DEF;
}

static lv_coord_t height_def(const lv_obj_class_t* c)
{
    while (c && c->height_def == 0)
        c = c->base_class;
    return c ? c->height_def : LV_DPI_DEF;
}

void lv_obj_class_init_obj(lv_obj_t* obj)
{
    // Marks the object as being built while constructors and theme run. It has to be cleared
    // before the geometry is worked out below.
    obj->layout_busy = LV_OBJ_LAYOUT_BUILDING;
    if (obj->parent) {
        obj->w_set = width_def(obj->class_p);
        obj->h_set = height_def(obj->class_p);
    } else {
        obj->w_set = lv_disp_get_hor_res(obj->disp);
        obj->h_set = lv_disp_get_ver_res(obj->disp);
    }
    call_constructor(obj->class_p, obj);
    lv_theme_apply(obj);
    obj->layout_busy = 0;
    lv_obj_refresh_ext_draw_size(obj);
    lv_obj_refr_geom(obj);
    lv_obj_invalidate(obj);
    if (obj->parent) {
        // Sent last, so the parent's handlers see a finished object with its styles and
        // coordinates.
        lv_event_send(obj->parent, LV_EVENT_CHILD_CHANGED, obj);
        lv_event_send(obj->parent, LV_EVENT_CHILD_CREATED, obj);
    }
}

// The reverse of construction: the derived destructor runs while the base part is still intact.
static void call_destructor(const lv_obj_class_t* c, lv_obj_t* obj)
{
    if (c->destructor_cb)
        c->destructor_cb(c, obj);
    if (c->base_class)
        call_destructor(c->base_class, obj);
}

// Takes obj out of the list that holds it. For a screen, the display's own pointers to it are
// cleared as well, so the display does not go on using a freed object.
static void detach(lv_obj_t* obj)
{
    if (obj->parent) {
        auto& v = obj->parent->children;
        v.erase(std::remove(v.begin(), v.end(), obj), v.end());
        return;
    }
    lv_disp_t* d = obj->disp;
    if (!d)
        return;
    d->screens.erase(std::remove(d->screens.begin(), d->screens.end(), obj), d->screens.end());
    if (d->act_scr == obj)
        d->act_scr = nullptr;
    if (d->top_layer == obj)
        d->top_layer = nullptr;
    if (d->sys_layer == obj)
        d->sys_layer = nullptr;
    if (d->prev_scr == obj)
        d->prev_scr = nullptr;
}

// Deletes obj and its subtree. The order matters: handlers of LV_EVENT_DELETE still see the
// complete object with its children, and the memory is freed only after devices, animations and
// the tree have let go of it.
static void del_core(lv_obj_t* obj)
{
    if (lv_event_send(obj, LV_EVENT_DELETE, nullptr) == LV_RES_INV)
        return;
    // Makes lv_obj_del() return at once if a handler or destructor calls it again for this object.
    obj->being_deleted = 1;
    // The first child is read anew in each round, because handlers may change the list meanwhile.
    while (!obj->children.empty()) {
        lv_obj_t* child = obj->children.front();
        del_core(child);
        if (!obj->children.empty() && obj->children.front() == child)
            detach(child);  // its DELETE handler refused; drop it from the tree anyway
    }
    lv_indev_reset(nullptr, obj);  // every input device forgets obj
    for (lv_indev_t* i = lv_indev_get_next(nullptr); i; i = lv_indev_get_next(i)) {
        if (i->cursor == obj)
            i->cursor = nullptr;
    }
    call_destructor(obj->class_p, obj);
    _lv_event_mark_deleted(obj);
    lv_anim_del(obj, nullptr);
    // Only local styles were allocated for this object. The others are shared and stay with
    // whoever supplied them.
    for (const _lv_obj_style_t& s : obj->styles) {
        if (s.is_local) {
            lv_style_reset(s.style);
            delete s.style;
        }
    }
    obj->styles.clear();
    detach(obj);
    delete obj;
}

void lv_obj_del(lv_obj_t* obj)
{
    if (!obj || obj->being_deleted)
        return;
    // Has to happen while the object still has its coordinates, so that the area it covered is
    // redrawn.
    lv_obj_invalidate(obj);
    // Read beforehand, because obj may be freed by the time the parent is notified. For the same
    // reason the events below carry nullptr.
    lv_obj_t* par = obj->parent;
    del_core(obj);
    if (par) {
        _lv_obj_child_geom_changed(par);
        lv_event_send(par, LV_EVENT_CHILD_CHANGED, nullptr);
        lv_event_send(par, LV_EVENT_CHILD_DELETED, nullptr);
    }
}

void lv_obj_clean(lv_obj_t* obj)
{
    lv_obj_invalidate(obj);
    while (!obj->children.empty())
        lv_obj_del(obj->children.front());
}

static void del_async_cb(lv_timer_t* t)
{
    auto* obj = (lv_obj_t*)t->user_data;
    lv_timer_del(t);
    // The object may have been deleted in the meantime. The check only compares addresses and does
    // not read through obj.
    if (lv_obj_is_valid(obj))
        lv_obj_del(obj);
}

// Puts the deletion off to a one-shot timer, so an event handler can ask for its own object to be
// deleted and still use it until it returns.
void lv_obj_del_async(lv_obj_t* obj)
{
    lv_timer_t* t = lv_timer_create(del_async_cb, 0, obj);
    lv_timer_set_repeat_count(t, 1);
}

// Searches the subtree including root itself. obj is compared but not dereferenced, which lets
// lv_obj_is_valid() be asked about a pointer to a deleted object.
static bool tree_has(const lv_obj_t* root, const lv_obj_t* obj)
{
    if (root == obj)
        return true;
    for (const lv_obj_t* c : root->children) {
        if (tree_has(c, obj))
            return true;
    }
    return false;
}

bool lv_obj_is_valid(const lv_obj_t* obj)
{
    for (lv_disp_t* d = lv_disp_get_next(nullptr); d; d = lv_disp_get_next(d)) {
        for (const lv_obj_t* s : d->screens) {
            if (tree_has(s, obj))
                return true;
        }
    }
    return false;
}

// Matches the exact class only; lv_obj_has_class() also accepts classes derived from class_p.
bool lv_obj_check_type(const lv_obj_t* obj, const lv_obj_class_t* class_p)
{
    return obj && obj->class_p == class_p;
}

bool lv_obj_has_class(const lv_obj_t* obj, const lv_obj_class_t* class_p)
{
    for (const lv_obj_class_t* c = obj ? obj->class_p : nullptr; c; c = c->base_class) {
        if (c == class_p)
            return true;
    }
    return false;
}

const lv_obj_class_t* lv_obj_get_class(const lv_obj_t* obj)
{
    return obj->class_p;
}

// Tree

void lv_obj_set_parent(lv_obj_t* obj, lv_obj_t* parent)
{
    // Screens cannot be moved under a parent. An object is not moved into itself or its own
    // descendants either, as that would make a cycle in the tree.
    if (!obj || !parent || !obj->parent || tree_has(obj, parent))
        return;
    if (obj->parent == parent) {
        lv_obj_move_foreground(obj);  // the topmost child, as with a new parent
        return;
    }
    // Invalidates the old place; the call at the end does the same for the new one, after the
    // geometry has been worked out under the new parent.
    lv_obj_invalidate(obj);
    lv_obj_t* old = obj->parent;
    // The set position stays: it is relative to whichever parent holds obj.
    auto& v = old->children;
    v.erase(std::remove(v.begin(), v.end(), obj), v.end());
    parent->children.push_back(obj);
    obj->parent = parent;
    _lv_obj_child_geom_changed(old);
    lv_obj_refr_geom(obj);
    lv_event_send(old, LV_EVENT_CHILD_CHANGED, obj);
    lv_event_send(parent, LV_EVENT_CHILD_CHANGED, obj);
    lv_obj_invalidate(obj);
}

lv_obj_t* lv_obj_get_parent(const lv_obj_t* obj)
{
    return obj ? obj->parent : nullptr;
}

lv_obj_t* lv_obj_get_screen(const lv_obj_t* obj)
{
    const lv_obj_t* o = obj;
    while (o && o->parent)
        o = o->parent;
    return (lv_obj_t*)o;
}

// The display is stored on the object without a parent, so it is looked up by way of the screen.
lv_disp_t* lv_obj_get_disp(const lv_obj_t* obj)
{
    lv_obj_t* scr = lv_obj_get_screen(obj);
    return scr ? scr->disp : nullptr;
}

lv_obj_t* lv_obj_get_child(const lv_obj_t* obj, int32_t id)
{
    int32_t n = (int32_t)obj->children.size();
    // Negative ids count from the end: with 3 children, -1 gives index 2, while -4 gives -1 and so
    // nullptr.
    if (id < 0)
        id = n + id;
    if (id < 0 || id >= n)
        return nullptr;
    return obj->children[(size_t)id];
}

uint32_t lv_obj_get_child_cnt(const lv_obj_t* obj)
{
    return (uint32_t)obj->children.size();
}

uint32_t lv_obj_get_index(const lv_obj_t* obj)
{
    if (!obj->parent)
        return 0;
    const auto& v = obj->parent->children;
    return (uint32_t)(std::find(v.begin(), v.end(), obj) - v.begin());
}

// The index is the position obj has afterwards. Moving A in A, B, C, D to index 2 gives B, C, A,
// D. Negative values count from the end, and an index out of range changes nothing.
void lv_obj_move_to_index(lv_obj_t* obj, int32_t index)
{
    lv_obj_t* p = obj->parent;
    if (!p)
        return;
    auto& v = p->children;
    int32_t n = (int32_t)v.size();
    if (index < 0)
        index = n + index;
    if (index < 0 || index >= n)
        return;
    v.erase(std::remove(v.begin(), v.end(), obj), v.end());
    // The list is one shorter after the removal, so the highest index, n - 1, inserts at its end.
    v.insert(v.begin() + index, obj);
    lv_event_send(p, LV_EVENT_CHILD_CHANGED, obj);
    lv_obj_invalidate(obj);
}

void lv_obj_move_foreground(lv_obj_t* obj)
{
    lv_obj_move_to_index(obj, -1);
}
void lv_obj_move_background(lv_obj_t* obj)
{
    lv_obj_move_to_index(obj, 0);
}

// Flags and states

// The flags that move an object out of its parent's content and scrolling.
static bool moves_in_layout(lv_obj_flag_t f)
{
    return (f & (LV_OBJ_FLAG_FLOATING | LV_OBJ_FLAG_IGNORE_LAYOUT)) != 0;
}

void lv_obj_add_flag(lv_obj_t* obj, lv_obj_flag_t f)
{
    if (moves_in_layout(f))
        _lv_obj_layout_stale();
    // Both the visibility test and the invalidation have to come before the flag is set, since a
    // hidden object no longer counts as visible.
    bool was_on = lv_obj_is_visible(obj);
    if (f & LV_OBJ_FLAG_HIDDEN)
        lv_obj_invalidate(obj);
    obj->flags |= f;
    if ((f & LV_OBJ_FLAG_HIDDEN) && was_on && obj->parent)
        _lv_obj_child_geom_changed(obj->parent);
}

void lv_obj_clear_flag(lv_obj_t* obj, lv_obj_flag_t f)
{
    if (moves_in_layout(f))
        _lv_obj_layout_stale();
    bool hidden = obj->flags & LV_OBJ_FLAG_HIDDEN;
    obj->flags &= ~f;
    // The opposite order to hiding: the flag is already cleared here, so the object is visible
    // again when it is invalidated. Nothing happens if it was not hidden.
    if ((f & LV_OBJ_FLAG_HIDDEN) && hidden) {
        if (obj->parent)
            _lv_obj_child_geom_changed(obj->parent);
        lv_obj_invalidate(obj);
    }
}

// With a combined mask all the bits must be set; lv_obj_has_flag_any() is content with one.
// lv_obj_has_state() below also tests for any bit.
bool lv_obj_has_flag(const lv_obj_t* obj, lv_obj_flag_t f)
{
    return (obj->flags & f) == f;
}
bool lv_obj_has_flag_any(const lv_obj_t* obj, lv_obj_flag_t f)
{
    return (obj->flags & f) != 0;
}

static void set_state(lv_obj_t* obj, lv_state_t s)
{
    // Styles depend on the state, so a real change refreshes them all. Setting the same state
    // again costs nothing.
    if (obj->state == s)
        return;
    obj->state = s;
    lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
}

void lv_obj_add_state(lv_obj_t* obj, lv_state_t state)
{
    set_state(obj, (lv_state_t)(obj->state | state));
}
void lv_obj_clear_state(lv_obj_t* obj, lv_state_t state)
{
    set_state(obj, (lv_state_t)(obj->state & ~state));
}
lv_state_t lv_obj_get_state(const lv_obj_t* obj)
{
    return obj->state;
}
bool lv_obj_has_state(const lv_obj_t* obj, lv_state_t state)
{
    return (obj->state & state) != 0;
}

// Tells whether obj itself can take a press at the point; children are not considered. The area is
// widened by ext_click_pad on each side, so x from 10 to 19 with a pad of 5 accepts 5 to 24.
bool lv_obj_hit_test(lv_obj_t* obj, const lv_point_t* point)
{
    if (!lv_obj_has_flag(obj, LV_OBJ_FLAG_CLICKABLE) || lv_obj_has_state(obj, LV_STATE_DISABLED))
        return false;
    lv_area_t a = obj->coords;
    lv_area_increase(&a, obj->ext_click_pad, obj->ext_click_pad);
    return _lv_area_is_point_on(&a, point, 0);
}

void lv_obj_set_ext_click_area(lv_obj_t* obj, lv_coord_t size)
{
    obj->ext_click_pad = size;
}

// Visits the parent before its children. The loop uses an index and reads the size anew, so fn may
// append children, but it must not delete the object it is given.
void _lv_obj_tree_walk(lv_obj_t* obj, void (*fn)(lv_obj_t*, void*), void* user_data)
{
    fn(obj, user_data);
    for (size_t i = 0; i < obj->children.size(); i++)
        _lv_obj_tree_walk(obj->children[i], fn, user_data);
}

// A vertical scroll bar at the right edge while content overflows (mode ON
// always, AUTO when there is something to scroll, ACTIVE while scrolled),
// styled by the SCROLLBAR part.
static void draw_scrollbar(lv_obj_t* obj, lv_draw_ctx_t* ctx)
{
    if (obj->scrollbar_mode == LV_SCROLLBAR_MODE_OFF || !lv_obj_has_flag(obj, LV_OBJ_FLAG_SCROLLABLE))
        return;
    int32_t top = lv_obj_get_scroll_top(obj), bottom = lv_obj_get_scroll_bottom(obj);
    bool overflow = top > 0 || bottom > 0;
    if ((obj->scrollbar_mode == LV_SCROLLBAR_MODE_AUTO && !overflow) ||
        (obj->scrollbar_mode == LV_SCROLLBAR_MODE_ACTIVE && !lv_obj_has_state(obj, LV_STATE_SCROLLED)))
        return;
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_SCROLLBAR, &d);
    // Leaves when neither background nor border of the part would be visible.
    if (d.bg_opa <= LV_OPA_MIN && (d.border_width == 0 || d.border_opa <= LV_OPA_MIN))
        return;
    int32_t h = lv_obj_get_height(obj);
    int32_t pad_top = lv_obj_get_style_pad_top(obj, LV_PART_SCROLLBAR);
    int32_t pad_bottom = lv_obj_get_style_pad_bottom(obj, LV_PART_SCROLLBAR);
    int32_t track = h - pad_top - pad_bottom;
    int32_t content = h + top + bottom;
    if (track <= 0 || content <= 0)
        return;
    // The bar is to its track what the visible height is to the whole content, with a minimum
    // length. With a height and track of 100 and 50 pixels hidden on either side, the content is
    // 200, the length 50 and the position (100 - 50) * 50 / 100 = 25, provided the minimum is
    // below 50.
    int32_t len = LV_MAX(track * h / content, LV_DPI_DEF / 8);
    int32_t pos = (top + bottom) > 0 ? (track - len) * top / (top + bottom) : 0;
    int32_t w = LV_DPI_DEF / 26 + 1;
    lv_coord_t x2 = (lv_coord_t)(obj->coords.x2 - lv_obj_get_style_pad_right(obj, LV_PART_SCROLLBAR));
    lv_area_t a = {(lv_coord_t)(x2 - w + 1), (lv_coord_t)(obj->coords.y1 + pad_top + pos), x2,
                   (lv_coord_t)(obj->coords.y1 + pad_top + pos + len - 1)};
    lv_draw_rect(ctx, &d, &a);
}

// Whether the opaque background of obj's main part covers every pixel of
// area (its rounded corners as drawn).
static void cover_check(lv_obj_t* obj, lv_cover_check_info_t* info)
{
    // A masked result is final and must not be replaced by a weaker one.
    if (info->res == LV_COVER_RES_MASKED)
        return;
    // Any translucency, of the background or inherited from an ancestor, lets what lies behind
    // show through.
    if (lv_obj_get_style_bg_opa(obj, LV_PART_MAIN) < LV_OPA_MAX ||
        lv_obj_get_style_opa_recursive(obj, LV_PART_MAIN) < LV_OPA_MAX) {
        info->res = LV_COVER_RES_NOT_COVER;
        return;
    }
    // The radius as lv_draw_rect() clamps it.
    lv_coord_t rad = lv_obj_get_style_radius(obj, LV_PART_MAIN);
    // A 40 x 20 object with a radius of 30 is treated as having a radius of 10.
    rad = LV_MIN(rad, (lv_coord_t)(LV_MIN(lv_obj_get_width(obj), lv_obj_get_height(obj)) / 2));
    lv_aa_rrect_t r;
    _lv_aa_rrect_init(&r, &obj->coords, (float)LV_MAX(0, rad));
    info->res = _lv_aa_rrect_covers(&r, info->area) ? LV_COVER_RES_COVER : LV_COVER_RES_NOT_COVER;
}

// The base class handler: press states, checkable toggling, focus states,
// drawing of the main part and its cover check.
static void lv_obj_event(const lv_obj_class_t*, lv_event_t* e)
{
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t* obj = lv_event_get_current_target(e);
    switch (code) {
    case LV_EVENT_PRESSED: lv_obj_add_state(obj, LV_STATE_PRESSED); break;
    case LV_EVENT_RELEASED: {
        lv_obj_clear_state(obj, LV_STATE_PRESSED);
        auto* indev = (lv_indev_t*)lv_event_get_param(e);
        // The input code clears its scroll object only after this event, so a press that turned
        // into a scroll does not toggle the object.
        if (lv_indev_get_scroll_obj(indev) == nullptr && lv_obj_has_flag(obj, LV_OBJ_FLAG_CHECKABLE)) {
            if (!(obj->state & LV_STATE_CHECKED))
                lv_obj_add_state(obj, LV_STATE_CHECKED);
            else
                lv_obj_clear_state(obj, LV_STATE_CHECKED);
            // Sent after the state has changed, so handlers read the new value.
            lv_event_send(obj, LV_EVENT_VALUE_CHANGED, nullptr);
        }
        break;
    }
    case LV_EVENT_PRESS_LOST: lv_obj_clear_state(obj, LV_STATE_PRESSED); break;
    case LV_EVENT_FOCUSED: lv_obj_add_state(obj, LV_STATE_FOCUSED); break;
    case LV_EVENT_DEFOCUSED:
        lv_obj_clear_state(obj, LV_STATE_FOCUSED | LV_STATE_EDITED | LV_STATE_FOCUS_KEY);
        break;
    case LV_EVENT_REFR_EXT_DRAW_SIZE:
        lv_event_set_ext_draw_size(e, lv_obj_calculate_ext_draw_size(obj, LV_PART_MAIN));
        break;
    case LV_EVENT_DRAW_MAIN: {
        lv_draw_rect_dsc_t d;
        lv_draw_rect_dsc_init(&d);
        lv_obj_init_draw_rect_dsc(obj, LV_PART_MAIN, &d);
        lv_draw_rect(lv_event_get_draw_ctx(e), &d, &obj->coords);
        break;
    }
    // Drawn in the post phase, so the bar lies over the children.
    case LV_EVENT_DRAW_POST: draw_scrollbar(obj, lv_event_get_draw_ctx(e)); break;
    case LV_EVENT_COVER_CHECK: cover_check(obj, lv_event_get_cover_check_info(e)); break;
    default: break;
    }
}
