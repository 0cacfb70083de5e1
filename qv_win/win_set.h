// win_set: the settings hub. Its own widgets come with its code; the design
// browser reads its flag meanwhile.
//
// Threads: main-loop thread.
#pragma once

#include "qv_win/win.h"

class win_set : public win
{
public:
    static win_set* CreateSlef(void*) { return new win_set(); }

    // The design browser was opened from the hub: its back key returns here
    // and it offers no select for work. The main work page clears it.
    static bool g_set_udisk;
};
