/*
 * Derives the program's folders from argv[0] and stores them in the global g. It also creates the
 * parameter and user folders, whose names contain the program's own name.
 */
#include "qv_zpp/qv_gob.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/qv_root.h"
#include "uilt/log.h"

qv_gob g;

namespace
{

// mkdir -p of the mapped folder with file-system calls (no shell sees the
// path), then its permissions opened to everyone.
void make_open_folder(const std::string& dir)
{
    const std::string p = qv_path(dir);
    // Each i that ends a path component creates the prefix before it. For a mapped "/opt/x_param/"
    // these are "/opt" and "/opt/x_param"; the empty pieces at the leading and trailing slash are
    // skipped.
    for (size_t i = 1; i <= p.size(); i++) {
        if (i < p.size() && p[i] != '/')
            continue;
        if (p[i - 1] == '/')
            continue;
        if (mkdir(p.substr(0, i).c_str(), 0777) != 0 && errno != EEXIST) {
            log::d("make_open_folder: cannot create %s", p.substr(0, i).c_str());
            return;
        }
    }
    // The umask can remove bits from mkdir's mode, and an existing folder keeps its old mode, so
    // the permissions are set separately.
    if (chmod(p.c_str(), 0777) != 0)
        log::d("make_open_folder: cannot open the permissions of %s", p.c_str());
}

}  // namespace

void qv_gob::get_process_dir(int, char** argv)
{
    std::string path = qv_unpath(argv && argv[0] ? argv[0] : "");
    size_t slash = path.rfind('/');
    project_name = slash == std::string::npos ? path : path.substr(slash + 1);
    dir_app = (slash == std::string::npos ? path : path.substr(0, slash)) + "/";

    const std::string res = dir_app + "resources/";
    dir_ttf = res + "ttf/";
    dir_db = res + "db/";
    dir_gif = res + "gif/";
    dir_zmk_new = res + "new_zmk/";
    dir_chi = res + "chi/";
    dir_sound = res + "sound/";
    dir_video = res + "video/";
    dir_other = res + "other/";
    dir_dst = "/mnt/emb/";
    dir_param = "/opt/" + project_name + "_param/";
    dir_user = "/opt/" + project_name + "_user/";

    make_open_folder(dir_param);
    make_open_folder(dir_user);
}
