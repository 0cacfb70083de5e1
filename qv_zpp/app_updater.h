// Checks of a program update package on the U-disk ("/mnt/udisk/" + project
// name): its completeness, its version record "app_version.dat", the
// parsing of version texts and their comparison, and the force-update
// marker. The settings' update action uses them in this order: package
// complete, read the record, parse the own version, compare (package
// first), the marker.
//
// Threads: main-loop thread; the class keeps no state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The layout of "app_version.dat" (72 bytes); each text ends at its first
// NUL within its field.
typedef struct {
    char sem_ver[16];      // "1.0.0"
    char build_date[16];   // YYYYMMDD
    char build_suffix[8];  // "D"
    char build_user[32];
} app_version_info_t;
static_assert(sizeof(app_version_info_t) == 72, "version record is 72 bytes");

// the marker file's code that forces the update, unless a setting gives another
constexpr const char* FORCE_UPDATE_MARKER_DEFAULT = "63870594";

class app_updater
{
public:
    static app_updater& getInstance();

    // The program file and the 13 folders of the package exist.
    bool is_update_file_completed();
    // Reads the package's record; false when it cannot be opened, holds 69
    // bytes or less, is short of 72, or lacks the number or the date.
    bool parse_appVersionFile(app_version_info_t& info);
    // "V1.0.0 & 20260923D" gives "1.0.0", "20260923", "D", "unknown"; false
    // for a null or a text without a version.
    bool parse_app_version_string(const char* s, app_version_info_t& info);
    // 1 when a is newer, -1 when older, 0 when the same.
    int app_compare_versions(const app_version_info_t& a, const app_version_info_t& b);
    // The package's "qv_forceupdate.txt" holds marker as its first line
    // (trailing line ends and blanks ignored).
    bool force_update_marked(const std::string& marker);

    static std::string trim(const std::string& s);
    // At most size - 1 characters, always terminated; nothing for size 0.
    static void safe_strcpy(char* dest, const std::string& s, size_t size);
    // "1.10.0" gives 1, 10, 0.
    static std::vector<int> parse_app_version(const std::string& s);

private:
    app_updater() = default;
    std::string package_dir() const;
};
