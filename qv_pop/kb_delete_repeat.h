// The held delete key of the pinyin, Russian and Arabic keyboards: one
// step at the press, then, while the key still reports the pressed state,
// one step after 500 ms and one every 100 ms; the key's release (its
// click) or a tick that finds it released ends the repeat. A tap therefore
// performs exactly one step.
//
// Threads: main-loop thread only; the ticks run in the toolkit's timer
// handler on that thread.
#pragma once

#include <functional>

#include "lvgl/lvgl.h"

constexpr uint32_t KB_DELETE_FIRST_MS = 500;
constexpr uint32_t KB_DELETE_REPEAT_MS = 100;

class kb_delete_repeat
{
public:
    typedef std::function<void()> step_fn;
    typedef std::function<bool()> held_fn;

    kb_delete_repeat() = default;
    kb_delete_repeat(const kb_delete_repeat&) = delete;
    kb_delete_repeat& operator=(const kb_delete_repeat&) = delete;
    ~kb_delete_repeat() { stop(); }

    // The press: one step now, and the timer.
    void press(step_fn step, held_fn held);
    // The click (release): the repeat ends.
    void stop();
    bool running() const { return delete_timer != nullptr; }

    lv_timer_t* delete_timer = nullptr;
    bool is_delete_pressed = false;

private:
    static void tick(lv_timer_t* t);

    step_fn m_step;
    held_fn m_held;
    bool m_repeated = false;
};
