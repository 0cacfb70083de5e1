// win_set_user_system: the system window (system information, updates,
// parameter backup and reset). Its own widgets come with its code; the
// popups read its update flag meanwhile.
//
// Threads: main-loop thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "qv_win/win.h"
#include "uilt/e_param_type.h"
#include "uilt/param_sync.h"

class win_set_user_system : public win
{
public:
    static win_set_user_system* CreateSlef(void*) { return new win_set_user_system(); }

    // A program update runs: the progress bar says so and a toast stays
    // until it is pressed.
    static bool update_start;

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
    std::string m_backup_key;  // offered to the backup's code prompt

private:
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
