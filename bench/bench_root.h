// A benchmark's temporary root tree: made under /tmp with the system
// folders the panel code writes to, the path root set to it and the logger
// started into it, console output off. Empty when it cannot be made.
//
// The tree is removed when the program exits, whichever way it returns from
// main or calls exit() (a crash or a kill leaves it, with the log that tells
// why); QV_KEEP_ROOT=1 keeps it and prints its path.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/qv_root.h"
#include "uilt/log.h"

inline std::string& bench_root_made()
{
    static std::string root;
    return root;
}

inline void bench_root_remove()
{
    const std::string& root = bench_root_made();
    if (root.empty())
        return;
    const char* keep = getenv("QV_KEEP_ROOT");
    if (keep && *keep == '1') {
        fprintf(stderr, "root kept: %s\n", root.c_str());
        return;
    }
    log::flush();
    if (!qv_remove_tree(root))
        fprintf(stderr, "could not remove %s\n", root.c_str());
}

inline std::string bench_root_without_log()
{
    char tmpl[] = "/tmp/qv_bench_XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        return "";
    }
    const std::string root = tmpl;
    qv_set_root(root);
    for (const char* d : {"/dev", "/opt", "/tmp", "/mnt", "/mnt/emb"})
        mkdir((root + d).c_str(), 0777);
    bench_root_made() = root;
    atexit(bench_root_remove);
    return root;
}

// The logger's first lines go to the console before it can be told not to:
// they are kept out of the benchmark's output.
inline std::string bench_root()
{
    const std::string root = bench_root_without_log();
    if (root.empty())
        return root;
    fflush(stdout);
    fflush(stderr);
    const int out = dup(STDOUT_FILENO), err = dup(STDERR_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        close(null_fd);
    }
    log::init();
    log::setConsoleOutput(false);
    fflush(stdout);
    fflush(stderr);
    for (int fd : {out, err}) {
        if (fd >= 0) {
            dup2(fd, fd == out ? STDOUT_FILENO : STDERR_FILENO);
            close(fd);
        }
    }
    return root;
}
