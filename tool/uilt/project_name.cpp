/*
 * Turns the start of the configuration file into a project name. read_project_name reads up to 100
 * bytes, and project_name_from cuts, trims and checks them; the caller's name changes only on
 * success.
 */
#include "tool/uilt/project_name.h"

#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "tool/uilt/log.h"

namespace tool
{

const char* const k_default_project = "QV3KA90N";
const char* const k_config_file = "/opt/qv_update2.config";

namespace
{

const size_t k_read = 100;

// With no slash, dot, blank or quote allowed, a name stays one path component.
bool name_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string project_name_from(const char* text, size_t length)
{
    const std::string read(text, strnlen(text, length));
    // Counts all bytes read, not the first line: "A\n\n" gives "A", while "AB" is refused.
    if (read.size() < 3)
        return "";
    std::string name = read.substr(0, read.find('\n'));
    const size_t first = name.find_first_not_of(" \t\r");
    const size_t last = name.find_last_not_of(" \t\r");
    name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    for (char c : name)
        if (!name_char(c))
            return "";
    return name;
}

bool read_project_name(std::string* name)
{
    FILE* f = fopen(qv_path(k_config_file).c_str(), "r");
    if (!f)
        return false;
    char c_pro_name[k_read] = {0};
    const size_t n = fread(c_pro_name, 1, sizeof(c_pro_name), f);
    fclose(f);
    // A full buffer has no closing zero, so the length goes along.
    const std::string got = project_name_from(c_pro_name, n);
    if (got.empty()) {
        // Shorter content keeps the old name without a log line.
        if (strnlen(c_pro_name, n) >= 3)
            log::d("project name in %s not usable; keeping %s", k_config_file, name->c_str());
        return false;
    }
    *name = got;
    log::d("project name=" + got);
    return true;
}

}  // namespace tool
