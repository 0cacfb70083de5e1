/*
 * Each check passes its own setting and the typed text to qv_access_code_matches and keeps no
 * state.
 */
#include "qv_win/engineer_access.h"

#include "uilt/qv_settings.h"

bool engineer_code_matches(const std::string& typed)
{
    return qv_access_code_matches(SETTING_ENGINEER_ACCESS_CODE, typed);
}

bool backup_code_matches(const std::string& typed)
{
    return qv_access_code_matches(SETTING_BACKUP_ACCESS_CODE, typed);
}
