// Any bytes as the manifest of an update package on the U-disk, checked
// against the two files the package holds, and as the updater's
// configuration file: a project name it gives is one the paths can be
// built from.
#include <cstdlib>
#include <string>

#include "tests/common/fuzz_env.h"
#include "tool/qv_update2/package_manifest.h"
#include "tool/uilt/project_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = [] {
        qv_fuzz::init();
        qv_fuzz::put("/mnt/udisk/QV3KA90N/QV3KA90N", "program");
        qv_fuzz::put("/mnt/udisk/QV3KA90N/libs/liba.so", "library");
        return true;
    }();
    (void)s_ready;
    qv_fuzz::put(std::string("/mnt/udisk/QV3KA90N/") + tool::k_manifest_name, data, size);
    tool::check_package_manifest("/mnt/udisk/QV3KA90N");
    qv_fuzz::put(tool::k_config_file, data, size);
    std::string name = tool::k_default_project;
    if (tool::read_project_name(&name) &&
        (name.empty() ||
         name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
             std::string::npos))
        abort();
    return 0;
}
