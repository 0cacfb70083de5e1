// Pointer input processing.
//
// Threads: the toolkit's thread only.
#include "lv_indev.h"

#include <algorithm>
#include <vector>

#include "lv_disp.h"

// Turns samples from pointer drivers into object events. A timer per device calls
// lv_indev_read_timer_cb(), which reads a sample, has pointer_proc() rotate and clamp the point,
// and passes it on to proc_press() or proc_release(). These keep the press state in indev->proc
// and send events, and a press also runs through scrolling, gesture and long press handling in
// that order. Event handlers may call lv_indev_reset() or delete objects, which raises
// reset_query. The processing steps therefore test it with reset_check() after sending an event
// and stop, and reset_query_handler() then clears the remaining state between samples.
static std::vector<lv_indev_t*> s_indevs;
// Set while lv_indev_read_timer_cb() processes a device and passed as the parameter of the press
// events, so handlers can ask which device caused them.
static lv_indev_t* s_indev_act = nullptr;
// The object under processing for the current sample. It is shared by the static helpers below and
// becomes null as soon as a reset is noticed, so it has to be tested again after an event has been
// sent.
static lv_obj_t* s_obj_act = nullptr;

// Overwrites the whole driver, so callbacks, display and user data have to be filled in after this
// call. A disp left null is replaced by the default display in lv_indev_drv_register().
void lv_indev_drv_init(lv_indev_drv_t* driver)
{
    *driver = lv_indev_drv_t{};
    driver->type = LV_INDEV_TYPE_NONE;
    driver->scroll_limit = LV_INDEV_DEF_SCROLL_LIMIT;
    driver->scroll_throw = LV_INDEV_DEF_SCROLL_THROW;
    driver->long_press_time = LV_INDEV_DEF_LONG_PRESS_TIME;
    driver->long_press_repeat_time = LV_INDEV_DEF_LONG_PRESS_REP_TIME;
    driver->gesture_limit = LV_INDEV_DEF_GESTURE_LIMIT;
    driver->gesture_min_velocity = LV_INDEV_DEF_GESTURE_MIN_VELOCITY;
}

// Returns nullptr when the driver names no display and there is no default one. The device keeps
// the driver pointer rather than a copy, so the driver must outlive the device.
lv_indev_t* lv_indev_drv_register(lv_indev_drv_t* driver)
{
    if (!driver->disp)
        driver->disp = lv_disp_get_default();
    if (!driver->disp)
        return nullptr;
    auto* indev = new lv_indev_t{};
    indev->driver = driver;
    // Makes the first timer run start from a cleared press state.
    indev->proc.reset_query = 1;
    driver->read_timer = lv_timer_create(lv_indev_read_timer_cb, LV_INDEV_DEF_READ_PERIOD, indev);
    s_indevs.push_back(indev);
    return indev;
}

// Swaps the driver of a live device. The read timer belongs to the driver, so the old one is
// deleted before the switch; passing the same driver again keeps its timer. The raised reset_query
// drops a press begun under the old driver.
void lv_indev_drv_update(lv_indev_t* indev, lv_indev_drv_t* new_drv)
{
    if (indev->driver->read_timer && indev->driver != new_drv) {
        lv_timer_del(indev->driver->read_timer);
        indev->driver->read_timer = nullptr;
    }
    indev->driver = new_drv;
    // A timer the new driver already has is kept as it is, along with the device in its user data.
    if (!new_drv->read_timer)
        new_drv->read_timer = lv_timer_create(lv_indev_read_timer_cb, LV_INDEV_DEF_READ_PERIOD, indev);
    indev->proc.reset_query = 1;
}

// Frees the device and its read timer but not the driver, which belongs to the caller. A pointer
// that is not in the list is ignored.
void lv_indev_delete(lv_indev_t* indev)
{
    auto it = std::find(s_indevs.begin(), s_indevs.end(), indev);
    if (it == s_indevs.end())
        return;
    s_indevs.erase(it);
    if (indev->driver->read_timer)
        lv_timer_del(indev->driver->read_timer);
    // Clears the pointer to the deleted timer, because lv_indev_drv_update() decides by it whether
    // a new timer is needed.
    indev->driver->read_timer = nullptr;
    if (s_indev_act == indev)
        s_indev_act = nullptr;
    delete indev;
}

