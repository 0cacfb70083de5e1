/*
 * Runs the PC link's listening socket on a data thread of its own. start makes the wake descriptor
 * and the thread; body binds the port, then alternates between socket events and dropping silent
 * sessions until stop sets the exit state. stop also writes to the wake descriptor, which cuts
 * short the waits between bind attempts and while idle. The data thread finds its own CThread
 * through m_thr_seen, not m_thr.
 */
#include "network/qv_pc_link.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "network/qv_net_session.h"
#include "network/qv_socket_handler.h"
#include "network/qv_socket_server.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

constexpr int k_port_new = 223;
constexpr int k_port_json = 224;
constexpr long k_select_us = 50000;
constexpr unsigned k_idle_ms = 5;

typedef ListenSocket<qv_socket_server> pc_listen_socket;

}  // namespace

int pc_link_port()
{
    const char* s = getenv("QV_PCLINK_PORT");
    if (!s || !*s)
        return PC_LINK_PORT;
    char* end = nullptr;
    const long v = strtol(s, &end, 10);
    // Trailing characters are refused, so "223x" gives the default. 0 passes, and body then
    // publishes the port the listener reports.
    if (*end || v < 0 || v > 65535) {
        log::d("PC link: QV_PCLINK_PORT=%s is no port; %d is used", s, PC_LINK_PORT);
        return PC_LINK_PORT;
    }
    return static_cast<int>(v);
}

std::string pc_link_address()
{
    const char* s = getenv("QV_PCLINK_ADDR");
    in_addr a;
    if (s && *s && net_parse_address(s, &a) == 0)
        return s;
    // Off the panel the default is loopback, which only programs on the same host can reach.
    return qv_on_panel() ? "0.0.0.0" : "127.0.0.1";
}

pc_link_thread::pc_link_thread() = default;

pc_link_thread::~pc_link_thread()
{
    stop();
}

bool pc_link_thread::start(const pc_link_options& o)
{
    if (m_thr)
        return false;
    m_opt = o;
    m_port = 0;
    m_bind_failed = false;
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0)
        return false;
    CThread* t = new CThread(thr_data_cb, this);
    if (!t->started()) {
        delete t;
        close(m_wake);
        m_wake = -1;
        return false;
    }
    m_thr = t;
    m_thr_seen.store(t);
    return true;
}

void pc_link_thread::stop()
{
    if (!m_thr)
        return;
    // The state is set before the wake: a thread woken first could find nothing changed and go
    // back to waiting.
    m_thr->set_state(state_exit);
    const uint64_t one = 1;
    if (write(m_wake, &one, sizeof(one)) < 0)
        log::d("PC link: cannot wake the data thread");
    m_thr->exit();
    delete m_thr;
    m_thr = nullptr;
    m_thr_seen = nullptr;
    // Closed only once the thread has ended, since its waits poll this descriptor.
    close(m_wake);
    m_wake = -1;
    m_port = 0;
}

void* pc_link_thread::thr_data_cb(void* arg)
{
    static_cast<pc_link_thread*>(arg)->body();
    return nullptr;
}

bool pc_link_thread::exiting() const
{
    const CThread* t = m_thr_seen.load();
    return !t || t->get_state() == state_exit;
}

bool pc_link_thread::wait_exit(unsigned ms_to_wait)
{
    // The count is not read here, so a wake that came before the poll still ends it at once.
    pollfd p{m_wake, POLLIN, 0};
    poll(&p, 1, static_cast<int>(ms_to_wait));
    return exiting();
}

namespace
{

// The bind, and its retries while the port is still held.
bool bind_port(pc_listen_socket& ls, const pc_link_options& o, const std::function<bool(unsigned)>& wait_exit)
{
    const char* tag = o.tag.c_str();
    for (int attempt = 0;; attempt++) {
        if (ls.Bind(o.address, o.port, PC_LINK_BACKLOG) == 0)
            return true;
        // The first attempt is not a retry: with bind_retries at 3, the port is tried four times
        // with three waits between.
        if (attempt >= o.bind_retries) {
            log::d("%s: Bind port fatal error!", tag);
            return false;
        }
        log::d("%s: Bind port failed! Retrying %d/%d in %ums...", tag, attempt + 1, o.bind_retries,
               o.bind_retry_ms);
        if (wait_exit(o.bind_retry_ms)) {
            log::d("%s: Thread exiting while waiting to bind port.", tag);
            return false;
        }
    }
}

void expire_silent(unsigned silence_ms)
{
    const unsigned now = ms();
    for (net_session* s : net_sessions())
        net_session_expire(*s, now, silence_ms);
}

}  // namespace

void pc_link_thread::body()
{
    CThread* t;
    // The new thread can get here before start has stored its pointer, so it yields until the
    // pointer shows up.
    while (!(t = m_thr_seen.load()))
        sched_yield();
    log::d("%s::thr_data_cb start ...", m_opt.owner.c_str());
    std::vector<c_mac_inf*> records;  // outlives the handler, whose sockets remove theirs
    qv_socket* q = qv_socket::inst();
    q->init(&records, nullptr, nullptr, nullptr, nullptr);
    q->receive_start(NET_DESIGN_FOLDER, this, nullptr, m_opt.port, k_port_new, k_port_json);
    {
        qv_socket_handler h(m_wake);
        pc_listen_socket* ls = new pc_listen_socket(h, m_opt.max_pcs);
        if (bind_port(*ls, m_opt, [this](unsigned w) { return wait_exit(w); }) && !exiting()) {
            q->m_port_old = ls->GetPort();
            h.Add(ls);
            log::d("%s: Bind port success, listening...", m_opt.tag.c_str());
            log::d("PC link: listening on %s:%d", m_opt.address.c_str(), q->m_port_old);
            m_port = q->m_port_old;
        } else {
            // The listener was not added to the handler on this path, so it is deleted here.
            delete ls;
            m_bind_failed = true;
        }
        while (t->get_state() != state_exit) {
            // After a failed bind the handler is empty; the thread then idles in 5 ms waits until
            // stop, rather than ending by itself.
            if (t->get_state() == state_pause || h.GetCount() == 0) {
                wait_exit(k_idle_ms);
                continue;
            }
            // Waits at most 50 ms, so silent sessions are looked for even when no PC sends
            // anything.
            h.Select(0, k_select_us);
            expire_silent(m_opt.silence_ms);
        }
        log::d("%s::thr_data_cb exit", m_opt.owner.c_str());
        m_port = 0;
    }
    // The handler is gone by now, so what is still listed has no socket left to remove it.
    for (c_mac_inf* r : records)
        delete r;
    q->init(nullptr, nullptr, nullptr, nullptr, nullptr);
    // Set last, when the records are freed and qv_socket no longer points at the local list.
    t->set_state(state_exit_ok);
}
