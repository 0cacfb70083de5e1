/*
 * Replaces the backup folder by way of renames, so that the slow copying happens only in a staging
 * folder. Which of the backup, staging and old folders exist is the sole record of how far a run
 * came, and param_backup_settle reads it from there. param_backup_copy settles first, then stages,
 * swaps and cleans up.
 */
#include "qv_win/param_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

namespace
{

// The other folders lie below this one because rename cannot cross file systems.
const char* const k_factory = "/mnt/factory";
const char* const k_staging = "/mnt/factory/temp_backup";
const char* const k_old = "/mnt/factory/old_backup";

bool present(const std::string& sys_path)
{
    struct stat st;
    return lstat(qv_path(sys_path).c_str(), &st) == 0;
}

bool remove_tree(const std::string& sys_path)
{
    return shell::run({"/bin/rm", "-rf", "--", qv_path(sys_path)}) == 0;
}

bool move(const std::string& from, const std::string& to)
{
    if (rename(qv_path(from).c_str(), qv_path(to).c_str()) == 0)
        return true;
    log::d("param backup: %s cannot be moved to %s: %s", from.c_str(), to.c_str(), strerror(errno));
    return false;
}

// The factory partition's folder synchronised: the moves are on the flash.
bool sync_factory()
{
    const int fd = open(qv_path(k_factory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL means that the file system cannot synchronise a folder, which is not counted as a
    // failure.
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    return close(fd) == 0 && ok;
}

// The staging folder: a whole copy of the parameter folder, on the flash.
bool stage_copy()
{
    std::string source = g.dir_param;
    while (source.size() > 1 && source.back() == '/')
        source.pop_back();
    // The staging folder must be gone before the copy: cp would otherwise put the source inside it
    // instead of giving the copy its name.
    return remove_tree(k_staging) &&
           shell::run({"/bin/cp", "-rf", "--", qv_path(source), qv_path(k_staging)}) == 0 &&
           shell::run({"/bin/sync", "-f", qv_path(k_staging)}) == 0;
}

}  // namespace

std::string param_folder_name()
{
    std::string dir = g.dir_param;
    // The last character is dropped unseen, so the setting must end in one slash: "/opt/set/"
    // gives "set".
    if (!dir.empty())
        dir.pop_back();
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

std::string param_backup_folder()
{
    return std::string(k_factory) + "/" + param_folder_name();
}

void param_backup_settle()
{
    const std::string backup = param_backup_folder();
    if (present(k_old)) {
        // An old folder without a backup means the cut fell between the two moves. With both
        // present the new backup had arrived, and the old one is only a leftover.
        if (!present(backup)) {
            if (move(k_old, backup))
                log::d("param backup: a backup was cut short; the previous one is back in %s",
                       backup.c_str());
        } else if (remove_tree(k_old)) {
            log::d("param backup: the previous backup that a cut left in %s removed", k_old);
        }
    }
    if (present(k_staging) && remove_tree(k_staging))
        log::d("param backup: the unfinished copy %s removed", k_staging);
    sync_factory();
}

bool param_backup_copy()
{
    param_backup_settle();
    if (!stage_copy()) {
        log::d("param backup: the copy into %s failed; the old backup stays", k_staging);
        remove_tree(k_staging);
        return false;
    }
    const std::string backup = param_backup_folder();
    const bool had = present(backup);
    if ((had && !move(backup, k_old)) || !move(k_staging, backup)) {
        // If the first move failed, the backup is still in place and nothing needs to go back;
        // only a failure of the second leaves its place empty.
        if (had && !present(backup))
            move(k_old, backup);
        remove_tree(k_staging);
        log::d("param backup: the copy could not replace the backup");
        return false;
    }
    // the new backup is in place before the old one goes
    const bool synced = sync_factory();
    remove_tree(k_old);
    // True needs both synchronisations, the one after the swap and the one after the removal.
    return sync_factory() && synced;
}
