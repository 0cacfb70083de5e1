#include "qv_zpp/win_state_hook.h"

// constant-initialised, so every entry is null before any window sets one
win_state_hooks g_win_state = {};
