#include "uilt/emb_path.h"

#include <cstdio>
#include <cstring>

#include "platform/qv_files.h"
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

namespace
{

// The element's line as the parameter store writes it: name, empty default,
// then the value up to the closing sequence.
const char* const k_legacy_start = "<当前花版文件路径 default=\"\" val=\"";
const char* const k_legacy_end = "\"/>\n";
const size_t k_legacy_file_max = 204800 - 1;  // a file of 200 KiB or more is refused

}  // namespace

std::string clear_emb_path(const std::string& xml_path)
{
    std::string text;
    if (xml_path.find("/param_user.xml") == std::string::npos ||
        !qv_read_small_file(qv_path(xml_path), &text, k_legacy_file_max))
        return "";
    size_t start = text.find(k_legacy_start);
    if (start == std::string::npos)
        return "";
    start += strlen(k_legacy_start);
    size_t end = text.find(k_legacy_end, start);
    if (end == std::string::npos || end == start)
        return "";
    const std::string value = text.substr(start, end - start);
    // a value never spans lines or attributes: the element was not written
    // as expected, and cutting to a later element's end would break the file
    if (value.find_first_of("\"\n") != std::string::npos)
        return "";
    log::d("data=%s", value.c_str());
    if (!durable_replace(xml_path, text.substr(0, start) + text.substr(end)))
        log::d("clear_emb_path() fail,path=%s", xml_path.c_str());
    return value;
}
