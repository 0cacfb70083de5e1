// For the panel viewer's tests: the panel program's side of the simulated
// panel (the framebuffer driver drawing pages, the touch driver reading the
// FIFO), the viewer program run as a child, and PNG files read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace panel_view
{

// The logical portrait picture the tests draw: distinct colours by region.
uint32_t picture(int page, int x, int y);

// On a fresh framebuffer file, draws picture(page) over the whole screen
// into page 0 (the one shown first) and page 1 (the back page), turned by the rotation (1: "90",
// 3: "270"), then pans to page 1 when asked.
void draw_pages(bool pan_to_second, uint32_t rotation = 1);

// The touch driver on the panel's FIFO: detection and event node.
void open_touch();
void close_touch();
// Samples until a release after a press; the pressed point. False when none
// came within the house bound.
bool read_tap(int* x, int* y);

// A PNG file as 0xFFRRGGBB pixels; false when unreadable.
bool read_png(const std::string& path, int* w, int* h, std::vector<uint32_t>* px);

// Starts a program with arguments and extra environment, its output to a
// log file and its input from a file or FIFO (none: inherited); its pid.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& log_path, const std::string& input_path = "");
// Wait for it with qv_sim::wait_process (sim/qv_panel_run.h).

}  // namespace panel_view