// Iterates over the devices: null gives the first one, and the last one or an unknown pointer
// gives nullptr. The position is looked up again on each call, so the current device must still be
// registered when the next one is asked for.
lv_indev_t* lv_indev_get_next(lv_indev_t* indev)
{
    if (!indev)
        return s_indevs.empty() ? nullptr : s_indevs.front();
    auto it = std::find(s_indevs.begin(), s_indevs.end(), indev);
    if (it == s_indevs.end() || ++it == s_indevs.end())
        return nullptr;
    return *it;
}

lv_indev_t* lv_indev_get_act(void)
{
    return s_indev_act;
}
lv_indev_type_t lv_indev_get_type(const lv_indev_t* indev)
{
    return indev ? indev->driver->type : LV_INDEV_TYPE_NONE;
}
lv_obj_t* lv_indev_get_obj_act(void)
{
    return s_obj_act;
}

// Gives the point after rotation and clamping, or 0,0 without a device.
void lv_indev_get_point(const lv_indev_t* indev, lv_point_t* point)
{
    if (!indev) {
        point->x = point->y = 0;
        return;
    }
    *point = indev->proc.pointer.act_point;
}

// The direction stays readable after the gesture event; proc_press() sets it back to LV_DIR_NONE
// when a new object is pressed.
lv_dir_t lv_indev_get_gesture_dir(const lv_indev_t* indev)
{
    return indev ? (lv_dir_t)indev->proc.pointer.gesture_dir : LV_DIR_NONE;
}

// The movement between the last two samples of a press, in screen coordinates. It is zero while
// LV_EVENT_PRESSED is being sent.
void lv_indev_get_vect(const lv_indev_t* indev, lv_point_t* point)
{
    *point = indev ? indev->proc.pointer.vect : lv_point_t{0, 0};
}

lv_obj_t* lv_indev_get_scroll_obj(const lv_indev_t* indev)
{
    return indev ? indev->proc.pointer.scroll_obj : nullptr;
}

