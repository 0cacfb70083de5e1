/*
 * Gives tests a throwaway directory tree in place of the system root, and functions to write,
 * empty and list paths in it. init has to come first, since it sets the root the others work
 * under; an exit handler removes the tree.
 */
#include "tests/common/fuzz_env.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/qv_files.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace qv_fuzz
{

namespace
{

void drop_line(const std::string&) {}

void remove_root()
{
    qv_remove_tree(qv_root());
}

void walk(const std::string& host, const std::string& sys, std::vector<std::string>* out)
{
    DIR* d = opendir(host.c_str());
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The ".standin" entry is hidden only at the top, where sys is still empty.
        if (name == "." || name == ".." || (sys.empty() && name == ".standin"))
            continue;
        out->push_back(sys + "/" + name);
        struct stat st;
        // lstat does not follow links, so a link to a directory is listed but not entered, and the
        // walk cannot loop or leave the tree.
        if (lstat((host + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            walk(host + "/" + name, sys + "/" + name, out);
    }
    closedir(d);
}

}  // namespace

void init()
{
    // A second call would make another tree and lose track of the first.
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    struct stat st;
    std::string tmpl = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    tmpl += "/qv_fuzz_XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer.
    if (!mkdtemp(&tmpl[0])) {
        perror("mkdtemp");
        abort();
    }
    qv_set_root(tmpl);
    for (const char* d :
         {"/opt", "/mnt/emb", "/mnt/udisk", "/mnt/factory", "/tmp", "/dev", "/etc", "/proc", "/sys"})
        qv_make_dirs(tmpl + d);
    log::set_sink(drop_line);
    atexit(remove_root);
}

void put(const std::string& sys_path, const uint8_t* data, size_t size)
{
    const std::string host = qv_path(sys_path);
    qv_make_dirs(qv_dir_of(host));
    FILE* f = fopen(host.c_str(), "wb");
    // With size 0 data may be null, so fwrite is skipped and an empty file is left.
    const bool written = f && (size == 0 || fwrite(data, 1, size, f) == size);
    // fclose writes out what is still buffered, so its failure counts as a failed write.
    if (!f || fclose(f) != 0 || !written) {
        perror(host.c_str());
        abort();
    }
}

void put(const std::string& sys_path, const std::string& text)
{
    put(sys_path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void empty(const std::string& sys_dir)
{
    const std::string host = qv_path(sys_dir);
    qv_remove_tree(host);
    qv_make_dirs(host);
}

// Parents come before their contents; otherwise the order is readdir's, not sorted.
std::vector<std::string> tree()
{
    std::vector<std::string> out;
    walk(qv_root(), "", &out);
    return out;
}

}  // namespace qv_fuzz
