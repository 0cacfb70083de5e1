// The default path map of the file-system drives: the program's path root.
//
// Threads: any (qv_path reads the root set before threads start).
#include "lv_fs.h"
#include "platform/qv_root.h"

static std::string root_map(const std::string& path)
{
    return qv_path(path);
}

lv_fs_path_map_cb_t _lv_fs_default_path_map(void)
{
    return root_map;
}