void lv_indev_set_cursor(lv_indev_t* indev, lv_obj_t* cur_obj)
{
    indev->cursor = cur_obj;
    if (!cur_obj)
        return;
    // The system layer is also the first one search_layers() looks through, which is why the
    // clickable flag is removed below.
    lv_obj_set_parent(cur_obj, lv_disp_get_layer_sys(indev->driver->disp));
    lv_obj_set_pos(cur_obj, indev->proc.pointer.act_point.x, indev->proc.pointer.act_point.y);
    // Without this the cursor, lying right under the point, would be found by
    // lv_indev_search_obj() in place of the object beneath it.
    lv_obj_clear_flag(cur_obj, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_add_flag(cur_obj, LV_OBJ_FLAG_IGNORE_LAYOUT | LV_OBJ_FLAG_FLOATING);
}

// Object deletion calls this with a null device, so that no device keeps a pointer to the freed
// object. The pointers are cleared at once, while the timestamps, sums and flags wait for
// reset_query_handler().
void lv_indev_reset(lv_indev_t* indev, lv_obj_t* obj)
{
    if (!indev) {
        for (lv_indev_t* i : s_indevs)
            lv_indev_reset(i, obj);
        return;
    }
    _lv_indev_proc_t& p = indev->proc;
    // This test has to come before the pointers are cleared below, since it compares the same
    // fields. A match on last_pressed alone does not raise reset_query: losing the focused object
    // does not end a press on another one.
    if (obj == nullptr || p.pointer.act_obj == obj || p.pointer.last_obj == obj ||
        p.pointer.scroll_obj == obj)
        p.reset_query = 1;
    // s_obj_act belongs to the device being processed, so resetting another device leaves it
    // alone.
    if (s_indev_act == indev && (obj == nullptr || s_obj_act == obj))
        s_obj_act = nullptr;
    if (obj == nullptr || p.pointer.last_pressed == obj)
        p.pointer.last_pressed = nullptr;
    if (obj == nullptr || p.pointer.act_obj == obj)
        p.pointer.act_obj = nullptr;
    if (obj == nullptr || p.pointer.last_obj == obj)
        p.pointer.last_obj = nullptr;
    if (obj == nullptr || p.pointer.scroll_obj == obj)
        p.pointer.scroll_obj = nullptr;
}

// Restarts both the first delay and the repeat delay from now, so a held press has to last the
// full long_press_time again before LV_EVENT_LONG_PRESSED is sent.
void lv_indev_reset_long_press(lv_indev_t* indev)
{
    indev->proc.long_pr_sent = 0;
    indev->proc.longpr_rep_timestamp = lv_tick_get();
    indev->proc.pr_timestamp = lv_tick_get();
}

// Only sets a flag that the timer callback tests. The timer keeps running, and a press under way
// stays frozen as it is until the device is enabled again and read.
void lv_indev_enable(lv_indev_t* indev, bool en)
{
    if (!indev) {
        for (lv_indev_t* i : s_indevs)
            i->proc.disabled = en ? 0 : 1;
        return;
    }
    indev->proc.disabled = en ? 0 : 1;
}

// The flag makes proc_press() return early. At the release, proc_release() clears it and sends
// LV_EVENT_PRESS_LOST to the pressed object instead of the release and click events.
void lv_indev_wait_release(lv_indev_t* indev)
{
    if (indev)
        indev->proc.wait_until_release = 1;
}

lv_timer_t* lv_indev_get_read_timer(lv_indev_t* indev)
{
    return indev ? indev->driver->read_timer : nullptr;
}

// Finds the topmost object at the point by depth-first search. A hidden object rules out its whole
// subtree, while one that is merely not clickable or disabled can still yield a child.
lv_obj_t* lv_indev_search_obj(lv_obj_t* obj, lv_point_t* point)
{
    if (!obj || lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN))
        return nullptr;
    bool hit = lv_obj_hit_test(obj, point);
    // Children are searched only if the point is inside the plain coordinates, without the
    // extended click area, or if the object lets its content overflow visibly.
    if (_lv_area_is_point_on(&obj->coords, point, 0) || lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) {
        // Later children lie on top of earlier ones, so the search runs backwards and the first
        // match wins. A matching child also takes precedence over obj itself.
        for (int32_t i = (int32_t)obj->children.size() - 1; i >= 0; i--) {
            lv_obj_t* found = lv_indev_search_obj(obj->children[(size_t)i], point);
            if (found)
                return found;
        }
    }
    return hit ? obj : nullptr;
}

// To be called after sending an event: a true result means that a handler reset the device or
// deleted an object in use, and the caller must return without touching the objects it holds. The
// request stays raised, so the calling functions up the chain see it too.
static bool reset_check(_lv_indev_proc_t* proc)
{
    if (proc->reset_query)
        s_obj_act = nullptr;
    return proc->reset_query;
}

// Carries out a pending reset between samples, when none of the press functions is running.
// last_pressed is left alone, so the focused object still gets its LV_EVENT_DEFOCUSED later.
static void reset_query_handler(lv_indev_t* indev)
{
    _lv_indev_proc_t& p = indev->proc;
    if (!p.reset_query)
        return;
    p.pointer.act_obj = nullptr;
    p.pointer.last_obj = nullptr;
    p.pointer.scroll_obj = nullptr;
    p.long_pr_sent = 0;
    p.pr_timestamp = 0;
    p.longpr_rep_timestamp = 0;
    p.pointer.scroll_sum = {0, 0};
    p.pointer.scroll_dir = LV_DIR_NONE;
    p.pointer.scroll_throw_vect = {0, 0};
    p.pointer.gesture_sum = {0, 0};
    p.reset_query = 0;
    s_obj_act = nullptr;
}

