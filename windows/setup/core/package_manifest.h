// The package manifest: after a copy, "qv_manifest.txt" tells the panel's
// updater which files make the package, with their sizes and SHA-256 sums.
//
// Format (text, LF line ends): one line per file, "<sha256 lowercase hex>
// <size in bytes> <path relative to the manifest's folder, '/' separators>",
// sorted by path in byte order (UTF-8), then "end <number of file lines>".
// The manifest never lists itself. It is written to a temporary name and
// renamed, and only after every file was copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows/setup/core/setup_text.h"

namespace setup
{

extern const ustring manifest_name;  // "qv_manifest.txt"

struct manifest_line {
    std::string path;  // UTF-8, '/' separators
    uint64_t size = 0;
    std::string sha256;
};

// The manifest's text for a set of files (sorted here).
std::string manifest_text(std::vector<manifest_line> files);

// SHA-256 and size of a file read through the file system; 0 or the error.
uint32_t hash_file(const ustring& path, manifest_line& line);

// Removes the manifests a copy of the package folder `source` to
// `destination` will write, so that a copy cut short leaves none behind.
void remove_package_manifests(const ustring& source, const ustring& destination);

// Hashes the copies of the package's files (those the copy engine put in
// place) and writes the manifests: one in each folder directly below the
// destination that the package brought (one of them is the package folder
// named after the project, which the installer does not know), then one at
// the destination itself. 0, or the error and the path it concerns.
uint32_t write_package_manifests(const ustring& source, const ustring& destination, ustring& failed_path);

}  // namespace setup
