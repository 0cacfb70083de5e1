/*
 * Runs one boot attempt from launcher_main: it settles the project's paths, reads the rotation,
 * then forks the program and polls for its end or its handshake. The project name and the two path
 * strings are shared state that must be settled before the rotation is read or the child is made,
 * since both use them. If the boot fails, the same process takes over the framebuffer, polls for a
 * disk and hands over to the updater through a shell command. System paths go through qv_path at
 * the point of use, so the stored strings stay unmapped.
 */
#include "tool/qv_app_launcher/launcher.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/qv_root.h"
#include "tool/qv_bsp/qv_lcd.h"
#include "tool/qv_bsp/qv_udisk.h"
#include "tool/uilt/log.h"
#include "tool/uilt/project_name.h"
#include "tool/uilt/tool_env.h"

namespace tool
{

namespace
{

std::string g_pro_name = k_default_project;

const char* const k_process_name = "QV3KA90N";
const char* const udisk_lib_path = "/mnt/udisk/QV3KA90N/libs";
// Compared byte for byte with the lines of the parameter file, so the caption is found only where
// the file is in UTF-8.
const char* const k_caption = "\xE5\xB1\x8F\xE5\xB9\x95\xE6\x97\x8B\xE8\xBD\xAC";  // 屏幕旋转
// At size 24 a character is 12 pixels wide, so a 600-pixel row takes 50 characters; the messages
// below fit on one row.
const uint16_t k_x = 100, k_w = 600, k_h = 50;
const uint8_t k_size = 24;

// For a project named P this gives "/opt/P/P" and "/opt/P_user/param_user.xml".
void rebuild_paths()
{
    APP_BIN = "/opt/" + g_pro_name + "/" + g_pro_name;
    ROTATE_CONFIG_PATH = "/opt/" + g_pro_name + "_user" + "/param_user.xml";
}

// The folder that holds the program folder ("/opt" for "/opt/P/P").
std::string launch_dir()
{
    std::string dir = APP_BIN.substr(0, APP_BIN.rfind('/'));
    return dir.substr(0, dir.rfind('/'));
}

// Runs in the forked child. It leaves through _exit, so the stdio buffers copied from the parent
// are not flushed a second time; watch then sees the exit as an early end of the program.
[[noreturn]] void run_program()
{
    const std::string dir = qv_path(launch_dir().empty() ? "/" : launch_dir());
    if (chdir(dir.c_str()) != 0)
        _exit(127);
    execl(qv_path(APP_BIN).c_str(), k_process_name, static_cast<char*>(nullptr));
    _exit(127);
}

// true on the handshake; false when the child ended (collected) or the
// passes ran out (*collected false).
bool watch(pid_t pid, bool* collected)
{
    *collected = false;
    for (int pass = 0; pass < TIMEOUT_SEC; pass++) {
        int status = 0;
        // The child's end is tested before the flag file, so a program that wrote the flag and
        // then ended still counts as failed.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            log::d("Launcher: App crashed prematurely!");
            *collected = true;
            return false;
        }
        if (is_file_exist(qv_path(FLAG_FILE).c_str())) {
            log::d("Launcher: Handshake detected! Boot success.");
            return true;
        }
        pause_ms(1000);
    }
    return false;
}

void show(uint16_t y, const char* text, int rotate)
{
    LCD_ShowString(k_x, y, k_w, k_h, k_size, text, rotate);
}

// The updater's exit status; 127 when the shell could not start it.
int run_updater(int rotate)
{
    const std::string cmd = update_command(rotate);
    log::d("Exec update cmd: %s", cmd.c_str());
    const int st = system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void wait_for_package(int rotate)
{
    // No pass limit: the loop ends only when a disk with the project's entry is mounted. The hint
    // is drawn before the mount attempt, so it is on screen while the commands run.
    for (int dot_counter = 0;; dot_counter++) {
        char hint_buf[128] = {0};
        snprintf(hint_buf, sizeof(hint_buf), "%s", udisk_wait_line(dot_counter));
        show(200, hint_buf, rotate);
        if (qv_mount_udisk(g_pro_name) && check_udisk_package())
            return;
        pause_ms(1000);
    }
}

}  // namespace

// Defaults that hold until rebuild_paths replaces them, which happens when read_project_name
// succeeds.
std::string APP_BIN = "/opt/QV3KA90N/QV3KA90N";
std::string ROTATE_CONFIG_PATH = "/opt/QV3KA90N_user/param_user.xml";
const char* const FLAG_FILE = "/tmp/qv_app_is_ready";
const char* const UPDATE_TOOL = "/opt/qv_update2";
const char* const UPDATE_FLAG = "/opt/qv_update_in_progress";
const int TIMEOUT_SEC = 60;
const int SCREEN_ROTATE = 90;

bool is_file_exist(const char* path)
{
    return path && access(path, F_OK) == 0;
}

bool check_udisk_package()
{
    return is_file_exist(qv_path("/mnt/udisk/" + g_pro_name).c_str());
}

int get_screen_rotate(const std::string& rotate_config_path)
{
    std::ifstream in(qv_path(rotate_config_path));
    if (!in) {
        log::d("Warning: Config file not found, use default %d\n", SCREEN_ROTATE);
        return SCREEN_ROTATE;
    }
    // Scans line by line without an XML parser, so the caption and val=" must stand on the same
    // line. The first such line with an allowed value wins; one with val="45" is passed over and
    // the search goes on.
    for (std::string line; std::getline(in, line);) {
        if (line.find("<!--") != std::string::npos || line.find("-->") != std::string::npos ||
            line.compare(0, 2, "//") == 0)
            continue;
        if (line.find(k_caption) == std::string::npos || line.find('<') == std::string::npos)
            continue;
        const size_t at = line.find("val=\"");
        if (at == std::string::npos)
            continue;
        // The 5 skips val=" itself, and strtol stops at the closing quote: val="270" gives 270.
        const long value = strtol(line.c_str() + at + 5, nullptr, 10);
        if (value == 0 || value == 90 || value == 180 || value == 270) {
            log::d("get_screen_rotate rotate is :%d", static_cast<int>(value));
            return static_cast<int>(value);
        }
    }
    return SCREEN_ROTATE;
}

// The library folder on the disk is put ahead of the existing search path, and the export lasts
// only for the shell that runs this command.
std::string update_command(int rotate)
{
    char cmd[512];
    snprintf(cmd, sizeof(cmd), "export LD_LIBRARY_PATH=%s:$LD_LIBRARY_PATH; %s run %d",
             qv_path(udisk_lib_path).c_str(), qv_path(UPDATE_TOOL).c_str(), rotate);
    return cmd;
}

int launcher_main()
{
    log::d("get current pid %d", static_cast<int>(getpid()));
    if (read_project_name(&g_pro_name))
        rebuild_paths();
    const int rotate = get_screen_rotate(ROTATE_CONFIG_PATH);
    // An update cut off before its end may have left no whole program: the
    // updater finishes it, takes it up again or undoes it before anything
    // starts, and reboots.
    if (is_file_exist(qv_path(UPDATE_FLAG).c_str())) {
        log::d("Launcher: update in progress, running the updater first.");
        if (run_updater(rotate) != 127)
            return 0;
        log::d("Launcher: the updater did not start; starting the program.");
    }
    // A flag left by an earlier run would pass for a handshake at once. It has to go before the
    // fork, or the new child's own flag could be deleted.
    unlink(qv_path(FLAG_FILE).c_str());

    const pid_t pid = fork();
    if (pid < 0) {
        perror("Fork failed");
        return 255;
    }
    if (pid == 0)
        run_program();
    log::d("Launcher: App started (PID: %d). Waiting for handshake...", static_cast<int>(pid));
    bool collected = false;
    if (watch(pid, &collected)) {
        log::d("Launcher: Exiting normally.");
        return 0;
    }
    log::d("Launcher: Boot FAILED. Taking over screen.");
    // A collected child's pid may already belong to another process, so it is killed only while
    // still uncollected; the waitpid then reaps it.
    if (!collected) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The result is not needed: without a mapped page the drawing calls do nothing, and the wait
    // for a disk and the update still go ahead.
    qv_fbdev_init();
    LCD_Clear(0xFFFFFFFF);
    show(100, "Boot Failed! App corrupted or missing.", rotate);
    show(150, "Please insert USB-disk with software.", rotate);
    wait_for_package(rotate);
    show(300, "USB Found! Starting Update...", rotate);
    pause_ms(1000);
    // Releases the framebuffer before the updater, a separate process that draws on the same
    // device, is started.
    qv_fbdev_deinit();
    run_updater(rotate);
    return 0;
}

}  // namespace tool
