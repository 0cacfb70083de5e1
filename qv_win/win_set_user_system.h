// win_set_user_system: the system window (system information, updates,
// parameter backup and reset). Its own widgets come with its code; the
// popups read its update flag meanwhile.
//
// Threads: main-loop thread.
#pragma once

#include "qv_win/win.h"

class win_set_user_system : public win
{
public:
    static win_set_user_system* CreateSlef(void*) { return new win_set_user_system(); }

    // A program update runs: the progress bar says so and a toast stays
    // until it is pressed.
    static bool update_start;
};
