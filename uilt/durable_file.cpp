/*
 * Replaces files so that the new bytes are on disk before the old name points to them. The
 * single-file calls pass through replace_with: write the temporary, sync it, rename it, sync the
 * folder. durable_group splits the same steps: its add calls write or open temporaries and keep
 * their descriptors in m_members, and commit() syncs them, renames them in order and syncs the
 * folders. m_failed and m_done close a group to further adds, and until m_done is set the
 * destructor rolls the group back.
 */
#include "uilt/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

// Takes err as an argument because cleanup calls made before it, such as close and unlink, may
// change errno.
bool fail(const char* step, const std::string& path, int err)
{
    log::d("durable_replace() %s fail,path=%s,errno=%d %s", step, path.c_str(), err, strerror(err));
    return false;
}

// The bytes to tmp (created with the bits mode when set_mode), left open
// for the group's sync: its descriptor, or -1, logged.
int write_unsynced(const std::string& tmp, const void* data, size_t size, mode_t mode, bool set_mode)
{
    // The file starts with at most the owner's read and write bits: for mode 0644 it is created
    // 0600 and gets 0644 from fchmod after the last byte. Without set_mode the process umask trims
    // 0666.
    const int fd =
        open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, set_mode ? (mode & 0600) : 0666);
    if (fd < 0) {
        fail("open", tmp, errno);
        return -1;
    }
    const char* at = static_cast<const char*>(data);
    const char* step = nullptr;
    int err = 0;
    for (size_t left = size; left > 0;) {
        const ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno and could repeat for ever, so it ends the loop as a
            // full disk.
            step = "write", err = n < 0 ? errno : ENOSPC;
            break;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    if (!step && set_mode && fchmod(fd, mode) != 0)
        step = "fchmod", err = errno;
    if (step) {
        close(fd);
        unlink(tmp.c_str());
        fail(step, tmp, err);
        return -1;
    }
    return fd;
}

// The bytes to tmp, synced and closed; false, logged (tmp removed), when any
// step fails.
bool write_synced(const std::string& tmp, const void* data, size_t size, mode_t mode, bool set_mode)
{
    const int fd = write_unsynced(tmp, data, size, mode, set_mode);
    if (fd < 0)
        return false;
    const char* step = nullptr;
    int err = 0;
    if (fdatasync(fd) != 0)
        step = "fdatasync", err = errno;
    else if (fsync(fd) != 0)
        step = "fsync", err = errno;
    if (close(fd) != 0 && !step)
        step = "close", err = errno;
    if (step) {
        unlink(tmp.c_str());
        return fail(step, tmp, err);
    }
    return true;
}

// Makes the rename itself durable. Folders that cannot be synchronised (some
// file systems refuse fsync on a folder) are no failure.
bool sync_folder(const std::string& path)
{
    size_t slash = path.rfind('/');
    // The part before the last slash: "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail("open folder", dir, errno);
    int rc = fsync(fd);
    int err = errno;
    close(fd);
    if (rc != 0 && err != EINVAL && err != ENOTSUP)
        return fail("fsync folder", dir, err);
    return true;
}

bool same_folder(const std::string& a, const std::string& b)
{
    const size_t i = a.rfind('/'), j = b.rfind('/');
    // Compares the text before the last slash: "/cfg/a" and "/cfg/b" both have it at index 4 and
    // share "/cfg". Two spellings of one folder count as different, which costs commit() only an
    // extra sync.
    return i == j && a.compare(0, i == std::string::npos ? 0 : i, b, 0, j == std::string::npos ? 0 : j) == 0;
}

// The file a symbolic link points to (a few links deep; an absolute target
// is a system path), so that the link stays and its file is replaced; the
// path itself when it is no link.
std::string link_target(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops < 8; hops++) {
        char buf[4096];
        const ssize_t n = readlink(p.c_str(), buf, sizeof(buf) - 1);
        // readlink fails for a plain file and for a missing one, so both end the walk here; the
        // limit of 8 stops links that form a loop.
        if (n <= 0)
            return p;
        const std::string to(buf, static_cast<size_t>(n));
        const size_t slash = p.rfind('/');
        // A relative target starts from the link's own folder: "/a/l" pointing to "b/f" becomes
        // "/a/b/f".
        p = to[0] == '/' ? qv_path(to) : slash == std::string::npos ? to : p.substr(0, slash + 1) + to;
    }
    return p;
}

