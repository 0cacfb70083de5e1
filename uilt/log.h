// The program's logger: one file "/opt/<device code>.log" (under the path
// root), lines "YYYY-MM-DD HH:MM:SS,mmm msg", 2 MiB limit (the file is
// emptied and writing goes on), flushed every 100 lines and every second,
// a crash handler with backtrace, and the kernel-log mirror.
//
// Threads: any thread may log at any time. log::init and
// log::setConsoleOutput are called from the main thread only.
#pragma once

#include <string>
#include <type_traits>

class log
{
public:
    static void init();

    static void d(const char* text);
    static void d(const std::string& text);
    // printf-style, at most 4,999 characters
    template <class A0, class... A>
    static void d(const char* format, A0 a0, A... args)
    {
        static_assert(std::is_trivially_copyable<A0>::value && (std::is_trivially_copyable<A>::value && ...),
                      "log::d takes printf arguments; pass std::string as .c_str()");
        dfmt(format, a0, args...);
    }
    // tag followed by " %02x" for every byte; nothing when buf is null or n < 1
    static void dx(const char* tag, const unsigned char* buf, int n);

    static void setConsoleOutput(bool on);
    static bool getConsoleOutputState();
    static bool exportTo(const char* target_dir);

    // Lines at other severities: the logger's own failures and mirrored kernel
    // messages. The line format carries no severity.
    enum class level { info, error, warning, fatal, debug };
    static void write(level lv, const std::string& text);

    // Flushes every logger now.
    static void flush();
    // The configured file name of the default logger (empty before init).
    static std::string file_name();

    // Sees every line with its severity as it is dispatched (tests, null to stop).
    typedef void (*observer_fn)(level lv, const std::string& text);
    static void set_observer(observer_fn fn);

    // Hands the text of every line to fn instead of the log file and the
    // console: a program with a logger of its own that uses this layer (the
    // updater). Null gives the lines back.
    typedef void (*sink_fn)(const std::string& text);
    static void set_sink(sink_fn fn);

private:
    static void dfmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

// Millisecond clock for short intervals: (seconds % 1000) * 1000 + ms of
// a clock that setting the time of day does not move. Wraps every 1,000 s:
// take every elapsed time from it with ms_elapsed.
unsigned ms();
// The same clock for a given time.
unsigned ms_at(long sec, long usec);
// Milliseconds from the stamp since to the stamp now (both of ms()), across
// the wrap: a later stamp is always 0 to 999,999 ms after an earlier one.
constexpr unsigned MS_WRAP = 1000000u;
inline unsigned ms_elapsed_at(unsigned now, unsigned since)
{
    return (now % MS_WRAP + MS_WRAP - since % MS_WRAP) % MS_WRAP;
}
// Milliseconds since the stamp since.
inline unsigned ms_elapsed(unsigned since)
{
    return ms_elapsed_at(ms(), since);
}

extern bool g_is_console_enabled;
