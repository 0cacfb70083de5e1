/*
 * Formats, splits and searches short texts, each function working from its arguments alone.
 */
#include "uilt/tstr.h"

#include <cstdarg>
#include <cstdio>

std::string tprintf(const char* format, ...)
{
    if (!format)
        return "";
    char buf[5000] = {0};
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    return buf;
}

std::vector<std::string> tsplit(const std::string& text, const std::string& sep)
{
    std::vector<std::string> out;
    if (text.empty() || sep.empty())
        return out;
    // The added separator closes the last piece, so nothing is left over after the loop: "a,b" is
    // searched as "a,b,".
    std::string work = text + sep;
    size_t start = 0;
    for (size_t hit; (hit = work.find(sep, start)) != std::string::npos; start = hit + sep.size())
        out.push_back(work.substr(start, hit - start));
    return out;
}

bool tends_with(const std::string& text, const std::string& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a tail longer than
    // text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int sub_tol(const std::string& text, const std::string& sub)
{
    // An empty sub matches everywhere without moving pos on, so the loop would not end.
    if (sub.empty())
        return 0;
    int n = 0;
    for (size_t pos = text.find(sub); pos != std::string::npos; pos = text.find(sub, pos + sub.size()))
        n++;
    return n;
}
