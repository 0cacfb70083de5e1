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
    bool ok = size > 0 && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        const size_t n = (size_t)size < sizeof(*info) ? (size_t)size : sizeof(*info);
        ok = fread(info, n, 1, f) == 1;
    }
    fclose(f);
    if (ok) {
        info->filepath[sizeof(info->filepath) - 1] = 0;
        info->filename[sizeof(info->filename) - 1] = 0;
    }
    return ok;
}

bool write_emb_sidecar(const char* path, const char* fname, _EMB_INFO* info)
{
    if (!path || !fname)
        return false;
    const size_t np = strlen(path), nn = strlen(fname);
    if (np >= sizeof(info->filepath) || nn >= sizeof(info->filename))
        return false;
    // the record's own path and name may be passed in
    memmove(info->filepath, path, np + 1);
    memmove(info->filename, fname, nn + 1);
    const std::string name = sidecar_name(path, fname);
    return !name.empty() &&
           durable_replace(name, std::string(reinterpret_cast<const char*>(info), sizeof(*info)));
}
