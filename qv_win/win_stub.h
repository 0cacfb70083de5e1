// Stand-in window classes for the windows whose own code comes later: each
// is registered under its class name, so that every entry of the window
// list loads, and does what the base does: its layout is built, shown and
// painted, and its buttons' events arrive as messages that it ignores.
//
// Threads: main-loop thread.
#pragma once

#include "qv_win/win.h"

#define QV_STUB_WIN(name)                                                                                    \
    class name : public win                                                                                  \
    {                                                                                                        \
    public:                                                                                                  \
        static name* CreateSlef(void*) { return new name(); }                                                \
    };                                                                                                       \
    QV_REGISTER_WIN(name)
