/*
 * Records failed widget lookups: each is logged and appended to one process-wide list, under a
 * readable class name, until the list is cleared.
 */
#include "lv_ctl/xfind.h"

#include <cxxabi.h>

#include <cstdlib>

#include "uilt/log.h"

namespace
{

std::vector<std::string> s_misses;

}  // namespace

void xfind_missing(const std::string& where, const char* name, const char* cls)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(cls, nullptr, nullptr, &status);
    const std::string type = status == 0 && readable ? readable : cls;
    // __cxa_demangle returns malloc'ed memory; free also accepts the null of a failed call.
    free(readable);
    log::d("[WIDGET] %s: no widget %s of class %s", where.c_str(), name, type.c_str());
    s_misses.push_back(where + ": " + name + " (" + type + ")");
}

const std::vector<std::string>& xfind_misses()
{
    return s_misses;
}

void xfind_clear_misses()
{
    s_misses.clear();
}
