/*
 * Keeps one path string in a small file; a longer path is cut to 255 bytes on writing, and reading
 * takes its length from fread, not a terminator.
 */
#include "qv_zpp/qv_emb_path.h"

#include <cstdio>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"

namespace
{

const char* const k_emb_path_file = "/opt/qv_emb_path.txt";

}  // namespace

void set_emb_path(const std::string& path)
{
    durable_replace(k_emb_path_file, path.substr(0, EMB_PATH_MAX));
}

std::string get_emb_path()
{
    FILE* f = fopen(qv_path(k_emb_path_file).c_str(), "rb");
    if (!f)
        return "";
    char buf[EMB_PATH_MAX];
    const size_t n = fread(buf, 1, sizeof(buf), f);
    fclose(f);
    return std::string(buf, n);
}
