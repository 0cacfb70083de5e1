/*
 * Formats messages and writes them to standard error. The printf-style calls go through dfmt into
 * a fixed buffer, then join the string overload in stamped, which holds s_lock_log while it takes
 * the time, writes the line and counts it with line_logged.
 */
#include "tool/uilt/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "tool/uilt/tool_env.h"

namespace tool
{

// Static initialisation makes the lock usable before main runs.
pthread_mutex_t log::s_lock_log = PTHREAD_MUTEX_INITIALIZER;

namespace
{

const size_t k_message = k_launcher ? 200 : 2048;
const size_t k_tprintf = 200;

// One write for the whole line, so that lines of the launcher and of the
// updater it runs never mix on the shared standard error.
void write_line(const std::string& line)
{
    size_t done = 0;
    while (done < line.size()) {
        ssize_t w = write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        // Any other failure drops the rest of the line, so a closed standard error cannot hang the
        // program.
        if (w <= 0)
            return;
        done += static_cast<size_t>(w);
    }
}

void stamped(const std::string& msg)
{
    pthread_mutex_lock(&log::s_lock_log);
    timeval tv;
    // Taken under the lock, so stamps follow the order of the lines.
    gettimeofday(&tv, nullptr);
    write_line(log::line_at(tv, msg));
    // Still under the lock, which is not recursive: line_logged must not log.
    line_logged();
    pthread_mutex_unlock(&log::s_lock_log);
}

}  // namespace

std::string log::line_at(const timeval& tv, const std::string& msg)
{
    char stamp[32];
    // 1700000123 s and 45678 us give "123:045:678".
    snprintf(stamp, sizeof(stamp), "%03d:%03d:%03d --> \t", static_cast<int>(tv.tv_sec % 1000),
             static_cast<int>(tv.tv_usec / 1000), static_cast<int>(tv.tv_usec % 1000));
    return stamp + msg + "\n";
}

void log::d(const std::string& str)
{
    stamped(str);
}

void log::d(const char* str)
{
    dfmt("%s", str ? str : "");
}

void log::dfmt(const char* format, ...)
{
    char buf[k_message] = {0};
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    stamped(buf);
}

std::string tprintf(const char* format, ...)
{
    char buf[k_tprintf] = {0};
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    return buf;
}

}  // namespace tool
