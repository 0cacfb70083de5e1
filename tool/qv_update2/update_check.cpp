/*
 * Decides whether a package fits the flash, whether a program folder is whole and whether the old
 * parameters are saved. verify_installation checks the layout, and version_whole adds the manifest
 * to it. backup_local_parameter chooses between the live parameter folder and an existing backup;
 * refill does the copying in a ".tmp" folder, which must pass the set check and parse before it is
 * stamped. The space rules compare scaled sizes with what g_free_kb_query reports. File names and
 * the critical set come from user_xml, so the checks share one list.
 */
#include "tool/qv_update2/update_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/qv_root.h"
#include "tool/qv_update2/package_manifest.h"
#include "tool/qv_update2/qv_update.h"
#include "tool/uilt/fs_opt.h"
#include "tool/uilt/log.h"
#include "tool/uilt/shell.h"
#include "tool/uilt/tool_env.h"
#include "uilt/durable_file.h"
#include "uilt/user_xml.h"

namespace tool
{

const double compression_ratio = 0.55;
const uint64_t safety_margin_kb = 1024;
// The name has no ".xml" in it, so the "*.xml*" copy in refill cannot carry a stamp over from the
// source folder.
const char* const k_backup_stamp = ".backup_complete";

namespace
{

// Bytes of the regular files below a host path, links not followed.
uint64_t held_bytes(const std::string& host)
{
    uint64_t sum = 0;
    DIR* d = opendir(host.c_str());
    if (!d)
        return 0;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        const std::string p = host + "/" + e->d_name;
        struct stat st;
        // lstat keeps a link from being counted as its target or followed in a circle; a link
        // itself adds nothing to the sum.
        if (lstat(p.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            sum += held_bytes(p);
        else if (S_ISREG(st.st_mode))
            sum += static_cast<uint64_t>(st.st_size);
    }
    closedir(d);
    return sum;
}

uint64_t flash_free_kb(const std::string& path)
{
    unsigned long long flash_kb = 0;
    if (!flash_kb_override(&flash_kb))
        return get_filesystem_free_kb(path);
    // Used bytes are rounded up to whole KB: with a 1000 KB flash and 1500 bytes held, (1500 +
    // 1023) / 1024 = 2, so 998 KB are free. The next line yields 0 when more is held than the
    // flash size, since the unsigned difference would wrap to a huge free space.
    const uint64_t used_kb = (held_bytes(qv_path(path)) + 1023) / 1024;
    return flash_kb > used_kb ? flash_kb - used_kb : 0;
}

// clang-format off
const char* const required_dirs[] = {
    "resources", "share", "top_trace", "win_factory", "win_main", "win_pattern", "win_set",
    "win_set/win_set_engineer", "win_set/win_set_frame", "win_set/win_set_param",
    "win_set/win_set_special_emb", "win_set/win_set_statistic", "win_set/win_set_user",
};
// clang-format on

bool is_critical(int type)
{
    for (int t : user_xml::get_all_critical_param_types())
        if (t == type)
            return true;
    return false;
}

// Each file of the set that is there (the file or its twin) reads as a
// parameter document.
bool set_parses(const std::string& dir)
{
    for (int type : user_xml::get_all_param_types()) {
        const std::string name = user_xml::get_filename_by_type(type);
        const std::string main_xml = dir + "/" + name;
        // An optional file missing with its twin is skipped, but a critical type is always loaded,
        // so its absence fails the set here too.
        if (!is_critical(type) && !is_file_exist_and_not_empty(main_xml) &&
            !is_file_exist_and_not_empty(main_xml + ".bak"))
            continue;
        std::unique_ptr<user_xml> doc(user_xml::load_xml_manual(type, dir));
        if (!doc) {
            log::d("Backup Invalid: %s does not parse.", name.c_str());
            return false;
        }
    }
    return true;
}

// The parameter folder copied into a folder of its own, checked, synced and
// stamped, then renamed into the backup's place.
bool refill(const std::string& backup_dir, const std::string& pro_param_path)
{
    const std::string tmp = backup_dir + ".tmp";
    const bool copied =
        shell::cmd("rm -rf " + shell::arg(tmp)) && shell::cmd("mkdir -p " + shell::arg(tmp)) &&
        shell::cmd("cp -f " + shell::arg(pro_param_path) + "/*.xml* " + shell::arg(tmp) + "/") &&
        shell::cmd("sync");
    if (!copied) {
        log::d("Backup Error: copying %s failed.", pro_param_path.c_str());
        return false;
    }
    // The copy is checked, not the source, so a file damaged or lost on the way is caught while
    // the old backup is still in place.
    if (!check_param_backup_valid(tmp) || !set_parses(tmp))
        return false;
    // The stamp comes after the sync, so that it does not vouch for data still waiting to be
    // written. Its text must not be empty, because backup_folder_valid wants a size above 0.
    if (!durable_replace(tmp + "/" + k_backup_stamp, "complete\n")) {
        log::d("Backup Error: no completion stamp in %s.", tmp.c_str());
        return false;
    }
    // The old folder has to go first: mv onto an existing folder would put the new one inside it
    // instead of replacing it.
    if (!shell::cmd("rm -rf " + shell::arg(backup_dir)) ||
        !shell::cmd("mv " + shell::arg(tmp) + " " + shell::arg(backup_dir)) || !shell::cmd("sync")) {
        log::d("Backup Error: %s not put in place.", backup_dir.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Called without a null check, so a replacement must be a real function.
uint64_t (*g_free_kb_query)(const std::string& path) = flash_free_kb;

bool verify_installation(const char* check_dir)
{
    const std::string dir = check_dir ? check_dir : "";
    log::d("Verifying path: %s", dir.c_str());
    const std::string exe = dir + "/" + g_pro_name;
    struct stat st;
    if (stat(qv_path(exe).c_str(), &st) != 0) {
        log::d("Error: Executable file missing: %s", exe.c_str());
        return false;
    }
    for (const char* d : required_dirs) {
        const std::string path = dir + "/" + d;
        if (stat(qv_path(path).c_str(), &st) != 0) {
            log::d("Error: Missing directory: %s", path.c_str());
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            log::d("Error: Not a directory: %s", path.c_str());
            return false;
        }
    }
    // Here the parameter file itself must be there; a ".bak" twin does not stand in for it as it
    // does in check_param_backup_valid.
    for (int type : user_xml::get_all_param_types()) {
        const std::string name = user_xml::get_filename_by_type(type);
        if (name.empty())
            continue;
        if (stat(qv_path(dir + "/" + name).c_str(), &st) != 0) {
            log::d("Error: Critical param file missing in package: %s", name.c_str());
            return false;
        }
        if (st.st_size == 0) {
            log::d("Error: Param file is empty (0 bytes): %s", name.c_str());
            return false;
        }
    }
    log::d("Structure & Param check pass: %s", dir.c_str());
    return true;
}

bool version_whole(const std::string& dir, bool manifest_required)
{
    if (!verify_installation(dir.c_str()))
        return false;
    const manifest_result m = check_package_manifest(dir, manifest_mode::params_merged);
    // A missing manifest passes only when the caller did not require one; every result other than
    // ok and missing fails.
    return m == manifest_result::ok || (m == manifest_result::missing && !manifest_required);
}

bool check_param_backup_valid(const std::string& path)
{
    const std::vector<int> all_params = user_xml::get_all_param_types();
    const std::vector<int> critical_params = user_xml::get_all_critical_param_types();
    int critical_found_count = 0, total_found_count = 0;
    for (int type : all_params) {
        const std::string name = user_xml::get_filename_by_type(type);
        if (name.empty())
            continue;
        const std::string main_xml = path + "/" + name;
        const std::string bak_xml = main_xml + ".bak";
        if (is_file_exist_and_not_empty(main_xml) || is_file_exist_and_not_empty(bak_xml)) {
            total_found_count++;
            if (is_critical(type))
                critical_found_count++;
        } else if (is_critical(type)) {
            log::d("Backup Invalid: Critical file %s missing!", name.c_str());
            return false;
        } else {
            log::d("Backup Info: Optional/New file %s missing (acceptable).", name.c_str());
        }
    }
    // The loop skips types without a file name and sees only the full list, so this count catches
    // a critical type that was never looked at.
    if (critical_found_count != static_cast<int>(critical_params.size()))
        return false;
    log::d("Backup Valid. Found %d/%d files (Critical passed).", total_found_count,
           static_cast<int>(all_params.size()));
    return true;
}

bool backup_folder_valid(const std::string& backup_dir)
{
    if (!check_param_backup_valid(backup_dir))
        return false;
    if (!is_file_exist_and_not_empty(backup_dir + "/" + k_backup_stamp)) {
        log::d("Backup Invalid: %s was never completed.", backup_dir.c_str());
        return false;
    }
    return true;
}

bool backup_local_parameter(std::string backup_dir, std::string pro_param_path, bool is_resume)
{
    log::d("Backup parameters...");
    const bool local_exists = check_param_backup_valid(pro_param_path);
    const bool backup_exists = backup_folder_valid(backup_dir);
    // In a resumed update the parameter folder may already belong to the new program, so a stamped
    // backup wins over it. Without one the resumed run falls through to the local folder like a
    // first run.
    if (is_resume && backup_exists) {
        log::d("Resume mode: Valid backup found");
        return true;
    }
    if (local_exists) {
        // A failed refill ends the call with false even if a stamped backup exists; that backup
        // serves only when the local set is not valid.
        if (!refill(backup_dir, pro_param_path))
            return false;
        log::d("Parameter backup created from Local.");
        return true;
    }
    if (backup_exists) {
        log::d("Local missing, using existing backup.");
        return true;
    }
    return false;
}

bool Verify_update_space(std::string udisk_source, std::string main_dir, std::string opt_target)
{
    // The package is measured by its file sizes, as its blocks on the U-disk say nothing about the
    // flash; the old program by the blocks it occupies, which is what its removal gives back.
    return update_space_fits(get_directory_size_kb(udisk_source, true), g_free_kb_query(main_dir),
                             get_directory_size_kb(opt_target, false));
}

bool update_space_fits(uint64_t source_size_kb, uint64_t current_free_kb, uint64_t old_app_size_kb)
{
    const uint64_t estimated_released_kb =
        static_cast<uint64_t>(static_cast<double>(old_app_size_kb) * compression_ratio);
    const uint64_t projected_free_kb = current_free_kb + estimated_released_kb;
    log::d("Space Check: Source=%llu KB, CurrentFree=%llu KB, OldApp=%llu KB, Projected=%llu KB",
           static_cast<unsigned long long>(source_size_kb), static_cast<unsigned long long>(current_free_kb),
           static_cast<unsigned long long>(old_app_size_kb),
           static_cast<unsigned long long>(projected_free_kb));
    // The margin is added after scaling. Source 20000 KB needs 20000 x 0.55 + 1024 = 12024 KB;
    // with 6000 KB free and an old program of 12000 KB the projection is 6000 + 6600 = 12600 KB,
    // so it fits. Equality also fits.
    const double required = static_cast<double>(source_size_kb) * compression_ratio + safety_margin_kb;
    return required <= static_cast<double>(projected_free_kb);
}

bool package_fits_beside(const std::string& udisk_source, const std::string& main_dir)
{
    const uint64_t source_size_kb = get_directory_size_kb(udisk_source, true);
    // Same need as in update_space_fits, but the old folder stays and so gives nothing back: 12024
    // KB needed against 6000 KB free does not fit beside.
    const double required = static_cast<double>(source_size_kb) * compression_ratio + safety_margin_kb;
    return required <= static_cast<double>(g_free_kb_query(main_dir));
}

}  // namespace tool
