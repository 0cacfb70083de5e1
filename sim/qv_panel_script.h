// The panel scripts: a small language that drives the panel for
// demonstrations and end-to-end tests, one command a line ('#' starts a
// comment line):
//
//   tap X Y [MS]     press at (X, Y) of the portrait screen, hold MS (100), release
//   press X Y        finger down at (X, Y)
//   move X Y         finger moved to (X, Y) (pressed)
//   release          finger lifted where it is
//   wait MS          nothing for MS milliseconds
//   key NAME [MS]    a machine key (start, stop, shaft, trim, speed, up,
//                    down, left, right) held MS (200) on the simulated board
//   plug WHAT        a U-disk ("udisk") or a mouse ("mouse") plugged in
//   unplug WHAT      and pulled out
//   shot FILE        a PNG of what the panel shows
//
// Threads: parse anywhere; a script runs on the caller's thread and calls
// the actions there.
#pragma once

#include <string>
#include <vector>

namespace qv_sim
{

struct script_cmd {
    std::string name;  // "tap", "press", ...
    int x = 0, y = 0;
    int ms = 0;
    std::string word;  // the key, the device or the file
    int line = 0;
};

// What a script does to the panel.
class panel_actions
{
public:
    virtual ~panel_actions() = default;
    virtual bool press(int x, int y) = 0;
    virtual bool move(int x, int y) = 0;
    virtual bool release() = 0;
    virtual bool key(const std::string& name, bool down) = 0;
    virtual bool plug(const std::string& what, bool in) = 0;
    virtual bool shot(const std::string& file) = 0;
    virtual void wait(int ms) = 0;
};

// Parses a whole script; false, with "line N: ..." in *error, at the first
// bad line.
bool parse_script(const std::string& text, std::vector<script_cmd>* out, std::string* error);
// Runs the commands in order; false, with the line in *error, when an
// action fails (the script stops there).
bool run_script(const std::vector<script_cmd>& cmds, panel_actions& act, std::string* error);

}  // namespace qv_sim
