// The windows of the window list not built yet, one stand-in each.
#include "qv_win/win_stub.h"

QV_STUB_WIN(win_set_special_emb_param);  // foot, sequin, cord, bead and laser parameters
QV_STUB_WIN(win_set_engineer_machine);   // engineer parameters
QV_STUB_WIN(win_set_statistic);          // production statistics
QV_STUB_WIN(win_set_test_input);         // input test
QV_STUB_WIN(win_set_test_output);        // output test
QV_STUB_WIN(win_set_test_axis);          // motor and axis test
QV_STUB_WIN(win_set_test_nose);          // needle test
QV_STUB_WIN(win_set_user_language);      // language selection
QV_STUB_WIN(win_set_user_time);          // date and time
QV_STUB_WIN(win_set_user_wifi);          // Wi-Fi settings
QV_STUB_WIN(win_set_user_wirednet);      // wired network settings
QV_STUB_WIN(win_factory);                // device identity editor
