/*
 * Waits on a set of sockets with epoll and moves TCP bytes for them without blocking. One Select
 * call refreshes the events each socket wants, waits, calls OnRead and OnWrite on what is ready,
 * and ends in sweep. Closing takes two steps: code marks a socket with SetCloseAndDelete, and
 * sweep frees it later, so the pointers in the ready list stay valid through the pass. Output that
 * SendBuf cannot send stays in m_out, which makes poll_events ask for POLLOUT until OnWrite has
 * drained it.
 */
#include "network/qv_socket_handler.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace
{

constexpr int k_keep_idle_s = 1;
constexpr int k_keep_interval_s = 1;
constexpr int k_keep_probes = 3;

std::atomic<int> s_next_uid{1};

}  // namespace

int net_set_keepalive(int fd)
{
    const int on = 1;
    // Or-ing the results keeps any -1, so one refused option does not stop the later ones from
    // being tried.
    int rc = setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
    rc |= setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &k_keep_idle_s, sizeof(k_keep_idle_s));
    rc |= setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &k_keep_interval_s, sizeof(k_keep_interval_s));
    rc |= setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &k_keep_probes, sizeof(k_keep_probes));
    return rc == 0 ? 0 : -1;
}

int net_parse_address(const std::string& address, in_addr* out)
{
    return inet_pton(AF_INET, address.c_str(), out) == 1 ? 0 : -1;
}

int net_local_port(int fd)
{
    sockaddr_in a = {};
    socklen_t len = sizeof(a);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET)
        return 0;
    return ntohs(a.sin_port);
}

// ---- qv_sock --------------------------------------------------------------------

qv_sock::qv_sock(qv_socket_handler& h, int fd) : m_handler(h), m_fd(fd), m_uid(s_next_uid++) {}

qv_sock::~qv_sock()
{
    if (m_fd >= 0)
        close(m_fd);
}

// ---- the handler ------------------------------------------------------------------

namespace
{

uint32_t epoll_events_of(short poll_events)
{
    return ((poll_events & POLLIN) ? EPOLLIN : 0u) | ((poll_events & POLLOUT) ? EPOLLOUT : 0u);
}

}  // namespace

qv_socket_handler::qv_socket_handler(int wake_fd) : m_wake(wake_fd), m_epoll(epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0)
        log::d("qv_socket_handler: no epoll set: %s", strerror(errno));
    if (m_epoll >= 0 && m_wake >= 0) {
        epoll_event ev = {};
        ev.events = EPOLLIN;
        // The null pointer marks the wake descriptor; Select tells it from the sockets by that.
        ev.data.ptr = nullptr;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev) != 0)
            log::d("qv_socket_handler: wake descriptor not watched: %s", strerror(errno));
    }
}

qv_socket_handler::~qv_socket_handler()
{
    for (qv_sock* s : m_socks)
        s->SetCloseAndDelete();
    // Runs while m_epoll is still open, since it takes each descriptor out of the set.
    sweep();
    if (m_epoll >= 0)
        close(m_epoll);
}

void qv_socket_handler::Add(qv_sock* s)
{
    m_socks.push_back(s);
    s->m_waited_for = 0;
    // A socket with no descriptor yet is owned but not watched, and update_interest can only
    // modify watched ones, so a listening socket has to be bound before it is added.
    if (s->GetSocket() < 0 || m_epoll < 0)
        return;
    epoll_event ev = {};
    ev.events = epoll_events_of(s->poll_events());
    ev.data.ptr = s;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, s->GetSocket(), &ev) == 0)
        s->m_waited_for = s->poll_events();
    else
        log::d("qv_socket_handler: socket %d not watched: %s", s->GetSocket(), strerror(errno));
}

void qv_socket_handler::update_interest()
{
    for (qv_sock* s : m_socks) {
        const short want = s->poll_events();
        // m_waited_for spares a system call while nothing changed. It is updated only on success,
        // so a refused change is tried again on the next pass.
        if (s->GetSocket() < 0 || s->CloseAndDelete() || want == s->m_waited_for)
            continue;
        epoll_event ev = {};
        ev.events = epoll_events_of(want);
        ev.data.ptr = s;
        if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, s->GetSocket(), &ev) == 0)
            s->m_waited_for = want;
    }
}

size_t qv_socket_handler::connections() const
{
    return static_cast<size_t>(std::count_if(m_socks.begin(), m_socks.end(), [](const qv_sock* s) {
        // A connection let go by make_room stops counting at once, though it stays in m_socks
        // until sweep.
        return s->is_connection() && !s->CloseAndDelete();
    }));
}

TcpSocket* qv_socket_handler::longest_idle() const
{
    TcpSocket* idle = nullptr;
    for (qv_sock* s : m_socks) {
        if (!s->is_connection() || s->CloseAndDelete())
            continue;
        auto* c = static_cast<TcpSocket*>(s);
        if (!idle || c->last_input() < idle->last_input())
            idle = c;
    }
    return idle;
}

// cap is used for the log line alone: the caller has compared the count with it, and a call marks
// the idlest connection whatever the count.
bool qv_socket_handler::make_room(size_t cap, const sockaddr_in& newcomer)
{
    TcpSocket* idle = longest_idle();
    if (!idle)
        return false;
    const auto idle_for = std::chrono::steady_clock::now() - idle->last_input();
    char to[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &newcomer.sin_addr, to, sizeof(to));
    log::d("ListenSocket: %u PCs connected already; %s:%d, idle for %lld ms, let go for %s:%d",
           static_cast<unsigned>(cap), idle->GetRemoteAddress().c_str(), idle->GetRemotePort(),
           static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(idle_for).count()),
           to, ntohs(newcomer.sin_port));
    idle->SetCloseAndDelete();  // deleted at the end of this pass, its state reset
    return true;
}

