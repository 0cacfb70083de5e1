/*
 * Resolves a setting through the built-in table and then lets the configuration file replace its
 * value. A name outside the table never leads to a file read, and a replacement counts only if it
 * passes eight_digits. The code comparison takes its reference from the same lookup, so both
 * follow one rule.
 */
#include "uilt/qv_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/log.h"

const char* const SETTINGS_FILE = "/opt/qv_settings.conf";

namespace
{

const size_t k_digits = 8;

// clang-format off
struct builtin_setting {
    const char* name;
    const char* value;
};
const builtin_setting k_builtin[] = {
    {SETTING_ENGINEER_ACCESS_CODE, "58147036"},
    {SETTING_BACKUP_ACCESS_CODE,   "39415208"},
    {SETTING_FORCE_UPDATE_MARKER,  "63870594"},
};
// clang-format on

bool eight_digits(const std::string& v)
{
    if (v.size() != k_digits)
        return false;
    for (char c : v)
        if (!isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string trimmed(const char* s)
{
    std::string t = s;
    // The cast is needed because isspace is undefined for negative char values other than EOF.
    while (!t.empty() && isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    size_t a = 0;
    while (a < t.size() && isspace(static_cast<unsigned char>(t[a])))
        a++;
    return t.substr(a);
}

// The file's value of the setting; false when the file has none.
bool file_value(const std::string& name, std::string* out)
{
    FILE* f = fopen(qv_path(SETTINGS_FILE).c_str(), "r");
    if (!f)
        return false;
    bool found = false;
    char line[256];
    // The loop runs on after a match, so the last line of that name wins, even when it is
    // malformed and an earlier one was not.
    while (fgets(line, sizeof(line), f)) {
        const std::string l = trimmed(line);
        const size_t eq = l.find('=');
        if (l.empty() || l[0] == '#' || eq == std::string::npos || trimmed(l.substr(0, eq).c_str()) != name)
            continue;
        *out = trimmed(l.substr(eq + 1).c_str());
        found = true;
    }
    fclose(f);
    return found;
}

unsigned long decimal(const std::string& s)
{
    // Eight digits reach at most 99999999, which fits a 32-bit unsigned long. A typed number too
    // large for the type gives ULONG_MAX, which equals no eight-digit code.
    return strtoul(s.c_str(), nullptr, 10);
}

}  // namespace

std::string qv_setting(const std::string& name)
{
    for (const builtin_setting& b : k_builtin) {
        if (name != b.name)
            continue;
        std::string v;
        if (!file_value(name, &v))
            return b.value;
        if (eight_digits(v))
            return v;
        log::d("%s: %s is not 8 decimal digits; the built-in value holds", SETTINGS_FILE, b.name);
        return b.value;
    }
    return "";
}

bool qv_access_code_matches(const std::string& setting, const std::string& typed)
{
    const std::string code = qv_setting(setting);
    // a typed text that does not start with a digit reads as 0
    const bool number = !typed.empty() && isdigit(static_cast<unsigned char>(typed[0]));
    // Without the test for an empty code, an unknown setting would read as 0 and match an empty
    // typed text.
    return !code.empty() && (number ? decimal(typed) : 0ul) == decimal(code);
}
