#include "qv_win/win_set_user_system.h"

QV_REGISTER_WIN(win_set_user_system);

bool win_set_user_system::update_start = false;
