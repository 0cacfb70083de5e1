// Writes the parameter files the program folder ships, from the built-in
// tables: every parameter file and the user file, each with its ".bak"
// twin, into the given folder. Run at build time by the resource kit.
//
//   qv_param_defaults FOLDER
#include <cstdio>
#include <string>

#include "qv_param_xml/param_repair.h"
#include "uilt/durable_file.h"

namespace
{

bool ship(const std::string& folder, const char* name)
{
    const std::string path = folder + "/" + name;
    if (!recovery_xml(path) || !durable_copy(path, path + ".bak")) {
        fprintf(stderr, "qv_param_defaults: %s not written\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: qv_param_defaults FOLDER\n");
        return 2;
    }
    bool ok = true;
    for (const char* name : g_param_check_files)
        ok = ship(argv[1], name) && ok;
    for (const char* name : g_user_check_files)
        ok = ship(argv[1], name) && ok;
    return ok ? 0 : 1;
}
