/*
 * Loads and stores the fixed-size design record kept beside a design file. Both paired stores set
 * the names in the caller's record, add its raw bytes to a durable_group, then add the design and
 * commit once; they differ in the lambda that supplies the design. The record goes out as it lies
 * in memory, so a change to the layout of _EMB_INFO changes the file format too.
 */
#include "design/qv_sidecar.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "design/qv_design_file.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

std::string sidecar_name(const char* path, const char* fname)
{
    return design_file_join(path ? path : "", std::string(fname ? fname : "") + ".inf");
}

// The record's filepath and filename set to path and fname (the record's own
// may be passed in); false when either does not fit.
bool set_names(const char* path, const char* fname, _EMB_INFO* info)
{
    if (!path || !fname)
        return false;
    const size_t np = strlen(path), nn = strlen(fname);
    // A name as long as its field is refused, because the terminator needs a byte. Both lengths
    // are tested before either copy, so a refusal leaves the record's names as they were.
    if (np >= sizeof(info->filepath) || nn >= sizeof(info->filename))
        return false;
    memmove(info->filepath, path, np + 1);
    memmove(info->filename, fname, nn + 1);
    return true;
}

// The sidecar added to the group first, the design by add_design last.
template <class AddDesign>
bool store_pair(const char* path, const char* fname, _EMB_INFO* info, AddDesign add_design)
{
    durable_group group;
    // A null path or fname fails in add_emb_sidecar, so the && keeps it from reaching
    // design_file_join. Nothing is committed unless both files were added.
    const bool ok = add_emb_sidecar(group, path, fname, info) &&
                    add_design(group, design_file_join(path, fname)) && group.commit();
    if (!ok)
        log::d("emb store: %s%s and its sidecar not written", path ? path : "", fname ? fname : "");
    return ok;
}

}  // namespace

bool read_emb_sidecar(const char* path, const char* fname, _EMB_INFO* info)
{
    const std::string name = sidecar_name(path, fname);
    FILE* f = name.empty() ? nullptr : fopen(qv_path(name).c_str(), "rb");
    if (!f)
        return false;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // size is still -1 when the first seek fails, and ftell gives -1 on error, so this one test
    // covers both and the empty file.
    bool ok = size > 0 && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        const size_t n = (size_t)size < sizeof(*info) ? (size_t)size : sizeof(*info);
        // One item of n bytes: a short read counts as 0 items and fails.
        ok = fread(info, n, 1, f) == 1;
    }
    fclose(f);
    if (ok) {
        // The bytes come from a file, so a terminator is forced before the names are used as
        // strings.
        info->filepath[sizeof(info->filepath) - 1] = 0;
        info->filename[sizeof(info->filename) - 1] = 0;
    }
    return ok;
}

bool write_emb_sidecar(const char* path, const char* fname, _EMB_INFO* info)
{
    if (!set_names(path, fname, info))
        return false;
    const std::string name = sidecar_name(path, fname);
    return !name.empty() &&
           durable_replace(name, std::string(reinterpret_cast<const char*>(info), sizeof(*info)));
}

bool add_emb_sidecar(durable_group& group, const char* path, const char* fname, _EMB_INFO* info)
{
    if (!set_names(path, fname, info))
        return false;
    const std::string name = sidecar_name(path, fname);
    return !name.empty() && group.add(name, info, sizeof(*info));
}

bool write_emb_with_sidecar(const char* path, const char* fname, const void* design, size_t size,
                            _EMB_INFO* info)
{
    return store_pair(path, fname, info, [design, size](durable_group& g, const std::string& to) {
        return g.add(to, design, size);
    });
}

bool copy_emb_with_sidecar(const std::string& from_sys, const char* path, const char* fname, _EMB_INFO* info)
{
    return store_pair(path, fname, info, [&from_sys](durable_group& g, const std::string& to) {
        return g.add_copy(from_sys, to);
    });
}

void set_emb_base_figures(const _FLOWER_INFO& f, _EMB_BASE* b)
{
    // The casts keep the low 16 bits of the colours and extents.
    b->src_colors = b->cur_colors = (uint16_t)f.co;
    b->src_stitches = b->cur_stitches = (uint32_t)f.st;
    b->src_xplusa = b->cur_xplusa = (uint16_t)f.xp;
    b->src_xnegative = b->cur_xnegative = (uint16_t)f.xn;
    b->src_yplusa = b->cur_yplusa = (uint16_t)f.yp;
    b->src_ynegative = b->cur_ynegative = (uint16_t)f.yn;
}
