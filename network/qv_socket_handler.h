// The socket layer of the PC link server: a handler that waits on its
// sockets (an epoll set, level-triggered: a select loop that does not hand
// the kernel every descriptor again each wait) and calls their handlers on
// the calling thread, a
// listening socket that makes one connection object per accepted PC, and
// the TCP connection with its output queue.
//
// Sockets are non-blocking; nothing here ever waits on one socket, so a PC
// that stops reading or sending cannot hold the thread. Each socket has
// TCP keepalive of its own (1 s idle, 1 s between probes, 3 probes: a
// vanished PC is noticed within about 4 s); nothing system-wide is changed.
//
// Threads: one thread owns a handler and every socket in it; only the wake
// descriptor is written from other threads.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "uilt/log.h"

class qv_socket_handler;
class TcpSocket;

// Keepalive on the descriptor with the link's timing; 0, or -1 when a
// setting was refused.
int net_set_keepalive(int fd);
// A dotted IPv4 address; 0, or -1 when it is none.
int net_parse_address(const std::string& address, in_addr* out);
// The local port of a socket; 0 when unknown.
int net_local_port(int fd);

// One descriptor in a handler.
class qv_sock
{
public:
    qv_sock(qv_socket_handler& h, int fd);
    virtual ~qv_sock();  // closes the descriptor
    qv_sock(const qv_sock&) = delete;
    qv_sock& operator=(const qv_sock&) = delete;

    int GetSocket() const { return m_fd; }
    qv_socket_handler& Handler() { return m_handler; }
    int UniqueIdentifier() const { return m_uid; }
    // Closed and deleted by the handler at the end of its pass.
    void SetCloseAndDelete() { m_close = true; }
    bool CloseAndDelete() const { return m_close; }

    virtual bool is_connection() const { return false; }
    virtual short poll_events() const { return POLLIN; }
    virtual void OnRead() = 0;
    virtual void OnWrite() {}
    // Called just before the handler deletes the socket.
    virtual void OnDelete() {}

protected:
    qv_socket_handler& m_handler;
    int m_fd;

private:
    friend class qv_socket_handler;
    int m_uid;
    bool m_close = false;
    short m_waited_for = 0;  // the events the handler waits for on it
};

class qv_socket_handler
{
public:
    // wake_fd: an event descriptor another thread may write to end a wait
    // early (-1 for none); the handler only reads it.
    explicit qv_socket_handler(int wake_fd = -1);
    // Every socket is deleted, each told first (OnDelete).
    ~qv_socket_handler();
    qv_socket_handler(const qv_socket_handler&) = delete;
    qv_socket_handler& operator=(const qv_socket_handler&) = delete;

    // The handler owns s from now on.
    void Add(qv_sock* s);
    size_t GetCount() const { return m_socks.size(); }
    // The connections not closing.
    size_t connections() const;
    // The connection not closing that has heard nothing from its PC for the
    // longest time; null when there is none.
    TcpSocket* longest_idle() const;
    // With cap connections or more: lets the one idle longest go (logged)
    // for the PC at newcomer; false when there is none to let go.
    bool make_room(size_t cap, const sockaddr_in& newcomer);
    // Waits up to the time for a socket to be ready (or the wake descriptor),
    // serves what is ready, then deletes the sockets that asked to be. The
    // number of descriptors that were ready; -1 on a failed wait.
    int Select(long sec, long usec);

private:
    void sweep();
    // Waits for what each socket wants now.
    void update_interest();

    std::vector<qv_sock*> m_socks;
    int m_wake;
    int m_epoll;
};

// A TCP connection. Replies go out as they are sent (no coalescing delay):
// a PC waits for each before its next request.
class TcpSocket : public qv_sock
{
public:
    // Output waiting longer than this: the PC does not read; it is dropped.
    static constexpr size_t k_out_max = 256 * 1024;
    static constexpr size_t k_read_size = 4096;

    TcpSocket(qv_socket_handler& h, int fd, const sockaddr_in& remote);

    // Sends what the socket takes now and queues the rest; -1 when the
    // connection is closing or failed.
    int SendBuf(const uint8_t* data, size_t len, int flags);
    std::string GetRemoteAddress() const;
    int GetRemotePort() const;
    int GetSockPort() const { return m_local_port; }
    // When the PC last sent something (or connected).
    std::chrono::steady_clock::time_point last_input() const { return m_last_input; }

    bool is_connection() const override { return true; }
    short poll_events() const override;
    void OnRead() override;
    void OnWrite() override;

    virtual void OnAccept() {}
    virtual void OnRawData(const uint8_t* buf, size_t len) = 0;
    // The PC closed the connection.
    virtual void OnDisconnect() {}
    // The connection failed (reset, keepalive gave up, a send error).
    virtual void OnException() {}

private:
    sockaddr_in m_remote;
    int m_local_port;
    std::vector<uint8_t> m_out;
    std::chrono::steady_clock::time_point m_last_input;
};

// The listening socket: each accepted PC becomes a T (constructed with the
// handler, the descriptor and the PC's address). With the cap reached the
// connection that has been idle longest is let go for the new PC, so that
// PCs left connected and silent never shut the others out; only a cap of 0
// refuses a PC.
template <class T>
class ListenSocket : public qv_sock
{
public:
    ListenSocket(qv_socket_handler& h, size_t max_connections) : qv_sock(h, -1), m_max(max_connections) {}

    // Binds address:port (port 0: any free one) and listens; 0, or -1 with
    // nothing left open.
    int Bind(const std::string& address, int port, int depth)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (net_parse_address(address, &a.sin_addr) != 0)
            return -1;
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return -1;
        OnOptions(AF_INET, SOCK_STREAM, 0, m_fd);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(m_fd, depth) != 0) {
            close(m_fd);
            m_fd = -1;
            return -1;
        }
        return 0;
    }
    // The port bound (0 before).
    int GetPort() const { return m_fd < 0 ? 0 : net_local_port(m_fd); }

    // Address reuse, and keepalive on the listening socket itself.
    virtual void OnOptions(int, int, int, int s)
    {
        const int on = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        log::d("ListenSocket::OnOptions() --> setsockopt() ret=%d", net_set_keepalive(s));
    }

    void OnRead() override
    {
        for (;;) {
            sockaddr_in remote = {};
            socklen_t len = sizeof(remote);
            const int c =
                accept4(m_fd, reinterpret_cast<sockaddr*>(&remote), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (c < 0)
                return;
            if (m_handler.connections() >= m_max && !m_handler.make_room(m_max, remote)) {
                log::d("ListenSocket: %u PCs connected already; one more refused",
                       static_cast<unsigned>(m_max));
                close(c);
                continue;
            }
            T* s = new T(m_handler, c, remote);
            m_handler.Add(s);
            s->OnAccept();
        }
    }

private:
    size_t m_max;
};
