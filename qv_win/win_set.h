// win_set: the settings hub. For now its parameter key, which opens the
// embroidery parameter window while the machine is not busy, and the flag
// the design browser reads; the hub's other keys come with its own code.
//
// Threads: main-loop thread.
#pragma once

#include "qv_win/win.h"

class qvbtn2;

class win_set : public win
{
public:
    static win_set* CreateSlef(void*) { return new win_set(); }

    void OnInit() override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    qvbtn2* btn_enter_param = nullptr;

    // The design browser was opened from the hub: its back key returns here
    // and it offers no select for work. The main work page clears it.
    static bool g_set_udisk;
};
