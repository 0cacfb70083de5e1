// Screenshots of a virtual X display (Xlib kept apart: its macros clash
// with the test framework's names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace x_screen
{

// What the X display shows where the window lies: w x h pixels 0x00RRGGBB
// read from the root window at the window's position. False when the
// display or the window cannot be read.
bool grab_window(const std::string& display, unsigned long window, int w, int h, std::vector<uint32_t>* px);

}  // namespace x_screen
