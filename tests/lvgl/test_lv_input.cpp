// Pointer input: press, pressing, long press and repeat, press lost, click,
// click focus, disabled objects, deletion while pressed, gestures.
#include <algorithm>

#include "lv_test_env.h"

using namespace lv_test;

namespace
{

class Input : public env
{
protected:
    // The button spans 200 x 100 from (x, y): made at (100, 100) it covers x 100..299 and y
    // 100..199, so (150, 150) hits it and the slides to y 400 or 600 leave it. A later button lies
    // above an earlier one.
    lv_obj_t* make_btn(lv_coord_t x, lv_coord_t y)
    {
        lv_obj_t* b = lv_btn_create(lv_scr_act());
        lv_obj_set_pos(b, x, y);
        lv_obj_set_size(b, 200, 100);
        return b;
    }
};

TEST_F(Input, TapGivesPressPressingReleaseShortClickClick)
{
    lv_obj_t* b = make_btn(100, 100);
    recorder& r = record(b);
    press(150, 150);
    // Long enough for several reads of the device, each giving a PRESSING, and well short of the
    // long press at 400 ms, which would take the SHORT_CLICKED away.
    step(60);
    EXPECT_TRUE(lv_obj_has_state(b, LV_STATE_PRESSED));
    release();
    EXPECT_FALSE(lv_obj_has_state(b, LV_STATE_PRESSED));
    // key_codes() leaves PRESSING out, so that is checked apart. FOCUSED comes right after
    // PRESSED: the object is focused by the press, not by the click.
    std::vector<lv_event_code_t> want = {LV_EVENT_PRESSED, LV_EVENT_FOCUSED, LV_EVENT_RELEASED,
                                         LV_EVENT_SHORT_CLICKED, LV_EVENT_CLICKED};
    EXPECT_EQ(r.key_codes(), want);
    EXPECT_GE(r.count(LV_EVENT_PRESSING), 2u);
    // PRESSING comes only between PRESSED and RELEASED.
    auto first = std::find(r.codes.begin(), r.codes.end(), LV_EVENT_PRESSING);
    auto rel = std::find(r.codes.begin(), r.codes.end(), LV_EVENT_RELEASED);
    EXPECT_LT(std::find(r.codes.begin(), r.codes.end(), LV_EVENT_PRESSED), first);
    EXPECT_EQ(std::find(rel, r.codes.end(), LV_EVENT_PRESSING), r.codes.end());
}

TEST_F(Input, SlideOffWithoutPressLockLosesPressAndClick)
{
    lv_obj_t* b = make_btn(100, 100);
    // Buttons have this flag by default; without it the press is dropped as soon as the pointer is
    // read outside the object.
    lv_obj_clear_flag(b, LV_OBJ_FLAG_PRESS_LOCK);
    recorder& r = record(b);
    press(150, 150);
    move(150, 600);
    EXPECT_FALSE(lv_obj_has_state(b, LV_STATE_PRESSED));
    release();
    EXPECT_EQ(r.count(LV_EVENT_PRESS_LOST), 1u);
    EXPECT_EQ(r.count(LV_EVENT_CLICKED), 0u);
    EXPECT_EQ(r.count(LV_EVENT_RELEASED), 0u);
}

TEST_F(Input, SlideOffWithPressLockKeepsThePress)
{
    lv_obj_t* b = make_btn(100, 100);
    recorder& r = record(b);
    press(150, 150);
    // The lift happens far below the button, yet it counts as a click, since the lock ties the
    // press to the object it began on.
    move(150, 600);
    release();
    EXPECT_EQ(r.count(LV_EVENT_PRESS_LOST), 0u);
    EXPECT_EQ(r.count(LV_EVENT_CLICKED), 1u);
}

TEST_F(Input, LongPressThenRepeatEvery100Ms)
{
    lv_obj_t* b = make_btn(100, 100);
    recorder& r = record(b);
    std::vector<uint32_t> at_long, at_rep;
    // Set by hand, as press() already lets the device be read: t0 has to be taken before the first
    // read that sees the press.
    m_ptr.point = {150, 150};
    m_ptr.pressed = true;
    uint32_t t0 = lv_tick_get();
    // 200 steps of 5 ms make one second: the long press at about 400 ms leaves room for five or so
    // repeats, of which four are asked for. Comparing the counts around each step dates an event
    // to within 5 ms.
    for (int i = 0; i < 200; i++) {
        size_t l = r.count(LV_EVENT_LONG_PRESSED), p = r.count(LV_EVENT_LONG_PRESSED_REPEAT);
        step(5);
        if (r.count(LV_EVENT_LONG_PRESSED) > l)
            at_long.push_back(lv_tick_get() - t0);
        if (r.count(LV_EVENT_LONG_PRESSED_REPEAT) > p)
            at_rep.push_back(lv_tick_get() - t0);
    }
    release();
    ASSERT_EQ(at_long.size(), 1u);
    EXPECT_GE(at_long[0], 400u);
    // One read period may pass before the press is seen and another before the elapsed time is
    // noticed.
    EXPECT_LE(at_long[0], 400u + 2 * LV_INDEV_DEF_READ_PERIOD);
    ASSERT_GE(at_rep.size(), 4u);
    for (size_t i = 1; i < at_rep.size(); i++) {
        EXPECT_GE(at_rep[i] - at_rep[i - 1], 100u);
        EXPECT_LE(at_rep[i] - at_rep[i - 1], 130u);
    }
    // A long press rules out SHORT_CLICKED but not CLICKED, which still comes at the lift.
    EXPECT_EQ(r.count(LV_EVENT_SHORT_CLICKED), 0u);
    EXPECT_EQ(r.count(LV_EVENT_CLICKED), 1u);
}

TEST_F(Input, ClickFocusesAndTheNextPressDefocuses)
{
    lv_obj_t* a = make_btn(100, 100);
    lv_obj_t* b = make_btn(100, 400);
    recorder& ra = record(a);
    recorder& rb = record(b);
    tap(150, 150);
    EXPECT_TRUE(lv_obj_has_state(a, LV_STATE_FOCUSED));
    tap(150, 450);
    EXPECT_FALSE(lv_obj_has_state(a, LV_STATE_FOCUSED));
    EXPECT_TRUE(lv_obj_has_state(b, LV_STATE_FOCUSED));
    EXPECT_EQ(ra.count(LV_EVENT_DEFOCUSED), 1u);
    EXPECT_EQ(rb.count(LV_EVENT_FOCUSED), 1u);
}

TEST_F(Input, DisabledButtonGetsNothing)
{
    lv_obj_t* b = make_btn(100, 100);
    lv_obj_add_state(b, LV_STATE_DISABLED);
    recorder& r = record(b);
    tap(150, 150);
    EXPECT_TRUE(r.key_codes().empty());
    EXPECT_EQ(r.count(LV_EVENT_PRESSING), 0u);
}

TEST_F(Input, TopmostChildWinsAndHiddenObjectsAreSkipped)
{
    lv_obj_t* under = make_btn(100, 100);
    lv_obj_t* over = make_btn(100, 100);
    recorder& ru = record(under);
    recorder& ro = record(over);
    tap(150, 150);
    EXPECT_EQ(ro.count(LV_EVENT_CLICKED), 1u);
    EXPECT_EQ(ru.count(LV_EVENT_CLICKED), 0u);
    lv_obj_add_flag(over, LV_OBJ_FLAG_HIDDEN);
    tap(150, 150);
    EXPECT_EQ(ru.count(LV_EVENT_CLICKED), 1u);
}

TEST_F(Input, LayersAreSearchedSysThenTopThenScreen)
{
    lv_obj_t* on_scr = make_btn(100, 100);
    lv_obj_t* on_top = lv_btn_create(lv_layer_top());
    lv_obj_set_pos(on_top, 100, 100);
    lv_obj_set_size(on_top, 200, 100);
    recorder& rs = record(on_scr);
    recorder& rt = record(on_top);
    tap(150, 150);
    EXPECT_EQ(rt.count(LV_EVENT_CLICKED), 1u);
    EXPECT_EQ(rs.count(LV_EVENT_CLICKED), 0u);
    // The layers themselves take no touch.
    recorder& rl = record(lv_layer_top());
    // Away from both buttons, so of the top layer's objects just the layer itself could take this
    // tap. Taking touches would make it block the screen below.
    tap(700, 1200);
    EXPECT_EQ(rl.count(LV_EVENT_PRESSED), 0u);
}

// Deletes the target from inside its own event, so whatever sent the event must not touch the
// object once the callback returns.
void delete_on_press(lv_event_t* e)
{
    if (lv_event_get_code(e) == LV_EVENT_PRESSED)
        lv_obj_del(lv_event_get_target(e));
}

// Safe means: the object is gone, it gets no event after the one it was
// deleted in (none after its deletion from outside), the pointer keeps no
// reference to it, the press goes on to what now lies under the finger (as
// LVGL does: here the screen, which takes it as its own press and click),
// and the next touch at the same place works as any other.
TEST_F(Input, DeletingThePressedObjectIsSafe)
{
    recorder& screen = record(lv_scr_act());
    // Compares the addresses the pointer device holds, without reading through them, so it can be
    // asked after the object is gone.
    auto no_reference_to = [this](const lv_obj_t* o) {
        const auto& p = m_indev->proc.pointer;
        return p.act_obj != o && p.last_obj != o && p.last_pressed != o && p.scroll_obj != o;
    };

    // deleted from its own PRESSED event, held for a long press, released
    lv_obj_t* b = make_btn(100, 100);
    // Recorded before the deleting callback is added, so the PRESSED is noted before the object
    // goes. The recorder is read after the deletion and so must outlive the object.
    recorder& rb = record(b);
    lv_obj_add_event_cb(b, delete_on_press, LV_EVENT_ALL, nullptr);
    press(150, 150);
    EXPECT_FALSE(lv_obj_is_valid(b));
    EXPECT_TRUE(no_reference_to(b));
    // Past the 400 ms of the long press, so a reference left behind would show as a LONG_PRESSED
    // to the deleted object.
    step(500);
    release();
    EXPECT_EQ(rb.count(LV_EVENT_PRESSED), 1u);
    const auto pressed = std::find(rb.codes.begin(), rb.codes.end(), LV_EVENT_PRESSED);
    for (auto it = pressed + 1; it != rb.codes.end(); ++it)
        EXPECT_EQ(*it, LV_EVENT_DELETE) << "an event after the deletion: " << *it;
    EXPECT_TRUE(no_reference_to(b));

    // deleted from outside while pressed, then held and released
    lv_obj_t* c = make_btn(100, 100);
    recorder& rc = record(c);
    press(150, 150);
    ASSERT_TRUE(lv_obj_has_state(c, LV_STATE_PRESSED));
    const size_t before_delete = rc.codes.size();
    lv_obj_del(c);
    EXPECT_FALSE(lv_obj_is_valid(c));
    step(500);
    release();
    for (size_t i = before_delete; i < rc.codes.size(); i++)
        EXPECT_EQ(rc.codes[i], LV_EVENT_DELETE) << "an event after the deletion: " << rc.codes[i];
    EXPECT_EQ(rc.count(LV_EVENT_CLICKED), 0u);
    EXPECT_EQ(rc.count(LV_EVENT_RELEASED), 0u);
    EXPECT_TRUE(no_reference_to(c));
    EXPECT_EQ(screen.count(LV_EVENT_PRESSED), 2u) << "each press went on to the screen under it";
    EXPECT_EQ(screen.count(LV_EVENT_CLICKED), 2u);
    for (lv_obj_t* t : screen.targets)
        EXPECT_TRUE(t != b && t != c) << "no event of the deleted objects reached the screen";

    // the next button at the same place takes a tap as usual
    lv_obj_t* d = make_btn(100, 100);
    recorder& rd = record(d);
    tap(150, 150);
    const std::vector<lv_event_code_t> want = {LV_EVENT_PRESSED, LV_EVENT_FOCUSED, LV_EVENT_RELEASED,
                                               LV_EVENT_SHORT_CLICKED, LV_EVENT_CLICKED};
    EXPECT_EQ(rd.key_codes(), want);
}

// Deletes the object when the event named by the user data reaches it.
void delete_on_code(lv_event_t* e)
{
    // The code travels as the value of the user data pointer itself, with no memory behind it. The
    // current target is the object the callback hangs on, also when an event bubbled up from a
    // child.
    if (lv_event_get_code(e) == (lv_event_code_t)(uintptr_t)lv_event_get_user_data(e))
        lv_obj_del(lv_event_get_current_target(e));
}

TEST_F(Input, DeletingAnObjectFromAnyOfItsOwnInputEventsIsSafe)
{
    const lv_event_code_t codes[] = {
        LV_EVENT_PRESSED,
        LV_EVENT_PRESSING,
        LV_EVENT_FOCUSED,
        LV_EVENT_LONG_PRESSED,
        LV_EVENT_LONG_PRESSED_REPEAT,
        LV_EVENT_PRESS_LOST,
        LV_EVENT_RELEASED,
        LV_EVENT_VALUE_CHANGED,
        LV_EVENT_SHORT_CLICKED,
        LV_EVENT_CLICKED,
        LV_EVENT_DEFOCUSED,
    };
    for (lv_event_code_t c : codes) {
        lv_obj_t* other = make_btn(100, 700);
        lv_obj_t* b = make_btn(100, 100);
        // Checkable, so the lift sends VALUE_CHANGED; and without the press lock the slide gives
        // PRESS_LOST. Both are codes of the table that would otherwise not come.
        lv_obj_add_flag(b, LV_OBJ_FLAG_CHECKABLE);
        lv_obj_clear_flag(b, LV_OBJ_FLAG_PRESS_LOCK);
        lv_obj_add_event_cb(b, delete_on_code, LV_EVENT_ALL, (void*)(uintptr_t)c);
        recorder& ro = record(other);
        // A tap, a long press, a slide off the button, then a tap elsewhere
        // (for DEFOCUSED): every code of the table reaches the button.
        tap(150, 150);
        press(150, 150);
        step(700);
        release();
        press(150, 150);
        // y = 400 is between the two buttons, b ending at 199 and other starting at 700.
        move(150, 400);
        release();
        tap(150, 750);
        EXPECT_FALSE(lv_obj_is_valid(b)) << c;
        EXPECT_EQ(ro.count(LV_EVENT_CLICKED), 1u) << c;
        lv_obj_clean(lv_scr_act());
    }
}

TEST_F(Input, CheckableObjectTogglesOnRelease)
{
    lv_obj_t* b = make_btn(100, 100);
    lv_obj_add_flag(b, LV_OBJ_FLAG_CHECKABLE);
    recorder& r = record(b);
    tap(150, 150);
    EXPECT_TRUE(lv_obj_has_state(b, LV_STATE_CHECKED));
    tap(150, 150);
    EXPECT_FALSE(lv_obj_has_state(b, LV_STATE_CHECKED));
    EXPECT_EQ(r.count(LV_EVENT_VALUE_CHANGED), 2u);
}

TEST_F(Input, SwipeGivesGestureDirection)
{
    lv_obj_t* page = lv_obj_create(lv_scr_act());
    lv_obj_set_size(page, 800, 1280);
    // A scrollable page could take the drag as scrolling, and a bubbling one would hand the
    // gesture to the screen.
    lv_obj_clear_flag(page, LV_OBJ_FLAG_SCROLLABLE | LV_OBJ_FLAG_GESTURE_BUBBLE);
    recorder& r = record(page);
    lv_dir_t dir = LV_DIR_NONE;
    press(600, 600);
    for (int x = 580; x >= 300; x -= 20) {
        move((lv_coord_t)x, 600);
        if (r.count(LV_EVENT_GESTURE) && dir == LV_DIR_NONE)
            dir = lv_indev_get_gesture_dir(m_indev);
    }
    release();
    // The finger goes on for 300 pixels in all, but one press gives one gesture.
    EXPECT_EQ(r.count(LV_EVENT_GESTURE), 1u);
    EXPECT_EQ(dir, LV_DIR_LEFT);
}

// A page that turns on a swipe: the callback waits for the finger to lift
// and notes the direction, as a paged window does.
struct swipe_note {
    int gestures = 0;
    lv_dir_t dir = LV_DIR_NONE;
};

void note_swipe(lv_event_t* e)
{
    auto* n = (swipe_note*)lv_event_get_user_data(e);
    // From here the device ignores the press until the finger lifts, so the child gets PRESS_LOST
    // and no click. The active device is known while an event is handled, so it is asked for here
    // and not later.
    lv_indev_wait_release(lv_indev_get_act());
    n->gestures++;
    n->dir = lv_indev_get_gesture_dir(lv_indev_get_act());
}

TEST_F(Input, SwipeStartedOnAChildTurnsThePageAndClicksNothing)
{
    struct {
        // dx and dy are the whole way of the finger. The swipe {20, -200} drifts sideways, and the
        // longer axis still decides.
        lv_coord_t dx, dy;
        lv_dir_t dir;
    } const swipes[] = {
        {-300, 0, LV_DIR_LEFT}, {300, 0, LV_DIR_RIGHT}, {20, -200, LV_DIR_TOP}, {0, 200, LV_DIR_BOTTOM}};
    lv_obj_t* page = lv_obj_create(lv_scr_act());
    lv_obj_set_size(page, 800, 1000);
    lv_obj_clear_flag(page, LV_OBJ_FLAG_SCROLLABLE | LV_OBJ_FLAG_GESTURE_BUBBLE);
    lv_obj_add_flag(page, LV_OBJ_FLAG_CLICKABLE);
    swipe_note n;
    lv_obj_add_event_cb(page, note_swipe, LV_EVENT_GESTURE, &n);
    lv_obj_t* b = lv_btn_create(page);  // bubbles its gestures by default
    lv_obj_set_pos(b, 300, 400);
    lv_obj_set_size(b, 200, 200);
    recorder& rb = record(b);
    for (const auto& s : swipes) {
        n = swipe_note();
        press(400, 500);
        // Ten moves from the start point; multiplying before dividing keeps short ways moving, 20
        // * 1 / 10 = 2, and the last move lands exactly on the full way.
        for (int i = 1; i <= 10; i++)
            move((lv_coord_t)(400 + s.dx * i / 10), (lv_coord_t)(500 + s.dy * i / 10));
        release();
        EXPECT_EQ(n.gestures, 1) << s.dir;
        EXPECT_EQ(n.dir, s.dir);
    }
    EXPECT_EQ(rb.count(LV_EVENT_CLICKED), 0u) << "a swipe is no click";
    EXPECT_EQ(rb.count(LV_EVENT_PRESS_LOST), 4u) << "the button is let go at the lift";
    EXPECT_FALSE(lv_obj_has_state(b, LV_STATE_PRESSED));

    // a tap is still a click, and a page that bubbles gives the gesture to its parent
    tap(400, 500);
    EXPECT_EQ(rb.count(LV_EVENT_CLICKED), 1u);
    // Now the gesture passes the page by: its own callback does not run and the screen gets the
    // event.
    lv_obj_add_flag(page, LV_OBJ_FLAG_GESTURE_BUBBLE);
    recorder& rs = record(lv_scr_act());
    n = swipe_note();
    press(400, 500);
    for (int i = 1; i <= 10; i++)
        move((lv_coord_t)(400 - 30 * i), 500);
    release();
    EXPECT_EQ(n.gestures, 0);
    EXPECT_EQ(rs.count(LV_EVENT_GESTURE), 1u);
}

void remember_point(lv_event_t* e)
{
    if (lv_event_get_code(e) != LV_EVENT_PRESSED)
        return;
    auto* p = (lv_point_t*)lv_event_get_user_data(e);
    lv_indev_get_point(lv_indev_get_act(), p);
}

TEST_F(Input, ActiveDeviceAndPointInsideEvents)
{
    lv_obj_t* b = make_btn(100, 100);
    lv_point_t p = {0, 0};
    lv_obj_add_event_cb(b, remember_point, LV_EVENT_ALL, &p);
    tap(123, 145);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 145);
    // Outside the handling of a read there is no active device.
    EXPECT_EQ(lv_indev_get_act(), nullptr);
}

