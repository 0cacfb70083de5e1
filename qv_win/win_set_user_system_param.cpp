// The system window's parameter backup and factory reset of the parameter
// files. Their runs come with the parameter-set code; until then the keys
// log that and change nothing.
//
// Threads: main-loop thread only.
#include "qv_win/win_set_user_system.h"
#include "uilt/log.h"

void win_set_user_system::param_backup()
{
    log::d("win_set_user_system: the parameter backup is not built yet");
}

void win_set_user_system::factory_reset()
{
    log::d("win_set_user_system: the factory reset is not built yet");
}
