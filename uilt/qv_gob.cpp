/*
 * Derives the program's folders from argv[0] and passes the parameter and user folders to
 * make_open_folder. Both of those carry the project name, so renaming the executable moves them.
 */
#include "uilt/qv_gob.h"

#include "platform/qv_root.h"
#include "uilt/fs_opt.h"

qv_gob g;

void qv_gob::get_process_dir(int, char** argv)
{
    std::string path = qv_unpath(argv && argv[0] ? argv[0] : "");
    size_t slash = path.rfind('/');
    // For the path "/opt/app/panel" the name is "panel", dir_app "/opt/app/" and dir_param
    // "/opt/panel_param/".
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
