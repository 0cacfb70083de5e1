/*
 * Fills gaps in the parameter and user folders from g.dir_app and keeps .xml files paired with
 * .bak twins. At start-up prepare_param_folders adds single missing files, then
 * complete_param_sets tests each set through have_all and copies where a gap is left. Those tests
 * look only at whether a file can be read; check_file_xml parses the files and repairs one of a
 * pair from the other.
 */
#include "qv_zpp/qv_xml_prepare.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/qv_root.h"
#include "qv_param_xml/param_repair.h"
#include "uilt/busy_hook.h"
#include "uilt/durable_file.h"
#include "uilt/fs_opt.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"
#include "uilt/user_xml.h"

// clang-format off
const char* const dir_param_fn[13] = {
    "param_axis.xml",  "param_x.xml",     "param_y.xml",      "param_emb.xml",  "param_mac.xml",
    "param_foot.xml",  "param_gold.xml",  "param_cord.xml",   "param_bead.xml", "param_laser.xml",
    "param_frame.xml", "param_curve.xml", "param_config.xml",
};
// Each entry must be a dir_param_fn name plus ".bak", the name the copying code builds; a
// differing entry would be found missing and make complete_param_sets refresh the twins.
const char* const dir_param_bak_fn[13] = {
    "param_axis.xml.bak",  "param_x.xml.bak",     "param_y.xml.bak",      "param_emb.xml.bak",
    "param_mac.xml.bak",   "param_foot.xml.bak",  "param_gold.xml.bak",   "param_cord.xml.bak",
    "param_bead.xml.bak",  "param_laser.xml.bak", "param_frame.xml.bak",  "param_curve.xml.bak",
    "param_config.xml.bak",
};
// One set: a gap in either file makes complete_param_sets copy both.
const char* const dir_user_fn[2] = {"param_user.xml", "param_user.xml.bak"};
// clang-format on

namespace
{

bool readable(const std::string& path)
{
    return access(qv_path(path).c_str(), R_OK) == 0;
}

void copy_open(const std::string& from, const std::string& to)
{
    if (durable_copy(from, to))
        open_to_everyone(to);
}

// Names of the entries of dir that are not folders (nor the temporary of a
// durable write), in the folder's order.
std::vector<std::string> files_of(const std::string& dir)
{
    // The list is complete before a caller copies anything, so files made in the same folder
    // during its loop are not visited.
    std::vector<std::string> out;
    DIR* d = opendir(qv_path(dir).c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        struct stat st;
        if (!durable_is_temporary(e->d_name) && stat(qv_path(dir + e->d_name).c_str(), &st) == 0 &&
            !S_ISDIR(st.st_mode))
            out.push_back(e->d_name);
    }
    closedir(d);
    return out;
}

// The presence test over a set of names, with its log lines.
bool have_all(const std::string& dir, const char* const* names, int n, const char* fail_line,
              const char* ok_line)
{
    for (int i = 0; i < n; i++) {
        if (!readable(dir + names[i])) {
            log::d("path=%s", (dir + names[i]).c_str());
            log::d(fail_line);
            return false;
        }
    }
    log::d(ok_line);
    return true;
}

}  // namespace

bool add_new_xml(const std::string& dir_src)
{
    for (const char* name : dir_param_fn) {
        // A readable main file skips its twin as well; a twin missing alone is made later by
        // complete_param_sets.
        if (readable(dir_src + name))
            continue;
        log::d("add_new_xml add %s", name);
        copy_open(g.dir_app + name, dir_src + name);
        // a twin that is there keeps the operator's values
        if (!readable(dir_src + name + ".bak"))
            copy_open(g.dir_app + name, dir_src + name + ".bak");
    }
    sync();
    return true;
}

bool have_folder_param(const std::string& dir_src)
{
    return have_all(dir_src, dir_param_fn, 13, "have_folder_param false ------------------>",
                    "have_folder_param true ->>>>>>>>>>>>>>>>>>");
}

