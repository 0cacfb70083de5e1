// Stand-in window classes for the windows whose own code comes later: each
// is registered under its class name, so that every entry of the window
// list loads, and does what the base does: its layout is built, shown and
// painted, and its buttons' events arrive as messages that it ignores.
// They share the base win_stub, by which a window that opens others by name
// tells a stand-in from a window that is built.
//
// Threads: main-loop thread.
#pragma once

#include "qv_win/win.h"

class win_stub : public win
{
};

// True when the window loaded under that class name is a stand-in.
inline bool is_stub_win(const win* w)
{
    return dynamic_cast<const win_stub*>(w) != nullptr;
}

#define QV_STUB_WIN(name)                                                                                    \
    class name : public win_stub                                                                             \
    {                                                                                                        \
    public:                                                                                                  \
        static name* CreateSlef(void*) { return new name(); }                                                \
    };                                                                                                       \
    QV_REGISTER_WIN(name)
