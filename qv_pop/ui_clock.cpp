/*
 * Reads milliseconds from an installed clock function, or from ms() while none is set.
 */
#include "qv_pop/ui_clock.h"

namespace
{

unsigned (*s_clock)() = nullptr;

}  // namespace

unsigned ui_ms()
{
    return s_clock ? s_clock() : ms();
}

void ui_set_clock(unsigned (*clock)())
{
    s_clock = clock;
}
