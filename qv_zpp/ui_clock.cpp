/*
 * Reads time through two replaceable function pointers, tested at each call; null selects ms() or
 * the system's time().
 */
#include "qv_zpp/ui_clock.h"

namespace
{

unsigned (*s_clock)() = nullptr;
time_t (*s_utc_clock)() = nullptr;

}  // namespace

unsigned ui_ms()
{
    return s_clock ? s_clock() : ms();
}

void ui_set_clock(unsigned (*clock)())
{
    s_clock = clock;
}

time_t ui_utc_now()
{
    return s_utc_clock ? s_utc_clock() : time(nullptr);
}

void ui_set_utc_clock(time_t (*clock)())
{
    s_utc_clock = clock;
}
