// The package manifest "qv_manifest.txt", written last into the package
// folder by the installer that puts a package on a U-disk: one line per
// file of the package but itself,
//   <sha256, lowercase hex> <size in bytes> <path below the folder, '/' separators>
// sorted by path (byte order), then "end <number of file lines>". LF line
// ends. A package without one (copied by hand) is checked by its layout only.
//
// Threads: the updater's main thread.
#pragma once

#include <string>

namespace tool
{

extern const char* const k_manifest_name;

enum class manifest_result { ok, missing, failed };

// exact: every listed file as listed (a package, a fresh copy).
// params_merged: an installed program folder, whose parameter files (the
// 13 and their ".bak" twins) the merge has rewritten: those need only be
// present and read as XML documents; every other file as listed.
enum class manifest_mode { exact, params_merged };

// Checks the files of folder (a system path) against the manifest inside
// it: every listed file present, a regular file of that size and hash, the
// lines well formed and sorted, the end line present with the right count.
// Each mismatch is logged; the first ends the check.
manifest_result check_package_manifest(const std::string& folder, manifest_mode mode = manifest_mode::exact);

// The SHA-256 of a file as lowercase hex and its size; false when it
// cannot be read.
bool sha256_file(const std::string& sys_path, std::string* hex, unsigned long long* size);

}  // namespace tool
