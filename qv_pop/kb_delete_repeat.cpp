/*
 * A press runs the step and starts an LVGL timer that repeats it until the held test fails or stop
 * is called. The timer carries a pointer to this object, so it must not outlive it.
 */
#include "qv_pop/kb_delete_repeat.h"

void kb_delete_repeat::press(step_fn step, held_fn held)
{
    // Ends a timer left from an earlier press, whose handle would otherwise be overwritten while
    // it kept ticking.
    stop();
    m_step = std::move(step);
    m_held = std::move(held);
    m_repeated = false;
    is_delete_pressed = true;
    m_step();
    delete_timer = lv_timer_create(tick, KB_DELETE_FIRST_MS, this);
}

void kb_delete_repeat::stop()
{
    is_delete_pressed = false;
    if (delete_timer)
        lv_timer_del(delete_timer);
    delete_timer = nullptr;
}

void kb_delete_repeat::tick(lv_timer_t* t)
{
    kb_delete_repeat* self = static_cast<kb_delete_repeat*>(t->user_data);
    if (!self->is_delete_pressed || !self->m_held()) {
        self->stop();
        return;
    }
    self->m_step();
    if (!self->m_repeated) {
        self->m_repeated = true;
        lv_timer_set_period(t, KB_DELETE_REPEAT_MS);
    }
}
