// The windows of the window list not built yet, one stand-in each.
#include "qv_win/win_stub.h"

QV_STUB_WIN(win_set_user_wifi);      // Wi-Fi settings
QV_STUB_WIN(win_set_user_wirednet);  // wired network settings
