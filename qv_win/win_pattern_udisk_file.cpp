// The design browser's file helpers and the design sidecar: the design
// record beside its file ("ROSE.DST" has "ROSE.DST.inf"), with the design's
// laser colour file, and the stitch budget counted from the sidecars.
//
// Threads: main-loop thread (the PC link's data thread uses the design
// layer's sidecar functions on records of its own).
#include <cstddef>
#include <cstring>
#include <string>

#include "design/qv_design_file.h"
#include "design/qv_sidecar.h"
#include "platform/qv_root.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"

namespace
{

constexpr size_t k_join_size = 256;
constexpr size_t k_budget_read = offsetof(_EMB_INFO, emb_count);  // path, name and design base
constexpr size_t k_stitches_at = offsetof(_EMB_INFO, emb_base) + offsetof(_EMB_BASE, src_stitches);

// A name the record cannot hold whole is refused: a shortened one would
// name another file.
bool fits_record(const char* path, const char* fname)
{
    if (path && fname && strlen(path) < EMB_INFO_PATH_SIZE && strlen(fname) < EMB_INFO_PATH_SIZE)
        return true;
    log::d("writeembinfo: name too long, file=%s%s", path ? path : "", fname ? fname : "");
    if (app)
        app->show_pop(e_err, TEXT_PATTERN_NAME_LONG);
    return false;
}

}  // namespace

FILE* win_pattern_udisk::file_open(const char* path, const char* name, const char* mur)
{
    const std::string p = path ? path : "", n = name ? name : "";
    if (p.size() + n.size() >= k_join_size)
        return nullptr;
    const std::string joined = design_file_join(p, n);
    if (joined.empty())
        return nullptr;
    if (m_fil)
        fclose(m_fil);
    m_fil = fopen(qv_path(joined).c_str(), mur);
    return m_fil;
}

bool win_pattern_udisk::file_read(FILE* f, void* buf, uint32_t nbyte)
{
    return f && fread(buf, nbyte, 1, f) == 1;
}

bool win_pattern_udisk::file_write(FILE* f, const void* buf, uint32_t nbyte)
{
    return f && fwrite(buf, nbyte, 1, f) == 1;
}

bool win_pattern_udisk::file_close(FILE* f)
{
    if (f)
        fclose(f);
    return true;
}

bool win_pattern_udisk::file_exist(const char* path, const char* name)
{
    const std::string joined = std::string(path ? path : "") + (name ? name : "");
    FILE* f = fopen(qv_path(joined).c_str(), "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

bool win_pattern_udisk::file_seek(FILE* f, uint32_t offset)
{
    return f && fseek(f, (long)offset, SEEK_SET) == 0;
}

bool win_pattern_udisk::readembinfo(const char* path, const char* fname, _EMB_INFO* info)
{
    return ::readembinfo(path, fname, info);
}

bool win_pattern_udisk::writeembinfo(const char* path, const char* fname, _EMB_INFO* info)
{
    return fits_record(path, fname) && ::writeembinfo(path, fname, info);
}

uint32_t win_pattern_udisk::calculate_totalStitches(const char* dir_emb)
{
    uint32_t sum = 0;
    const std::string dir = dir_emb ? dir_emb : "";
    const int n = dir_open(dir.c_str());
    for (int i = 0; i < n; i++) {
        FILINFO f;
        if (!dir_inf(i, &f))
            continue;
        const char* name = reinterpret_cast<const char*>(f.fname);
        const size_t len = strlen(name);
        if (len <= 4 || strcmp(name + len - 4, ".inf") != 0)
            continue;
        FILE* in = fopen(qv_path(design_file_join(dir + "/", name)).c_str(), "rb");
        if (!in)
            continue;
        uint8_t head[k_budget_read];
        uint32_t stitches = 0;
        if (fread(head, sizeof(head), 1, in) == 1) {
            memcpy(&stitches, head + k_stitches_at, sizeof(stitches));
            sum += stitches;
        }
        fclose(in);
    }
    return sum;
}
