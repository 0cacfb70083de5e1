/*
 * Lets environment variables shorten pauses, set a flash size and kill the program after a chosen
 * log line; on the panel they have no effect. The logger calls line_logged after each line, which
 * arms the cut when the count is reached.
 */
#include "tool/uilt/tool_env.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/qv_root.h"

namespace tool
{

namespace
{

unsigned percent()
{
    // Read once, at the first pause; text that is no number gives 0, so pauses vanish.
    static const unsigned s_percent = [] {
        const char* s = getenv("QV_TOOL_SLEEP_PERCENT");
        if (qv_on_panel() || !s || !*s)
            return 100u;
        return static_cast<unsigned>(strtoul(s, nullptr, 10));
    }();
    return s_percent;
}

long env_number(const char* name, long fallback)
{
    const char* s = getenv(name);
    if (qv_on_panel() || !s || !*s)
        return fallback;
    return strtol(s, nullptr, 10);
}

// The whole group when the program leads one, as a power cut would.
void cut_now(int)
{
    // Signal 0 as target means the own group, this process included; otherwise only this process
    // dies.
    if (getpgrp() == getpid())
        kill(0, SIGKILL);
    raise(SIGKILL);
}

void arm_cut(long delay_us)
{
    if (delay_us <= 0)
        cut_now(0);
    struct sigaction sa {
    };
    sa.sa_handler = cut_now;
    // Installed before the timer starts, as the signal's default action would end this process
    // alone.
    sigaction(SIGRTMIN, &sa, nullptr);
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGRTMIN;
    timer_t timer;
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0)
        cut_now(0);
    itimerspec when{};
    when.it_value.tv_sec = delay_us / 1000000;
    // 1,500,000 us become 1 s and 500,000,000 ns; the zero interval makes it fire once.
    when.it_value.tv_nsec = (delay_us % 1000000) * 1000;
    timer_settime(timer, 0, &when, nullptr);
}

}  // namespace

void line_logged()
{
    struct cut_point {
        long after_line, delay_us;
    };
    // read once and taken out of the environment: the programs started
    // by this one die with it, they do not count lines of their own
    static const cut_point s_cut = [] {
        cut_point c{env_number("QV_TOOL_CUT_AFTER_LINE", 0), env_number("QV_TOOL_CUT_DELAY_US", 0)};
        unsetenv("QV_TOOL_CUT_AFTER_LINE");
        unsetenv("QV_TOOL_CUT_DELAY_US");
        return c;
    }();
    static std::atomic<long> s_lines{0};
    // Equality arms the cut once, however many lines follow.
    if (s_cut.after_line > 0 && ++s_lines == s_cut.after_line)
        arm_cut(s_cut.delay_us);
}

bool flash_kb_override(unsigned long long* kb)
{
    const char* s = getenv("QV_TOOL_FLASH_KB");
    if (qv_on_panel() || !s || !*s)
        return false;
    *kb = strtoull(s, nullptr, 10);
    return true;
}

void pause_ms(unsigned ms)
{
    // 200 ms at 50 percent are 100,000 us.
    const unsigned long long us = static_cast<unsigned long long>(ms) * 1000u * percent() / 100u;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(us / 1000000u);
    ts.tv_nsec = static_cast<long>(us % 1000000u) * 1000;
    // An interrupted sleep leaves the remaining time in ts, so the loop continues instead of
    // starting over.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace tool
