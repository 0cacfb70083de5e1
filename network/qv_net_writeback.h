// The write-out of an upload's temporary file to the disk, started on a
// thread of its own while the blocks arrive: starting it can wait for the
// disk (tens of milliseconds on a busy one), and the PC waits for every
// block's reply. A hint only: the sync at the end of the upload writes
// what is left and reports any failure.
//
// Threads: hint() and finish() on the network data thread (tests: the test
// thread); the write-out on the helper thread, which runs from the first
// hint to finish().
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class net_writeback
{
public:
    net_writeback() = default;
    ~net_writeback() { finish(); }
    net_writeback(const net_writeback&) = delete;
    net_writeback& operator=(const net_writeback&) = delete;

    // Starts writing out bytes [from, from + len) of the file open on fd,
    // on the helper thread (started if need be), through a copy of fd: the
    // caller may close fd at once. A range not yet taken by the helper is
    // widened to cover both.
    void hint(int fd, off_t from, off_t len);
    // Waits for the write-out under way, drops the one not yet taken and
    // ends the helper thread.
    void finish();

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    int m_fd = -1;  // the copy of the range waiting, or -1
    off_t m_from = 0, m_end = 0;
    bool m_stop = false;
};
