// Top overlays: windows on the top layer, shown over the current window by
// qv_app::show_top, which runs a reduced main loop until the overlay asks
// to close (top::b_exit_top) and returns its result.
//
// Threads: main-loop thread.
#pragma once

#include "qv_zpp/e_top_type.h"
#include "qv_zpp/win.h"

class top : public win
{
public:
    static top* CreateSlef(void* parent);

    // Clears the close request and the result.
    void OnShow() override;
    // p 1 closes with yes, p 2 with no (the root hidden, the screen pushed
    // out); anything else does nothing.
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    bool b_ret = false;
    static bool b_exit_top;
};
