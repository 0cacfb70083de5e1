// The system window: binding, the information tab, the tabs, the
// console-log switch, the log export and the keys that open the browser's
// parameter and logo views. The update flow is in
// win_set_user_system_update.cpp, the firmware transfer in
// win_set_user_system_dsp.cpp.
//
// Threads: main-loop thread only.
#include "qv_win/win_set_user_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drivers/qv_usb.h"
#include "lv_ctl/xbtn.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_macstate.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set_kit.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_ver.h"
#include "qv_zpp/win_state_hook.h"
#include "uilt/log.h"
#include "uilt/shell.h"

QV_REGISTER_WIN(win_set_user_system);

bool win_set_user_system::update_start = false;
// the progress bar's caption and the toast's closing read it
static win_state_bind s_update_start_hook([] {
    // The address is handed over, not the value, so readers see each later change of the flag.
    g_win_state.update_start = &win_set_user_system::update_start;
});

namespace
{

const char* const k_boot_cmd = "/opt/fw_printenv pmas";
const char* const k_kernel_cmd = "/bin/uname -a";
const int k_cmd_out = 1024;
const size_t k_ver_max = 99;
const char* const k_none = "-";

// Looks a widget up by name and type; an absent name and a widget of another class both give null
// and a log line. The window then carries on without it, which is why the helpers below accept
// null.
template <class T>
T* bind(xobj* root, const char* name)
{
    T* w = root ? dynamic_cast<T*>(root->ByName(name)) : nullptr;
    if (!w)
        log::d("win_set_user_system: no widget %s", name);
    return w;
}

void set_state(xobj* w, _QV_STATE s)
{
    if (w)
        w->set_state(s);
}

void show(xobj* w, bool on)
{
    if (!w)
        return;
    if (on)
        w->show();
    else
        w->hide();
}

void set_text(xtxt* t, const std::string& s)
{
    if (t)
        t->set_txt(s);
}

// The output of a command line (at most k_cmd_out - 1 characters).
std::string command_output(const char* line)
{
    // Zero-filled, so a command that writes nothing yields an empty string, in which the version
    // parsers find no marks and return a dash.
    char out[k_cmd_out] = {};
    shell::cmd_ex(line, out, sizeof(out));
    return out;
}

// '0'-'9' for 0 to 9, 'A' onwards for 10 and more.
char base36(unsigned v)
{
    // Ten becomes A, 12 becomes C and 31 becomes V; 35 gives Z, the last letter, so the caller
    // must keep v below 36.
    return v < 10 ? static_cast<char>('0' + v) : static_cast<char>('A' + v - 10);
}

}  // namespace

// ---- initialisation -------------------------------------------------------------------

void win_set_user_system::OnInit()
{
    cont_sys = bind<xcont>(p_xwin, "cont_sys");
    txt_ver_boot = bind<xtxt>(p_xwin, "txt_ver_boot");
    txt_ver_kernel = bind<xtxt>(p_xwin, "txt_ver_kernel");
    switch_log = bind<xswitch>(p_xwin, "switch_log");
    cont_update = bind<xcont>(p_xwin, "cont_update");
    cont_param = bind<xcont>(p_xwin, "cont_param");
    btn_sys_info = bind<qvbtn2>(p_xwin, "btn_sys_info");
    btn_sys_update = bind<qvbtn2>(p_xwin, "btn_sys_update");
    btn_elec_update = bind<qvbtn2>(p_xwin, "btn_elec_update");
    btn_drive_update = bind<qvbtn2>(p_xwin, "btn_drive_update");
    btn_nose_update = bind<qvbtn2>(p_xwin, "btn_nose_update");
    btn_logo_update = bind<qvbtn2>(p_xwin, "btn_logo_update");
    btn_multifunc_update = bind<qvbtn2>(p_xwin, "btn_multifunc_update");
    btn_sys_param = bind<qvbtn2>(p_xwin, "btn_sys_param");
    btn_sys_export = bind<qvbtn2>(p_xwin, "btn_sys_export");
    btn_sys_import = bind<qvbtn2>(p_xwin, "btn_sys_import");
    btn_backup_param = bind<qvbtn2>(p_xwin, "btn_backup_param");
    btn_reset_param = bind<qvbtn2>(p_xwin, "btn_reset_param");
    btn_log_export = bind<qvbtn2>(p_xwin, "btn_log_export");
    select_sys_info = bind<xtxt>(p_xwin, "select_sys_info");
    select_sys_update = bind<xtxt>(p_xwin, "select_sys_update");
    select_sys_param = bind<xtxt>(p_xwin, "select_sys_param");
    txt_ver = bind<xtxt>(p_xwin, "txt_ver");
    txt_num = bind<xtxt>(p_xwin, "txt_num");
    txt_elec_ver = bind<xtxt>(p_xwin, "txt_elec_ver");
    btn_return = bind<xbtn>(p_xwin, "btn_return");
    btn_save = bind<xbtn>(p_xwin, "btn_save");
    set_state(switch_log, log::getConsoleOutputState() ? QV_STATE_PRESSED : QV_STATE_DEFAULT);
}

