// The popups of the window list not built yet, one stand-in each (the
// application object's popup calls go to a recording stand-in meanwhile).
#include "qv_win/win_stub.h"

QV_STUB_WIN(pop);                      // popup base
QV_STUB_WIN(pop_msgbox);               // message box
QV_STUB_WIN(pop_number);               // number entry
QV_STUB_WIN(pop_kb);                   // Latin keyboard
QV_STUB_WIN(pop_kb_chi);               // Chinese pinyin keyboard
QV_STUB_WIN(pop_kb_rus);               // Russian and English keyboard
QV_STUB_WIN(pop_kb_ara);               // Arabic keyboard
QV_STUB_WIN(pop_gif);                  // busy animation
QV_STUB_WIN(pop_auto_hide);            // message that closes itself
QV_STUB_WIN(pop_break);                // thread break
QV_STUB_WIN(pop_sudden);               // emergency stop
QV_STUB_WIN(pop_net);                  // network transfer
QV_STUB_WIN(pop_qr_code);              // QR code
QV_STUB_WIN(pop_laser_param_setting);  // laser colour parameters
