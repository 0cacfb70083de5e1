// The one place that runs operating-system commands. Every command runs
// under s_lock_cmd, so commands never run at the same time.
//
// Command lines are read by /bin/sh: compose them only from the program's
// own constants, mapped paths and numbers. A text an operator or a PC typed
// (a network name, a Wi-Fi key, a folder name) never goes into a command
// line: pass it with shell::run as an argument or on standard input.
//
// Threads: any thread; not from inside another command's run.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <string>
#include <vector>

class shell
{
public:
    static bool cmd(const char* line);
    static bool cmd(char* line) { return cmd(static_cast<const char*>(line)); }
    static bool cmd(const std::string& line) { return cmd(line.c_str()); }

    // Output joined into out (rows without separators), never more than
    // out_size - 1 bytes and always terminated. False, out untouched, when
    // there is no output or the command cannot start.
    static bool cmd_ex(const char* line, char* out, int out_size);

    // Output rows of at most 99 characters; the count of rows, -1 when the
    // command cannot start.
    static int my_popen(const char* line, char rows[][100], int max_rows);

    // Runs argv[0] with its arguments and no shell, optionally feeding input
    // on standard input; the exit status, -1 when it cannot start. A failure
    // logs the program name only, never the arguments.
    static int run(const std::vector<std::string>& argv, const std::string* input = nullptr);
    // The same without the command lock and without waiting: the child's id,
    // -1 when it cannot start. Reap it with wait_child.
    static pid_t start(const std::vector<std::string>& argv);
    // Waits up to timeout_ms for a child of start(): its exit status; -1 when
    // it cannot be waited for or did not end in time (it is then killed).
    static int wait_child(pid_t pid, int timeout_ms);
    // Starts argv[0] as a process of its own that outlives the caller and is
    // never waited for (no child is left to reap): the hang-up signal
    // ignored, standard output and error appended to out_path (a mapped
    // path, created when missing). True once the program was executed.
    static bool start_detached(const std::vector<std::string>& argv, const std::string& out_path);

    static pthread_mutex_t s_lock_cmd;
};