// ---- the information tab ----------------------------------------------------------------

void win_set_user_system::OnShow()
{
    // Has to come first: the version line and the device code below are built from the members it
    // fills.
    read_factory_data();
    show_tab(TAB_INFO);
    // the user settings' tab bar (System, Date and time, Language, Wi-Fi,
    // Wired network), whose keys the Wi-Fi window handles: this tab selected
    set_user_tab("sys");
    set_state(btn_sys_info, QV_STATE_PRESSED);
    set_state(btn_sys_info, QV_STATE_DISABLE);
    set_text(txt_ver, err);
    const _MAC_STATE st = g_mac_state.get();
    // strnlen stops at the end of the array, in case the text fills it with no terminating zero.
    // Fewer than three characters count as no version and show a dash.
    const size_t board_len = strnlen(st.version, sizeof(st.version));
    set_text(txt_elec_ver, board_len < 3 ? std::string(k_none) : std::string(st.version, board_len));
    char code[64];
    const _qv_factory& f = m_qv_factory;
    // Six type characters, three date characters and a number of at least three digits. Types AB,
    // CD and EF, date characters 9, C and V and number 7 give ABCDEF9CV007; a number above 999
    // just makes the code longer.
    snprintf(code, sizeof(code), "%c%c%c%c%c%c%c%c%c%03d", f.factory_type[0], f.factory_type[1],
             f.mac_type[0], f.mac_type[1], f.small_type[0], f.small_type[1], val_year_c, val_month_c,
             val_day_c, id.number);
    set_text(txt_num, code);  // a zero byte of the type record ends the code there
}

void win_set_user_system::read_factory_data()
{
    // Reset before reading, so that nothing from an earlier showing survives in a field the reader
    // leaves untouched. The two type records are treated alike below.
    id = ID();
    read_qv_factory_id(&id);
    // The remainder keeps the year within one character: 2025 leaves 9 and gives 9, 2026 leaves 10
    // and gives A. The character therefore repeats after 36 years. Month and day of a valid date
    // are below 36 already.
    val_year_c = base36(id.year % 36u);
    val_month_c = base36(id.month);
    val_day_c = base36(id.day);
    m_qv_factory = _qv_factory();
    m_qv_type = _qv_factory();
    read_qv_factory(&m_qv_factory);
    read_qv_factory(&m_qv_type);
    std::string pair;
    // Zero bytes are left out, since std::string would keep them inside the line; one letter and a
    // zero byte give just that letter in the brackets.
    for (char c : m_qv_type.factory_type)
        if (c != '\0')
            pair += c;
    err = "<" + pair + "> " + g_p_str_version;
}

std::string win_set_user_system::get_ver_boot()
{
    // The version is taken from between the first opening and the first closing bracket, so
    // boot(2.1)x would give 2.1. A missing bracket, or a closing one ahead of the opening one,
    // gives the dash; the length is cut at k_ver_max.
    const std::string out = command_output(k_boot_cmd);
    const size_t open = out.find('(');
    const size_t close = out.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return k_none;
    return out.substr(open + 1, std::min(close - open - 1, k_ver_max));
}

