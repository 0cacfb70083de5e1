// win_pattern_udisk: the design browser. Until its own code exists it is
// the stand-in of win_stub.h (its layout shows, its buttons do nothing)
// with the class-wide flags other windows read: the view it shows next and
// the mark it sets before it opens a keyboard to name a new folder; it
// comes to the screen on its two view messages.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win.h"

// Views of the browser named by other windows.
enum : uint8_t {
    WIN_PATTERN_USB_PNG = 2,  // pictures on the U-disk (hoop pictures)
    WIN_PATTERN_FLASH = 5,    // internal design memory
    WIN_PATTERN_ZMK = 6,      // lettering
};

// Messages the browser takes from other windows.
enum : uint32_t {
    MSG_PATTERN_SHOW_FLASH = 595,  // show the internal-memory view
    MSG_PATTERN_SHOW_UDISK = 596,  // show the U-disk view
};

class win_pattern_udisk : public win
{
public:
    static win_pattern_udisk* CreateSlef(void*) { return new win_pattern_udisk(); }
    // 595 and 596 bring the browser to the screen.
    void OnMsg(uint32_t param1, uint32_t param2, void* p) override;

    static uint8_t win_pattern_view;
    static bool b_add_floder;
};
