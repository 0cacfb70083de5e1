// Event sending: class handlers first, then the object's callbacks,
// bubbling to the parents on request; senders stop when the object is
// deleted meanwhile.
//
// Threads: the toolkit's thread only.
#include "lv_event.h"

#include <algorithm>

#include "lv_obj.h"

// Delivers an event in stages: preprocess callbacks, the class handler, ordinary callbacks, then
// perhaps the parent. Each send keeps its record on its own stack frame and links it at
// s_event_head, so nested sends form a chain with the newest first. Deleting an object flags the
// records in that chain that name it, and the stages check the flag after each handler and unwind
// with LV_RES_INV instead of touching the object again.
static lv_event_t* s_event_head = nullptr;

void _lv_event_mark_deleted(lv_obj_t* obj)
{
    for (lv_event_t* e = s_event_head; e; e = e->prev) {
        // While bubbling, current_target is an ancestor of target, so losing either one must stop
        // the send. Records stay linked; each sender unlinks its own.
        if (e->current_target == obj || e->target == obj)
            e->deleted = 1;
    }
}

lv_res_t lv_obj_event_base(const lv_obj_class_t* class_p, lv_event_t* e)
{
    const lv_obj_class_t* base;
    // Null starts at the object's own class, as the sender does; a handler passing its own class
    // goes on from the base class.
    if (class_p == nullptr)
        base = e->current_target->class_p;
    else
        base = class_p->base_class;
    // Classes without a handler are skipped, so they inherit the nearest one above.
    while (base && base->event_cb == nullptr)
        base = base->base_class;
    if (!base)
        return LV_RES_OK;
    // Only this one handler is called. It receives the class it belongs to, and ancestors run only
    // if it calls lv_obj_event_base with that class.
    base->event_cb(base, e);
    return e->deleted ? LV_RES_INV : LV_RES_OK;
}

static lv_res_t run_user_cbs(lv_event_t* e, bool preprocess)
{
    lv_obj_t* obj = e->current_target;
    // Walks by index and rereads the size, since a callback may add or remove callbacks and so
    // invalidate iterators.
    for (size_t i = 0; i < obj->event_dsc.size(); i++) {
        // A copy, because the callback may remove its own descriptor while it runs.
        lv_event_dsc_t d = *obj->event_dsc[i];
        bool pre = (d.filter & LV_EVENT_PREPROCESS) != 0;
        if (pre != preprocess || !d.cb)
            continue;
        // A filter of LV_EVENT_CLICKED (7) with the preprocess bit is 0x87: it runs in the early
        // pass and matches code 7. The bit alone leaves 0, LV_EVENT_ALL, which matches every code.
        lv_event_code_t f = (lv_event_code_t)(d.filter & ~LV_EVENT_PREPROCESS);
        if (f != LV_EVENT_ALL && f != e->code)
            continue;
        e->user_data = d.user_data;
        d.cb(e);
        if (e->deleted)
            return LV_RES_INV;
        if (e->stop_processing)
            return LV_RES_OK;
    }
    return LV_RES_OK;
}

// Events that go on to the parent of an object with the bubble flag: not
// its deletion, its drawing, nor the questions about the object itself
// (hit test, cover check, extra draw size), whose answers the parent's own
// handling would overwrite.
static bool bubbles(const lv_event_t* e)
{
    switch (e->code) {
    case LV_EVENT_DELETE:
    case LV_EVENT_HIT_TEST:
    case LV_EVENT_COVER_CHECK:
    case LV_EVENT_REFR_EXT_DRAW_SIZE: return false;
    // Relies on the drawing codes being contiguous in the enum; a code inserted between these two
    // would stop bubbling as well.
    default: return !(e->code >= LV_EVENT_DRAW_MAIN_BEGIN && e->code <= LV_EVENT_DRAW_PART_END);
    }
}

static lv_res_t send_core(lv_event_t* e)
{
    lv_res_t res = run_user_cbs(e, true);
    // A preprocess callback that stops processing also keeps the class handler and the parents
    // from seeing the event, yet the result stays LV_RES_OK because the object still exists.
    if (res != LV_RES_OK || e->stop_processing)
        return res;
    res = lv_obj_event_base(nullptr, e);
    if (res != LV_RES_OK)
        return res;
    res = run_user_cbs(e, false);
    if (res != LV_RES_OK)
        return res;
    lv_obj_t* parent = e->current_target->parent;
    if (parent && lv_obj_has_flag(e->current_target, LV_OBJ_FLAG_EVENT_BUBBLE) && !e->stop_bubbling &&
        bubbles(e)) {
        // The same record climbs, so target still names the object the event began at and the
        // flags carry over to the parent.
        e->current_target = parent;
        res = send_core(e);
    }
    return res;
}

lv_res_t lv_event_send(lv_obj_t* obj, lv_event_code_t event_code, void* param)
{
    if (!obj)
        return LV_RES_OK;
    lv_event_t e{};
    e.target = obj;
    e.current_target = obj;
    e.code = event_code;
    e.param = param;
    e.prev = s_event_head;
    // Must be undone before returning, as the record lives on this stack frame and a later
    // deletion would walk into it.
    s_event_head = &e;
    lv_res_t res = send_core(&e);
    s_event_head = e.prev;
    return e.deleted ? (lv_res_t)LV_RES_INV : res;
}

