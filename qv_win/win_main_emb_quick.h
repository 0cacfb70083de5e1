// win_main_emb_quick: the main window's quick-move page: the frame floats along the design (sub-page
// VIEW_EMB_QUICK). Until its own code exists it is the stand-in page of win_main_page_stub.h: its layout
// shows, and its back key returns to the work page.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win_main_page_stub.h"

class win_main_emb_quick : public win_main_page_stub
{
};
