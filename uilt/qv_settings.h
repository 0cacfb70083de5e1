// The panel's configuration values that are not machine parameters: the
// access codes of the protected functions and the code that forces a
// program update. Each has a built-in value; a line "name=value" in the
// configuration file "/opt/qv_settings.conf" (readable by its owner only,
// never exported with the parameters) gives it another. Lines starting with
// '#' and lines of other names are ignored; a value that is not 8 decimal
// digits is ignored with a log line that names the setting, never the value.
// No code is ever logged or shown.
//
// Threads: any; the file is read at each call.
#pragma once

#include <string>

extern const char* const SETTINGS_FILE;

// The settings (8 decimal digits each).
constexpr const char* SETTING_ENGINEER_ACCESS_CODE = "engineer_access_code";  // the engineer window
constexpr const char* SETTING_BACKUP_ACCESS_CODE = "backup_access_code";      // the parameter backup
constexpr const char* SETTING_FORCE_UPDATE_MARKER = "force_update_marker";    // the update marker's code

// The value in force; "" for a name that is none of the settings.
std::string qv_setting(const std::string& name);

// True when the typed text, read as a decimal number (leading zeros do not
// count, text that is not a number reads as 0), equals the access code of
// that setting read the same way.
bool qv_access_code_matches(const std::string& setting, const std::string& typed);
