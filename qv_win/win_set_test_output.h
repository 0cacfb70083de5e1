// win_set_test_output: the output tests. Each key fires one test of the
// board (hook, trim, push, lock line, lock) and stays disabled until the
// board has done it; while the machine is busy the keys are disabled and a
// test is refused. Reached through the
// test windows' tabs (handled by the input test window); it goes back to
// the settings hub.
//
// Threads: main-loop thread only.
#pragma once

#include "qv_zpp/win.h"

class qvbtn2;

class win_set_test_output : public win
{
public:
    static win_set_test_output* CreateSlef(void*) { return new win_set_test_output(); }

    void OnInit() override;
    void OnShow() override;
    void OnPaint() override;
    void OnClicked(xobj* btn, uint32_t param2) override;

    qvbtn2* btn_input = nullptr;  // the tabs are the input test window's
    qvbtn2* btn_output = nullptr;
    qvbtn2* btn_axis = nullptr;
    qvbtn2* btn_cut = nullptr;
    qvbtn2* btn_return = nullptr;
    qvbtn2* btn_test_hook = nullptr;
    qvbtn2* btn_test_trim = nullptr;
    qvbtn2* btn_test_lockline = nullptr;
    qvbtn2* btn_test_push = nullptr;
    qvbtn2* btn_test_lock = nullptr;
};