// The new bytes to "<path>.tmp", renamed over the file, the folder synced.
bool replace_with(const std::string& sys_path, const std::string& data, mode_t mode, bool set_mode)
{
    // The link is resolved first so that the temporary lies beside the real file; rename cannot
    // cross file systems.
    const std::string path = link_target(qv_path(sys_path));
    const std::string tmp = path + ".tmp";
    if (!write_synced(tmp, data.data(), data.size(), mode, set_mode))
        return false;
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        return fail("rename", path, err);
    }
    return sync_folder(path);
}

// The whole of the regular file from_sys and its permission bits; false,
// logged, when it cannot be read.
bool read_source(const std::string& from_sys, std::string* data, mode_t* mode)
{
    const std::string from = qv_path(from_sys);
    int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = errno;
        if (fd >= 0)
            close(fd);
        return fail("read source", from, err);
    }
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            data->append(buf, static_cast<size_t>(n));
    int err = errno;
    close(fd);
    if (n < 0)
        return fail("read source", from, err);
    *mode = st.st_mode & 07777;
    return true;
}

}  // namespace

bool durable_sync_folder(const std::string& sys_dir)
{
    std::string dir = qv_path(sys_dir);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // sync_folder drops the last path component, so "/." is added for it to drop: "/a/b/" becomes
    // "/a/b/." and "/a/b" is synced; "/" becomes "//." and "/" is synced.
    return sync_folder(dir + "/.");
}

bool durable_replace(const std::string& sys_path, const std::string& data)
{
    struct stat st;
    // stat follows a link, so the bits come from the file that will really be replaced. For a new
    // file the umask decides.
    bool keep_mode = stat(qv_path(sys_path).c_str(), &st) == 0;
    return replace_with(sys_path, data, keep_mode ? (st.st_mode & 07777) : 0, keep_mode);
}

bool durable_replace_mode(const std::string& sys_path, const std::string& data, unsigned mode)
{
    return replace_with(sys_path, data, static_cast<mode_t>(mode & 07777), true);
}

bool durable_copy(const std::string& from_sys, const std::string& to_sys)
{
    std::string data;
    mode_t mode = 0;
    if (!read_source(from_sys, &data, &mode))
        return false;
    return replace_with(to_sys, data, mode, true);
}

bool durable_is_temporary(const char* name)
{
    const size_t n = name ? strlen(name) : 0;
    return n > 4 && strcmp(name + n - 4, ".tmp") == 0;
}

int durable_sweep(const std::string& sys_dir)
{
    const std::string dir = qv_path(sys_dir);
    DIR* d = opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (const dirent* e = readdir(d)) {
        if (!durable_is_temporary(e->d_name))
            continue;
        const std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + e->d_name;
        struct stat st;
        // lstat judges the entry itself, so a folder or a symbolic link named like a temporary
        // stays.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (unlink(path.c_str()) == 0) {
            removed++;
            log::d("durable_sweep() removed the stale temporary %s%s%s", sys_dir.c_str(),
                   sys_dir.empty() || sys_dir.back() == '/' ? "" : "/", e->d_name);
        }
    }
    closedir(d);
    return removed;
}

durable_group::~durable_group()
{
    if (!m_done)
        remove_all();
}

void durable_group::close_all()
{
    for (member& m : m_members) {
        if (m.fd >= 0)
            close(m.fd);
        // Cleared so that a later pass cannot close a descriptor number that has since been given
        // to another file.
        m.fd = -1;
    }
}

void durable_group::remove_all()
{
    close_all();
    for (const member& m : m_members) {
        unlink(m.temp.c_str());
        // A rename may already have put this file in place; as nothing stood there before the
        // group, it is removed too.
        if (!m.existed)
            unlink(m.path.c_str());
    }
    m_members.clear();
}

