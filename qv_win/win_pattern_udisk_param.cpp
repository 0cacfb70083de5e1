// The design browser's parameter views and upgrade views: which U-disk
// folder holds a parameter set, the folder picked in the list, the export
// of the parameter files into it (the import is the system window's,
// win_set_user_system::param_import), and the upgrade of the file chosen
// in an upgrade view.
//
// Threads: main-loop thread only.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "drivers/qv_usb.h"
#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/upgrade_strategy.h"
#include "qv_win/win_main_parts.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"

namespace
{

// the files of a parameter set, compared without letter case
const char* const k_param_set[] = {
    "param_config.xml", "param_frame.xml", "param_curve.xml", "param_y.xml",
    "param_x.xml",      "param_bead.xml",  "param_mac.xml",   "param_gold.xml",
    "param_foot.xml",   "param_emb.xml",   "param_axis.xml",  "param_cord.xml",
};
const int k_param_set_count = sizeof(k_param_set) / sizeof(k_param_set[0]);

const char* name_of(const FILINFO& f)
{
    return reinterpret_cast<const char*>(f.fname);
}

std::string with_slash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// The copied file on the disk before the next one is copied.
bool synced(const std::string& sys_path)
{
    FILE* f = fopen(qv_path(sys_path).c_str(), "rb");
    if (!f)
        return false;
    const bool ok = fflush(f) == 0 && fsync(fileno(f)) == 0;
    return fclose(f) == 0 && ok;
}

}  // namespace

// ---- the parameter views --------------------------------------------------------------------------

bool win_pattern_udisk::check_current_dir_legal(const std::string& path)
{
    if (path.empty())
        return false;
    bool found[k_param_set_count] = {};
    const int n = dir_open(with_slash(path).c_str());
    for (int i = 0; i < n; i++) {
        FILINFO f;
        if (!dir_inf(i, &f) || f.fattrib == k_fattrib_dir)
            continue;
        const char* dot = strrchr(name_of(f), '.');
        if (!dot || strcasecmp(dot + 1, "xml") != 0)
            continue;
        for (int k = 0; k < k_param_set_count; k++)
            if (strcasecmp(name_of(f), k_param_set[k]) == 0)
                found[k] = true;
    }
    for (bool b : found)
        if (!b)
            return false;
    return true;
}

// The folder shown, or the folder picked in it; ends in "/".
std::string win_pattern_udisk::picked_folder() const
{
    std::string dir = with_slash(current_folder());
    if (m_sel_dir_index >= 0 && m_sel_dir_index < PATTERN_CELLS &&
        m_fil_info[m_sel_dir_index].fattrib == k_fattrib_dir)
        dir += std::string(name_of(m_fil_info[m_sel_dir_index])) + "/";
    return dir;
}

void win_pattern_udisk::pick_folder(int i)
{
    m_sel_dir_index = (int16_t)i;
    if (win_pattern_view == WIN_PATTERN_USB_XML_IMPORT) {
        b_xml_legal = check_current_dir_legal(picked_folder());
        set_widget_state(btn_save, b_xml_legal ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
    } else {
        set_widget_state(btn_save, QV_STATE_DEFAULT);
    }
    List_Draw(&m_xlist);
}

// In the import view Save follows the folder listed.
void win_pattern_udisk::check_import_folder()
{
    if (win_pattern_view != WIN_PATTERN_USB_XML_IMPORT)
        return;
    b_xml_legal = check_current_dir_legal(current_folder());
    set_widget_state(btn_save, b_xml_legal ? QV_STATE_DEFAULT : QV_STATE_DISABLE);
}

// Every "*.xml*" file of the parameter folder, as it is on the panel's
// storage, into the folder picked; each copy checked and on the disk
// before the next.
void win_pattern_udisk::export_param_set()
{
    if (!app)
        return;
    if (qv_udisk_tol() <= 0) {
        app->show_pop(e_err, TEXT_PATTERN_NO_UDISK);
        return;
    }
    const std::string dest = picked_folder();
    log::d("export param final_path=%s", dest.c_str());
    const std::string src = with_slash(g.dir_param);
    int failed = 0;
    const int n = dir_open(src.c_str());
    for (int i = 0; i < n; i++) {
        FILINFO f;
        if (!dir_inf(i, &f) || f.fattrib == k_fattrib_dir || !strstr(name_of(f), ".xml"))
            continue;
        const std::string name = name_of(f);
        if (shell::run({"/bin/cp", "-f", "--", qv_path(src + name), qv_path(dest + name)}) != 0 ||
            !synced(dest + name)) {
            log::d("export param: %s was not copied", name.c_str());
            failed++;
        }
    }
    shell::cmd("sync");
    set_widget_state(btn_add_floder, QV_STATE_DEFAULT);
    if (failed)
        app->show_pop(e_err, TEXT_PARAM_EXPORT_FAILED);
    else
        app->show_pop(e_auto_hide, TEXT_PARAM_EXPORTED);
    show_win_pattern_udisk(WIN_PATTERN_USB_XML_EXPORT);
    m_sel_dir_index = -1;
    set_widget_state(btn_save, QV_STATE_DISABLE);
    List_Draw(&m_xlist);
    if (!failed)
        app->open_speaker(2, 6, 8);
}

// ---- the upgrade views ----------------------------------------------------------------------------

void win_pattern_udisk::run_upgrade()
{
    const UpgradeViewConfig* c = get_upgrade_config(win_pattern_view);
    if (!c || m_file_state[0] == 0)
        return;
    const std::string path = current_folder() + name_of(m_sel_fil_name[0]);
    IUpgradeStrategy* s = get_upgrade_strategy(c->strategy_name);
    if (s && s->validate(this, path))
        s->execute(this, path);
}
