// The clock of the user interface's time stamps: the toast's second, the
// busy animation's pace, the emergency-stop countdown, the access-code echo
// and the bounds of the waits on the main thread. It is the millisecond
// clock of uilt/log.h (wrapping, so every interval goes through ui_elapsed);
// tests put a clock of their own in its place. Beside it the wall time of
// the title bar's clock.
//
// Threads: main-loop thread (the clock is set before the main loop runs).
#pragma once

#include <ctime>

#include "uilt/log.h"

unsigned ui_ms();
// Milliseconds since a stamp of ui_ms().
inline unsigned ui_elapsed(unsigned since)
{
    return ms_elapsed_at(ui_ms(), since);
}
// The clock to use instead of ms() (null: ms() again).
void ui_set_clock(unsigned (*clock)());

// The wall time the title bar's clock shows (seconds since 1970, UTC);
// tests put a time of their own in its place (null: the system's again).
time_t ui_utc_now();
void ui_set_utc_clock(time_t (*clock)());
