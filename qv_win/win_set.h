// win_set: the settings hub. For now only its parameter keys: they open the
// embroidery parameter window and, behind the engineer access code (asked
// until it is once accepted in a run), the engineer window, while the
// machine is not busy; and the flag the design browser reads. The hub's
// other keys come with its own code.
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
    qvbtn2* btn_enter_engineer = nullptr;
    bool m_engineer_code_ok = false;  // the access code was accepted in this run

    // The design browser was opened from the hub: its back key returns here
    // and it offers no select for work. The main work page clears it.
    static bool g_set_udisk;

private:
    void open_engineer();
};
