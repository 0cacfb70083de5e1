// The engineer access code: the number that opens the engineer window and
// guards the hoop definitions' Save. It is the setting
// "engineer_access_code" of uilt/qv_settings.h, never a number of the code.
//
// Threads: main-loop thread.
#pragma once

#include <string>

constexpr int TEXT_WRONG_ACCESS_CODE = 60439;

// The typed text, read as a decimal number (text that is no number reads
// as 0), is the engineer access code.
bool engineer_code_matches(const std::string& typed);
