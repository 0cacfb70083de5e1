// The project name of the updater and the launcher: the first line of
// "/opt/qv_update2.config", which holds at least 3 bytes (the whole of its
// first 100 bytes counted), cut at the first line feed, with a carriage
// return and blanks around it trimmed. Only [A-Za-z0-9_-]+ is taken: every
// path of both programs is built from the name ("/opt/" + name is removed
// and replaced), so an empty or odd name keeps the default.
//
// Threads: the caller's.
#pragma once

#include <string>

namespace tool
{

extern const char* const k_default_project;
extern const char* const k_config_file;

// The name the first bytes of the configuration file give; "" when they
// give none (too short, empty first line, a character outside the set).
std::string project_name_from(const char* text, size_t length);
// Reads the configuration file into *name; true (and the line
// "project name=<name>" logged) when it gave one, else *name is unchanged.
bool read_project_name(std::string* name);

}  // namespace tool
