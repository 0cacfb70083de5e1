/*
 * A first-in, first-out queue of heap-allocated records behind one mutex. The posting functions
 * wrap their target and append; qv_msg_hander takes the records off one at a time, delivers each
 * with the lock released, and frees it. Window targets are looked up in the application before
 * use, because a window may have been unloaded since the message was posted.
 */
#include "qv_zpp/qv_msg.h"

#include <pthread.h>

#include <deque>

#include "qv_zpp/qv_app.h"
#include "qv_zpp/win.h"
#include "uilt/log.h"

namespace
{

pthread_mutex_t lock_msg = PTHREAD_MUTEX_INITIALIZER;
std::deque<_msg*> s_queue;

// Holds lock_msg for the length of a scope. The mutex is not recursive, so code under a hold must
// not call another function that takes one.
class hold
{
public:
    hold() { pthread_mutex_lock(&lock_msg); }
    ~hold() { pthread_mutex_unlock(&lock_msg); }
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;
};

int post(_Target_Type type, _Target target, uint32_t param1, uint32_t param2, void* p_void)
{
    _msg* m = new _msg();
    m->type = type;
    m->target = target;
    m->param1 = param1;
    m->param2 = param2;
    // Only the pointer is stored and the queue never frees what it points to; the poster must keep
    // the object valid until delivery.
    m->p_void = p_void;
    hold h;
    s_queue.push_back(m);
    return 0;
}

_Target target_win(win* p_win)
{
    _Target t;
    t.p_win = p_win;
    return t;
}

_msg* take_front()
{
    hold h;
    if (s_queue.empty())
        return nullptr;
    _msg* m = s_queue.front();
    s_queue.pop_front();
    return m;
}

void deliver(const _msg& m)
{
    switch (m.type) {
    case to_win:
        if (app && app->get_win_inf(m.target.p_win))
            m.target.p_win->OnMsg(m.param1, m.param2, m.p_void);
        else
            log::d("qv_msg_hander() to_win p_win_inf=NULL,error");
        break;
    case to_app:
        if (app)
            app->OnMsg(m.param1, m.param2, m.p_void);
        break;
    case from_lv:
        if (app && app->get_win_inf(m.target.p_win))
            m.target.p_win->OnLvMsg(m.param1, m.param2, m.p_void);
        else
            log::d("qv_msg_hander() from_lv p_win_inf=NULL,error");
        break;
    default: break;
    }
}

}  // namespace

int qv_post_to_win(win* p_win, uint32_t param1, uint32_t param2, void* p_void)
{
    return post(to_win, target_win(p_win), param1, param2, p_void);
}

int qv_post_to_app(void* p_app, uint32_t param1, uint32_t param2, void* p_void)
{
    _Target t;
    t.p_app = p_app;
    return post(to_app, t, param1, param2, p_void);
}

int qv_post_from_lv(win* p_win, uint32_t param1, uint32_t param2, void* p_void)
{
    return post(from_lv, target_win(p_win), param1, param2, p_void);
}

int qv_post_to_obj(xobj* p_obj, uint32_t param1, uint32_t param2, void* p_void)
{
    _Target t;
    t.p_obj = p_obj;
    return post(to_obj, t, param1, param2, p_void);
}

int qv_peek_msg(_Target_Type type, uint32_t param1)
{
    hold h;
    int last = -1;
    // Matches at positions 0 and 3 give 3. The position is only a snapshot, since other threads
    // may change the queue once the lock is released.
    for (size_t i = 0; i < s_queue.size(); i++)
        if (s_queue[i]->type == type && s_queue[i]->param1 == param1)
            last = static_cast<int>(i);
    return last;
}

void qv_del_msg(_Target_Type type, uint32_t param1)
{
    // Matches are moved aside under the lock and freed after it, which keeps the time under the
    // lock short; the remaining messages keep their order.
    std::deque<_msg*> gone;
    {
        hold h;
        std::deque<_msg*> kept;
        for (_msg* m : s_queue)
            (m->type == type && m->param1 == param1 ? gone : kept).push_back(m);
        s_queue.swap(kept);
    }
    for (_msg* m : gone)
        delete m;
}

uint32_t qv_tol_msg(_Target_Type type, uint32_t param1)
{
    hold h;
    uint32_t n = 0;
    for (const _msg* m : s_queue)
        if (m->type == type && m->param1 == param1)
            n++;
    return n;
}

void qv_msg_hander()
{
    size_t n;
    {
        hold h;
        // The count is fixed at the start, so a handler that posts a new message each time cannot
        // keep this loop running forever.
        n = s_queue.size();
    }
    for (size_t i = 0; i < n; i++) {
        _msg* m = take_front();
        // A handler may itself delete messages or run a nested dispatch, so the queue can run dry
        // before the count is reached.
        if (!m)
            break;
        deliver(*m);
        delete m;
    }
}

void qv_msg_clear()
{
    std::deque<_msg*> gone;
    {
        hold h;
        gone.swap(s_queue);
    }
    for (_msg* m : gone)
        delete m;
}