TEST_F(Input, WaitReleaseStopsThePress)
{
    lv_obj_t* b = make_btn(100, 100);
    recorder& r = record(b);
    press(150, 150);
    // Called outside any event, so the device is named directly. The 600 ms that follow would
    // reach the long press, were the press still followed.
    lv_indev_wait_release(m_indev);
    step(600);
    release();
    EXPECT_EQ(r.count(LV_EVENT_CLICKED), 0u);
    EXPECT_EQ(r.count(LV_EVENT_LONG_PRESSED), 0u);
}

}  // namespace

namespace
{

// The state mouse_read reports. The test changes it and then steps the clock, so the device picks
// it up at its next read.
lv_point_t s_mouse = {0, 0};
bool s_mouse_down = false;
void mouse_read(lv_indev_drv_t*, lv_indev_data_t* data)
{
    data->point = s_mouse;
    data->state = s_mouse_down ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
}

class InputDevices : public env
{
};

TEST_F(InputDevices, TouchAndMouseWorkSideBySideWithACursor)
{
    lv_obj_t* b = lv_btn_create(lv_scr_act());
    lv_obj_set_pos(b, 100, 100);
    lv_obj_set_size(b, 200, 100);
    recorder& r = record(b);
    lv_indev_drv_t drv;
    lv_indev_drv_init(&drv);
    drv.type = LV_INDEV_TYPE_POINTER;
    drv.read_cb = mouse_read;
    lv_indev_t* mouse = lv_indev_drv_register(&drv);
    lv_obj_t* cursor = lv_obj_create(lv_scr_act());
    lv_obj_set_size(cursor, 8, 8);
    // Moves the cursor to the system layer and clears its clickable flag; otherwise the cursor,
    // which lies right under the pointer, would take the press meant for the button.
    lv_indev_set_cursor(mouse, cursor);
    EXPECT_EQ(lv_obj_get_parent(cursor), lv_layer_sys());
    EXPECT_FALSE(lv_obj_has_flag(cursor, LV_OBJ_FLAG_CLICKABLE));
    s_mouse = {150, 150};
    step(30);
    EXPECT_EQ(cursor->coords.x1, 150);
    s_mouse_down = true;
    step(60);
    s_mouse_down = false;
    step(30);
    EXPECT_EQ(r.count(LV_EVENT_CLICKED), 1u);
    tap(150, 150);
    EXPECT_EQ(r.count(LV_EVENT_CLICKED), 2u);
    lv_indev_delete(mouse);
}

}  // namespace

