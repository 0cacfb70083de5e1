// win_main_emb_colors: the main window's colours page: needles and colours of the design's segments (sub-page
// VIEW_EMB_COLORS). Until its own code exists it is the stand-in page of win_main_page_stub.h: its layout
// shows, and its back key returns to the work page.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win_main_page_stub.h"

class win_main_emb_colors : public win_main_page_stub
{
public:
    // Stops the page's background preview work while another page is
    // shown (nothing runs yet).
    void stop_initmem_timer_if_background_tab() {}
};