// Moves the click focus to the pressed object. Pressing the focused object again sends nothing,
// and pressing an object that is not click focusable leaves the focus where it was.
static void click_focus(_lv_indev_proc_t* proc)
{
    lv_obj_t* act = s_obj_act;
    if (!lv_obj_has_flag(act, LV_OBJ_FLAG_CLICK_FOCUSABLE) || proc->pointer.last_pressed == act)
        return;
    if (proc->pointer.last_pressed) {
        lv_event_send(proc->pointer.last_pressed, LV_EVENT_DEFOCUSED, s_indev_act);
        if (reset_check(proc))
            return;
    }
    lv_event_send(act, LV_EVENT_FOCUSED, s_indev_act);
    if (reset_check(proc))
        return;
    // Recorded only after both events have passed without a reset, so an object deleted by its own
    // handler is not remembered.
    proc->pointer.last_pressed = act;
}

// The nearest scrollable ancestor (or act) whose content overflows.
static lv_obj_t* find_scroll_obj(lv_obj_t* act)
{
    for (lv_obj_t* o = act; o; o = o->parent) {
        // Objects that cannot scroll are passed over, so a drag that starts on a plain child still
        // reaches the list around it.
        if (!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLLABLE))
            continue;
        if (lv_obj_get_scroll_top(o) > 0 || lv_obj_get_scroll_bottom(o) > 0)
            return o;
        // A scrollable object with nothing to scroll hands the drag on to its ancestors only if it
        // has the vertical chain flag; otherwise the search ends without a result.
        if (!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLL_CHAIN_VER))
            break;
    }
    return nullptr;
}

// Starts a drag-scroll once the pointer has moved far enough vertically, then moves the content
// with the pointer until the release.
static void scroll_handler(_lv_indev_proc_t* proc, lv_indev_t* indev)
{
    lv_obj_t* so = proc->pointer.scroll_obj;
    if (!so) {
        proc->pointer.scroll_sum.y = (lv_coord_t)(proc->pointer.scroll_sum.y + proc->pointer.vect.y);
        proc->pointer.scroll_sum.x = (lv_coord_t)(proc->pointer.scroll_sum.x + proc->pointer.vect.x);
        // Only the vertical sum counts. With a limit of 10 and steps of 4, the sums 4 and 8 wait
        // and 12 starts the scroll. The content then moves by the current step of 4, not by the 12
        // collected so far.
        if (LV_ABS(proc->pointer.scroll_sum.y) < indev->driver->scroll_limit)
            return;
        so = find_scroll_obj(s_obj_act);
        if (!so)
            return;
        proc->pointer.scroll_obj = so;
        proc->pointer.scroll_dir = LV_DIR_VER;
        // Stays set for the whole drag and is cleared in proc_release(); scroll bars in ACTIVE
        // mode are drawn while it is set.
        lv_obj_add_state(so, LV_STATE_SCROLLED);
        lv_event_send(so, LV_EVENT_SCROLL_BEGIN, nullptr);
        if (reset_check(proc))
            return;
    }
    int32_t dy = proc->pointer.vect.y;
    int32_t top = lv_obj_get_scroll_top(so), bottom = lv_obj_get_scroll_bottom(so);
    // Limits the step to what is left in that direction, so content cannot be dragged past its
    // ends. With 5 pixels left above, a step of 20 becomes 5; with nothing left below, a step of
    // -20 becomes 0 and no scroll call is made.
    if (dy > 0)
        dy = LV_MIN(dy, top);
    else
        dy = LV_MAX(dy, -bottom);
    if (dy != 0)
        lv_obj_scroll_by(so, 0, (lv_coord_t)dy, LV_ANIM_OFF);
}

