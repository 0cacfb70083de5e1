#include "uilt/emb_path.h"

#include <cstdio>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

const char* const EMB_PATH_FILE = "/opt/qv_emb_path.txt";

bool set_emb_path(const std::string& path)
{
    if (!durable_replace(EMB_PATH_FILE, path)) {
        log::d("set_emb_path() fail,path=%s", path.c_str());
        return false;
    }
    return true;
}

std::string get_emb_path()
{
    FILE* f = fopen(qv_path(EMB_PATH_FILE).c_str(), "rb");
    if (!f)
        return "";
    char buf[EMB_PATH_MAX];
    size_t n = fread(buf, 1, sizeof(buf), f);
    fclose(f);
    return std::string(buf, n);
}

std::string get_emb_info_path()
{
    std::string path = get_emb_path();
    return path.empty() ? path : path + ".inf";
}
