// The updater's checks before and after the install: the layout of a
// program folder, the validity of a parameter set, the backup of the
// parameter folder and the flash space for a package.
//
// A backup folder counts only with its completion stamp, written after
// its files were copied, checked and synced; it is filled in a folder of
// its own beside it and renamed into place.
//
// Paths are system paths without a trailing "/". Each function logs what
// it found; none draws.
//
// Threads: the updater's main thread.
#pragma once

#include <cstdint>
#include <string>

namespace tool
{

extern const double compression_ratio;
extern const uint64_t safety_margin_kb;
// the completion stamp's name inside a backup folder
extern const char* const k_backup_stamp;

// The executable named after g_pro_name, the 13 folders and the 13
// parameter files (present, not empty). On false the first missing item
// has been logged.
bool verify_installation(const char* check_dir);
// A program folder holding one whole version: its layout, and every file
// its manifest lists as listed, the parameter files (which the merge
// rewrites) read as documents. Without a manifest the layout alone counts,
// unless manifest_required.
bool version_whole(const std::string& dir, bool manifest_required);
// Every critical parameter file, or its ".bak" twin, present and not empty.
bool check_param_backup_valid(const std::string& path);
// A valid set with its completion stamp.
bool backup_folder_valid(const std::string& backup_dir);
// Makes sure backup_dir holds a valid, stamped set: kept as it is in a
// resumed update, else refilled from pro_param_path when that is valid.
// False when neither can serve or the refill failed; the old backup is then
// left as it was.
bool backup_local_parameter(std::string backup_dir, std::string pro_param_path, bool is_resume);
// True when the package fits into the free space plus what removing the
// old program folder gives back (sizes scaled by the compression ratio).
bool Verify_update_space(std::string udisk_source, std::string main_dir, std::string opt_target);
// The rule itself, with its log line: source x ratio + margin against
// free + old x ratio.
bool update_space_fits(uint64_t source_size_kb, uint64_t current_free_kb, uint64_t old_app_size_kb);
// The free-space query the checks use (a test may replace it; off the
// panel QV_TOOL_FLASH_KB sets the flash's size, tool_env.h).
extern uint64_t (*g_free_kb_query)(const std::string& path);
// True when the package fits beside the old program folder, which can then
// stay until the new one is in place.
bool package_fits_beside(const std::string& udisk_source, const std::string& main_dir);

}  // namespace tool
