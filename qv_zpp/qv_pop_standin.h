// A recording stand-in for the popups and the window switch of the
// start-of-work hand-over, until the popup framework and the windows exist.
// Every call is kept as a line ("busy on", "busy off", "ask 60305 no",
// "show win_main") and logged; a question gets the answer set here (no by
// default). Nothing is ever on screen, so busy may always show.
//
// Threads: main-loop thread.
#pragma once

#include <string>
#include <vector>

namespace pop_standin
{

bool popup_current();
void show_busy();
void hide_busy();
bool ask(int text_id);
void show_win(const char* name);
void update_screen();

void set_answer(bool yes);
std::vector<std::string> events();
void clear();

}  // namespace pop_standin