int qv_socket_handler::Select(long sec, long usec)
{
    if (m_epoll < 0)
        return -1;
    update_interest();
    // At most 16 are served in a pass; level triggering reports the rest again at the next wait.
    epoll_event ready[16];
    // Microseconds round up, so 1500 gives 2 ms and 1 gives 1 ms; rounding down would turn a very
    // short wait into no wait.
    const int timeout_ms = static_cast<int>(sec * 1000 + (usec + 999) / 1000);
    const int n = epoll_wait(m_epoll, ready, 16, timeout_ms);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    for (int i = 0; i < n; i++) {
        qv_sock* s = static_cast<qv_sock*>(ready[i].data.ptr);
        const uint32_t ev = ready[i].events;
        if (!s) {
            uint64_t v;
            // Reading empties the event counter; left unread, it would end every later wait at
            // once.
            if (read(m_wake, &v, sizeof(v)) < 0 && errno != EAGAIN)
                log::d("qv_socket_handler: wake descriptor: %s", strerror(errno));
            continue;
        }
        if (s->CloseAndDelete())  // let go earlier in this pass
            continue;
        // A hang-up or error goes to OnRead too, because its recv call then returns the 0 or the
        // errno that closes the connection.
        if (ev & (EPOLLIN | EPOLLHUP | EPOLLERR))
            s->OnRead();
        if ((ev & EPOLLOUT) && !s->CloseAndDelete())
            s->OnWrite();
    }
    sweep();
    return n;
}

void qv_socket_handler::sweep()
{
    // The pointers are collected first because remove_if leaves the tail of the vector
    // unspecified.
    std::vector<qv_sock*> gone;
    for (qv_sock* s : m_socks)
        if (s->CloseAndDelete())
            gone.push_back(s);
    if (gone.empty())
        return;
    m_socks.erase(
        std::remove_if(m_socks.begin(), m_socks.end(), [](qv_sock* s) { return s->CloseAndDelete(); }),
        m_socks.end());
    for (qv_sock* s : gone) {
        // out of the set before its descriptor closes: a copy of the
        // descriptor elsewhere (a child not yet started) would keep it in
        if (s->GetSocket() >= 0 && m_epoll >= 0)
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, s->GetSocket(), nullptr);
        // Called here and not from the destructor, where a virtual call would no longer reach the
        // derived class.
        s->OnDelete();
        delete s;
    }
}

// ---- TCP ---------------------------------------------------------------------------

TcpSocket::TcpSocket(qv_socket_handler& h, int fd, const sockaddr_in& remote)
    : qv_sock(h, fd), m_remote(remote), m_local_port(net_local_port(fd)),
      m_last_input(std::chrono::steady_clock::now())
{
    const int on = 1;
    if (m_local_port != 0 && setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) != 0)
        log::d("TcpSocket: TCP_NODELAY refused: %s", strerror(errno));
}

int TcpSocket::SendBuf(const uint8_t* data, size_t len, int)
{
    if (CloseAndDelete() || m_fd < 0)
        return -1;
    size_t sent = 0;
    // Direct sending is allowed only with nothing queued, or new bytes would overtake older ones.
    // If 600 of 1000 bytes go out, 400 are queued and the result is still 1000.
    if (m_out.empty()) {
        const ssize_t n = send(m_fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            OnException();
            SetCloseAndDelete();
            return -1;
        }
        sent = n > 0 ? static_cast<size_t>(n) : 0;
    }
    m_out.insert(m_out.end(), data + sent, data + len);
    if (m_out.size() > k_out_max) {
        log::d("TcpSocket: %s does not read its replies; connection closed", GetRemoteAddress().c_str());
        OnException();
        SetCloseAndDelete();
        return -1;
    }
    return static_cast<int>(len);
}

std::string TcpSocket::GetRemoteAddress() const
{
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &m_remote.sin_addr, text, sizeof(text));
    return text;
}

int TcpSocket::GetRemotePort() const
{
    return ntohs(m_remote.sin_port);
}

short TcpSocket::poll_events() const
{
    return static_cast<short>(POLLIN | (m_out.empty() ? 0 : POLLOUT));
}

void TcpSocket::OnRead()
{
    uint8_t buf[k_read_size];
    // One read of up to k_read_size a pass: remaining bytes make the socket ready again, so a busy
    // PC does not hold up the others.
    const ssize_t n = recv(m_fd, buf, sizeof(buf), MSG_DONTWAIT);
    if (n > 0) {
        // Only input moves this time; replies sent to a PC do not keep it from being picked by
        // longest_idle.
        m_last_input = std::chrono::steady_clock::now();
        OnRawData(buf, static_cast<size_t>(n));
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n == 0)
        OnDisconnect();
    else
        OnException();
    SetCloseAndDelete();
}

void TcpSocket::OnWrite()
{
    if (m_out.empty())
        return;
    const ssize_t n = send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
        m_out.erase(m_out.begin(), m_out.begin() + n);
        return;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        OnException();
        SetCloseAndDelete();
    }
}
