// The design browser's and the lettering window's class-wide flags, and
// their registration while they are stand-ins.
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_pattern_zmk.h"
#include "qv_zpp/qv_app.h"

QV_REGISTER_WIN(win_pattern_udisk);
QV_REGISTER_WIN(win_pattern_zmk);

uint8_t win_pattern_udisk::win_pattern_view = WIN_PATTERN_FLASH;
bool win_pattern_udisk::b_add_floder = false;
bool win_pattern_udisk::b_xml_legal = false;
bool win_pattern_zmk::g_zmk_status = false;

void win_pattern_udisk::OnMsg(uint32_t param1, uint32_t, void*)
{
    if ((param1 == MSG_PATTERN_SHOW_FLASH || param1 == MSG_PATTERN_SHOW_UDISK) && app)
        app->show_win("win_pattern_udisk");
}
