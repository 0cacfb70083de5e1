/*
 * Gives the logger's threads a sleep that one stop request cuts short. The flag stays set, so a
 * pause begun after the stop returns at once.
 */
#include "uilt/log_threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{

std::mutex s_lock;
std::condition_variable s_wake;
bool s_stop = false;

}  // namespace

void log_threads_pause(int ms)
{
    std::unique_lock<std::mutex> lock(s_lock);
    s_wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return s_stop; });
}

bool log_threads_stopping()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_stop;
}

void log_threads_stop()
{
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_stop = true;
    }
    s_wake.notify_all();
}
