// A benchmark's temporary root tree: made under /tmp with the system
// folders the panel code writes to, the path root set to it and the logger
// started into it, console output off. Empty when it cannot be made.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/qv_root.h"
#include "uilt/log.h"

inline std::string bench_root()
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
    log::init();
    log::setConsoleOutput(false);
    return root;
}
