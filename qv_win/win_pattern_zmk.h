// win_pattern_zmk: the lettering window. Until its own code exists it is
// the stand-in of win_stub.h with the flag the keyboards read: true while
// the window is shown.
//
// Threads: main-loop thread only.
#pragma once

#include "qv_win/win.h"

class win_pattern_zmk : public win
{
public:
    static win_pattern_zmk* CreateSlef(void*) { return new win_pattern_zmk(); }

    static bool g_zmk_status;
};
