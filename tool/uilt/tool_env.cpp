#include "tool/uilt/tool_env.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>

#include "platform/qv_root.h"

namespace tool
{

namespace
{

unsigned percent()
{
    static const unsigned s_percent = [] {
        const char* s = getenv("QV_TOOL_SLEEP_PERCENT");
        if (qv_on_panel() || !s || !*s)
            return 100u;
        return static_cast<unsigned>(strtoul(s, nullptr, 10));
    }();
    return s_percent;
}

}  // namespace

void pause_ms(unsigned ms)
{
    const unsigned long long us = static_cast<unsigned long long>(ms) * 1000u * percent() / 100u;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(us / 1000000u);
    ts.tv_nsec = static_cast<long>(us % 1000000u) * 1000;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace tool
