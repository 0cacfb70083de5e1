// The windows of the window list not built yet, one stand-in each.
#include "qv_win/win_stub.h"

QV_STUB_WIN(win_draw_test);  // drawing board
