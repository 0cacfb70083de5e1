// The command runner of the updater and the launcher: command lines go to
// the system shell one at a time (s_lock_cmd is held for a command's whole
// life). Off the panel absolute paths of panel-only tools are turned into
// their stand-ins (platform/qv_standin.h).
//
// Command lines are composed only of the programs' own constants, checked
// project names and quoted mapped paths (shell::arg).
//
// Threads: any; a call waits while another thread's command runs.
#pragma once

#include <pthread.h>

#include <string>

namespace tool
{

class shell
{
public:
    // True when the shell reports exit status 0; logs "pmas() -> system() ok"
    // or "system error" (never the command itself).
    static bool cmd(const char* cmd);
    static bool cmd(char* cmd) { return shell::cmd(static_cast<const char*>(cmd)); }
    static bool cmd(const std::string& cmd) { return shell::cmd(cmd.c_str()); }

    // The command's output lines, each without its newline, joined with
    // nothing between them into retmsg (at most msglen - 1 bytes, then a
    // zero). True when at least one line came; false leaves retmsg as it was.
    static bool cmd_ex(const char* cmd, char* retmsg, int msglen);

    // Up to count pieces of the command's standard output (a line, or 999
    // characters of a longer one) into the slots of res; the number filled,
    // -1 when the command cannot be started.
    static int my_popen(const char* cmd, char (*res)[1024], int count);

    // A system path mapped under the root and quoted for the shell.
    static std::string arg(const std::string& sys_path);

    static pthread_mutex_t s_lock_cmd;
};

}  // namespace tool
