// Tick clock and timers.
//
// Threads: lv_tick_inc() from any thread (atomic); the rest on the toolkit's
// thread only.
#include "lv_timer.h"

#include <algorithm>
#include <atomic>
#include <vector>

// A tick counter advanced from outside drives a list of heap-allocated timers that the handler
// walks. Each pass works on a copy of the list, and timer_exec stamps a due timer, calls its
// callback and deletes it when its repeats run out. Callbacks may create or delete timers, which
// sets shared flags that stop the pass and start a new one.
static std::atomic<uint32_t> s_tick{0};
// Newest timer first, as the handler runs them.
static std::vector<lv_timer_t*> s_timers;
static bool s_timer_deleted = false;
static bool s_timer_created = false;
static bool s_enabled = true;

void lv_tick_inc(uint32_t tick_period)
{
    s_tick.fetch_add(tick_period, std::memory_order_relaxed);
}

uint32_t lv_tick_get(void)
{
    return s_tick.load(std::memory_order_relaxed);
}

uint32_t lv_tick_elaps(uint32_t prev_tick)
{
    // Unsigned subtraction stays right across a wrap: from 0xFFFFFFF0 to 0x10 gives 32.
    return lv_tick_get() - prev_tick;
}

static uint32_t time_remaining(const lv_timer_t* t)
{
    uint32_t elp = lv_tick_elaps(t->last_run);
    return elp >= t->period ? 0 : t->period - elp;
}

static bool is_alive(const lv_timer_t* t)
{
    return std::find(s_timers.begin(), s_timers.end(), t) != s_timers.end();
}

// True when the timer ran.
static bool timer_exec(lv_timer_t* t)
{
    if (t->paused)
        return false;
    if (time_remaining(t) != 0)
        return false;
    // The count before the decrement tells a last run (1 becomes 0, callback still called) from a
    // timer already used up, which is only deleted.
    int32_t original = t->repeat_count;
    if (t->repeat_count > 0)
        t->repeat_count--;
    // Stamped before the callback, so a callback that calls lv_timer_ready on its own timer is not
    // overruled.
    t->last_run = lv_tick_get();
    if (t->timer_cb && original != 0)
        t->timer_cb(t);
    // After any deletion t itself may be freed, so it is not read; a used-up timer that survives
    // is removed when next due.
    if (!s_timer_deleted && t->repeat_count == 0)
        lv_timer_del(t);
    return true;
}

uint32_t lv_timer_handler(void)
{
    static bool already_running = false;
    if (already_running || !s_enabled)
        return 1;
    already_running = true;
    bool restart;
    do {
        restart = false;
        s_timer_deleted = false;
        s_timer_created = false;
        // Callbacks change s_timers, which would invalidate iterators into it.
        std::vector<lv_timer_t*> snapshot = s_timers;
        for (lv_timer_t* t : snapshot) {
            if (!is_alive(t))
                continue;
            // Timers that already ran carry a new last_run, so the new pass does not repeat them
            // before their period is up.
            if (timer_exec(t) && (s_timer_created || s_timer_deleted)) {
                restart = true;
                break;
            }
        }
    } while (restart);
    uint32_t next = UINT32_MAX;
    for (lv_timer_t* t : s_timers) {
        if (!t->paused)
            next = std::min(next, time_remaining(t));
    }
    already_running = false;
    return next == UINT32_MAX ? 500 : next;
}

lv_timer_t* lv_timer_create(lv_timer_cb_t timer_xcb, uint32_t period, void* user_data)
{
    auto* t = new lv_timer_t{};
    t->period = period;
    t->timer_cb = timer_xcb;
    t->user_data = user_data;
    t->repeat_count = -1;
    t->last_run = lv_tick_get();
    s_timers.insert(s_timers.begin(), t);
    s_timer_created = true;
    return t;
}

lv_timer_t* lv_timer_create_basic(void)
{
    return lv_timer_create(nullptr, 500, nullptr);
}

void lv_timer_del(lv_timer_t* timer)
{
    // A pointer not in the list, null included, is ignored.
    auto it = std::find(s_timers.begin(), s_timers.end(), timer);
    if (it == s_timers.end())
        return;
    s_timers.erase(it);
    s_timer_deleted = true;
    delete timer;
}

void lv_timer_pause(lv_timer_t* timer)
{
    timer->paused = 1;
}
void lv_timer_resume(lv_timer_t* timer)
{
    timer->paused = 0;
}
void lv_timer_set_cb(lv_timer_t* timer, lv_timer_cb_t timer_cb)
{
    timer->timer_cb = timer_cb;
}
void lv_timer_set_period(lv_timer_t* timer, uint32_t period)
{
    timer->period = period;
}
void lv_timer_ready(lv_timer_t* timer)
{
    // With period 500 at tick 2000, last_run becomes 1499: 501 elapsed, so due.
    timer->last_run = lv_tick_get() - timer->period - 1;
}
void lv_timer_set_repeat_count(lv_timer_t* timer, int32_t repeat_count)
{
    timer->repeat_count = repeat_count;
}
void lv_timer_reset(lv_timer_t* timer)
{
    timer->last_run = lv_tick_get();
}
void lv_timer_enable(bool en)
{
    s_enabled = en;
}
uint8_t lv_timer_get_idle(void)
{
    return 0;
}

lv_timer_t* lv_timer_get_next(lv_timer_t* timer)
{
    if (!timer)
        return s_timers.empty() ? nullptr : s_timers.front();
    auto it = std::find(s_timers.begin(), s_timers.end(), timer);
    if (it == s_timers.end() || ++it == s_timers.end())
        return nullptr;
    return *it;
}

void _lv_timer_core_init(void)
{
    s_enabled = true;
}

void _lv_timer_core_deinit(void)
{
    for (lv_timer_t* t : s_timers)
        delete t;
    s_timers.clear();
    // Keeps timer_exec from reading a freed timer if a callback led here.
    s_timer_deleted = true;
}
