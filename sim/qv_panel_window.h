// The panel viewer's window (SDL2): the page the program shows, turned to
// portrait, at the panel's size or scaled, refreshed live. Mouse presses,
// drags and releases on it are the operator's finger; keys are the
// machine's start, stop and head keys; F12 writes a screenshot.
//
// Threads: the thread that runs it (SDL's video thread).
#pragma once

#include <string>

#include "sim/qv_panel_io.h"

namespace qv_sim
{

struct window_options {
    double scale = 0.5;                   // window pixels per panel pixel
    std::string shot = "panel_shot.png";  // F12
};

// The key help printed when the window opens.
std::string window_key_help();
// Runs until the window is closed or Escape is pressed; false when no window
// can be opened (no display).
bool run_window(panel_io& io, const window_options& opt);

}  // namespace qv_sim
