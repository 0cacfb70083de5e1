// Styles on objects.
//
// Threads: the toolkit's thread only.
#include "lv_obj.h"

#include "lv_disp.h"

// Where a new style goes: after the local and transition styles, which
// take precedence, and before the styles added earlier.
static size_t new_style_index(const lv_obj_t* obj)
{
    size_t i = 0;
    while (i < obj->styles.size() && (obj->styles[i].is_local || obj->styles[i].is_trans))
        i++;
    return i;
}

// The list keeps only the pointer, so the style must outlive its use here. No check is made for a
// style already present: adding it twice gives two entries.
void lv_obj_add_style(lv_obj_t* obj, lv_style_t* style, lv_style_selector_t selector)
{
    if (!obj || !style)
        return;
    size_t i = new_style_index(obj);
    _lv_obj_style_t s{};
    s.style = style;
    s.selector = selector & 0xFFFFFF;
    obj->styles.insert(obj->styles.begin() + (long)i, s);
    lv_obj_refresh_style(obj, selector, LV_STYLE_PROP_ANY);
}

// An entry goes only if state, part and style all match. LV_STATE_ANY, LV_PART_ANY and a null
// style each match everything; otherwise the state must be equal, not merely overlap.
void lv_obj_remove_style(lv_obj_t* obj, lv_style_t* style, lv_style_selector_t selector)
{
    if (!obj)
        return;
    lv_state_t state = lv_obj_style_get_selector_state(selector);
    lv_part_t part = lv_obj_style_get_selector_part(selector);
    bool removed = false;
    // The index moves on only past entries that stay, because erasing shifts the next entry into
    // the current slot.
    for (size_t i = 0; i < obj->styles.size();) {
        const _lv_obj_style_t& s = obj->styles[i];
        lv_state_t st = lv_obj_style_get_selector_state(s.selector);
        lv_part_t pt = lv_obj_style_get_selector_part(s.selector);
        if ((state != LV_STATE_ANY && st != state) || (part != LV_PART_ANY && pt != part) ||
            (style != nullptr && style != s.style)) {
            i++;
            continue;
        }
        // Local styles are allocated by lv_obj_set_local_style_prop and belong to the object, so
        // they are freed here. Added styles belong to the caller and are just unlinked.
        if (s.is_local) {
            lv_style_reset(s.style);
            delete s.style;
        }
        obj->styles.erase(obj->styles.begin() + (long)i);
        removed = true;
    }
    if (removed)
        lv_obj_refresh_style(obj, selector, LV_STYLE_PROP_ANY);
}

// One refresh covers the whole object however often the style occurs in it. A null style matches
// any object that has at least one entry.
static void report_walk(lv_obj_t* obj, void* style)
{
    for (const _lv_obj_style_t& s : obj->styles) {
        if (style == nullptr || s.style == style) {
            lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
            return;
        }
    }
}

void lv_obj_report_style_change(lv_style_t* style)
{
    for (lv_disp_t* d = lv_disp_get_next(nullptr); d; d = lv_disp_get_next(d)) {
        for (lv_obj_t* scr : d->screens)
            _lv_obj_tree_walk(scr, report_walk, style);
        if (d->top_layer)
            _lv_obj_tree_walk(d->top_layer, report_walk, style);
        if (d->sys_layer)
            _lv_obj_tree_walk(d->sys_layer, report_walk, style);
    }
}

void lv_obj_refresh_style(lv_obj_t* obj, lv_style_selector_t selector, lv_style_prop_t prop)
{
    (void)selector;
    if (!obj || obj->being_deleted)
        return;
    // Queues the area covered before the geometry moves; the second call below queues the area
    // covered afterwards. Without both, a shrinking or growing object would leave stale pixels.
    lv_obj_invalidate(obj);
    lv_obj_refresh_ext_draw_size(obj);
    // Properties that only change painting skip the geometry walk. Inherited ones need it because
    // descendants may resolve to new values too.
    if (prop == LV_STYLE_PROP_ANY || lv_style_prop_affects_layout(prop) || lv_style_prop_is_inherited(prop))
        lv_obj_refr_geom(obj);
    lv_event_send(obj, LV_EVENT_STYLE_CHANGED, nullptr);
    lv_obj_invalidate(obj);
}

