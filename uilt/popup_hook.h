// The seam through which the lower layers show a message to the operator.
// The application shell points g_p_show_pop at its message popup once it
// exists; until then nothing is shown (and the callers know it).
//
// Threads: set once by the shell before the main loop; called on the
// main-loop thread.
#pragma once

#include <string>

// popup kind of a left-justified error text
constexpr int POP_ERR_LEFT_JUSTIFY = 4;

// Shows text in the message popup of the given kind and blocks until the
// operator closes it; true when confirmed. Null while no popup exists.
extern bool (*g_p_show_pop)(int kind, const std::string& text);

// Shows the text through the hook; false, with nothing shown, while the
// hook is null (the text is then logged).
bool show_pop_text(int kind, const std::string& text);
