/*
 * Walks the folder once and repairs the pairing of designs and sidecars in both directions. The
 * names are listed before the loop, so files written or removed on the way do not disturb the
 * walk. A sidecar's name without its suffix is looked up as the design; a design's size is
 * compared with the one stored in its sidecar. One record buffer serves all rebuilds.
 */
#include "design/qv_sidecar_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "design/qv_emb_store.h"
#include "design/qv_sidecar.h"
#include "design/qv_sidecar_build.h"
#include "design/qv_usb_thumb.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

const char* const k_sidecar_suffix = ".inf";
const size_t k_suffix_len = 4;

bool is_sidecar_name(const std::string& name)
{
    // The name must be longer than the suffix, so a file called just ".inf" is not taken for the
    // sidecar of an empty name.
    return name.size() > k_suffix_len &&
           name.compare(name.size() - k_suffix_len, k_suffix_len, k_sidecar_suffix) == 0;
}

bool is_design_name(const std::string& name)
{
    const QV_FILE_TYPE t = usb_file_type(name.c_str());
    return t == FILE_DST || t == FILE_DSB || t == FILE_QVP;
}

// The regular files directly inside the folder (host path).
std::vector<std::string> files_in(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent* e = readdir(d)) {
        struct stat st;
        // lstat does not follow links, so a symbolic link is left out even when it points to a
        // regular file.
        if (lstat((dir + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(e->d_name);
    }
    closedir(d);
    return names;
}

// Why the design's sidecar must be made again; null when it is sound. Only
// the head of the record is read (the design's size in it), so that a full
// memory is checked quickly.
const char* sidecar_fault(const std::string& dir, const std::string& name, uint32_t size)
{
    const std::string path = dir + name + k_sidecar_suffix;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? "missing" : "unreadable";
    // The position follows from the struct layout, as the file is a raw copy of the record. A file
    // that ends before this field gives a short read and counts as unreadable.
    const off_t at = offsetof(_EMB_INFO, emb_base) + offsetof(_EMB_BASE, filesize);
    uint32_t recorded = 0;
    const bool read_whole = pread(fd, &recorded, sizeof(recorded), at) == (ssize_t)sizeof(recorded);
    close(fd);
    if (!read_whole)
        return "unreadable";
    // A design of 12,000 bytes whose sidecar says 11,500 has been replaced or cut since, so its
    // summary and picture can't be relied on.
    if (recorded != size)
        return "made for another size of the design";
    return nullptr;
}

bool rebuild(const std::string& folder, const std::string& name, uint32_t size, _EMB_INFO* rec)
{
    FILINFO entry = {};
    entry.fsize = size;
    entry.fattrib = 8;
    // Copies the terminator too; it fits because emb_sidecar_check skips names that would fill
    // fname.
    memcpy(entry.fname, name.c_str(), name.size() + 1);
    emb_sidecar_build(folder.c_str(), entry, EMB_THUMB_W, EMB_THUMB_H, rec);
    return write_emb_sidecar(folder.c_str(), name.c_str(), rec);
}

}  // namespace

emb_sidecar_repairs emb_sidecar_check(const std::string& folder)
{
    emb_sidecar_repairs r;
    const std::string dir = qv_path(folder);
    std::unique_ptr<_EMB_INFO> rec(new _EMB_INFO());
    for (const std::string& name : files_in(dir)) {
        struct stat st;
        if (is_sidecar_name(name)) {
            const std::string design = name.substr(0, name.size() - k_suffix_len);
            // Only ENOENT shows that the design is gone. After another error, such as a failed
            // disk read, it may still be there, so the sidecar is kept.
            if (lstat((dir + design).c_str(), &st) == 0 || errno != ENOENT)
                continue;
            if (unlink((dir + name).c_str()) == 0) {
                r.removed++;
                log::d("design memory: the sidecar %s%s without its design removed", folder.c_str(),
                       name.c_str());
            }
            continue;
        }
        if (!is_design_name(name) || name.size() >= sizeof(FILINFO::fname) ||
            stat((dir + name).c_str(), &st) != 0)
            continue;
        const uint32_t size = static_cast<uint32_t>(st.st_size);
        const char* fault = sidecar_fault(dir, name, size);
        if (!fault)
            continue;
        if (rebuild(folder, name, size, rec.get())) {
            r.rebuilt++;
            log::d("design memory: the sidecar of %s%s was %s; made again from the design", folder.c_str(),
                   name.c_str(), fault);
        } else {
            log::d("design memory: the sidecar of %s%s was %s and cannot be written", folder.c_str(),
                   name.c_str(), fault);
        }
    }
    return r;
}
