// win_main_emb_frame: the main window's hoop page: the hoop list and the hoop teaching (sub-page
// VIEW_EMB_FRAME). Until its own code exists it is the stand-in page of win_main_page_stub.h: its layout
// shows, and its back key returns to the work page.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win_main_page_stub.h"

class win_main_emb_frame : public win_main_page_stub
{
public:
    // Which view the page opens with (1: the hoop list), set by the work
    // page and the menu key.
    static uint8_t frame_view;
};
