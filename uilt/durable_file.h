// Durable whole-file replacement: the new bytes go to "<path>.tmp" (written,
// flushed, fdatasync'd, fsync'd and closed, each checked), which then
// replaces the file by rename and the folder is synchronised. A kill or a
// power cut at any moment leaves either the old or the new file, whole.
// The replaced file's permission bits are kept; a symbolic link stays, and
// the file it points to is replaced.
//
// Threads: any thread; callers serialise writers of one path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// sys_path is a system path (mapped here). False, with a log line, when any
// step fails; the file is then left as it was.
bool durable_replace(const std::string& sys_path, const std::string& data);
// The same with the permission bits mode from the moment the new bytes are
// created (a secret is never readable by others, not even briefly).
bool durable_replace_mode(const std::string& sys_path, const std::string& data, unsigned mode);
// Copies the file from_sys whole onto to_sys (both system paths) the same
// durable way, with the source's permission bits. False, logged, when the
// source cannot be read or the copy cannot be written.
bool durable_copy(const std::string& from_sys, const std::string& to_sys);

// Makes the removals and renames inside sys_dir (a system path) durable: the
// folder is synchronised. False, logged, when it cannot be opened or synced
// (a file system that refuses to sync a folder is no failure).
bool durable_sync_folder(const std::string& sys_dir);

// The temporaries of these writes: a kill or a power cut during a write
// leaves "<name>.tmp" behind. True for such a name (it ends in ".tmp").
bool durable_is_temporary(const char* name);
// Removes every regular file named "*.tmp" directly inside sys_dir, each
// logged; the count removed. Called at start-up, before anything writes
// there, for every folder the program writes durably into.
int durable_sweep(const std::string& sys_dir);

// Files that are written together: each is written under its name followed
// by ".tmp"; commit() synchronises them all (their write-out started
// together, so that one journal commit takes most of them), renames them
// into place in the order they were added and synchronises their folders,
// so that a cut between two renames leaves the files added first new and
// the later ones as they were. When a step fails, or the group is dropped
// before commit(), every temporary is removed, and so is every file of the
// group that did not exist before it (a file it has already replaced cannot
// be brought back), so that no new file is left half made. A replaced file
// keeps its permission bits.
class durable_group
{
public:
    durable_group() = default;
    durable_group(const durable_group&) = delete;
    durable_group& operator=(const durable_group&) = delete;
    ~durable_group();

    // sys_path is a system path. False, logged, when the bytes cannot be
    // written; the group is then spoilt and commits nothing. A failed sync
    // is commit()'s failure.
    bool add(const std::string& sys_path, const void* data, size_t size);
    // The same for a file the group can do without: when its bytes cannot
    // be written it is left out (logged, its temporary removed) and the
    // group goes on. False then.
    bool add_if_written(const std::string& sys_path, const void* data, size_t size);
    // The file from_sys copied whole as to_sys (both system paths), with the
    // source's permission bits; false, logged, as add or when the source
    // cannot be read.
    bool add_copy(const std::string& from_sys, const std::string& to_sys);
    // A file already written whole under the system path temp_sys, in the
    // folder of to_sys: synchronised and renamed to to_sys by commit(), and
    // removed when the group fails. False, logged, when it cannot be opened
    // (the group is then spoilt).
    bool add_written(const std::string& temp_sys, const std::string& to_sys);
    // False, logged, when a sync, a rename or a folder sync fails or an add
    // failed.
    bool commit();

private:
    struct member {
        std::string path;  // host path
        std::string temp;  // host path of its temporary
        bool existed;      // a file of that name was there before the group
        int fd;            // the temporary, open until it is synchronised
    };
    bool add_bytes(const std::string& sys_path, const void* data, size_t size, const unsigned* mode,
                   bool needed);
    bool sync_all();
    void close_all();
    void remove_all();

    std::vector<member> m_members;
    bool m_failed = false;
    bool m_done = false;
};
