// win_set_user_system: the system window of the user settings, opened from
// the settings hub. Three tabs: information (boot loader, kernel, program
// and board versions, the device code, the console-log switch), updates
// (the board firmware and the program from the U-disk, the boot logo) and
// parameters (export, import, backup, factory reset, log export). The
// update runs inside its click handler and holds the main loop until it
// ends; the popups read update_start meanwhile.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "qv_win/win.h"
#include "uilt/qv_factory.h"

class pop_bar;
class qvbtn2;
class xbtn;
class xcont;
class xswitch;
class xtxt;

class win_set_user_system : public win
{
public:
    static win_set_user_system* CreateSlef(void*) { return new win_set_user_system(); }

    // Binds the widgets; the switch shows the console-output state of now.
    void OnInit() override;
    // The information tab, every time: identity files and versions read anew.
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;

    // The boot loader's and the kernel's version texts; "-" when the tool
    // fails or its output lacks the marks.
    std::string get_ver_boot();
    std::string get_ver_kernel();
    // The identity records into id, m_qv_factory and m_qv_type, the date
    // characters and the version line err.
    void read_factory_data();
    // The board firmware transfer from the U-disk (win_set_user_system_dsp.cpp):
    // sets g.b_dsp_update_ok only when the file passed its checks and the
    // board acknowledged every chunk.
    void DspUpdata(pop_bar* bar);

    xcont* cont_sys = nullptr;
    xtxt* txt_ver_boot = nullptr;
    xtxt* txt_ver_kernel = nullptr;
    xswitch* switch_log = nullptr;
    xcont* cont_update = nullptr;
    qvbtn2* btn_sys_info = nullptr;
    qvbtn2* btn_sys_update = nullptr;
    qvbtn2* btn_elec_update = nullptr;
    qvbtn2* btn_drive_update = nullptr;
    qvbtn2* btn_nose_update = nullptr;
    qvbtn2* btn_logo_update = nullptr;
    qvbtn2* btn_multifunc_update = nullptr;
    xcont* cont_param = nullptr;
    qvbtn2* btn_sys_param = nullptr;
    qvbtn2* btn_sys_import = nullptr;
    qvbtn2* btn_sys_export = nullptr;
    qvbtn2* btn_backup_param = nullptr;
    qvbtn2* btn_reset_param = nullptr;
    qvbtn2* btn_log_export = nullptr;
    std::string m_backup_key;  // the backup prompt's text
    xtxt* select_sys_info = nullptr;
    xtxt* select_sys_update = nullptr;
    xtxt* select_sys_param = nullptr;
    xtxt* txt_ver = nullptr;
    xtxt* txt_num = nullptr;
    xtxt* txt_elec_ver = nullptr;
    xbtn* btn_return = nullptr;
    xbtn* btn_save = nullptr;
    char val_year_c = '0';
    char val_month_c = '0';
    char val_day_c = '0';
    std::string err;  // the program version line
    ID id = {};
    _qv_factory m_qv_factory = {};
    _qv_factory m_qv_type = {};

    // An update runs (step 3 to the end of the update flow).
    static bool update_start;
    // The firmware transfer's wait for the board after the start record.
    static unsigned s_board_wait_ms;

private:
    enum e_tab { TAB_INFO, TAB_UPDATE, TAB_PARAM };
    void show_tab(e_tab tab);
    void show_versions();
    void on_log_switch();
    void on_log_export();
    // A parameter or logo view of the design browser, with a U-disk.
    void open_browser_view(uint8_t view);

    // ---- win_set_user_system_update.cpp ---------------------------------------
    void on_update();
    // The board step: true when it passed or there was no firmware file.
    bool board_update(pop_bar* bar);
    void program_update();
    // The updater started on its own with the screen's rotation.
    void start_updater();

    // ---- win_set_user_system_param.cpp: the parameter backup and the
    // factory reset of the parameter files --------------------------------------
    void param_backup();
    void factory_reset();
};

// Texts of the system window.
constexpr int TEXT_NO_UDISK = 60304;
constexpr int TEXT_UPDATE_ASK = 60040;
constexpr int TEXT_BOARD_STEP_ENDED = 60541;
constexpr int TEXT_BOARD_UPDATE_FAILED = 60417;
constexpr int TEXT_NO_PROGRAM_UPDATE = 60563;
constexpr int TEXT_PACKAGE_INCOMPLETE = 60535;
constexpr int TEXT_SAME_VERSION = 60530;
constexpr int TEXT_OLDER_VERSION = 60531;
constexpr int TEXT_LOG_EXPORTED = 60543;
constexpr int TEXT_LOG_EXPORT_FAILED = 60544;
