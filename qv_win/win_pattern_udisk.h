// win_pattern_udisk: the design browser. Until its own code exists it is
// the stand-in of win_stub.h (its layout shows, its buttons do nothing)
// with the class-wide flags other windows read: the view it shows next and
// the mark it sets before it opens a keyboard to name a new folder.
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

class win_pattern_udisk : public win
{
public:
    static win_pattern_udisk* CreateSlef(void*) { return new win_pattern_udisk(); }

    static uint8_t win_pattern_view;
    static bool b_add_floder;
};
