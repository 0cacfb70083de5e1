// The keyboards of the window list not built yet, one stand-in each.
#include "qv_win/win_stub.h"

QV_STUB_WIN(pop_kb);      // Latin keyboard
QV_STUB_WIN(pop_kb_chi);  // Chinese pinyin keyboard
QV_STUB_WIN(pop_kb_rus);  // Russian and English keyboard
QV_STUB_WIN(pop_kb_ara);  // Arabic keyboard
