// A recording stand-in for the popups, the application messages and the
// machine-state popup checks of the application object, until the popup
// framework exists. Nothing is shown: every call is kept as a line and
// logged ("pop 5 60003", "pop 14", "show 12", "hide 12", "text 3 ...",
// "app msg 390 0"), and a blocking popup gives the answer set here (yes by
// default, as an operator confirming the one button of an error popup).
//
// Threads: main-loop thread.
#pragma once

#include <string>
#include <vector>

namespace pop_record
{

std::vector<std::string> events();
void clear();
void set_answer(bool yes);

}  // namespace pop_record
