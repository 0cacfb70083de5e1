#include "qv_win/win_set.h"

QV_REGISTER_WIN(win_set);

bool win_set::g_set_udisk = false;
