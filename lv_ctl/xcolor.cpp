// Colour texts.
//
// Threads: any.
#include "lv_ctl/xcolor.h"

#include <cstdlib>

uint32_t to_color(const std::string& text)
{
    // The OR sets the alpha byte, so "ff8000" gives 0xFFFF8000 whatever was read.
    return (uint32_t)strtol(text.c_str(), nullptr, 16) | 0xFF000000u;
}

lv_color_t to_lv_color(const std::string& text)
{
    return lv_color_hex(to_color(text));
}