// Sends at most one gesture per press, and none once a drag has begun to scroll.
static void gesture(_lv_indev_proc_t* proc, lv_indev_t* indev)
{
    if (proc->pointer.scroll_obj || proc->pointer.gesture_sent)
        return;
    lv_obj_t* gobj = proc->pointer.act_obj;
    // Objects with a parent get the bubble flag at creation, so by default the gesture goes to the
    // screen.
    while (gobj && lv_obj_has_flag(gobj, LV_OBJ_FLAG_GESTURE_BUBBLE))
        gobj = gobj->parent;
    if (!gobj)
        return;
    // A sample that is slow on both axes discards the distance collected so far, so a slow drag
    // does not add up to a gesture.
    if (LV_ABS(proc->pointer.vect.x) < indev->driver->gesture_min_velocity &&
        LV_ABS(proc->pointer.vect.y) < indev->driver->gesture_min_velocity) {
        proc->pointer.gesture_sum = {0, 0};
    }
    proc->pointer.gesture_sum.x = (lv_coord_t)(proc->pointer.gesture_sum.x + proc->pointer.vect.x);
    proc->pointer.gesture_sum.y = (lv_coord_t)(proc->pointer.gesture_sum.y + proc->pointer.vect.y);
    lv_point_t s = proc->pointer.gesture_sum;
    // The limit itself is not enough: with a limit of 50, five steps of 10 do not trigger, while
    // five steps of 11 give 55 and do. The longer axis decides the direction, and a tie counts as
    // vertical.
    if (LV_ABS(s.x) > indev->driver->gesture_limit || LV_ABS(s.y) > indev->driver->gesture_limit) {
        proc->pointer.gesture_sent = 1;
        if (LV_ABS(s.x) > LV_ABS(s.y))
            proc->pointer.gesture_dir = s.x > 0 ? LV_DIR_RIGHT : LV_DIR_LEFT;
        else
            proc->pointer.gesture_dir = s.y > 0 ? LV_DIR_BOTTOM : LV_DIR_TOP;
        lv_event_send(gobj, LV_EVENT_GESTURE, s_indev_act);
        reset_check(proc);
    }
}

// Searches from the uppermost layer down, so an object on the system or top layer hides what lies
// below it on the active screen.
static lv_obj_t* search_layers(lv_disp_t* disp, lv_point_t* p)
{
    lv_obj_t* o = lv_indev_search_obj(lv_disp_get_layer_sys(disp), p);
    if (!o)
        o = lv_indev_search_obj(lv_disp_get_layer_top(disp), p);
    if (!o)
        o = lv_indev_search_obj(lv_disp_get_scr_act(disp), p);
    return o;
}

// Sends the long press once and then repeats it while the press is held. Both tests happen only
// when a sample is read, so the real delay is rounded up to the next read.
static void long_press(_lv_indev_proc_t* proc, lv_indev_t* indev)
{
    if (proc->pointer.scroll_obj)
        return;
    if (proc->long_pr_sent == 0) {
        if (lv_tick_elaps(proc->pr_timestamp) > indev->driver->long_press_time) {
            lv_event_send(s_obj_act, LV_EVENT_LONG_PRESSED, s_indev_act);
            if (reset_check(proc))
                return;
            // Besides starting the repeats, this keeps proc_release() from sending
            // LV_EVENT_SHORT_CLICKED.
            proc->long_pr_sent = 1;
            proc->longpr_rep_timestamp = lv_tick_get();
        }
    } else if (lv_tick_elaps(proc->longpr_rep_timestamp) > indev->driver->long_press_repeat_time) {
        lv_event_send(s_obj_act, LV_EVENT_LONG_PRESSED_REPEAT, s_indev_act);
        if (reset_check(proc))
            return;
        proc->longpr_rep_timestamp = lv_tick_get();
    }
}

