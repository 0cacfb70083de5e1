// Animations.
//
// Threads: the toolkit's thread only.
#include "lv_anim.h"

#include <algorithm>
#include <vector>

#include "lv_timer.h"

// Runs all animations from one shared timer, which is paused while the list is empty.
// lv_anim_start puts a heap copy of the caller's record in s_anims; each pass of anim_timer adds
// the elapsed time, turns it into a value through path_cb and hands that to exec_cb, and
// ready_handler repeats, reverses or frees the animation at its end. Callbacks may start or delete
// animations in the middle of a pass, so the pass rescans the list after a change and checks that
// its animation still exists.
#define LV_ANIM_TIMER_PERIOD 30

static std::vector<lv_anim_t*> s_anims;
static lv_timer_t* s_timer = nullptr;
static bool s_list_changed = false;
// Flips on each pass. An animation whose run_round already matches has had its turn, so a rescan
// from the start does not step it twice.
static bool s_run_round = false;

void lv_anim_init(lv_anim_t* a)
{
    *a = lv_anim_t{};
    a->time = 500;
    a->start_value = 0;
    a->end_value = 100;
    a->repeat_cnt = 1;
    a->path_cb = lv_anim_path_linear;
    a->early_apply = 1;
}

static void remove_anim(lv_anim_t* a)
{
    auto it = std::find(s_anims.begin(), s_anims.end(), a);
    if (it != s_anims.end())
        s_anims.erase(it);
    s_list_changed = true;
    if (s_anims.empty() && s_timer)
        lv_timer_pause(s_timer);
}

static void ready_handler(lv_anim_t* a)
{
    // Only the end of a forward leg uses up a repeat. With repeat_cnt 1 and playback, the count
    // reaches 0 here but the animation ends after the way back.
    if (a->playback_now == 0 && a->repeat_cnt > 0 && a->repeat_cnt != LV_ANIM_REPEAT_INFINITE)
        a->repeat_cnt--;
    if (a->repeat_cnt == 0 && (a->playback_time == 0 || a->playback_now == 1)) {
        // Taken off the list before ready_cb, which may start a new animation for the same var and
        // exec_cb; lv_anim_start would otherwise find this one and delete it.
        remove_anim(a);
        if (a->ready_cb)
            a->ready_cb(a);
        if (a->deleted_cb)
            a->deleted_cb(a);
        delete a;
        return;
    }
    // A negative act_time is a delay still to run: anim_timer applies no value until it reaches 0.
    a->act_time = -(int32_t)a->repeat_delay;
    if (a->playback_time != 0) {
        if (a->playback_now == 0)
            a->act_time = -(int32_t)a->playback_delay;
        a->playback_now = a->playback_now == 0 ? 1 : 0;
        // Start and end change places, as do the two durations, so the same code plays the way
        // back. Times 300 and 200 become 200 and 300, and the next swap restores them.
        std::swap(a->start_value, a->end_value);
        int32_t t = a->time;
        a->time = (int32_t)a->playback_time;
        a->playback_time = (uint32_t)t;
    }
}

static bool is_alive(const lv_anim_t* a)
{
    return std::find(s_anims.begin(), s_anims.end(), a) != s_anims.end();
}

static void anim_timer(lv_timer_t*)
{
    s_run_round = !s_run_round;
    size_t i = 0;
    while (i < s_anims.size()) {
        lv_anim_t* a = s_anims[i];
        s_list_changed = false;
        a->act_time += (int32_t)lv_tick_elaps(a->last_timer_run);
        // Updated on each visit, so a rescan adds only the time since then.
        a->last_timer_run = lv_tick_get();
        if (a->run_round != s_run_round) {
            a->run_round = s_run_round;
            if (a->act_time >= 0) {
                if (!a->start_cb_called && a->start_cb) {
                    a->start_cb_called = 1;
                    a->start_cb(a);
                }
                // start_cb may have deleted the animation; is_alive compares addresses without
                // reading the record.
                if (is_alive(a)) {
                    // A late timer must not carry the value past the end, so the last step lands
                    // on the full duration.
                    if (a->act_time > a->time)
                        a->act_time = a->time;
                    int32_t v = a->path_cb(a);
                    if (v != a->current_value) {
                        a->current_value = v;
                        if (a->exec_cb)
                            a->exec_cb(a->var, v);
                    }
                    if (is_alive(a) && a->act_time >= a->time)
                        ready_handler(a);
                }
            }
        }
        // Indexes are stale after a change, so the scan begins again.
        i = s_list_changed ? 0 : i + 1;
    }
}

// Replaces a running animation with the same var and exec_cb, and returns the list's own copy,
// which is freed when it ends or is deleted.
lv_anim_t* lv_anim_start(const lv_anim_t* a)
{
    if (a->exec_cb)
        lv_anim_del(a->var, a->exec_cb);
    auto* n = new lv_anim_t(*a);
    // A record that animates itself must point to the copy, as the caller's record may be gone by
    // the next pass.
    if (a->var == a)
        n->var = n;
    // When called from a callback during a pass, this puts the first step off to the next pass.
    n->run_round = s_run_round;
    n->last_timer_run = lv_tick_get();
    if (n->early_apply) {
        if (n->get_value_cb) {
            // The range is relative to the present value: 0 to 50 with a present value of 20
            // becomes 20 to 70.
            int32_t v_ofs = n->get_value_cb(n);
            n->start_value += v_ofs;
            n->end_value += v_ofs;
        }
        if (n->exec_cb && n->var)
            n->exec_cb(n->var, n->start_value);
    }
    s_anims.push_back(n);
    s_list_changed = true;
    if (s_timer) {
        // After a pause, the first step comes a full period from now.
        if (s_timer->paused)
            lv_timer_reset(s_timer);
        lv_timer_resume(s_timer);
    }
    return n;
}

