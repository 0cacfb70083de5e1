// Every test program runs in a temporary root of its own (see test_main.cpp):
// the system paths of the program ("/opt/...", "/mnt/...", "/dev/...") map
// into it, and the tool stand-ins log their calls there.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv_test
{

// The house bound of a wait for a state: it ends only a test whose state
// never comes, never one on a slow or loaded machine.
constexpr int k_state_wait_ms = 30000;

// Checks state until it holds, running between (a 1 ms sleep when empty)
// after each check that failed; false once limit_ms have passed without it.
bool eventually(const std::function<bool()>& state, const std::function<void()>& between = nullptr,
                int limit_ms = k_state_wait_ms);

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
// How often the log file holds the text (a test that looks for a line of its
// own counts before and after: earlier tests of the program share the log).
size_t log_count(const std::string& text);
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

// Forks a child that calls step(0), step(1), ... (telling this process as
// each call begins) until a step fails; once the first call has begun and
// delay_us more microseconds have passed, the child is killed. True when the
// kill ended it, false when it ended by itself (a failing step) or could
// not start. The child must not log (it may hold no lock at the fork).
// With whole_group the child leads a process group of its own and the kill
// ends the programs it runs too, as a power cut would; it returns once the
// last of them is gone.
bool kill_while_running(const std::function<bool(int)>& step, long delay_us, bool whole_group = false);

// fn's result, run while this process may not grow any file past limit bytes
// (a write beyond fails instead of raising SIGXFSZ): a full disk. False
// when the limit cannot be set.
bool with_file_size_limit(size_t limit, const std::function<bool()>& fn, bool* result);

}  // namespace qv_test
