/*
 * Holds one root text for the process and maps paths by putting it in front or cutting it off. The
 * first reader loads it from QV_ROOT through a once flag, then sets up PATH; qv_set_root()
 * replaces both directly.
 */
#include "platform/qv_root.h"

#include <ftw.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{

std::string s_root;
std::string s_standin;
std::once_flag s_loaded;

std::string trim_slash(std::string r)
{
    // "/tmp/r//" becomes "/tmp/r"; a lone "/" becomes empty, which means the panel.
    while (!r.empty() && r.back() == '/')
        r.pop_back();
    return r;
}

void put_standins_on_path()
{
    if (s_root.empty())
        return;
    const char* env_tools = std::getenv("QV_TOOLS");
    s_standin = env_tools && *env_tools ? env_tools : QV_STANDIN_DIR;
    const char* old = std::getenv("PATH");
    std::string path = old ? old : "/usr/bin:/bin";
    // The ":" makes the comparison cover a whole entry, and a folder already in front is not added
    // again.
    if (path.rfind(s_standin + ":", 0) != 0)
        setenv("PATH", (s_standin + ":" + path).c_str(), 1);
}

void load_once()
{
    std::call_once(s_loaded, [] {
        const char* env = std::getenv("QV_ROOT");
        s_root = trim_slash(env ? env : "");
        put_standins_on_path();
    });
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    // A non-zero result stops the walk, so an entry that has already gone must count as removed.
    return remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

}  // namespace

const std::string& qv_root()
{
    load_once();
    return s_root;
}

bool qv_on_panel()
{
    return qv_root().empty();
}

void qv_set_root(const std::string& root)
{
    // Uses up the once flag; otherwise the first reader afterwards would load the root again from
    // the environment.
    std::call_once(s_loaded, [] {});
    s_root = trim_slash(root);
    setenv("QV_ROOT", s_root.c_str(), 1);
    put_standins_on_path();
}

std::string qv_path(const std::string& abs)
{
    const std::string& r = qv_root();
    if (r.empty() || abs.empty() || abs[0] != '/')
        return abs;
    // The character after the root must end a path part: with root "/tmp/r", "/tmp/r/dev" stays
    // but "/tmp/rx" becomes "/tmp/r/tmp/rx".
    if (abs.compare(0, r.size(), r) == 0 && (abs.size() == r.size() || abs[r.size()] == '/'))
        return abs;
    return r + abs;
}

std::string qv_unpath(const std::string& path)
{
    const std::string& r = qv_root();
    if (r.empty() || path.compare(0, r.size(), r) != 0)
        return path;
    if (path.size() == r.size())
        return "/";
    return path[r.size()] == '/' ? path.substr(r.size()) : path;
}

const std::string& qv_standin_dir()
{
    load_once();
    return s_standin;
}

bool qv_remove_tree(const std::string& dir)
{
    if (dir.empty())
        return false;
    const int k_open_fds = 32;
    // FTW_DEPTH visits a folder after its contents, since remove() takes only empty folders.
    int rc = nftw(dir.c_str(), remove_entry, k_open_fds, FTW_DEPTH | FTW_PHYS);
    return rc == 0 || (rc == -1 && errno == ENOENT);
}