// A null var or exec_cb matches any.
bool lv_anim_del(void* var, lv_anim_exec_xcb_t exec_cb)
{
    bool del = false;
    for (size_t i = 0; i < s_anims.size();) {
        lv_anim_t* a = s_anims[i];
        if ((a->var == var || var == nullptr) && (a->exec_cb == exec_cb || exec_cb == nullptr)) {
            remove_anim(a);
            if (a->deleted_cb)
                a->deleted_cb(a);
            delete a;
            del = true;
            // deleted_cb may have altered the list, so the search starts over.
            i = 0;
        } else {
            i++;
        }
    }
    return del;
}

void lv_anim_del_all(void)
{
    for (lv_anim_t* a : s_anims)
        delete a;
    s_anims.clear();
    s_list_changed = true;
}

lv_anim_t* lv_anim_get(void* var, lv_anim_exec_xcb_t exec_cb)
{
    for (lv_anim_t* a : s_anims) {
        if (a->var == var && (a->exec_cb == exec_cb || exec_cb == nullptr))
            return a;
    }
    return nullptr;
}

uint16_t lv_anim_count_running(void)
{
    return (uint16_t)s_anims.size();
}

// Speed is in units per second: 0 to 200 at speed 50 takes 4000 ms. The result is at least 1, also
// for speed 0.
uint32_t lv_anim_speed_to_time(uint32_t speed, int32_t start, int32_t end)
{
    uint32_t d = (uint32_t)LV_ABS(start - end);
    uint32_t time = speed ? (d * 1000) / speed : 0;
    if (time == 0)
        time++;
    return time;
}

void lv_anim_refr_now(void)
{
    anim_timer(nullptr);
}

static int32_t path_step_of(const lv_anim_t* a, int64_t step)
{
    int64_t v = step * ((int64_t)a->end_value - a->start_value);
    v >>= LV_ANIM_RES_SHIFT;
    return (int32_t)(v + a->start_value);
}

static int64_t lin_step(const lv_anim_t* a)
{
    // Without a duration the animation is complete at once, which also avoids dividing by zero.
    if (a->time <= 0)
        return LV_ANIM_RESOLUTION;
    int64_t t = LV_CLAMP(0, a->act_time, a->time);
    return t * LV_ANIM_RESOLUTION / a->time;
}

int32_t lv_anim_path_linear(const lv_anim_t* a)
{
    return path_step_of(a, lin_step(a));
}

int32_t lv_anim_path_ease_in(const lv_anim_t* a)
{
    int64_t t = lin_step(a);
    // The cube makes a slow start: at half the time, 1/8 of the way is done.
    return path_step_of(a, t * t * t / (LV_ANIM_RESOLUTION * LV_ANIM_RESOLUTION));
}

int32_t lv_anim_path_ease_out(const lv_anim_t* a)
{
    int64_t t = LV_ANIM_RESOLUTION - lin_step(a);
    return path_step_of(a, LV_ANIM_RESOLUTION - t * t * t / (LV_ANIM_RESOLUTION * LV_ANIM_RESOLUTION));
}

int32_t lv_anim_path_ease_in_out(const lv_anim_t* a)
{
    int64_t t = lin_step(a);
    // Two cubic halves that meet in the middle: 1/16 of the way at a quarter of the time, 15/16 at
    // three quarters.
    int64_t s = t < LV_ANIM_RESOLUTION / 2
                    ? 4 * t * t * t / (LV_ANIM_RESOLUTION * LV_ANIM_RESOLUTION)
                    : LV_ANIM_RESOLUTION - 4 * (LV_ANIM_RESOLUTION - t) * (LV_ANIM_RESOLUTION - t) *
                                               (LV_ANIM_RESOLUTION - t) /
                                               (LV_ANIM_RESOLUTION * LV_ANIM_RESOLUTION);
    return path_step_of(a, s);
}

int32_t lv_anim_path_overshoot(const lv_anim_t* a)
{
    return lv_anim_path_ease_out(a);
}
int32_t lv_anim_path_bounce(const lv_anim_t* a)
{
    return lv_anim_path_ease_out(a);
}

int32_t lv_anim_path_step(const lv_anim_t* a)
{
    return a->act_time >= a->time ? a->end_value : a->start_value;
}

void _lv_anim_core_init(void)
{
    s_anims.clear();
    // Needs the timer core, which lv_init starts first.
    s_timer = lv_timer_create(anim_timer, LV_ANIM_TIMER_PERIOD, nullptr);
    lv_timer_pause(s_timer);
}

void _lv_anim_core_deinit(void)
{
    lv_anim_del_all();
    s_timer = nullptr;  // freed with the timers
}
