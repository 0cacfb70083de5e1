// Off the panel, panel-only tools named by an absolute path ("/sbin/reboot",
// "/bin/mount") are turned into their bare names, so that they resolve to
// the stand-ins first on PATH like every other call. On the panel the text
// is returned unchanged.
//
// Threads: any.
#pragma once

#include <string>

// True when name (a bare tool name) is one of the panel-only tools: it has
// a stand-in in the stand-in folder (always false on the panel).
bool qv_is_panel_tool(const std::string& name);

// A shell command line with absolute paths of panel-only tools made bare.
std::string qv_standin_line(const std::string& line);

// argv[0] of a program run without a shell, made bare the same way.
std::string qv_standin_program(const std::string& program);
