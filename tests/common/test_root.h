// Every test program runs in a temporary root of its own (see test_main.cpp):
// the system paths of the program ("/opt/...", "/mnt/...", "/dev/...") map
// into it, and the tool stand-ins log their calls there.
#pragma once

#include <string>
#include <vector>

namespace qv_test
{

// The temporary root of this test program.
const std::string& root();

// Whole contents of a system path under the root ("" when missing).
std::string read_file(const std::string& sys_path);
// Writes a file at a system path under the root, creating its folders.
void write_file(const std::string& sys_path, const std::string& data);
// mkdir -p of a system path under the root.
void make_dirs(const std::string& sys_path);

// The program's log file after a flush.
std::string log_text();
// True when the log file holds the text.
bool log_has(const std::string& text);
// Lines of the stand-in tool call log ("tool arg1 arg2 ...", arguments
// quoted as bash's printf %q does).
std::vector<std::string> standin_calls();
// Sets the exit status a stand-in tool returns.
void standin_set_rc(const std::string& tool, int rc);

// Runs one test of this same program in a child process, in this root, with
// extra environment settings ("NAME=value") and its standard error written
// to stderr_sys_path (a system path under the root). Returns the wait status.
int run_self(const std::string& gtest_filter, const std::vector<std::string>& env,
             const std::string& stderr_sys_path);

}  // namespace qv_test
