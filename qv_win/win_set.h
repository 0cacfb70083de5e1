// win_set: the settings hub. For now only its parameter key: it opens the
// embroidery parameter window while the machine is not busy; the hub's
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
};
