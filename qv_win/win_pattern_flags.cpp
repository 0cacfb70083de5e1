// The lettering window's class-wide flag, and its registration while it is
// a stand-in.
#include "qv_win/win_pattern_zmk.h"

QV_REGISTER_WIN(win_pattern_zmk);

bool win_pattern_zmk::g_zmk_status = false;