// Handles a sample in the pressed state: finds the target, reports a change of target, then sends
// LV_EVENT_PRESSING and runs the scroll, gesture and long press steps.
static void proc_press(_lv_indev_proc_t* proc, lv_indev_t* indev)
{
    s_obj_act = proc->pointer.act_obj;
    if (proc->wait_until_release)
        return;
    lv_disp_t* disp = indev->driver->disp;
    // While scrolling, or with LV_OBJ_FLAG_PRESS_LOCK, the press stays with its object even if the
    // pointer leaves it. Otherwise the target is searched again for each sample.
    if (s_obj_act == nullptr ||
        (proc->pointer.scroll_obj == nullptr && !lv_obj_has_flag(s_obj_act, LV_OBJ_FLAG_PRESS_LOCK)))
        s_obj_act = search_layers(disp, &proc->pointer.act_point);
    if (s_obj_act != proc->pointer.act_obj) {
        // Makes the movement of this sample zero, so the jump from the previous point is not taken
        // for a drag on the new object.
        proc->pointer.last_point = proc->pointer.act_point;
        if (proc->pointer.act_obj) {
            lv_obj_t* last = proc->pointer.act_obj;
            lv_event_send(last, LV_EVENT_PRESS_LOST, s_indev_act);
            if (reset_check(proc))
                return;
        }
        proc->pointer.act_obj = s_obj_act;
        proc->pointer.last_obj = s_obj_act;
        if (s_obj_act) {
            // Long press, scroll and gesture start afresh for the new target, including when the
            // pointer slides onto it without a release. This has to be done before
            // LV_EVENT_PRESSED, whose handler may read these values.
            proc->pr_timestamp = lv_tick_get();
            proc->long_pr_sent = 0;
            proc->pointer.scroll_sum = {0, 0};
            proc->pointer.scroll_dir = LV_DIR_NONE;
            proc->pointer.gesture_dir = LV_DIR_NONE;
            proc->pointer.gesture_sent = 0;
            proc->pointer.gesture_sum = {0, 0};
            proc->pointer.vect = {0, 0};
            lv_event_send(s_obj_act, LV_EVENT_PRESSED, s_indev_act);
            if (reset_check(proc) || proc->wait_until_release)
                return;
            click_focus(proc);
            if (reset_check(proc))
                return;
        }
    }
    // Computed before LV_EVENT_PRESSING, so that its handlers can read the movement with
    // lv_indev_get_vect().
    proc->pointer.vect.x = (lv_coord_t)(proc->pointer.act_point.x - proc->pointer.last_point.x);
    proc->pointer.vect.y = (lv_coord_t)(proc->pointer.act_point.y - proc->pointer.last_point.y);
    if (!s_obj_act)
        return;
    lv_event_send(s_obj_act, LV_EVENT_PRESSING, s_indev_act);
    if (reset_check(proc) || proc->wait_until_release)
        return;
    scroll_handler(proc, indev);
    if (reset_check(proc))
        return;
    gesture(proc, indev);
    if (reset_check(proc) || !s_obj_act)
        return;
    long_press(proc, indev);
}

// Also runs for every sample without a press; act_obj and scroll_obj are then null and nothing is
// sent.
static void proc_release(_lv_indev_proc_t* proc)
{
    if (proc->wait_until_release) {
        lv_obj_t* a = proc->pointer.act_obj;
        // Cleared before the event is sent, so the code below finds no pressed object and sends
        // neither release nor click.
        proc->pointer.act_obj = nullptr;
        proc->pointer.last_obj = nullptr;
        proc->pr_timestamp = 0;
        proc->longpr_rep_timestamp = 0;
        proc->wait_until_release = 0;
        if (a) {
            lv_event_send(a, LV_EVENT_PRESS_LOST, s_indev_act);
            if (reset_check(proc))
                return;
        }
    }
    s_obj_act = proc->pointer.act_obj;
    lv_obj_t* scroll_obj = proc->pointer.scroll_obj;
    if (s_obj_act) {
        // proc->pointer.scroll_obj is still set here, and the base class handler relies on that:
        // it does not toggle a checkable object when the press was a scroll.
        lv_event_send(s_obj_act, LV_EVENT_RELEASED, s_indev_act);
        if (reset_check(proc))
            return;
        if (!scroll_obj) {
            // A short click is left out after a long press, while LV_EVENT_CLICKED is sent in both
            // cases. A scroll suppresses both.
            if (proc->long_pr_sent == 0) {
                lv_event_send(s_obj_act, LV_EVENT_SHORT_CLICKED, s_indev_act);
                if (reset_check(proc))
                    return;
            }
            lv_event_send(s_obj_act, LV_EVENT_CLICKED, s_indev_act);
            if (reset_check(proc))
                return;
        }
        // Forgetting the object makes the next press count as a new one, even on the same object.
        proc->pointer.act_obj = nullptr;
        proc->pr_timestamp = 0;
        proc->longpr_rep_timestamp = 0;
    }
    if (scroll_obj) {
        proc->pointer.scroll_obj = nullptr;
        lv_obj_clear_state(scroll_obj, LV_STATE_SCROLLED);
        lv_event_send(scroll_obj, LV_EVENT_SCROLL_END, nullptr);
    }
}

