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
#include <map>
#include <memory>
#include <string>

#include "qv_zpp/win.h"
#include "uilt/e_param_type.h"
#include "uilt/param_sync.h"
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

    // ---- parameter sets (win_set_user_system_param.cpp) ----------------------------
    // What the window's keys call:
    //   btn_sys_export    open_udisk_view(WIN_PATTERN_USB_XML_EXPORT)
    //   btn_sys_import    open_udisk_view(WIN_PATTERN_USB_XML_IMPORT)
    //   btn_logo_update   open_udisk_view(WIN_PATTERN_KERNEL_LOGO_UPDATE)
    //   btn_backup_param  param_backup()
    //   btn_reset_param   param_factory_reset()
    // The browser's Save runs the export, the import (param_import) and the
    // logo upgrade of the view it shows.

    // With a U-disk: the browser shown in that view; without: a toast.
    static void open_udisk_view(uint32_t view);
    // The parameter set of the U-disk folder merged into the parameter
    // files, then the reboot. Every file of the set is read first: when one
    // cannot be, nothing is merged and the panel does not reboot.
    static void param_import(const std::string& folder);
    // Behind the backup access code: the parameter folder copied whole to
    // the factory partition; an earlier backup is replaced only by a
    // complete copy.
    void param_backup();
    // The backup merged back into the parameter files, then the reboot;
    // every backup file is read first. Outline mode ends and the work mode
    // goes to 0 on the board, whatever the answer or the outcome.
    void param_factory_reset();

    // One import merge under both parameter families: 1, 0 or -1 as the
    // strategy gives (-1 also when a document does not open or the type
    // has no strategy); both families are free after every outcome.
    static int sync_udisk_to_internal(e_param_type internal, e_param_type udisk_import);
    // The import strategy of a type (owned by the table); null for none.
    static ISyncStrategy* getSyncStrategy(e_param_type type);
    // The backup in factory_dir merged into the parameter folder: true when
    // every backup file loaded and every merge ran.
    static bool run_factory_reset_sync(const std::string& factory_dir);

    static std::map<e_param_type, std::unique_ptr<ISyncStrategy>> syncStrategies;

private:
    enum e_tab { TAB_INFO, TAB_UPDATE, TAB_PARAM };
    void show_tab(e_tab tab);
    void show_versions();
    void on_log_switch();
    void on_log_export();

    // ---- win_set_user_system_update.cpp ---------------------------------------
    void on_update();
    // The board step: true when it passed or there was no firmware file.
    bool board_update(pop_bar* bar);
    void program_update();
    // The updater started on its own with the screen's rotation.
    void start_updater();
    static void initSyncStrategies();
};

// Texts of the parameter functions.
enum : int {
    TEXT_PARAM_IMPORT_ASK = 60321,
    TEXT_PARAM_IMPORTED = 60411,
    TEXT_PARAM_IMPORT_FAILED = 60529,
    TEXT_PARAM_REBOOT = 60442,
    TEXT_PARAM_RESET_ASK = 60044,
    TEXT_PARAM_BACKED_UP = 60046,
    TEXT_PARAM_RESET_DONE = 60047,
    TEXT_PARAM_EXPORTED = 60404,
    TEXT_PARAM_EXPORT_FAILED = 63300,
    TEXT_PARAM_BACKUP_FAILED = 63301,
    TEXT_LOGO_ASK = 60536,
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
