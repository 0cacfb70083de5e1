// The access codes: the engineer code opens the engineer window and guards
// the hoop definitions' Save, the backup code opens the parameter backup.
// Each is a setting of the program folder ("settings.xml", elements
// "engineer_access_code" and "backup_access_code", attribute "val"), never a
// number of the code; without the setting no code is accepted.
//
// Threads: main-loop thread.
#pragma once

#include <string>

constexpr const char* SETTINGS_FILE = "settings.xml";  // in the program folder
constexpr int TEXT_WRONG_ACCESS_CODE = 60439;

// The typed text, read as a decimal number (text that is no number reads
// as 0), is the access code of the setting.
bool engineer_code_matches(const std::string& typed);
bool backup_code_matches(const std::string& typed);
