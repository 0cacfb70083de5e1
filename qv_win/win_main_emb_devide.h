// win_main_emb_devide: the main window's split page: a large design cut into parts (sub-page
// VIEW_EMB_DEVIDE). Until its own code exists it is the stand-in page of win_main_page_stub.h: its layout
// shows, and its back key returns to the work page.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win_main_page_stub.h"

class win_main_emb_devide : public win_main_page_stub
{
};
