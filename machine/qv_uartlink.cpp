/*
 * Owns the board's serial port and the thread that serves it. The thread repeats link_tick() with
 * a 10 ms sleep until uart_deinit() raises thr_snd_exit; the thread lowers that flag as its last
 * step, and only then are the thread object and the port deleted.
 */
#include "machine/qv_uartlink.h"

#include <sys/select.h>
#include <unistd.h>

#include <atomic>

#include "machine/qv_beep.h"
#include "machine/qv_oprationcmd.h"
#include "uilt/CThread.h"
#include "uilt/CUart.h"
#include "uilt/log.h"

namespace
{

const unsigned k_tick_us = 10000;
const unsigned k_read_settle_us = 2000;

CUart* s_uart = nullptr;
CThread* thr_snd = nullptr;
std::atomic<bool> thr_snd_exit{false};
std::atomic<bool> s_running{false};
std::atomic<uint32_t> s_ticks{0};
uint8_t s_read_buf[8192];

bool input_ready(int fd, unsigned wait_us)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv;
    tv.tv_sec = wait_us / 1000000;
    tv.tv_usec = wait_us % 1000000;
    return select(fd + 1, &set, nullptr, nullptr, &tv) > 0 && FD_ISSET(fd, &set);
}

}  // namespace

bool uart_open()
{
    if (s_uart)
        return true;
    bool ok = false;
    CUart* u = new CUart("/dev/ttyO1", uart_link_termios(), ok);
    if (!ok) {
        delete u;
        return false;
    }
    s_uart = u;
    return true;
}

void uart_init()
{
    if (!uart_open())
        return;
    if (thr_snd)
        return;
    s_running = true;  // a command sent at once already sees a link thread
    thr_snd = new CThread(thr_snd_cb, nullptr);
    if (!thr_snd->started())
        s_running = false;
}

void uart_deinit()
{
    if (thr_snd) {
        if (thr_snd->started()) {
            thr_snd_exit = true;
            // Waits for the thread to clear the flag itself. A thread that never started could not
            // do so, hence the started() test.
            while (thr_snd_exit)
                usleep(100);
            usleep(1000);
            thr_snd->exit();
        }
        delete thr_snd;
        thr_snd = nullptr;
    }
    delete s_uart;
    s_uart = nullptr;
}

int uart_link_fd()
{
    return s_uart ? s_uart->m_fd : -1;
}

bool link_thread_running()
{
    return s_running.load();
}

uint32_t link_tick_count()
{
    return s_ticks.load();
}

int link_tick(unsigned wait_us)
{
    int fd = uart_link_fd();
    if (fd >= 0 && input_ready(fd, wait_us)) {
        // Lets more of a burst arrive before the read: at 92,160 bytes per second, 2 ms bring
        // about 184 bytes.
        link_sleep_us(k_read_settle_us);
        ssize_t n = read(fd, s_read_buf, sizeof(s_read_buf));
        if (n > 0)
            RectUartToRXbuf(s_read_buf, static_cast<int>(n));
    }
    Beep_Handle();
    {
        // Held for parsing and scheduling only; it is released before the line is written.
        std::lock_guard<std::mutex> lk(g_lock_link);
        RectCmdThread();
        SendCmdThread();
    }
    int written = SendTXbufToUart(fd);
    s_ticks++;
    return written;
}

void* thr_snd_cb(void*)
{
    log::d("thr_snd_cb() start---------> ");
    while (!thr_snd_exit) {
        link_tick();
        usleep(k_tick_us);
    }
    // Cleared before thr_snd_exit, so link_thread_running() is already false when uart_deinit()
    // stops waiting.
    s_running = false;
    thr_snd_exit = false;
    return nullptr;
}
