// win_pattern_udisk: the design browser. Until its own code exists it is
// the stand-in of win_stub.h (its layout shows, its buttons do nothing)
// with the class-wide flags other windows read: the view it shows next, the
// mark it sets before it opens a keyboard to name a new folder and the
// mark of a legal parameter folder; it comes to the screen on its two view
// messages. Its design file helpers (the sidecar with its laser colours,
// the select for work, the sewing time) are what every page that changes
// the working design uses.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

#include "design/qv_design_load.h"
#include "qv_win/win.h"

// Views of the browser named by other windows.
enum : uint8_t {
    WIN_PATTERN_USB_PNG = 2,             // pictures on the U-disk (hoop pictures)
    WIN_PATTERN_USB_XML_IMPORT = 3,      // a parameter set to import from the U-disk
    WIN_PATTERN_USB_XML_EXPORT = 4,      // the U-disk folder for a parameter export
    WIN_PATTERN_FLASH = 5,               // internal design memory
    WIN_PATTERN_ZMK = 6,                 // lettering
    WIN_PATTERN_KERNEL_LOGO_UPDATE = 8,  // a boot logo on the U-disk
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
    static bool b_xml_legal;

    static bool readembinfo(const char* path, const char* fname, _EMB_INFO* info)
    {
        return ::readembinfo(path, fname, info);
    }
    static bool writeembinfo(const char* path, const char* fname, _EMB_INFO* info)
    {
        return ::writeembinfo(path, fname, info);
    }
    static uint32_t selfileforwork(const char* path, const char* fname, _EMB_BASE* base)
    {
        return ::selfileforwork(path, fname, base);
    }
    static void show_pattern_total_sti() { ::show_pattern_total_sti(); }
    static float get_allsti_time() { return ::get_allsti_time(); }
};