static void pointer_proc(lv_indev_t* i, lv_indev_data_t* data)
{
    lv_disp_t* disp = i->driver->disp;
    // Kept before rotation because it is handed back to the driver as the starting value of the
    // next read. A converted point would be rotated twice.
    i->proc.pointer.last_raw_point = data->point;
    uint32_t rot = disp->driver->rotated;
    // Rotation by 270 degrees passes through both blocks. On a 320 x 240 panel the point 10,20
    // becomes 309,219 at 180 degrees, 219,10 at 90 degrees and 20,309 at 270 degrees.
    if (rot == LV_DISP_ROT_180 || rot == LV_DISP_ROT_270) {
        data->point.x = (lv_coord_t)(disp->driver->hor_res - data->point.x - 1);
        data->point.y = (lv_coord_t)(disp->driver->ver_res - data->point.y - 1);
    }
    if (rot == LV_DISP_ROT_90 || rot == LV_DISP_ROT_270) {
        lv_coord_t tmp = data->point.y;
        data->point.y = data->point.x;
        data->point.x = (lv_coord_t)(disp->driver->ver_res - tmp - 1);
    }
    lv_coord_t hor = lv_disp_get_hor_res(disp), ver = lv_disp_get_ver_res(disp);
    // Points outside the screen are moved to its edge: at a width of 320, an x of 400 becomes 319.
    data->point.x = LV_CLAMP(0, data->point.x, (lv_coord_t)(hor - 1));
    data->point.y = LV_CLAMP(0, data->point.y, (lv_coord_t)(ver - 1));
    if (i->cursor &&
        (i->proc.pointer.last_point.x != data->point.x || i->proc.pointer.last_point.y != data->point.y))
        lv_obj_set_pos(i->cursor, data->point.x, data->point.y);
    i->proc.pointer.act_point = data->point;
    if (i->proc.state == LV_INDEV_STATE_PRESSED)
        proc_press(&i->proc, i);
    else
        proc_release(&i->proc);
    // Updated last, since the cursor test and proc_press() compare the new point with the previous
    // one.
    i->proc.pointer.last_point = i->proc.pointer.act_point;
}

// Timer callback that reads one device. Devices that are disabled or not of pointer type are
// skipped without calling their driver.
void lv_indev_read_timer_cb(lv_timer_t* timer)
{
    auto* indev = (lv_indev_t*)timer->user_data;
    if (!indev || indev->proc.disabled || indev->driver->type != LV_INDEV_TYPE_POINTER)
        return;
    s_indev_act = indev;
    bool more;
    do {
        lv_indev_data_t data{};
        // A driver that reports only a state keeps its previous position, and one without a
        // read_cb counts as released.
        data.point = indev->proc.pointer.last_raw_point;
        data.state = LV_INDEV_STATE_RELEASED;
        if (indev->driver->read_cb)
            indev->driver->read_cb(indev->driver, &data);
        // Picks up resets requested since the last read, before the new sample is looked at.
        reset_query_handler(indev);
        s_obj_act = nullptr;
        indev->proc.state = data.state;
        if (data.state == LV_INDEV_STATE_PRESSED)
            lv_disp_trig_activity(indev->driver->disp);
        pointer_proc(indev, &data);
        reset_query_handler(indev);
        // A driver holding several samples can have them all processed in one timer run. The loop
        // also ends once the device is no longer registered.
        more = data.continue_reading;
    } while (more && std::find(s_indevs.begin(), s_indevs.end(), indev) != s_indevs.end());
    s_indev_act = nullptr;
    s_obj_act = nullptr;
}

// lv_indev_delete() takes the device out of the list, which is what brings this loop to its end.
void _lv_indev_core_deinit(void)
{
    while (!s_indevs.empty())
        lv_indev_delete(s_indevs.back());
    s_indev_act = nullptr;
    s_obj_act = nullptr;
}
