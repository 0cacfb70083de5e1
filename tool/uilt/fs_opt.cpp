/*
 * Measures files, folders and the free space of a file system for the space and presence checks.
 * Folder sizes come either from a recursive walk over file sizes or from du, which counts occupied
 * blocks. Failures turn into 0 or false, so a caller cannot tell an unreadable folder from an
 * empty one.
 */
#include "tool/uilt/fs_opt.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "tool/uilt/log.h"
#include "tool/uilt/shell.h"

namespace tool
{

bool is_file_exist_and_not_empty(const std::string& filepath)
{
    struct stat st;
    return stat(qv_path(filepath).c_str(), &st) == 0 && st.st_size > 0;
}

uint64_t get_filesystem_free_kb(const std::string& path)
{
    struct statvfs vfs;
    if (statvfs(qv_path(path).c_str(), &vfs) != 0) {
        log::d("Error: statvfs failed for %s", path.c_str());
        return 0;
    }
    // Both factors are widened before multiplying, which would overflow 32 bits on a large disk:
    // 2,097,152 blocks of 4096 bytes are 8,388,608 KB.
    return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize) / 1024u;
}

uint64_t _calculate_dir_size_bytes(const std::string& path)
{
    DIR* d = opendir(qv_path(path).c_str());
    if (!d)
        return 0;
    uint64_t total = 0;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        const std::string entry = path + "/" + e->d_name;
        struct stat st;
        if (stat(qv_path(entry).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            total += _calculate_dir_size_bytes(entry);
        else if (S_ISREG(st.st_mode))
            total += static_cast<uint64_t>(st.st_size);
    }
    closedir(d);
    return total;
}

uint64_t get_directory_size_kb(const std::string& path, bool use_apparent_size)
{
    if (use_apparent_size)
        return (_calculate_dir_size_bytes(path) + 1023u) / 1024u;
    FILE* fp = popen(("du -sk " + shell::arg(path) + " 2>/dev/null").c_str(), "r");
    if (!fp)
        return 0;
    char line[128] = {0};
    unsigned long long kb = 0;
    // Only the leading number is read, so a path cut off by the 128-byte buffer does no harm.
    bool ok = fgets(line, sizeof(line), fp) && sscanf(line, "%llu", &kb) == 1;
    pclose(fp);
    return ok ? kb : 0;
}

}  // namespace tool
