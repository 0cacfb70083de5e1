/*
 * Makes folders and reads or replaces whole files, reporting failures as false. qv_replace_file
 * needs the folder to exist, so callers run qv_make_dirs on qv_dir_of the path first.
 */
#include "platform/qv_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::string qv_dir_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool qv_make_dirs(const std::string& dir)
{
    // "/a/b" makes "/a", then "/a/b"; starting at 1 skips the leading slash. An existing entry
    // passes here, and the stat below catches a last one that is not a folder.
    for (size_t i = 1; i <= dir.size(); i++) {
        if (i < dir.size() && dir[i] != '/')
            continue;
        if (mkdir(dir.substr(0, i).c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return dir.empty() || (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

bool qv_replace_file(const std::string& path, const std::string& text)
{
    // In the same folder, hence on the same file system, which rename needs.
    const std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    unlink(tmp.c_str());
    return false;
}

bool qv_read_small_file(const std::string& path, std::string* text, size_t max)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text->clear();
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0 && text->size() < max)
        text->append(buf, static_cast<size_t>(n));
    close(fd);
    // n is 0 only at the end of the file; a read error or data left over gives false.
    return n == 0;
}
