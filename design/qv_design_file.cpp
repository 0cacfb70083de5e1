/*
 * Serves the design builder's file requests from one open file, whose handle and last chunk are
 * shared by every call. An open request must come first; each read then copies one block out of
 * the chunk and moves the position on, and the chunk is refilled when the position reaches a chunk
 * boundary. A completed build, a short read or the next open closes the file.
 */
#include "design/qv_design_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "design/qv_embdecode.h"
#include "platform/qv_root.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

constexpr size_t k_path_max = 255;

FILE* s_file = nullptr;
uint8_t s_chunk[DESIGN_FILE_CHUNK];

void close_file()
{
    if (s_file)
        fclose(s_file);
    s_file = nullptr;
}

bool open_file(_COMBINE_INFO* info, _COMBINE_FLOWER* f, const char* tag)
{
    close_file();  // a build that failed half-way left its file open
    const std::string path = f->path ? f->path : "";
    // An empty result, from a joined name that is too long, skips fopen and ends in the same
    // failure as a file that cannot be opened.
    const std::string name = design_file_join(path, tends_with(path, f->name ? f->name : "") ? "" : f->name);
    if (!name.empty())
        s_file = fopen(qv_path(name).c_str(), "rb");
    if (!s_file) {
        log::d("%s DECODE_OPEN FAILED: path=[%s] name=[%s] open_name=[%s]", tag, f->path ? f->path : "",
               f->name ? f->name : "", name.c_str());
        return false;
    }
    info->fil_cur_size = 0;
    return true;
}

bool read_block(_COMBINE_INFO* info, _COMBINE_FLOWER* f)
{
    if (!s_file)
        return false;
    const uint32_t at = info->fil_cur_size % DESIGN_FILE_CHUNK;
    if (at == 0) {
        uint32_t left = f->file_size > info->fil_cur_size ? f->file_size - info->fil_cur_size : 0;
        size_t want = left < DESIGN_FILE_CHUNK ? left : DESIGN_FILE_CHUNK;
        // Zeros pad the last chunk: of a 2,500 byte file the fifth request reads the remaining 452
        // bytes, requests six to eight get only zeros, and the ninth fails because nothing is
        // left.
        memset(s_chunk, 0, sizeof(s_chunk));
        if (want == 0 || fread(s_chunk, 1, want, s_file) != want) {
            log::d("design file: short read at %u of %u bytes", info->fil_cur_size, f->file_size);
            close_file();
            return false;
        }
    }
    memcpy(info->sava_buff, s_chunk + at, DST_BLOCK_SIZE);
    info->fil_cur_size += DST_BLOCK_SIZE;
    return true;
}

}  // namespace

std::string design_file_join(const std::string& path, const std::string& name)
{
    // The length is tested before the slashes are collapsed, so a name that would only fit
    // afterwards is refused too.
    std::string s = path + name;
    if (s.size() > k_path_max)
        return "";
    for (size_t at; (at = s.find("//")) != std::string::npos;)
        s.erase(at, 1);
    return s;
}

bool design_file_request(_COMBINE_INFO* info, _COMBINE_FLOWER* f, const char* tag)
{
    bool ok = true;
    switch (info->fil_handle) {
    case DECODE_OPEN: ok = open_file(info, f, tag); break;
    case DECODE_READ: ok = read_block(info, f); break;
    case DECODE_COMPLETE:
        close_file();
        info->fil_cur_size = 0;
        info->bar_cur_progress += f->file_size;
        break;
    default: break;
    }
    // A failed request stays in fil_handle; only a served one is cleared.
    if (ok)
        info->fil_handle = DECODE_NULL;
    return ok;
}

bool buildembcallback(_COMBINE_INFO* info, _COMBINE_FLOWER* flower)
{
    return design_file_request(info, flower, "buildembcallback");
}

bool design_file_is_open()
{
    return s_file != nullptr;
}
