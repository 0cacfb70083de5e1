#include "tool/qv_update2/qv_update.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qv_root.h"
#include "tool/qv_bsp/qv_lcd.h"
#include "tool/qv_bsp/qv_udisk.h"
#include "tool/qv_update2/package_manifest.h"
#include "tool/qv_update2/param_restore.h"
#include "tool/qv_update2/qv_progress.h"
#include "tool/qv_update2/update_check.h"
#include "tool/uilt/log.h"
#include "tool/uilt/project_name.h"
#include "tool/uilt/shell.h"
#include "tool/uilt/tool_env.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

namespace tool
{

std::string g_pro_name = k_default_project;
const char* const k_update_flag = "/opt/qv_update_in_progress";
const char* const k_backup_dir = "/opt/update_param_backup";

namespace
{

int create_thread(pthread_t* tid, void* (*fn)(void*))
{
    return pthread_create(tid, nullptr, fn, nullptr);
}

// straight through the system shell, outside the command runner
int copy_package(const std::string& from, const std::string& to)
{
    return system(("cp -r " + shell::arg(from) + " " + shell::arg(to)).c_str());
}

}  // namespace

int (*g_create_ui_thread)(pthread_t* tid, void* (*fn)(void*)) = create_thread;
int (*g_copy_package)(const std::string& from, const std::string& to) = copy_package;

namespace
{

const int k_x = 100;
const int k_h = 50;
const uint8_t k_size = 24;
const unsigned k_fail_pause_ms = 10000;
const unsigned k_stop_wait_ms = 10000;  // for the program to end after SIGTERM
const unsigned k_kill_wait_ms = 5000;   // and after SIGKILL
const unsigned k_poll_ms = 100;

struct update_paths {
    std::string udisk_source;      // the package folder on the U-disk
    std::string opt_target;        // the program folder
    std::string pro_param_path;    // the parameter folder
    std::string param_backup_dir;  // the backup folder
    std::string main_dir;          // the file system receiving the program
    std::string app_full_path;     // the program file
    std::string staging;           // the new program folder before it is put in place
    std::string aside;             // the old program folder while the new one goes in
    std::string param_aside;       // a parameter folder put aside by an earlier updater
};

update_paths paths_of(const std::string& p)
{
    update_paths u;
    u.udisk_source = "/mnt/udisk/" + p;
    u.opt_target = "/opt/" + p;
    u.pro_param_path = "/opt/" + p + "_param";
    u.param_backup_dir = k_backup_dir;
    u.main_dir = "/opt";
    u.app_full_path = "/opt/" + p + "/" + p;
    u.staging = u.opt_target + ".new";
    u.aside = u.opt_target + ".old";
    u.param_aside = u.pro_param_path + ".old";
    return u;
}

void text(int y, int width, const char* s)
{
    LCD_ShowString(k_x, static_cast<uint16_t>(y), static_cast<uint16_t>(width), k_h, k_size, s, g_rotate);
}

bool exists(const std::string& sys_path)
{
    return access(qv_path(sys_path).c_str(), F_OK) == 0;
}

void reboot()
{
    shell::cmd("/sbin/reboot");
}

bool run(const std::string& line)
{
    return shell::cmd(line);
}

// the parameter store's lines go to this log
void store_line(const std::string& line)
{
    log::d(line);
}

// a parameter file that cannot be read, on a row every rotation shows
void param_warning(const std::string& file)
{
    const std::string msg = "Both main and backup files for " + file + " are corrupted or missing!";
    LCD_ShowString(k_x, 750, 600, k_h, k_size, msg.c_str(), g_rotate);
}

// ---- the running program ------------------------------------------------------

bool program_running(const std::string& name)
{
    char out[256] = {0};
    return shell::cmd_ex(("pidof " + name).c_str(), out, sizeof(out));
}

bool wait_program_gone(const std::string& name, unsigned ms)
{
    for (unsigned waited = 0;; waited += k_poll_ms) {
        if (!program_running(name))
            return true;
        if (waited >= ms)
            return false;
        usleep(k_poll_ms * 1000);
    }
}

// Stopped by its process name and waited for, so that nothing of it writes
// while its files are backed up and replaced.
void stop_main_program()
{
    log::d("kill app start");
    if (g_pro_name.empty())
        return;
    char cmd[512] = {0};
    snprintf(cmd, sizeof(cmd), "/bin/kill  $(pidof %s)", g_pro_name.c_str());
    shell::cmd(cmd);
    log::d("kill app end");
    if (wait_program_gone(g_pro_name, k_stop_wait_ms))
        return;
    log::d("%s still running; sending SIGKILL", g_pro_name.c_str());
    shell::cmd("/bin/kill -9 $(pidof " + g_pro_name + ")");
    if (!wait_program_gone(g_pro_name, k_kill_wait_ms))
        log::d("Warning: %s did not end", g_pro_name.c_str());
}

// ---- the resume flag ------------------------------------------------------------

int s_flag_step = 0;    // the furthest step recorded
bool s_beside = false;  // room for both programs: the new one is copied beside the old

// "step <n>" and "room both" or "room one". A flag without a step (an
// older updater's) may come from a run that had begun deleting.
void read_flag()
{
    FILE* f = fopen(qv_path(k_update_flag).c_str(), "r");
    int step = 0;
    char room[16] = {0};
    if (f) {
        if (fscanf(f, "step %d room %15s", &step, room) < 1)
            step = 0;
        fclose(f);
    }
    if (step < k_step_backup || step > k_step_sync) {
        step = k_step_swap;
        room[0] = '\0';
    }
    s_flag_step = step;
    s_beside = strcmp(room, "both") == 0;
}

void record_step(int step)
{
    if (step > s_flag_step)
        s_flag_step = step;
    const std::string text =
        "step " + std::to_string(s_flag_step) + "\nroom " + (s_beside ? "both" : "one") + "\n";
    if (!durable_replace(k_update_flag, text))
        log::d("Warning: step %d not recorded in %s", s_flag_step, k_update_flag);
}

// with the temporary of a recording that was cut
void remove_flag()
{
    char cmd[512] = {0};
    snprintf(cmd, sizeof(cmd), "rm -f %s %s", shell::arg(k_update_flag).c_str(),
             shell::arg(std::string(k_update_flag) + ".tmp").c_str());
    shell::cmd(cmd);
    shell::cmd("sync");
}

// ---- the program folder -----------------------------------------------------------

// Renames of a swap that was cut half way: the new program, checked before
// they began, goes into place.
void complete_swap(const update_paths& u)
{
    if (!exists(u.staging))
        return;
    log::d("Completing the swap of %s", u.staging.c_str());
    if (exists(u.opt_target) && !exists(u.aside))
        run("mv " + shell::arg(u.opt_target) + " " + shell::arg(u.aside));
    if (!exists(u.opt_target))
        run("mv " + shell::arg(u.staging) + " " + shell::arg(u.opt_target));
    run("sync");
}

// No program folder but the one put aside: it comes back.
void recover_program(const update_paths& u)
{
    if (exists(u.opt_target) || !exists(u.aside))
        return;
    log::d("Program folder missing; restoring %s", u.aside.c_str());
    run("mv " + shell::arg(u.aside) + " " + shell::arg(u.opt_target));
    run("sync");
}

// What an earlier run that was cut off left beside the program folder (an
// old program put aside that is still whole has been restored before).
void clear_leftovers(const update_paths& u)
{
    run("rm -rf " + shell::arg(u.staging) + " " + shell::arg(u.aside));
    run("rm -rf " + shell::arg(u.param_aside) + " " + shell::arg(u.param_backup_dir + ".tmp"));
}

// The temporaries of parameter files whose saving was cut off.
void remove_merge_temporaries(const std::string& dir)
{
    for (int type : user_xml::get_all_param_types()) {
        const std::string name = user_xml::get_filename_by_type(type);
        if (name.empty())
            continue;
        for (const std::string& tmp : {dir + "/" + name + ".tmp", dir + "/" + name + ".bak.tmp"})
            if (unlink(qv_path(tmp).c_str()) == 0)
                log::d("Removed the unfinished %s", tmp.c_str());
    }
}

// The checked copy takes the old program's place; the old one goes once
// the step that says so is recorded.
bool swap_in(const update_paths& u)
{
    record_step(k_step_swap);
    if (exists(u.opt_target) && !run("mv " + shell::arg(u.opt_target) + " " + shell::arg(u.aside)))
        return false;
    if (!run("mv " + shell::arg(u.staging) + " " + shell::arg(u.opt_target))) {
        run("mv " + shell::arg(u.aside) + " " + shell::arg(u.opt_target));
        return false;
    }
    run("sync");
    record_step(k_step_merge);
    run("rm -rf " + shell::arg(u.aside));
    run("sync");
    return true;
}

// The old program is whole and in its place after a failed copy or check:
// there is nothing for a later run to take up.
bool old_kept(const update_paths& u)
{
    return s_beside && s_flag_step < k_step_merge && exists(u.opt_target) && !exists(u.aside);
}

// ---- the end of a run --------------------------------------------------------------

int abort_before_install(int row, int width, const char* msg, bool rebooting_first, bool old_whole)
{
    // with the old program whole nothing is lost: the next run starts afresh
    if (old_whole)
        remove_flag();
    text(row, width, msg);
    if (rebooting_first)
        text(720, 300, "Rebooting...");
    pause_ms(k_fail_pause_ms);
    if (!rebooting_first)
        text(720, 300, "Rebooting...");
    reboot();
    return -1;
}

int install_failed(const update_paths& u, int row, const char* msg, bool rebooting_after)
{
    if (old_kept(u)) {
        run("rm -rf " + shell::arg(u.staging));
        remove_flag();
    }
    text(row, 400, msg);
    pause_ms(k_fail_pause_ms);
    if (rebooting_after)
        text(720, 300, "Rebooting...");
    reboot();
    return -1;
}

int finish_run(const update_paths& u, pthread_t tid, int failures)
{
    log::d("final sync end");
    g_ui_running = false;
    pthread_join(tid, nullptr);
    if (failures > 0)
        text(660, 600, tprintf("Parameter import failed: %d file(s)!", failures).c_str());
    else
        text(660, 300, "Install OK!");
    text(720, 300, "Rebooting...");
    pause_ms(failures > 0 ? k_fail_pause_ms : 1000);
    qv_fbdev_deinit();
    malloc_trim(0);
    shell::cmd("chmod 777 " + shell::arg(u.app_full_path));
    // the new program fills its parameter folder from its merged files: the
    // old folder goes before the flag does, and so does a backup whose
    // values all went in
    run("rm -rf " + shell::arg(u.pro_param_path) + " " + shell::arg(u.param_aside));
    if (failures == 0)
        run("rm -rf " + shell::arg(u.param_backup_dir));
    run("sync");
    if (exists(u.pro_param_path)) {
        log::d("Warning: %s not removed; the update is finished at the next start.",
               u.pro_param_path.c_str());
        reboot();
        return -1;
    }
    log::d("Finalizing update, removing flag.");
    remove_flag();
    reboot();
    return failures > 0 ? -1 : 0;
}

// From a new program in place and checked: the merge, the flush, the end.
int merge_and_finish(const update_paths& u, pthread_t tid)
{
    // a run cut after the merge (the backup may be gone) does not merge again
    const bool merged = s_flag_step >= k_step_sync;
    record_step(k_step_merge);
    log::d("Importing Parameters start");
    start_step("Importing Parameters...", 15, k_x, 520);
    remove_merge_temporaries(u.opt_target);
    const int failures = merged ? 0 : run_parameter_restore(g_pro_name, u.param_backup_dir);
    finish_step();
    log::d("Importing Parameters end");

    record_step(k_step_sync);
    log::d("final sync start");
    start_step("final sync to flash...", 10, k_x, 600);
    shell::cmd("/bin/sync -d " + shell::arg(u.main_dir));
    finish_step();
    return finish_run(u, tid, failures);
}

// old_whole: the old program is whole in its place (it is kept when
// anything fails before it is touched, and may stay beside the new one).
int install(const update_paths& u, bool is_resume_from_crash, bool old_whole, pthread_t tid)
{
    record_step(k_step_backup);
    start_step("Backup local param...", 2, k_x, 160);
    if (!backup_local_parameter(u.param_backup_dir, u.pro_param_path, is_resume_from_crash))
        return abort_before_install(220, 400, "Backup local param Error! Abort.", true, old_whole);
    finish_step();

    record_step(k_step_check);
    log::d("Checking U-Disk start");
    start_step("Checking U-Disk...", 1, k_x, 220);
    if (!verify_installation(u.udisk_source.c_str()) ||
        check_package_manifest(u.udisk_source) == manifest_result::failed)
        return abort_before_install(280, 400, "U-Disk File Error! Abort.", true, old_whole);
    finish_step();
    log::d("Checking U-Disk end");

    record_step(k_step_space);
    log::d("Verify_update_space start");
    start_step("Checking flash space for upgrade.", 1, k_x, 280);
    // what an earlier cut left takes room the check must not count on
    clear_leftovers(u);
    if (!Verify_update_space(u.udisk_source, u.main_dir, u.opt_target))
        return abort_before_install(340, 600, "Error: Not enough space! Remove junk files.", false,
                                    old_whole);
    finish_step();
    log::d("Verify_update_space end");
    s_beside = old_whole && package_fits_beside(u.udisk_source, u.main_dir);
    log::d(s_beside    ? "Room for both: the old program stays until the new one is in place."
           : old_whole ? "No room for both: the old program goes first."
                       : "No whole program to keep: the copy goes straight into place.");

    record_step(k_step_clear);
    start_step("Deleting old app...", 2, k_x, 340);
    if (!s_beside) {
        // put aside whole first, so that from the recorded step on the
        // program folder never holds the old program
        if (exists(u.opt_target))
            run("mv " + shell::arg(u.opt_target) + " " + shell::arg(u.aside));
        record_step(k_step_swap);
        run("rm -rf " + shell::arg(u.aside) + " " + shell::arg(u.opt_target));
    }
    finish_step();

    record_step(k_step_copy);
    start_step("Installing from U-Disk...", 40, k_x, 400);
    const std::string dest = s_beside ? u.staging : u.opt_target;
    int ret = -1;
    if (exists(dest))
        log::d("Error: %s is still there.", dest.c_str());
    else
        ret = g_copy_package(u.udisk_source, dest);
    shell::cmd("sync");
    finish_step();
    if (ret != 0)
        return install_failed(
            u, 460, old_kept(u) ? "Copy Failed! Old app kept." : "Copy Failed! System Broken.", true);
    run("chmod 777 " + shell::arg(dest + "/" + g_pro_name));

    log::d("final verify_installation start");
    start_step("Verifing application...", 10, k_x, 460);
    bool ok = verify_installation(dest.c_str()) && check_package_manifest(dest) != manifest_result::failed;
    if (ok && s_beside)
        ok = swap_in(u);
    else if (ok)
        record_step(k_step_merge);
    if (!ok)
        return install_failed(u, 520, "Install Verify Failed!", false);
    finish_step();
    log::d("final verify_installation  end");
    return merge_and_finish(u, tid);
}

// Nothing whole to start and no package: the U-disk is waited for.
void wait_for_package()
{
    log::d("No whole program and no package: waiting for the U-disk.");
    text(160, 500, "Update interrupted! App incomplete.");
    for (int pass = 0;; pass++) {
        text(220, 500, udisk_wait_line(pass));
        if (qv_mount_udisk(g_pro_name))
            return;
        pause_ms(1000);
    }
}

// The old program whole and untouched, no package: the update is undone.
int roll_back(const update_paths& u)
{
    log::d("No package to take the update up again: the old program stays.");
    clear_leftovers(u);
    remove_flag();
    text(160, 500, "Update interrupted! Old app kept.");
    text(720, 300, "Rebooting...");
    pause_ms(k_fail_pause_ms);
    reboot();
    return -1;
}

// A run that found the flag. What the cut run had reached and what lies on
// disk decide: a new program in place is finished without the U-disk,
// else the update is taken up again from the package, else the untouched
// old program stays; with neither the package is waited for.
int resume(const update_paths& u, bool package, pthread_t tid)
{
    if (s_flag_step == k_step_swap)
        complete_swap(u);
    // put aside whole until the new program is in place, except where the
    // old one was being deleted to make room
    if (s_flag_step < k_step_swap || s_beside)
        recover_program(u);
    // a copy straight into place may have been cut: with the package there
    // it is made again, else only its manifest can vouch for it
    const bool maybe_new =
        s_flag_step >= k_step_merge || (s_flag_step == k_step_swap && (s_beside || !package));
    if (maybe_new && version_whole(u.opt_target, s_flag_step == k_step_swap && !s_beside)) {
        log::d("The program in place is whole: finishing the update.");
        clear_leftovers(u);
        // the values to merge: the backup, or the parameter folder still there
        if (s_flag_step < k_step_sync && !backup_local_parameter(u.param_backup_dir, u.pro_param_path, true))
            log::d("Warning: no parameter set to merge.");
        return merge_and_finish(u, tid);
    }
    const bool old_whole = s_flag_step < k_step_swap && version_whole(u.opt_target, false);
    if (!package) {
        if (old_whole)
            return roll_back(u);
        wait_for_package();
    }
    return install(u, s_flag_step >= k_step_swap, old_whole, tid);
}

}  // namespace

int updater_main(int argc, char** argv)
{
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    if (chdir("/") != 0) {
    }
    ::log::set_sink(store_line);
    user_xml::set_load_failure_hook(param_warning);
    log::d("qv_update2 start v20260806d\n");
    if (argc < 3) {
        log::d("Error: Missing arguments. Usage: qv_update2 <arg1> <rotate>");
        return -1;
    }
    g_rotate = atoi(argv[2]);
    read_project_name(&g_pro_name);
    stop_main_program();

    if (!qv_fbdev_init()) {
        log::d("LCD Init Failed! Aborting UI operations.");
        reboot();
        return -1;
    }
    LCD_Clear(0xFFFFFFFF);
    text(100, 800, "Software is being updated,DO NOT CUT THE POWER OFF!!!");
    // an interrupted update may go on without the U-disk
    const bool resuming = exists(k_update_flag);
    const bool package = qv_mount_udisk(g_pro_name);
    if (!package && !resuming) {
        log::d("mount fail, try to reboot");
        text(160, 800, "The system did not detect the USB disk!!!.");
        text(220, 800, "No upgrade, reboot in progress....");
        reboot();
        return -1;  // no update was made
    }
    pthread_t tid;
    if (g_create_ui_thread(&tid, thread_ui_update) != 0) {
        log::d("Create thread failed!");
        text(720, 300, "Rebooting...");
        pause_ms(k_fail_pause_ms);
        reboot();
        return -1;
    }
    char debug_buf[256];
    snprintf(debug_buf, sizeof(debug_buf), "[DEBUG] Self: %d | Parent: %d | PGroup: %d | Session: %d",
             static_cast<int>(getpid()), static_cast<int>(getppid()), static_cast<int>(getpgrp()),
             static_cast<int>(getsid(0)));
    log::d(debug_buf);

    const update_paths u = paths_of(g_pro_name);
    if (resuming) {
        read_flag();
        log::d("Detected interrupted update");
        log::d(s_flag_step >= k_step_swap ? "Step %d was reached: resuming."
                                          : "Step %d was reached: nothing was deleted.",
               s_flag_step);
        return resume(u, package, tid);
    }
    // written whole with its step, so that a cut never leaves it empty
    record_step(k_step_backup);
    recover_program(u);
    return install(u, false, true, tid);
}

}  // namespace tool
