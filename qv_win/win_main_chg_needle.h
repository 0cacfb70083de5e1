// win_main_chg_needle: the main window's needle-change page: one key per needle and the current needle's
// marker (sub-page VIEW_CHG_NEEDLE). Until its own code exists it is the stand-in page of
// win_main_page_stub.h: its layout shows, and its back key returns to the work page.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win_main_page_stub.h"

class win_main_chg_needle : public win_main_page_stub
{
};