lv_event_dsc_t* lv_obj_add_event_cb(lv_obj_t* obj, lv_event_cb_t event_cb, lv_event_code_t filter,
                                    void* user_data)
{
    // Each descriptor has its own allocation, so the returned pointer stays valid while the vector
    // grows, until that callback is removed. Adding the same callback twice makes it run twice.
    obj->event_dsc.push_back(
        std::unique_ptr<lv_event_dsc_t>(new lv_event_dsc_t{event_cb, user_data, filter}));
    return obj->event_dsc.back().get();
}

// Removes the first callback of obj that match accepts.
template <class Match>
static bool remove_first(lv_obj_t* obj, Match match)
{
    auto& v = obj->event_dsc;
    auto it =
        std::find_if(v.begin(), v.end(), [&](const std::unique_ptr<lv_event_dsc_t>& d) { return match(*d); });
    if (it == v.end())
        return false;
    v.erase(it);
    return true;
}

bool lv_obj_remove_event_cb(lv_obj_t* obj, lv_event_cb_t event_cb)
{
    // A null event_cb matches whichever callback was added first; one call removes one entry, even
    // if there are duplicates.
    return remove_first(obj,
                        [&](const lv_event_dsc_t& d) { return event_cb == nullptr || d.cb == event_cb; });
}

bool lv_obj_remove_event_cb_with_user_data(lv_obj_t* obj, lv_event_cb_t event_cb, const void* user_data)
{
    return remove_first(obj, [&](const lv_event_dsc_t& d) {
        // User data is compared even when null, so null finds only callbacks registered with null.
        return (event_cb == nullptr || d.cb == event_cb) && d.user_data == user_data;
    });
}

bool lv_obj_remove_event_dsc(lv_obj_t* obj, lv_event_dsc_t* event_dsc)
{
    return remove_first(obj, [&](const lv_event_dsc_t& d) { return &d == event_dsc; });
}

void* lv_obj_get_event_user_data(lv_obj_t* obj, lv_event_cb_t event_cb)
{
    for (const auto& d : obj->event_dsc) {
        if (d->cb == event_cb)
            return d->user_data;
    }
    // Null can also mean that the callback was found but registered with null user data.
    return nullptr;
}

lv_obj_t* lv_event_get_target(lv_event_t* e)
{
    return e->target;
}
lv_obj_t* lv_event_get_current_target(lv_event_t* e)
{
    return e->current_target;
}
lv_event_code_t lv_event_get_code(lv_event_t* e)
{
    return (lv_event_code_t)(e->code & ~LV_EVENT_PREPROCESS);
}
void* lv_event_get_param(lv_event_t* e)
{
    return e->param;
}
void* lv_event_get_user_data(lv_event_t* e)
{
    return e->user_data;
}
void lv_event_stop_bubbling(lv_event_t* e)
{
    // Read only after the current object's callbacks have run, so the remaining ones still get the
    // event.
    e->stop_bubbling = 1;
}
void lv_event_stop_processing(lv_event_t* e)
{
    e->stop_processing = 1;
}

struct _lv_draw_ctx_t* lv_event_get_draw_ctx(lv_event_t* e)
{
    // The range ends before the DRAW_PART codes, for which the answer is null.
    if (e->code >= LV_EVENT_DRAW_MAIN_BEGIN && e->code <= LV_EVENT_DRAW_POST_END)
        return (struct _lv_draw_ctx_t*)e->param;
    return nullptr;
}

struct _lv_indev_t* lv_event_get_indev(lv_event_t* e)
{
    // Needs the input codes to stay contiguous in the enum; LV_EVENT_KEY comes after the range and
    // gives null.
    if (e->code >= LV_EVENT_PRESSED && e->code <= LV_EVENT_GESTURE)
        return (struct _lv_indev_t*)e->param;
    return nullptr;
}

lv_point_t* lv_event_get_self_size_info(lv_event_t* e)
{
    return e->code == LV_EVENT_GET_SELF_SIZE ? (lv_point_t*)e->param : nullptr;
}

lv_coord_t* lv_event_get_ext_draw_size(lv_event_t* e)
{
    return e->code == LV_EVENT_REFR_EXT_DRAW_SIZE ? (lv_coord_t*)e->param : nullptr;
}

lv_cover_check_info_t* lv_event_get_cover_check_info(lv_event_t* e)
{
    return e->code == LV_EVENT_COVER_CHECK ? (lv_cover_check_info_t*)e->param : nullptr;
}

void lv_event_set_ext_draw_size(lv_event_t* e, lv_coord_t size)
{
    auto* cur = (lv_coord_t*)e->param;
    if (e->code == LV_EVENT_REFR_EXT_DRAW_SIZE && cur)
        *cur = LV_MAX(*cur, size);
}
