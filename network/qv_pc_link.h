// The PC link server's home: the network data thread of whichever network
// is up. The network windows start it when their network comes up and stop
// it when it goes down; the thread binds the PC link port (retrying a
// while when the port is still held), serves every connection in its
// socket handler and, told to stop, closes every connection (each resets
// its state, so the network popup is released) and ends.
//
// The port is the one setting pc_link_port() (QV_PCLINK_PORT, 222 by
// default), used both to bind and to tell PC link connections from others;
// the address bound is pc_link_address() (QV_PCLINK_ADDR; every interface
// on the panel, the loopback interface off it).
//
// Threads: start and stop from one owner thread (the main loop); the body
// runs on the thread it starts. bound_port and listening from any thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "network/qv_net_session.h"
#include "uilt/CThread.h"

constexpr int PC_LINK_PORT = 222;
constexpr int PC_LINK_BACKLOG = 255;
constexpr unsigned PC_LINK_MAX_PCS = 8;  // connections served at once

int pc_link_port();
std::string pc_link_address();

struct pc_link_options {
    std::string owner = "win_set_user_wirednet";  // names the thread in its log lines
    std::string tag = "WiredNet";                 // names the network in the bind lines
    int bind_retries = 10;                        // after the first attempt
    unsigned bind_retry_ms = 500;
    int port = pc_link_port();  // 0: any free port (tests)
    std::string address = pc_link_address();
    unsigned silence_ms = NET_SILENCE_MS;  // an open listing or upload is cleared after this
    unsigned max_pcs = PC_LINK_MAX_PCS;
};

class pc_link_thread
{
public:
    pc_link_thread();
    ~pc_link_thread();  // stops the thread
    pc_link_thread(const pc_link_thread&) = delete;
    pc_link_thread& operator=(const pc_link_thread&) = delete;

    // Starts the data thread; false when it runs already or cannot start.
    bool start(const pc_link_options& o);
    // Asks the thread to exit and waits until it has: every connection is
    // closed when it returns. Nothing when none runs.
    void stop();
    bool running() const { return m_thr != nullptr; }
    CThread* thread() const { return m_thr; }

    // The port listened on; 0 while not listening.
    int bound_port() const { return m_port.load(); }
    bool listening() const { return m_port.load() != 0; }
    // True once the thread gave up binding.
    bool bind_failed() const { return m_bind_failed.load(); }

private:
    static void* thr_data_cb(void* arg);
    void body();
    // Waits up to ms for the exit request; true when it came.
    bool wait_exit(unsigned ms);
    bool exiting() const;

    pc_link_options m_opt;
    std::atomic<CThread*> m_thr_seen{nullptr};  // the body's view of m_thr
    CThread* m_thr = nullptr;
    int m_wake = -1;  // written by stop(), read by the body
    std::atomic<int> m_port{0};
    std::atomic<bool> m_bind_failed{false};
};
