// The stand-in for a sub-page of the main window whose own code comes
// later: it binds its back key ("btn_back" inside its container) and a
// click on it asks for the work page; everything else is the base's.
//
// Threads: main-loop thread only.
#pragma once

#include "qv_win/win_main_base.h"

class win_main_page_stub : public win_main_base
{
public:
    void OnInit(win* p_win, xsub* p_ui) override;
    void OnClicked(win* p_win, xobj* btn, uint32_t param2) override;

private:
    xobj* m_back = nullptr;
};
