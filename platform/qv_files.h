// Small file helpers of the stand-ins, on host paths (already mapped).
//
// Threads: any.
#pragma once

#include <string>

// The folder part of a path ("" for a bare name).
std::string qv_dir_of(const std::string& path);
// mkdir -p; true when the folder exists afterwards.
bool qv_make_dirs(const std::string& dir);
// Replaces the file whole (a temporary file renamed over it), so a reader
// sees the old or the new text, never a part. Every step is checked.
bool qv_replace_file(const std::string& path, const std::string& text);
// The whole of a small file (at most max bytes, 64 KiB by default); false
// when it cannot be read or is larger.
bool qv_read_small_file(const std::string& path, std::string* text, size_t max = 65536);
