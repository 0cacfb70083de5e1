// The access codes: the engineer code opens the engineer window and guards
// the hoop definitions' Save, the backup code opens the parameter backup.
// They are the settings "engineer_access_code" and "backup_access_code" of
// uilt/qv_settings.h, never numbers of the code.
//
// Threads: main-loop thread.
#pragma once

#include <string>

constexpr int TEXT_WRONG_ACCESS_CODE = 60439;

// The typed text, read as a decimal number (text that is no number reads
// as 0), is the access code of the setting.
bool engineer_code_matches(const std::string& typed);
bool backup_code_matches(const std::string& typed);
