/*
 * Runs one background loop that on each tick performs a requested drain, samples the touch panel
 * and polls the mouse, until qv_touch_thread_stop() raises s_exit.
 */
#include "drivers/qv_touch_thread.h"

#include <unistd.h>

#include <atomic>
#include <mutex>

#include "drivers/qv_mouse.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_priv.h"
#include "uilt/CThread.h"
#include "uilt/log.h"

namespace
{

const unsigned k_tick_us = 1000;

CThread* s_thread = nullptr;
std::atomic<bool> s_exit{false};

void* touch_thread_body(void*)
{
    tp_enter_scan_thread();
    while (!s_exit.load()) {
        qv_touch_tick();
        usleep(k_tick_us);
    }
    return nullptr;
}

}  // namespace

void qv_touch_tick()
{
    tp_service_drain();
    {
        // Only tries the lock: a calibration may hold it for a minute or more, and the mouse must
        // still be read meanwhile.
        std::unique_lock<std::mutex> lk(tp_sample_lock(), std::try_to_lock);
        if (lk.owns_lock())
            qv_tp_scanf();
    }
    qv_mouse_scanf();
}

bool qv_touch_thread_start()
{
    if (s_thread)
        return true;
    // An earlier stop leaves the flag set, and a restarted thread would end at once.
    s_exit = false;
    tp_set_scan_thread(true);  // from now on other threads only ask for drains
    s_thread = new CThread(touch_thread_body, nullptr);
    if (!s_thread->started()) {
        // Without this, drains would keep waiting for a thread that does not exist.
        tp_set_scan_thread(false);
        delete s_thread;
        s_thread = nullptr;
        return false;
    }
    log::d("[TP] touch and mouse thread started");
    return true;
}

void qv_touch_thread_stop()
{
    if (!s_thread)
        return;
    s_exit = true;
    s_thread->exit();
    tp_set_scan_thread(false);
    delete s_thread;
    s_thread = nullptr;
}

bool qv_touch_thread_running()
{
    return s_thread != nullptr;
}