// "... #5 SMP PREEMPT Tue Jul 1 10:00:00 CST 2025 armv7l GNU/Linux" gives
// the build text after the build number: "SMP PREEMPT ... 2025".
std::string win_set_user_system::get_ver_kernel()
{
    const std::string out = command_output(k_kernel_cmd);
    const size_t hash = out.find('#');
    const size_t arm = out.find(" arm");
    if (hash == std::string::npos || arm == std::string::npos || arm < hash)
        return k_none;
    // " arm" begins with a space: the first space after '#' is at most there
    const size_t space = out.find(' ', hash);
    // Text such as "#5 armv7l" has nothing between the number and the machine name. Without this
    // exit, arm - space - 1 would wrap to a huge unsigned length and the machine name would be
    // returned.
    if (space == arm)
        return "";
    return out.substr(space + 1, std::min(arm - space - 1, k_ver_max));
}

// Each call runs two commands, so show_tab makes it only for the information tab.
void win_set_user_system::show_versions()
{
    set_text(txt_ver_boot, get_ver_boot());
    set_text(txt_ver_kernel, get_ver_kernel());
}

// ---- tabs -------------------------------------------------------------------------------

void win_set_user_system::show_tab(e_tab tab)
{
    // Containers, markers and keys are all set from the same comparison on each call, so no
    // earlier tab has to be remembered or undone.
    show(cont_sys, tab == TAB_INFO);
    show(cont_update, tab == TAB_UPDATE);
    show(cont_param, tab == TAB_PARAM);
    if (tab == TAB_INFO)
        show_versions();
    show(select_sys_info, tab == TAB_INFO);
    show(select_sys_update, tab == TAB_UPDATE);
    show(select_sys_param, tab == TAB_PARAM);
    set_state(btn_sys_info, tab == TAB_INFO ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    set_state(btn_sys_update, tab == TAB_UPDATE ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
    set_state(btn_sys_param, tab == TAB_PARAM ? QV_STATE_DISABLE : QV_STATE_DEFAULT);
}

// ---- keys -------------------------------------------------------------------------------

void win_set_user_system::OnClicked(xobj* p_xbtn, uint32_t)
{
    if (!p_xbtn)
        return;
    log::d("win_set_user_system::OnClicked() -> name=" + p_xbtn->name());
    if (p_xbtn == btn_return)
        app->show_win("win_set");
    else if (p_xbtn == btn_sys_info)
        show_tab(TAB_INFO);
    else if (p_xbtn == switch_log)
        on_log_switch();
    else if (p_xbtn == btn_sys_update)
        show_tab(TAB_UPDATE);
    else if (p_xbtn == btn_sys_param)
        show_tab(TAB_PARAM);
    else if (p_xbtn == btn_sys_export)
        open_udisk_view(WIN_PATTERN_USB_XML_EXPORT);
    else if (p_xbtn == btn_sys_import)
        open_udisk_view(WIN_PATTERN_USB_XML_IMPORT);
    else if (p_xbtn == btn_logo_update)
        open_udisk_view(WIN_PATTERN_KERNEL_LOGO_UPDATE);
    else if (p_xbtn == btn_backup_param)
        param_backup();
    else if (p_xbtn == btn_reset_param)
        param_factory_reset();
    else if (p_xbtn == btn_log_export)
        on_log_export();
    else if (p_xbtn == btn_elec_update)
        on_update();
    // btn_save, btn_drive_update, btn_nose_update, btn_multifunc_update: none
}

// The copy of the log to standard output only; the log file goes on.
void win_set_user_system::on_log_switch()
{
    // No flag is kept here: the widget's state decides, with anything but default taken as on and
    // a missing switch as off.
    const bool on = switch_log && switch_log->get_state() != QV_STATE_DEFAULT;
    log::d("switch_log is already %s", on ? "On" : "Off");
    log::setConsoleOutput(on);
}

void win_set_user_system::on_log_export()
{
    // Checked first so that a missing stick gets its own message rather than the general export
    // failure.
    if (qv_udisk_tol() <= 0) {
        app->show_pop(e_auto_hide, TEXT_NO_UDISK);
        return;
    }
    app->show_pop(e_auto_hide, log::exportTo("/mnt/udisk") ? TEXT_LOG_EXPORTED : TEXT_LOG_EXPORT_FAILED);
}