namespace
{

// These outlast a single test, so each test sets the ones it uses to 0 first.
int s_hits_a = 0, s_hits_b = 0;
void cb_a(lv_event_t* e)
{
    if (lv_event_get_code(e) == LV_EVENT_CLICKED)
        s_hits_a++;
}
// Counts each call whatever the code, and so relies on the filter given at registration, unlike
// cb_a, which is registered for all events and filters for itself.
void cb_b(lv_event_t*)
{
    s_hits_b++;
}

class Events : public env
{
};

TEST_F(Events, FiltersUserDataAndRemoval)
{
    lv_obj_t* b = lv_btn_create(lv_scr_act());
    lv_obj_set_size(b, 100, 100);
    s_hits_a = s_hits_b = 0;
    lv_event_dsc_t* da = lv_obj_add_event_cb(b, cb_a, LV_EVENT_ALL, nullptr);
    lv_obj_add_event_cb(b, cb_b, LV_EVENT_CLICKED, &s_hits_b);
    for (int i = 0; i < 5; i++)
        lv_obj_add_event_cb(b, cb_b, LV_EVENT_REFRESH, nullptr);  // moves no earlier record
    // The lookup gives the data of the first record with this callback, not the null of the five
    // added later.
    EXPECT_EQ(lv_obj_get_event_user_data(b, cb_b), &s_hits_b);
    tap(50, 50);
    EXPECT_EQ(s_hits_a, 1);
    EXPECT_EQ(s_hits_b, 1);
    EXPECT_TRUE(lv_obj_remove_event_dsc(b, da));
    EXPECT_TRUE(lv_obj_remove_event_cb(b, cb_b));
    tap(50, 50);
    EXPECT_EQ(s_hits_a, 1);
    EXPECT_EQ(s_hits_b, 1);
}

TEST_F(Events, RemovalByUserDataTakesOnlyTheMatchingCallback)
{
    lv_obj_t* b = lv_btn_create(lv_scr_act());
    lv_obj_set_size(b, 100, 100);
    s_hits_b = 0;
    lv_obj_add_event_cb(b, cb_b, LV_EVENT_CLICKED, &s_hits_b);
    lv_obj_add_event_cb(b, cb_b, LV_EVENT_CLICKED, nullptr);
    tap(50, 50);
    EXPECT_EQ(s_hits_b, 2);
    EXPECT_FALSE(lv_obj_remove_event_cb_with_user_data(b, cb_a, &s_hits_b));
    EXPECT_TRUE(lv_obj_remove_event_cb_with_user_data(b, cb_b, &s_hits_b));
    EXPECT_FALSE(lv_obj_remove_event_cb_with_user_data(b, cb_b, &s_hits_b));
    // What remains is the record with null data, so the next tap adds just one, 2 to 3.
    EXPECT_EQ(lv_obj_get_event_user_data(b, cb_b), nullptr);
    tap(50, 50);
    EXPECT_EQ(s_hits_b, 3);
    EXPECT_TRUE(lv_obj_remove_event_cb(b, nullptr));  // any callback
    EXPECT_FALSE(lv_obj_remove_event_cb(b, nullptr));
    tap(50, 50);
    EXPECT_EQ(s_hits_b, 3);
}

// Adds one to the int behind the user data at each click; it does not stop the event on its way.
void stop_bubble_check(lv_event_t* e)
{
    if (lv_event_get_code(e) == LV_EVENT_CLICKED)
        ++*(int*)lv_event_get_user_data(e);
}

TEST_F(Events, BubblingReachesTheParentOnlyWhenAsked)
{
    lv_obj_t* p = lv_obj_create(lv_scr_act());
    lv_obj_set_size(p, 300, 300);
    lv_obj_t* c = lv_btn_create(p);
    lv_obj_set_size(c, 100, 100);
    int parent_clicks = 0;
    lv_obj_add_event_cb(p, stop_bubble_check, LV_EVENT_ALL, &parent_clicks);
    lv_coord_t x = (lv_coord_t)(c->coords.x1 + 10), y = (lv_coord_t)(c->coords.y1 + 10);
    tap(x, y);
    EXPECT_EQ(parent_clicks, 0);
    // Set on the child, as the object the event starts at decides whether it goes on to the
    // parent.
    lv_obj_add_flag(c, LV_OBJ_FLAG_EVENT_BUBBLE);
    tap(x, y);
    EXPECT_EQ(parent_clicks, 1);
}

}  // namespace
