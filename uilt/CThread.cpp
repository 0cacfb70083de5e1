#include "uilt/CThread.h"

#include <cstring>

#include "uilt/log.h"

CThread::CThread(body_fn body, void* arg) : m_Id(), m_state(state_do), m_p_thr(nullptr)
{
    pthread_attr_init(&m_attr);
    if (pthread_attr_setinheritsched(&m_attr, PTHREAD_EXPLICIT_SCHED) != 0)
        log::d("myAttr1 set_inheritsched fail\n");
    set_state(state_do);
    int err = pthread_create(&m_Id, &m_attr, body, arg);
    if (err != 0) {
        // no thread: report it as finished so that owners do not wait for it
        log::d("CThread: pthread_create failed: %s", strerror(err));
        set_state(state_exit_ok);
    } else {
        m_started = true;
    }
    m_p_thr = this;
}

void CThread::exit()
{
    if (!m_started || m_joined)
        return;
    pthread_join(m_Id, nullptr);
    m_joined = true;
}