void lv_obj_set_local_style_prop(lv_obj_t* obj, lv_style_prop_t prop, lv_style_value_t value,
                                 lv_style_selector_t selector)
{
    if (!obj)
        return;
    // Stored selectors are masked the same way, so the comparison below finds the existing entry
    // and each selector keeps a single local style.
    selector &= 0xFFFFFF;
    lv_style_t* style = nullptr;
    size_t i = 0;
    for (; i < obj->styles.size(); i++) {
        if (obj->styles[i].is_local && obj->styles[i].selector == selector) {
            style = obj->styles[i].style;
            break;
        }
    }
    if (!style) {
        i = new_style_index(obj);
        style = new lv_style_t;
        lv_style_init(style);
        _lv_obj_style_t s{};
        s.style = style;
        s.selector = selector;
        s.is_local = 1;
        obj->styles.insert(obj->styles.begin() + (long)i, s);
    }
    _lv_style_set_prop_applied(style, prop, value);
    lv_obj_refresh_style(obj, selector, prop);
}

// The local style stays in the list even when its last property goes, ready for the next setter. A
// refresh happens only if the property was there.
bool lv_obj_remove_local_style_prop(lv_obj_t* obj, lv_style_prop_t prop, lv_style_selector_t selector)
{
    for (const _lv_obj_style_t& s : obj->styles) {
        if (s.is_local && s.selector == (selector & 0xFFFFFF)) {
            bool r = _lv_style_remove_prop_applied(s.style, prop);
            if (r)
                lv_obj_refresh_style(obj, selector, prop);
            return r;
        }
    }
    return false;
}

static bool get_prop_core(const lv_obj_t* obj, lv_part_t part, lv_style_prop_t prop, lv_style_value_t* v)
{
    lv_state_t state = obj->state;
    lv_state_t state_inv = (lv_state_t)~state;
    // Starts below the default state's value 0, so a default-state style can still match.
    int32_t weight = -1;
    lv_style_value_t tmp;
    for (const _lv_obj_style_t& s : obj->styles) {
        if (lv_obj_style_get_selector_part(s.selector) != part)
            continue;
        lv_state_t st = lv_obj_style_get_selector_state(s.selector);
        // Skips styles that need a state bit the object lacks: with object state 0x3, styles for
        // 0x0, 0x1 and 0x2 pass, one for 0x4 does not.
        if (st & state_inv)
            continue;
        // Equal states keep the earlier entry, which is why list order decides precedence. The
        // weight rises only when the property is found, so a style lacking it never hides a
        // lower-state one.
        if ((int32_t)st <= weight)
            continue;
        if (lv_style_get_prop(s.style, prop, &tmp) == LV_STYLE_RES_FOUND) {
            *v = tmp;
            // No subset of the state bits can exceed the full state, so nothing later can win.
            if (st == state)
                return true;
            weight = st;
        }
    }
    return weight >= 0;
}

// For an inherited property on another part, the search runs through that part, the object's main
// part, then each ancestor's main part, every object judged by its own state. Other properties
// stop after the first lookup. The property's default ends both paths.
lv_style_value_t lv_obj_get_style_prop(const lv_obj_t* obj, lv_part_t part, lv_style_prop_t prop)
{
    lv_style_value_t v;
    bool inherit = lv_style_prop_is_inherited(prop);
    while (obj) {
        if (get_prop_core(obj, part, prop, &v))
            return v;
        if (!inherit)
            break;
        // A part inherits from its own object's main part before the parent.
        if (part != LV_PART_MAIN) {
            part = LV_PART_MAIN;
            continue;
        }
        obj = obj->parent;
    }
    return lv_style_prop_get_default(prop);
}

lv_opa_t lv_obj_get_style_opa_recursive(const lv_obj_t* obj, lv_part_t part)
{
    // Held in 32 bits since 255 * 255 overflows the 8-bit range. Each division rounds down: 128
    // under a parent at 128 gives 16384 / 255 = 64.
    uint32_t opa = lv_obj_get_style_opa(obj, part);
    for (const lv_obj_t* p = obj->parent; p && opa > 0; p = p->parent)
        opa = opa * lv_obj_get_style_opa(p, LV_PART_MAIN) / 255;
    return (lv_opa_t)opa;
}
