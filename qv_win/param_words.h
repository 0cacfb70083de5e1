// The words among the parameter files' options: an option the tables
// store as its own text ("毫米", "固态") rather than as a text id keeps that
// text in the file (the board and the other panels read the same files),
// and the parameter pages show the text id of the word in the operator's
// language instead.
//
// Threads: any (a constant table).
#pragma once

#include <string>

// The text id of an option's own text; 0 for a text shown as it stands (a
// number or a code such as "NPN" or "X+Y-").
int param_word_id(const std::string& text);
