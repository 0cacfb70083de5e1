// The path root: every absolute path of the system goes through qv_path().
//
// On the panel the root is empty and paths are used as they stand. Off the
// panel the root comes from the environment variable QV_ROOT (a temporary
// tree), so the programs and the tests never touch the host's /opt, /mnt,
// /dev, /tmp, /etc, /proc or /sys.
//
// Threads: qv_set_root() is called before any thread starts (program entry,
// test set-up); everything else may be called from any thread.
#pragma once

#include <string>

// The configured root without a trailing '/', empty on the panel.
const std::string& qv_root();

// True when running on the panel (empty root).
bool qv_on_panel();

// Replaces the root (tests, program entry). Also exports QV_ROOT so that
// child processes (the tool stand-ins) act inside the same tree, and puts the
// stand-in tool folder first on PATH while the root is not empty.
void qv_set_root(const std::string& root);

// Maps an absolute system path under the root. Relative paths and paths
// already under the root are returned unchanged.
std::string qv_path(const std::string& abs);

// The system path of a path under the root (the inverse of qv_path).
std::string qv_unpath(const std::string& path);

// Folder of the stand-ins of the panel-only tools (empty on the panel).
const std::string& qv_standin_dir();

// Removes a folder and everything in it (a temporary root at the end of a
// run) with file-system calls; symbolic links are removed, not followed.
// True when nothing of it is left.
bool qv_remove_tree(const std::string& dir);
