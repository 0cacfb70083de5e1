// The U-disk on "/mnt/udisk" for the updater and the launcher. The disk
// nodes "/dev/sd*" are tried from the last listed (the later disk's last
// partition) to the first, until one is mounted that carries the package
// entry asked for; a disk already mounted there that carries it is kept.
// Nothing is mounted, and the mount table is not read, when there is no
// node at all.
//
// Threads: the caller's; commands go through the command runner.
#pragma once

#include <string>

namespace tool
{

// True when "/mnt/udisk" is mounted afterwards and, when package is not
// empty, holds the entry "/mnt/udisk/<package>".
bool qv_mount_udisk(const std::string& package = "");
// The line shown while waiting for a U-disk, one to four dots by pass
// (all four 24 characters long, so that each wipes the one before).
const char* udisk_wait_line(int pass);
// True when some line of the mount table has target_path (a system path,
// mapped) as its mount point, exactly. The updater logs the find.
bool is_path_mounted(const char* target_path);

}  // namespace tool
