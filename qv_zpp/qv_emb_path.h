// The current design's path: "/opt/qv_emb_path.txt", the path text without
// a terminator, at most 255 bytes used.
//
// Threads: main-loop thread.
#pragma once

#include <string>

constexpr size_t EMB_PATH_MAX = 255;

// Writes the path file (replaced whole, synced); nothing when it cannot be written.
void set_emb_path(const std::string& path);
// The stored path; empty when the file is missing or empty.
std::string get_emb_path();
