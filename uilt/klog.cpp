/*
 * Copies kernel messages into the program's log from one detached thread. The first read is framed
 * by marker lines, then the thread polls with a pause between reads. Buffers are split into lines,
 * filtered, stripped of their priority prefix and written at the mapped severity. g_klog_running
 * ties it together: the start sets it, the thread clears it on leaving, and the log's exit hook
 * waits for that.
 */
#include "uilt/klog.h"

#include <pthread.h>
#include <sys/klog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qv_root.h"
#include "uilt/log_threads.h"

std::atomic<int> g_klog_running{0};
const char* g_klog_filter_keywords[] = {"RTL871X", nullptr};

namespace
{

const int k_read_max = 65536;
const int k_pause_ms = 200;
const int k_syslog_action_read = 2;

int kernel_read(char* buf, int n)
{
    return klogctl(k_syslog_action_read, buf, n);
}

int nothing_read(char*, int)
{
    return 0;
}

std::atomic<klog_read_fn> s_reader{nullptr};
// Chosen once when the mirror starts: a later change of the path root (a
// test that clears it for a moment) never turns the kernel's read on.
std::atomic<klog_read_fn> s_default_reader{nothing_read};

bool filtered(const char* line)
{
    for (const char** k = g_klog_filter_keywords; *k; k++)
        if (strstr(line, *k))
            return true;
    return false;
}

void* klog_thread(void*)
{
    // Static, so that 64 KiB do not sit on the thread's stack; the running flag keeps a second
    // mirror thread from sharing it.
    static char buf[k_read_max + 1];
    int n = klog_get_reader()(buf, k_read_max);
    if (n > 0) {
        log::d("[KLogReader] --- Boot kernel log start (" + std::to_string(n) + " bytes) ---");
        klog_output_buffer(buf, n);
        log::d("[KLogReader] --- Boot kernel log end ---");
    }
    log::d("[KLogReader] thread started");
    while (g_klog_running && !log_threads_stopping()) {
        n = klog_get_reader()(buf, k_read_max);
        if (n > 0)
            klog_output_buffer(buf, n);
        log_threads_pause(k_pause_ms);
    }
    g_klog_running = 0;
    return nullptr;
}

}  // namespace

void klog_set_reader(klog_read_fn reader)
{
    s_reader.store(reader);
}

klog_read_fn klog_get_reader()
{
    klog_read_fn r = s_reader.load();
    // A reader that was set wins; setting null brings the default back.
    return r ? r : s_default_reader.load();
}

log::level klog_map_level(int prio)
{
    switch (prio) {
    case 0:
    case 1: return log::level::fatal;
    case 2:
    case 3: return log::level::error;
    case 4: return log::level::warning;
    case 7: return log::level::debug;
    default: return log::level::info;
    }
}

void klog_output_line(const char* line)
{
    if (!line || !*line || filtered(line))
        return;
    int prio = 6;
    const char* msg = line;
    const char* close = strchr(line, '>');
    if (line[0] == '<' && close) {
        // The number holds the facility above the lowest three bits: "<30>" is 3 * 8 + 6, so the
        // priority is 6. A line without the prefix keeps 6, which is info.
        prio = static_cast<int>(strtol(line + 1, nullptr, 10)) & 7;
        msg = close + 1;
    }
    log::write(klog_map_level(prio), std::string("[KERN] ") + msg);
}

void klog_output_buffer(const char* buf, int n)
{
    int start = 0;
    // Runs to n inclusive so that a last line without a newline is written too; i == n is tested
    // first, so buf[n] is not read. Empty lines are dropped.
    for (int i = 0; i <= n; i++) {
        if (i == n || buf[i] == '\n') {
            if (i > start) {
                std::string piece(buf + start, buf + i);
                klog_output_line(piece.c_str());
            }
            start = i + 1;
        }
    }
}

void klog_reader_start(int)
{
    if (g_klog_running)
        return;
    // Set before the thread exists, since its loop ends as soon as it finds the flag clear. The
    // default reader is likewise stored first, because the thread reads at once.
    g_klog_running = 1;
    s_default_reader.store(qv_on_panel() ? kernel_read : nothing_read);
    pthread_t thr;
    int err = pthread_create(&thr, nullptr, klog_thread, nullptr);
    if (err != 0) {
        log::write(log::level::error, std::string("[KLogReader] pthread_create failed: ") + strerror(err));
        g_klog_running = 0;
        return;
    }
    pthread_detach(thr);
    log::d("[KLogReader] Started (klogctl mode).");
}
