/*
 * Passes byte ranges of a file to a helper thread, which asks the kernel to start writing them
 * out. There is a single waiting slot, guarded by m_lock: hint fills or widens it and run empties
 * it. The slot owns its descriptor copy, which is closed by whoever takes, replaces or drops it.
 */
#include "network/qv_net_writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "uilt/log.h"

namespace
{

void start_write_out(int fd, off_t from, off_t end)
{
    sync_file_range(fd, from, end - from, SYNC_FILE_RANGE_WRITE);
}

}  // namespace

void net_writeback::hint(int fd, off_t from, off_t len)
{
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        log::d("net_writeback: no copy of descriptor %d: %s", fd, strerror(errno));
        return;
    }
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_thread.joinable()) {
        m_stop = false;
        try {
            m_thread = std::thread(&net_writeback::run, this);
        } catch (const std::system_error& e) {
            log::d("net_writeback: no helper thread (%s); written out here", e.what());
            start_write_out(copy, from, from + len);
            close(copy);
            return;
        }
    }
    off_t end = from + len;
    if (m_fd >= 0) {
        // The new copy serves both ranges, so both must be of one file. Waiting 0-4,096 and new
        // 8,192-12,288 become 0-12,288, gap included.
        close(m_fd);
        from = std::min(from, m_from);
        end = std::max(end, m_end);
    }
    m_fd = copy;
    m_from = from;
    m_end = end;
    m_wake.notify_one();
}

void net_writeback::finish()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_wake.notify_one();
    }
    // Joined with m_lock released, because run needs it to wake and see m_stop.
    m_thread.join();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void net_writeback::run()
{
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        m_wake.wait(g, [this] { return m_stop || m_fd >= 0; });
        if (m_stop)
            return;
        const int fd = m_fd;
        const off_t from = m_from, end = m_end;
        m_fd = -1;
        // Unlocked for the disk call, so hint need not wait for it.
        g.unlock();
        start_write_out(fd, from, end);
        close(fd);
        g.lock();
    }
}
