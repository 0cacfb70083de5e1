// What the fuzz targets share: one temporary root per fuzzing process (in
// /dev/shm where there is one, so that the synced writes of the code under
// test cost little), the panel's logger silenced, and a few file helpers
// over system paths under that root.
//
// Threads: the fuzzing thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv_fuzz
{

// Makes the root on the first call: the system folders in it, the path root
// set (QV_ROOT exported), the panel's log lines dropped. Removed at exit.
void init();

// Writes a file at a system path under the root, making its folders.
void put(const std::string& sys_path, const uint8_t* data, size_t size);
void put(const std::string& sys_path, const std::string& text);
// Removes a system folder and everything in it, then makes it again empty.
void empty(const std::string& sys_dir);
// Every file and folder under the root as system paths, the stand-in
// tools' own folder left out.
std::vector<std::string> tree();

}  // namespace qv_fuzz
