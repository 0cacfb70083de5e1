// The logger of the updater and the launcher: one time-stamped line per
// call on standard error, "SSS:mmm:uuu --> \t<message>\n" (seconds of the
// wall clock modulo 1000, milliseconds, microseconds within the
// millisecond). No file, no level, no program name.
//
// A printf-style message is cut at 2,047 characters in the updater and 199
// in the launcher; a std::string message is written whole.
//
// Threads: any; each line is written whole under s_lock_log.
#pragma once

#include <pthread.h>
#include <sys/time.h>

#include <string>
#include <type_traits>

namespace tool
{

class log
{
public:
    static void d(const std::string& str);
    // written as it stands: a percent sign in it is not a format
    static void d(const char* str);
    template <class A0, class... A>
    static void d(const char* format, A0 a0, A... args)
    {
        static_assert(std::is_trivially_copyable<A0>::value && (std::is_trivially_copyable<A>::value && ...),
                      "log::d takes printf arguments; pass std::string as .c_str()");
        dfmt(format, a0, args...);
    }

    // The line for a message at a time (what d writes).
    static std::string line_at(const timeval& tv, const std::string& msg);

    static pthread_mutex_t s_lock_log;

private:
    static void dfmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

// printf-style into a new string, at most 199 characters.
std::string tprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tool
