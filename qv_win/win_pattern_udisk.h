// win_pattern_udisk: the design browser. Until its own code exists it is
// the stand-in of win_stub.h (its layout shows, its buttons do nothing)
// with the class-wide flags other windows read: the view it shows next and
// the mark it sets before it opens a keyboard to name a new folder.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "qv_win/win.h"

enum WIN_PATTERN_VIEW : uint8_t {
    WIN_PATTERN_UDISK_PICTURE = 2,  // pictures on the U-disk
    WIN_PATTERN_MEMORY = 5,         // the internal design memory
    WIN_PATTERN_ZMK = 6,            // the lettering view
};

class win_pattern_udisk : public win
{
public:
    static win_pattern_udisk* CreateSlef(void*) { return new win_pattern_udisk(); }

    static WIN_PATTERN_VIEW win_pattern_view;
    static bool b_add_floder;
};
