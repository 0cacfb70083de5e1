// The system window's parameter functions: the browser opened on a U-disk
// view, the import of a parameter set, the backup behind its access code,
// the factory reset from the backup, and the merge table they use.
//
// A machine's parameter set is months of tuning: every operation reads all
// it needs before it writes anything, and reports a failure as one.
//
// Threads: main-loop thread only.
#include <memory>
#include <vector>

#include "design/qv_outline_mode.h"
#include "design/qv_track.h"
#include "drivers/qv_usb.h"
#include "machine/qv_board_protocol.h"
#include "machine/qv_boardcmd.h"
#include "machine/qv_macstate.h"
#include "platform/qv_root.h"
#include "qv_pop/pop_number.h"
#include "qv_win/engineer_access.h"
#include "qv_win/param_backup.h"
#include "qv_win/win_main_emb_main.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_xml_prepare.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"
#include "uilt/xml.h"

// Holds the merge strategy of each import type, keyed by the internal type. It stays empty until
// getSyncStrategy is first called, and the map owns the strategies, so callers borrow plain
// pointers. The factory reset does not read it and makes its own strategies.
std::map<e_param_type, std::unique_ptr<ISyncStrategy>> win_set_user_system::syncStrategies;

namespace
{

// One import merge: an internal file and its U-disk source.
struct SyncTask {
    // This type also names the file looked for on the U-disk, since import_set_readable builds its
    // path from it.
    e_param_type internal;
    e_param_type udisk_import;
};

// clang-format off
const SyncTask k_import_tasks[] = {
    {e_param_emb,    e_param_udisk_emb_import},     // param_emb.xml
    {e_param_mac,    e_param_udisk_mac_import},     // param_mac.xml
    {e_param_foot,   e_param_udisk_foot_import},    // param_foot.xml
    {e_param_msequ,  e_param_udisk_msequ_import},   // param_gold.xml
    {e_param_axis,   e_param_udisk_axis_import},    // param_axis.xml
    {e_param_bead,   e_param_udisk_bead_import},    // param_bead.xml
    {e_param_cord,   e_param_udisk_cord_import},    // param_cord.xml
    {e_param_x,      e_param_udisk_x_import},       // param_x.xml
    {e_param_y,      e_param_udisk_y_import},       // param_y.xml
    {e_param_config, e_param_udisk_config_import},  // param_config.xml
    {e_param_curve,  e_param_udisk_curve_import},   // param_curve.xml
    {e_param_frame,  e_param_udisk_frame_import},   // param_frame.xml
};
// clang-format on
const int k_import_count = sizeof(k_import_tasks) / sizeof(k_import_tasks[0]);

const int k_access_code_max = 99999999;
const uint8_t k_reset_emb_method = 1;  // the method the reset leaves the board in
const char* const k_backup_unreadable = "Factory backup files check failed.";
const char* const k_backup_incomplete = "Last Backup files is fail ! \n\tPlease backup again.";

// Lets a folder be joined with "/" and a file name whether or not it came with a slash: "/a/b//"
// becomes "/a/b". The size test keeps a lone "/" and stops back() from being called on an empty
// string.
std::string without_slash(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// A merge can start on this document: a root, and for the flat files at
// least one parameter element under it.
bool mergeable(int type, xmlNode* root)
{
    if (!root)
        return false;
    // These two types are merged by the recursive strategy, so a bare root is enough for them.
    const bool nested = type == e_param_curve || type == e_param_frame;
    return nested || xml_node(root).child_first().exist();
}

// Every file of the import set parses, and so does its internal file.
bool import_set_readable(const std::string& folder)
{
    // The whole set is checked before the first merge, so one bad file out of the twelve blocks
    // the import while the panel's files are still untouched.
    for (const SyncTask& t : k_import_tasks) {
        const std::string path = without_slash(folder) + "/" + user_xml::get_filename_by_type(t.internal);
        std::unique_ptr<xml> doc(xml::load(path));
        // The null test comes first because the root can be reached only through a parsed
        // document. A first child is demanded here for the curve and frame files too, which is
        // stricter than mergeable().
        if (!doc || !xml_node(doc->root()).child_first().exist()) {
            log::d("param import: %s cannot be read; nothing is imported", path.c_str());
            return false;
        }
        user_xml* internal = user_xml::Inst(t.internal);
        // The root is read while the instance is still held; the result is kept in a bool so that
        // the release can come before the early return below.
        const bool ok = internal && xml_node(internal->m_p_root).child_first().exist();
        if (internal)
            user_xml::Release();
        if (!ok) {
            log::d("param import: the panel's %s cannot be read; nothing is imported",
                   user_xml::get_filename_by_type(t.internal).c_str());
            return false;
        }
    }
    return true;
}

// Outline mode ended and work mode 0, as after every factory-reset question.
void reset_board_modes()
{
    // The outline steps run only when the machine is in that mode; the work mode command below is
    // sent in either case.
    if (g_mac_state.get().if_special) {
        SendEmbMethodToBoard(k_reset_emb_method);
        SendSingleToBoardCmd(CMD1_OPERATE, OP_OUTLINE_MODE, 0, 1, true);
        Outline_SetMode(false);
        Outline_PublishCurrentModeToBoard();
    }
    SendSingleToBoardCmd(CMD1_OPERATE, OP_WORK_MODE, 0, 1, true);
    // In the prepare state the stitch position goes back to colour 0, needle 0, and the main
    // window's view is set to preparation to match.
    if (g_mac_state.get().mac_state == MAC_STATE_PREPARE) {
        g_emb_track.color = 0;
        g_emb_track.needles = 0;
        win_main_emb_main::emb_view = EMB_WIN_PREPARATION;
    }
}

}  // namespace

// ---- opening the browser -------------------------------------------------------------------------

void win_set_user_system::open_udisk_view(uint32_t view)
{
    if (!app)
        return;
    if (qv_udisk_tol() <= 0) {
        app->show_pop(e_auto_hide, TEXT_PATTERN_NO_UDISK);
        return;
    }
    // The view is a static of the browser window, set first so that it is already in place when
    // the window is shown.
    win_pattern_udisk::win_pattern_view = static_cast<WIN_PATTERN_VIEW>(view);
    app->show_win("win_pattern_udisk");
}

// ---- the merge table ----------------------------------------------------------------------------

void win_set_user_system::initSyncStrategies()
{
    // The flat files share one kind of strategy, but each type gets an object of its own because
    // the map holds them by unique_ptr.
    for (e_param_type t : {e_param_emb, e_param_mac, e_param_foot, e_param_msequ, e_param_cord, e_param_bead,
                           e_param_axis, e_param_x, e_param_y, e_param_config})
        syncStrategies[t] = std::make_unique<ParamValOnlySyncStrategy>();
    syncStrategies[e_param_curve] = std::make_unique<RecursiveAttrSyncStrategy>();
    syncStrategies[e_param_frame] = std::make_unique<RecursiveAttrSyncStrategy>();
}

// Returns a borrowed pointer, or null for a type without an entry, which sync_udisk_to_internal
// turns into a failure.
ISyncStrategy* win_set_user_system::getSyncStrategy(e_param_type type)
{
    // Fills the table once, on first use. The flag has no lock, which holds as long as the calls
    // stay on the main loop.
    static bool s_filled = false;
    if (!s_filled) {
        initSyncStrategies();
        s_filled = true;
    }
    // find() is used because operator[] would insert an empty entry for an unknown type.
    auto it = syncStrategies.find(type);
    return it == syncStrategies.end() ? nullptr : it->second.get();
}

// Merges one U-disk file into its internal counterpart and passes on the strategy's result. A
// missing instance or a missing strategy gives -1, the value result starts with.
int win_set_user_system::sync_udisk_to_internal(e_param_type internal, e_param_type udisk_import)
{
    user_xml* p_internal = user_xml::Inst(internal);
    user_xml* p_udisk = user_xml::Inst_udisk_import_param(udisk_import);
    int result = -1;
    if (!p_internal || !p_udisk) {
        log::d("sync_udisk_to_internal: Failed to get XML instances.");
        log::d("p_internal = %lx p_udisk = %lx", reinterpret_cast<unsigned long>(p_internal),
               reinterpret_cast<unsigned long>(p_udisk));
    } else if (ISyncStrategy* s = getSyncStrategy(internal)) {
        result = s->sync(p_internal, p_udisk);
    } else {
        log::d("No sync strategy found for param type: %d", static_cast<int>(internal));
    }
    // one release per family held
    if (p_internal)
        user_xml::Release();
    // Each pointer is tested by itself, so when just one of the two instances was obtained, that
    // one is still released.
    if (p_udisk)
        user_xml::Release();
    return result;
}

// ---- import -------------------------------------------------------------------------------------

void win_set_user_system::param_import(const std::string& folder)
{
    if (!app)
        return;
    if (qv_udisk_tol() <= 0) {
        app->show_pop(e_err, TEXT_PATTERN_NO_UDISK);
        return;
    }
    win_pattern_udisk::b_xml_legal = win_pattern_udisk::check_current_dir_legal(folder);
    if (!win_pattern_udisk::b_xml_legal) {
        app->show_pop(e_tip, TEXT_PARAM_IMPORT_FAILED);
        return;
    }
    // The path has to be set before the loop below asks for the U-disk instances, as those calls
    // pass a type and no folder.
    user_xml::SetUdiskPath(folder);
    if (!app->show_pop(e_tip, TEXT_PARAM_IMPORT_ASK))
        return;
    // Checked after the user has agreed and before the first merge; a failure here returns with
    // nothing written and no reboot.
    if (!import_set_readable(folder)) {
        app->show_pop(e_auto_hide, TEXT_PARAM_IMPORT_FAILED);
        return;
    }
    int failed = 0;
    for (const SyncTask& t : k_import_tasks) {
        const int r = sync_udisk_to_internal(t.internal, t.udisk_import);
        // Both 1 and 0 count as success and anything else as a failure. A failed file does not
        // stop the rest: with two failures out of twelve, failed ends as 2 and the partial branch
        // below is taken.
        if (r != 1 && r != 0)
            failed++;
    }
    if (failed == k_import_count) {
        // The log text says that all parameters failed to sync; the one in the next branch says
        // that some did. The popup is the same for both, so the log is what tells them apart.
        log::d("所有参数同步失败");
        app->show_pop(e_auto_hide, TEXT_PARAM_IMPORT_FAILED);
    } else if (failed > 0) {
        log::d("部分参数同步出现错误");
        app->show_pop(e_auto_hide, TEXT_PARAM_IMPORT_FAILED);
    } else {
        app->show_pop(e_auto_hide, TEXT_PARAM_IMPORTED);
        app->show_pop(e_auto_hide, TEXT_PARAM_REBOOT);
    }
    shell::cmd("/sbin/reboot");
}

// ---- backup -------------------------------------------------------------------------------------

void win_set_user_system::param_backup()
{
    if (!app)
        return;
    // Raised for the whole dialogue and cleared at the end. There is no return in between, so a
    // cancelled entry, a wrong code and a failed copy all clear it too.
    g_key_flag = true;
    m_backup_key.clear();
    if (app->show_pop(e_number, KBD_STRING, m_backup_key, k_access_code_max, 0, 0)) {
        // The copy is started only after the code matches, since the branches are tried in order.
        if (!backup_code_matches(m_s_cur_val)) {
            app->show_pop(e_err, TEXT_WRONG_ACCESS_CODE);
        } else if (param_backup_copy()) {
            app->open_speaker(2, 6, 8);
            app->show_pop(e_auto_hide, TEXT_PARAM_BACKED_UP);
        } else {
            app->show_pop(e_err, TEXT_PARAM_BACKUP_FAILED);
        }
    }
    g_key_flag = false;
}

// ---- factory reset ------------------------------------------------------------------------------

bool win_set_user_system::run_factory_reset_sync(const std::string& factory_dir)
{
    log::d("Starting Factory Reset from: %s", factory_dir.c_str());
    const std::vector<int> types = user_xml::get_all_param_types();
    // every backup file first: a reset never stops halfway for a missing one
    std::vector<std::unique_ptr<user_xml>> sources;
    // Sources are appended in the order of types, so sources[i] belongs to types[i] in the second
    // loop. Each is owned by its unique_ptr and needs no user_xml::Release().
    for (int t : types) {
        sources.emplace_back(user_xml::load_xml_manual(t, without_slash(factory_dir)));
        if (!sources.back() || !mergeable(t, sources.back()->m_p_root)) {
            log::d("Missing target or source for type: %d", t);
            log::d("factory reset: the backup of type %d cannot be read; nothing is reset", t);
            return false;
        }
    }
    // Remembers a failure while the loop goes on, so the remaining types are still reset and the
    // caller gets false at the end.
    bool error = false;
    for (size_t i = 0; i < types.size(); i++) {
        const int t = types[i];
        std::unique_ptr<user_xml> target(user_xml::load_xml_manual(t, without_slash(g.dir_param)));
        if (!target) {
            log::d("Missing target or source for type: %d", t);
            continue;
        }
        // The reset picks its own strategies: the flat files use SimpleAttrSyncStrategy here,
        // where the import uses ParamValOnlySyncStrategy. A change to the merge table therefore
        // does not alter the reset.
        std::unique_ptr<ISyncStrategy> s;
        if (t == e_param_curve || t == e_param_frame)
            s = std::make_unique<RecursiveAttrSyncStrategy>();
        else
            s = std::make_unique<SimpleAttrSyncStrategy>();
        log::d("Resetting param type: %d", t);
        if (s->sync(target.get(), sources[i].get()) == -1) {
            log::d("Failed to sync param type: %d", t);
            error = true;
        }
    }
    return !error;
}

// Asks, settles and checks the backup, then runs the sync. An unreadable backup and a failed sync
// get different messages, and the reboot follows only a sync that returned true.
void win_set_user_system::param_factory_reset()
{
    if (app && app->show_pop(e_tip, TEXT_PARAM_RESET_ASK)) {
        // The animation stays up during the work, so each branch below hides it before showing its
        // message.
        app->show_pop(e_gif);
        param_backup_settle();  // a backup that a cut left aside is put back first
        const std::string dir = param_backup_folder() + "/";
        if (!check_file_xml(dir)) {
            app->hide_pop(e_gif);
            app->show_pop(e_auto_hide, k_backup_unreadable);
        } else if (run_factory_reset_sync(dir)) {
            app->open_speaker(2, 6, 8);
            app->hide_pop(e_gif);
            app->show_pop(e_auto_hide, TEXT_PARAM_RESET_DONE);
            app->show_pop(e_auto_hide, TEXT_PARAM_REBOOT);
            shell::cmd("/sbin/reboot");
        } else {
            app->hide_pop(e_gif);
            app->show_pop(e_auto_hide, k_backup_incomplete);
        }
    }
    // Stands outside the question, so it also runs when the user declines or the reset fails.
    reset_board_modes();
}