bool durable_group::add_bytes(const std::string& sys_path, const void* data, size_t size,
                              const unsigned* mode, bool needed)
{
    if (m_failed || m_done)
        return false;
    const std::string path = qv_path(sys_path);
    struct stat st;
    // lstat makes a link count as existing even if its target is gone, since the rename replaces
    // the link itself.
    const bool existed = lstat(path.c_str(), &st) == 0;
    // the bits of a regular file replaced (a link is replaced by the file)
    const bool keep = existed && S_ISREG(st.st_mode);
    const bool set_mode = mode || keep;
    const mode_t bits = mode ? static_cast<mode_t>(*mode) : (keep ? st.st_mode & 07777 : 0);
    const int fd = write_unsynced(path + ".tmp", data, size, bits, set_mode);
    // Left out before it joins m_members, so commit() never sees it and the group stays usable.
    if (fd < 0 && !needed) {
        log::d("durable_group: %s left out", path.c_str());
        return false;
    }
    m_members.push_back({path, path + ".tmp", existed, fd});
    if (fd < 0) {
        m_failed = true;
        remove_all();
        return false;
    }
    return true;
}

bool durable_group::add(const std::string& sys_path, const void* data, size_t size)
{
    return add_bytes(sys_path, data, size, nullptr, true);
}

bool durable_group::add_if_written(const std::string& sys_path, const void* data, size_t size)
{
    return add_bytes(sys_path, data, size, nullptr, false);
}

bool durable_group::add_copy(const std::string& from_sys, const std::string& to_sys)
{
    if (m_failed || m_done)
        return false;
    std::string data;
    mode_t mode = 0;
    if (!read_source(from_sys, &data, &mode)) {
        m_failed = true;
        remove_all();
        return false;
    }
    // A non-null mode overrides the bits of the file being replaced; null, as add passes it, keeps
    // them.
    const unsigned bits = mode;
    return add_bytes(to_sys, data.data(), data.size(), &bits, true);
}

bool durable_group::add_written(const std::string& temp_sys, const std::string& to_sys)
{
    if (m_failed || m_done)
        return false;
    const std::string path = qv_path(to_sys), temp = qv_path(temp_sys);
    struct stat st;
    const bool existed = lstat(path.c_str(), &st) == 0;
    const int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    // Recorded before the check, so that remove_all also deletes the caller's temporary when it
    // cannot be opened.
    m_members.push_back({path, temp, existed, fd});
    if (fd < 0) {
        fail("open", temp, errno);
        m_failed = true;
        remove_all();
        return false;
    }
    return true;
}

// Every member's write-out started first, then each waited for: the first
// wait commits what the others need as well.
bool durable_group::sync_all()
{
    // Offset 0 with length 0 covers the whole file. This only starts the writing; the fsync below
    // is what makes the bytes durable.
    for (const member& m : m_members)
        sync_file_range(m.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    bool ok = true;
    for (member& m : m_members) {
        if (ok && fsync(m.fd) != 0)
            ok = fail("fsync", m.temp, errno);
        if (close(m.fd) != 0 && ok)
            ok = fail("close", m.temp, errno);
        m.fd = -1;
    }
    return ok;
}

bool durable_group::commit()
{
    if (m_failed || m_done) {
        remove_all();
        return false;
    }
    // Each temporary is synced before the first rename, so a cut between renames cannot expose a
    // half-written file.
    bool ok = sync_all();
    for (size_t i = 0; ok && i < m_members.size(); i++) {
        const member& m = m_members[i];
        if (rename(m.temp.c_str(), m.path.c_str()) != 0)
            ok = fail("rename", m.path, errno);
    }
    // A folder is synced once per run of neighbouring members: files in /a, /a, /b need two syncs,
    // in the order /a, /b, /a three.
    for (size_t i = 0; ok && i < m_members.size(); i++)
        ok = (i > 0 && same_folder(m_members[i - 1].path, m_members[i].path)) ||
             sync_folder(m_members[i].path);
    if (!ok) {
        m_failed = true;
        remove_all();
        return false;
    }
    m_done = true;
    return true;
}
