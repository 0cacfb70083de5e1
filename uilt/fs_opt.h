// The file layer: folder listings into fixed-size entries (FILINFO) in the
// order the design browser shows, the design files of a folder for the PC
// link, counts of files by extension, the size and free space of the
// design volume, checks of names an operator types, and lower-case picture
// extensions for the toolkit's decoders.
//
// Folders and paths here are system paths (mapped with qv_path inside).
// No listing or count shows the temporary of a durable write (a file named
// "<name>.tmp", uilt/durable_file.h).
//
// Threads: dir_open/dir_inf keep one list and dir_open_emb/dir_inf_emb
// another, without a lock: each list has a single user thread (the main
// loop, or start-up before it; the PC link's data thread). Everything else
// keeps no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

// One folder entry.
struct FILINFO {
    uint32_t fsize;      // bytes, 0 for folders
    uint8_t fattrib;     // the entry's type as the folder reports it: 4 folder, 8 regular file
    uint8_t fname[128];  // NUL-terminated, at most 127 bytes
    struct {
        int32_t tv_sec;
        int32_t tv_nsec;
    } st_mtim;  // modification time
};

const uint8_t k_fattrib_dir = 4;

// Lists dir (ending in "/") for the browser: folders first (all with the
// folder's own time, names descending), then the other entries, newest
// first, names descending within one second. JPEG files that do not read
// as pictures are left out, as are names of 128 bytes or more. Returns the
// count; 0 when the folder cannot be opened.
int dir_open(const char* dir);
inline int dir_open(const uint8_t* dir)
{
    return dir_open(reinterpret_cast<const char*>(dir));
}
// Entry i of the last dir_open into out: 1, or 0 (out untouched) when i is
// outside the list or out is null.
int dir_inf(int i, FILINFO* out);

// Lists only the design files of dir, in the folder's own order, with
// their sizes (times stay 0). Returns the count.
int dir_open_emb(const char* dir);
inline int dir_open_emb(const uint8_t* dir)
{
    return dir_open_emb(reinterpret_cast<const char*>(dir));
}
int dir_inf_emb(int i, FILINFO* out);

// True when name is longer than 4 characters and ends in .dst, .dsb, .DST
// or .DSB (letter case as written: .Dst does not count).
bool b_is_emb_file(const std::string& name);

// Entries directly inside dir whose names end in "." and one of the n
// extensions (given without the dot), summed over the extensions.
uint32_t dir_file_tol_no_sub(const char* dir, const char* const exts[], uint8_t n);

// Total size and free space of the design volume in whole megabytes, from
// the "df -h" line of its device; an output not found is left as it was.
void fs_get_info(uint32_t* tol_mb, uint32_t* spare_mb);

// The browser's two orders (true when a goes before b): folders first, then
// by name ignoring letter case; or folders first, then newest first (second,
// then nanosecond), then by name ignoring letter case.
bool compare_filinfo_cpp(const FILINFO& a, const FILINFO& b);
bool compare_filinfo_mtime_desc(const FILINFO& a, const FILINFO& b);

// False for an empty name, a name with any of <>:"/\|?*;=&$`(), a leading
// blank, or a trailing blank or full stop.
bool IsValidFileName(const std::string& name);

// Lower-cases the last four characters of the file's path by renaming it
// and returns the path under which it is found. A different file already
// holding the lower-case name is never replaced: the name is kept, said in
// the log, and the path returned unchanged.
std::string ensure_lowercase_extension(std::string path);

// The rename that ensure_lowercase_extension uses (rename(2) by default):
// the seam where a disk that compares names without letter case is stood
// in for. Returns 0 or -1 with errno set.
typedef int (*fs_rename_fn)(const char* from, const char* to);
void fs_set_rename(fs_rename_fn fn);

// Readable, writable and runnable by everyone (the parameter files and
// their folders are shipped so), with chmod(2); false, logged, on failure.
bool open_to_everyone(const std::string& sys_path);
// mkdir -p of the folder with mkdir(2), then open_to_everyone; no shell sees
// the path. False, logged, when a level cannot be made.
bool make_open_folder(const std::string& sys_dir);