bool have_folder_param_bak(const std::string& dir_src)
{
    return have_all(dir_src, dir_param_bak_fn, 13, "have_folder_param_bak false ------------------>",
                    "have_folder_param_bak true ->>>>>>>>>>>>>>>>>>");
}

bool have_folder_user(const std::string& dir_src)
{
    return have_all(dir_src, dir_user_fn, 2, "have_folder_user false ------------------>",
                    "have_file_xml true ->>>>>>>>>>>>>>>>>>");
}

void copy_param_xml(const std::string& dir_src, const std::string& dir_des)
{
    log::d("copy_param_xml %s -> %s", dir_src.c_str(), dir_des.c_str());
    make_open_folder(dir_des);
    // only what is missing: a file that is there keeps the operator's values
    for (const std::string& name : files_of(dir_src)) {
        // The user files belong to copy_user_xml and are also deleted from dir_des below, so
        // dir_des must never be the user folder.
        bool user = name == dir_user_fn[0] || name == dir_user_fn[1];
        if (!user && (tends_with(name, ".xml") || tends_with(name, ".xml.bak")) && !readable(dir_des + name))
            copy_open(dir_src + name, dir_des + name);
    }
    for (const char* name : dir_user_fn)
        unlink(qv_path(dir_des + name).c_str());
    sync();
}

void copy_user_xml(const std::string& dir_src, const std::string& dir_des)
{
    log::d("copy_user_xml %s -> %s", dir_src.c_str(), dir_des.c_str());
    make_open_folder(dir_des);
    // Unlike the parameter copy this overwrites: when only param_user.xml.bak is missing,
    // complete_param_sets replaces param_user.xml too.
    for (const char* name : dir_user_fn)
        copy_open(dir_src + name, dir_des + name);
    sync();
}

void refresh_param_bak(const std::string& dir)
{
    // Names ending in .xml.bak do not match, so no .bak.bak appears; twins that exist are
    // overwritten.
    for (const std::string& name : files_of(dir))
        if (tends_with(name, ".xml"))
            copy_open(dir + name, dir + name + ".bak");
    sync();
}

void prepare_param_folders()
{
    // Run first, this gives a missing file its own twin, so that gap need not make
    // complete_param_sets refresh every twin.
    add_new_xml(g.dir_param);
    complete_param_sets();
}

void complete_param_sets()
{
    // Main files before twins, since refresh_param_bak can make a twin only from an .xml that is
    // there.
    if (!have_folder_param(g.dir_param))
        copy_param_xml(g.dir_app, g.dir_param);
    if (!have_folder_param_bak(g.dir_param))
        refresh_param_bak(g.dir_param);
    if (!have_folder_user(g.dir_user))
        copy_user_xml(g.dir_app, g.dir_user);
}

bool check_file_xml(const std::string& dir)
{
    // Set only by an .xml that parses as found, not by one restored from its twin.
    bool any = false;
    for (const std::string& name : files_of(dir)) {
        busy_repaint();
        const std::string path = dir + name;
        if (tends_with(name, ".xml")) {
            if (open_file_xml(path)) {
                any = true;
            } else if (open_file_xml(path + ".bak")) {
                log::d("warn : flash file %s fail ... ", name.c_str());
                copy_open(path + ".bak", path);
                user_xml::forget_file(path);
            } else {
                // Neither the file nor its twin could be opened; both are left as they are.
                log::d("some xml open wrong! path = %s", (path + ".bak").c_str());
            }
        } else if (tends_with(name, ".bak")) {
            // Drops the four characters of ".bak": param_x.xml.bak leads to param_x.xml. A good
            // twin whose main file is missing is left alone here.
            const std::string main_path = path.substr(0, path.size() - 4);
            if (!open_file_xml(path) && open_file_xml(main_path))
                copy_open(main_path, path);
        }
    }
    return any;
}
