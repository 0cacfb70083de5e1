// File-system queries of the updater: file presence, free space, folder
// sizes. Paths are system paths (mapped inside). Sizes in KB of 1024 bytes.
//
// Threads: any; no state.
#pragma once

#include <cstdint>
#include <string>

namespace tool
{

// True when the path's status can be taken and its size is above 0.
bool is_file_exist_and_not_empty(const std::string& filepath);
// Blocks available to unprivileged users times the fragment size, in KB;
// 0, logged, when the statistics cannot be taken.
uint64_t get_filesystem_free_kb(const std::string& path);
// use_apparent_size: the sum of the regular files' sizes, rounded up to
// whole KB; otherwise what "du -sk" reports. 0 on failure.
uint64_t get_directory_size_kb(const std::string& path, bool use_apparent_size);
// Bytes of the regular files below path (links followed); 0 when the
// folder cannot be opened.
uint64_t _calculate_dir_size_bytes(const std::string& path);

}  // namespace tool
