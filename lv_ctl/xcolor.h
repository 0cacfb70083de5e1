// Colour texts of the layouts: six hexadecimal digits RRGGBB.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>

#include "lvgl/lvgl.h"

// The text read as a hexadecimal number as strtol does in base 16 (leading
// blanks and "0x" accepted, reading stops at the first non-digit, no digits
// give 0), made opaque: 0xAARRGGBB with AA = FF.
uint32_t to_color(const std::string& text);
// The same number as a toolkit colour.
lv_color_t to_lv_color(const std::string& text);
