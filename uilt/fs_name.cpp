// Names: the check of operator-typed names and lower-case picture
// extensions (declared in fs_opt.h).
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/fs_opt.h"
#include "uilt/log.h"

namespace
{

const char k_bad_name_chars[] = "<>:\"/\\|?*;=&$`()";
const char k_tmp_suffix[] = "_tmp";

fs_rename_fn s_rename = ::rename;

// True when another file than from's already holds the name to. On a disk
// that compares names without letter case, to finds from itself.
bool other_file_at(const std::string& from, const std::string& to)
{
    struct stat a, b;
    if (lstat(to.c_str(), &b) != 0 || lstat(from.c_str(), &a) != 0)
        return false;
    return a.st_dev != b.st_dev || a.st_ino != b.st_ino;
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The disk refused the case-only rename because it finds the new name as the
// old file: rename through a temporary name. Returns the path of the file.
std::string rename_in_two_steps(const std::string& path, const std::string& lower)
{
    log::d("Hit FAT32 case-insensitive issue (errno=17). Trying 2-step rename.");
    const std::string from = qv_path(path), to = qv_path(lower);
    const std::string tmp = path + k_tmp_suffix, mapped_tmp = qv_path(tmp);
    if (exists(mapped_tmp) || s_rename(from.c_str(), mapped_tmp.c_str()) != 0) {
        log::d("Step 1 failed (make temp). Cannot rename.");
    } else if (s_rename(mapped_tmp.c_str(), to.c_str()) == 0) {
        log::d("2-step rename success: %s -> %s", path.c_str(), lower.c_str());
        return lower;
    } else {
        log::d("Step 2 failed! Rolling back.");
        if (s_rename(mapped_tmp.c_str(), from.c_str()) != 0) {
            log::d("Rollback failed: the file stays at %s", tmp.c_str());
            return tmp;
        }
    }
    log::d("Rename failed but FS is case-insensitive. Forcing return of lowercase path.");
    return lower;
}

}  // namespace

bool IsValidFileName(const std::string& name)
{
    if (name.empty() || name.find_first_of(k_bad_name_chars) != std::string::npos)
        return false;
    return name.front() != ' ' && name.back() != ' ' && name.back() != '.';
}

std::string ensure_lowercase_extension(std::string path)
{
    if (path.size() <= 3)
        return path;
    std::string lower = path;
    for (size_t i = lower.size() - 4; i < lower.size(); i++)
        lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(lower[i])));
    if (lower == path)
        return path;
    const std::string from = qv_path(path), to = qv_path(lower);
    if (other_file_at(from, to)) {
        log::d("Rename refused: %s is another file; keeping %s", lower.c_str(), path.c_str());
        return path;
    }
    if (s_rename(from.c_str(), to.c_str()) == 0) {
        log::d("Renamed directly: %s -> %s", path.c_str(), lower.c_str());
        return lower;
    }
    int err = errno;
    if (err == EEXIST)
        return rename_in_two_steps(path, lower);
    log::d("Rename failed hard. Error: %s (%d)", strerror(err), err);
    return path;
}

void fs_set_rename(fs_rename_fn fn)
{
    s_rename = fn ? fn : ::rename;
}
