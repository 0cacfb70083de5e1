// One POSIX thread with a run state through which its owner asks the body to
// stop and the body reports that it has finished. Creating the object
// starts the thread; deleting it neither joins nor cancels it.
//
// Threads: the owner calls exit() and set_state(state_exit); the body calls
// set_state(state_exit_ok) last. get_state() from either side.
#pragma once

#include <pthread.h>

#include <atomic>

enum _thr_state : int {
    state_do = 0,       // running; state of a new object
    state_pause = 1,    // declared, not used by any body
    state_exit = 2,     // the owner asks the body to stop
    state_exit_ok = 3,  // the body has finished
};

class CThread
{
public:
    typedef void* (*body_fn)(void*);

    CThread(body_fn body, void* arg);
    ~CThread() {}
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Waits until the thread has ended; returns at once when none was created.
    void exit();
    _thr_state get_state() const { return m_state.load(std::memory_order_acquire); }
    void set_state(_thr_state s) { m_state.store(s, std::memory_order_release); }
    bool started() const { return m_started; }

    pthread_t m_Id;
    std::atomic<_thr_state> m_state;
    pthread_attr_t m_attr;
    CThread* m_p_thr;

private:
    bool m_started = false;
    bool m_joined = false;
};
