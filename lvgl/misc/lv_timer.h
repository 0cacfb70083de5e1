// The tick clock and timers: periodic callbacks run by lv_timer_handler.
//
// Threads: lv_tick_inc() may be called from any thread (an interrupt or a
// tick thread); everything else on the toolkit's thread only.
#pragma once

#include "lv_types.h"

void lv_tick_inc(uint32_t tick_period);
uint32_t lv_tick_get(void);
uint32_t lv_tick_elaps(uint32_t prev_tick);

struct _lv_timer_t;
typedef void (*lv_timer_cb_t)(struct _lv_timer_t*);

typedef struct _lv_timer_t {
    uint32_t period;
    uint32_t last_run;
    lv_timer_cb_t timer_cb;
    void* user_data;
    int32_t repeat_count;  // -1: forever
    uint32_t paused : 1;
} lv_timer_t;

// Runs every timer that is due; a nested call returns at once. Gives the
// time until the next timer is due.
uint32_t lv_timer_handler(void);
static inline uint32_t lv_task_handler(void)
{
    return lv_timer_handler();
}
lv_timer_t* lv_timer_create(lv_timer_cb_t timer_xcb, uint32_t period, void* user_data);
lv_timer_t* lv_timer_create_basic(void);
// Safe also from inside the timer's own callback.
void lv_timer_del(lv_timer_t* timer);
void lv_timer_pause(lv_timer_t* timer);
void lv_timer_resume(lv_timer_t* timer);
void lv_timer_set_cb(lv_timer_t* timer, lv_timer_cb_t timer_cb);
void lv_timer_set_period(lv_timer_t* timer, uint32_t period);
void lv_timer_ready(lv_timer_t* timer);
void lv_timer_set_repeat_count(lv_timer_t* timer, int32_t repeat_count);
void lv_timer_reset(lv_timer_t* timer);
void lv_timer_enable(bool en);
lv_timer_t* lv_timer_get_next(lv_timer_t* timer);
uint8_t lv_timer_get_idle(void);

void _lv_timer_core_init(void);
void _lv_timer_core_deinit(void);
