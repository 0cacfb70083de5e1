// Scenario lines of the simulated board program: one command a line, its
// arguments separated by blanks ("state 5", "frame 100 -20"). Each command
// is a row of the table in qv_sim_scenario.cpp: {name, argument count,
// handler}. A blank line or one starting with '#' does nothing.
//
// Threads: scenario_run may be called from any thread; the board's setters
// take its lock.
#pragma once

#include <string>

#include "sim/qv_sim_board.h"

namespace qv_sim
{

enum class scenario_result {
    ok,    // done (or nothing to do)
    bad,   // unknown command, wrong number of arguments or a bad value
    quit,  // the program is asked to stop
};

scenario_result scenario_run(board& b, const std::string& line);

// "name ARG..." of every command, one a line, in table order.
std::string scenario_help();

}  // namespace qv_sim
