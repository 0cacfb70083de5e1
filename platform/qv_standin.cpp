#include "platform/qv_standin.h"

#include <unistd.h>

#include <cstring>

#include "platform/qv_root.h"

namespace
{

// where the panel keeps its tools; the boot loader's environment tools
// (fw_printenv, fw_setenv) are installed in "/opt/"
const char* const k_bin_dirs[] = {"/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/opt/"};

bool word_end(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == ')';
}

bool word_start(const std::string& s, size_t i)
{
    if (i == 0)
        return true;
    char c = s[i - 1];
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == '`';
}

// Tools the shell has built in: their bare name would never reach the
// stand-in, so they are given its path instead.
bool shell_builtin(const std::string& name)
{
    return name == "kill";
}

// Length of a bin folder prefix followed by a panel tool at s[i], or 0;
// *tool gets the tool's name.
size_t panel_tool_prefix(const std::string& s, size_t i, std::string* tool = nullptr)
{
    for (const char* dir : k_bin_dirs) {
        size_t dl = strlen(dir);
        if (s.compare(i, dl, dir) != 0)
            continue;
        size_t end = i + dl;
        while (end < s.size() && !word_end(s[end]))
            end++;
        const std::string name = s.substr(i + dl, end - i - dl);
        if (qv_is_panel_tool(name)) {
            if (tool)
                *tool = name;
            return dl;
        }
    }
    return 0;
}

}  // namespace

bool qv_is_panel_tool(const std::string& name)
{
    // the stand-in folder holds one entry per panel-only tool, besides the
    // script they all lead to
    if (name.empty() || name == "standin" || name.find('/') != std::string::npos || qv_standin_dir().empty())
        return false;
    return access((qv_standin_dir() + "/" + name).c_str(), X_OK) == 0;
}

std::string qv_standin_line(const std::string& line)
{
    if (qv_on_panel())
        return line;
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); i++) {
        std::string tool;
        size_t skip = word_start(line, i) ? panel_tool_prefix(line, i, &tool) : 0;
        if (skip) {
            if (shell_builtin(tool))
                out += qv_standin_dir() + "/";
            i += skip - 1;
            continue;
        }
        out += line[i];
    }
    return out;
}

std::string qv_standin_program(const std::string& program)
{
    if (qv_on_panel())
        return program;
    size_t skip = panel_tool_prefix(program, 0);
    return skip ? program.substr(skip) : program;
}
