// The system window's update key: the board firmware first, then the
// program package from the U-disk, checked and handed to the updater, which
// runs on its own, stops this program and installs the package.
//
// Threads: main-loop thread only; the flow holds the main loop until it ends.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_usb.h"
#include "machine/qv_dsp_update.h"
#include "platform/qv_root.h"
#include "qv_pop/pop_bar.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/app_updater.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_ver.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/qv_settings.h"
#include "uilt/shell.h"

namespace
{

const char* const k_updater = "/opt/qv_update2";
const char* const k_updater_arg = "50";
const char* const k_updater_log = "/mnt/udisk/qv_update_log.txt";
const char* const k_no_updater = "No find /opt/qv_update2!";
const int k_reboot_repaints = 60;  // about 1.2 s while the board starts its new firmware
const unsigned k_repaint_us = 20000;

bool readable(const std::string& sys_path)
{
    FILE* f = fopen(qv_path(sys_path).c_str(), "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

// The rotation argument of the updater; null for an unknown rotation.
const char* rotation_degrees(uint32_t rotation)
{
    switch (rotation) {
    case QV_DISP_ROT_0: return "0";
    case QV_DISP_ROT_90: return "90";
    case QV_DISP_ROT_180: return "180";
    case QV_DISP_ROT_270: return "270";
    default: return nullptr;
    }
}

}  // namespace

void win_set_user_system::on_update()
{
    if (!app->show_pop(e_tip, TEXT_UPDATE_ASK))
        return;
    if (qv_udisk_tol() <= 0) {
        app->show_pop(e_auto_hide, TEXT_NO_UDISK);
        return;
    }
    update_start = true;
    pop_bar* bar = dynamic_cast<pop_bar*>(app->get_win("pop_bar"));
    if (bar) {
        bar->set_range(100);
        bar->set_pos(0);
    }
    app->show_pop(e_bar);
    g.b_dsp_update_ok = false;
    if (board_update(bar))
        program_update();
    else
        app->show_pop(e_err, TEXT_BOARD_UPDATE_FAILED);
    update_start = false;
}

// Without a firmware file the board step is skipped: that is no transfer,
// so g.b_dsp_update_ok (which lets the board's restart pass unreported)
// stays clear. Either way the update flag ends with the board step, so the
// notices of the program check close by themselves.
bool win_set_user_system::board_update(pop_bar* bar)
{
    if (!readable(DSP_FILE_PATH)) {
        log::d("no board firmware %s: the board step is skipped", DSP_FILE_PATH);
        if (bar)
            bar->set_pos(100);
        app->hide_pop(e_bar);
        update_start = false;
        return true;
    }
    DspUpdata(bar);
    app->hide_pop(e_bar);
    update_start = false;
    app->show_pop(e_auto_hide, TEXT_BOARD_STEP_ENDED);
    for (int i = 0; i < k_reboot_repaints; i++) {
        app->handler_paint();
        app->update_lv_hander();
        usleep(k_repaint_us);
    }
    return g.b_dsp_update_ok;
}

void win_set_user_system::program_update()
{
    app_updater& u = app_updater::getInstance();
    const bool completed = u.is_update_file_completed();
    app_version_info_t package = {};
    app_version_info_t running = {};
    const bool package_read = u.parse_appVersionFile(package);
    const bool running_read = u.parse_app_version_string(g_p_str_version, running);
    const std::string program = "/mnt/udisk/" + g.project_name + "/" + g.project_name;
    if (!completed) {
        if (!readable(program)) {
            app->show_pop(e_auto_hide, TEXT_NO_PROGRAM_UPDATE);
            log::d("No APP upgrade file detected");
        } else {
            app->show_pop(e_auto_hide, TEXT_PACKAGE_INCOMPLETE);
            log::d("is_update_file_completed == false");
        }
        return;
    }
    if (!package_read || !running_read) {
        app->show_pop(e_err, TEXT_OLDER_VERSION);
        log::d("parse_appVersionFile_result or parse_app_version_string == false");
        return;
    }
    int result = u.app_compare_versions(package, running);
    log::d("appVer_cmp_res:%d", result);
    if (u.force_update_marked(qv_setting(SETTING_FORCE_UPDATE_MARKER)))
        result = 1;
    if (result == 0) {
        app->show_pop(e_err, TEXT_SAME_VERSION);
    } else if (result < 0) {
        app->show_pop(e_err, TEXT_OLDER_VERSION);
    } else {
        log::d("path_app=" + program);
        if (!readable(program))
            return;
        if (!readable(k_updater)) {
            app->show_pop(e_tip, k_no_updater);
            return;
        }
        log::d("执行升级!");
        start_updater();
    }
}

// "/opt/qv_update2 50 <degrees>", no shell, not waited for; its output goes
// to the U-disk.
void win_set_user_system::start_updater()
{
    const char* degrees = rotation_degrees(g_disp_drv);
    if (!degrees) {
        log::d("start_updater: rotation %u unknown; the updater is not started", g_disp_drv);
        return;
    }
    if (!shell::start_detached({qv_path(k_updater), k_updater_arg, degrees}, qv_path(k_updater_log)))
        log::d("start_updater: %s did not start", k_updater);
}
