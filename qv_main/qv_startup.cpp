// The program entry and its parallel start-up (see qv_startup.h).
//
// Threads: the main thread runs qv_startup_main; the three start-up
// threads run proc1, proc2 and proc3 and end; the LVGL tick thread runs for
// the whole run.
#include "qv_main/qv_startup.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "design/qv_sidecar_check.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_gpio.h"
#include "drivers/qv_mouse.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_adjust.h"
#include "drivers/qv_touch_cap.h"
#include "drivers/qv_touch_thread.h"
#include "drivers/qv_usb.h"
#include "lv_ctl/xobj.h"
#include "machine/qv_beep.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_paramdownload.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "qv_main/qv_shipped_files.h"
#include "qv_param_xml/param_repair.h"
#include "qv_pop/pop_bar.h"
#include "qv_win/param_backup.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_handover.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/qv_ver.h"
#include "qv_zpp/qv_xml_prepare.h"
#include "uilt/CSql.h"
#include "uilt/CThread.h"
#include "uilt/durable_file.h"
#include "uilt/emb_path.h"
#include "uilt/log.h"
#include "uilt/qv_factory.h"
#include "uilt/qv_gob.h"
#include "uilt/shell.h"
#include "uilt/wifi_dat.h"

const char* const HANDSHAKE_FILE = "/tmp/qv_app_is_ready";

namespace
{

// ---- start-up timing ----------------------------------------------------------

const unsigned k_flash_partitions = 15;
const unsigned k_factory_to_emb_ms = 4000;  // between the two volumes
const unsigned k_emb_attach_ms = 6000;      // the second attach runs meanwhile
const unsigned k_emb_settle_ms = 300;
const unsigned k_driver_settle_ms = 200;
const unsigned k_usb_settle_ms = 100;
// how long a volume tool may take before start-up goes on without it
const int k_tool_timeout_ms = 20000;
const size_t k_df_buffer = 5000;
// how long the window loading waits for the framebuffer to be opened
const int k_fb_wait_ms = 10000;

typedef std::chrono::steady_clock clk;
const clk::time_point s_started = clk::now();

unsigned ms_since_start()
{
    return static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clk::now() - s_started).count());
}

unsigned sleep_percent()
{
    const char* s = getenv("QV_STARTUP_SLEEP_PERCENT");
    return s && !qv_on_panel() ? static_cast<unsigned>(strtoul(s, nullptr, 10)) : 100;
}

// ---- failures ---------------------------------------------------------------

std::atomic<bool> s_start_failed{false};
// the second start-up thread has opened the framebuffer (or failed to)
std::atomic<bool> s_fb_opened{false};

// A start-up thread's body with its exception guard.
template <class F>
void* guarded(const char* who, F body)
{
    try {
        body();
    } catch (const std::exception& e) {
        log::d("[main] %s failed: %s", who, e.what());
        s_start_failed = true;
    } catch (...) {
        log::d("[main] %s failed", who);
        s_start_failed = true;
    }
    return nullptr;
}

[[noreturn]] void end_failed(const char* why)
{
    log::d("[main] %s; the program ends so that it is started again", why);
    log::flush();
    _exit(EXIT_FAILURE);
}

// ---- service threads ----------------------------------------------------------

CThread* thr_lv_heart = nullptr;
std::atomic<bool> s_lv_heart_stop{false};

void* thr_lv_heart_cb(void*)
{
    while (!s_lv_heart_stop) {
        usleep(1000);
        lv_tick_inc(1);
    }
    return nullptr;
}

void stop_lv_heart()
{
    if (!thr_lv_heart)
        return;
    s_lv_heart_stop = true;
    thr_lv_heart->exit();
    delete thr_lv_heart;
    thr_lv_heart = nullptr;
}

// ---- the flash volumes ----------------------------------------------------------

// A volume tool run without a shell, waited for up to its time limit.
void run_tool(const std::vector<std::string>& argv)
{
    shell::wait_child(shell::start(argv), k_tool_timeout_ms);
}

std::string ubi_dev(int ubi_id, const char* tail)
{
    return qv_path("/dev/ubi" + std::to_string(ubi_id) + tail);
}

void make_mount_folder(const std::string& folder)
{
    if (mkdir(qv_path(folder).c_str(), 0777) != 0 && errno != EEXIST)
        log::d("[main] cannot make %s: %s", folder.c_str(), strerror(errno));
}

// The temporaries that a kill during a durable write left behind.
void sweep_temporaries(std::initializer_list<std::string> folders)
{
    for (const std::string& f : folders)
        durable_sweep(f);
}

// ---- proc1 --------------------------------------------------------------------

// The window list and the wired network's set-up, after the parameter files.
void check_shipped_files()
{
    check_window_list();
    check_ethernet_conf();
}

// The values older programs kept in the parameter files move to their own files.
void migrate_state_files()
{
    clear_emb_path(g.dir_user + "param_user.xml.bak");
    const std::string path = clear_emb_path(g.dir_user + "param_user.xml");
    if (!path.empty())
        set_emb_path(path);
    const std::string name = clear_wifi_name();
    if (!name.empty())
        set_wifi(name, clear_wifi_key());
}

void start_parameters_and_app()
{
    log::d("proc1 s");
    log::d("proc1 add_new_xml s");
    add_new_xml(g.dir_param);
    log::d("proc1 have_folder s");
    complete_param_sets();
    log::d("proc1 have_folder e");
    migrate_state_files();
    log::d("proc1 app xml check s");
    xml_check_init();
    startup_check_file_xml(g.dir_param, dir_param_fn, 13);
    startup_check_file_xml(g.dir_user, dir_user_fn, 1);
    check_shipped_files();
    log::d("app xml check e");
    gpio_init();
    BeepInit();
    const uint8_t tp_type = qv_tp_type();
    qv_tp_start_driver(tp_type);
    startup_sleep_ms(k_driver_settle_ms);
    if (tp_type & TP_CAPACITIVE)
        qv_tp_init();
    g_p_send_laser_color_param = SendLaserColorParam;  // the hand-over sends the laser tables
    log::d("proc1 app->init() s");
    app = new qv_app();
    app->init();
    log::d("proc1 app->init()  e");
    log::d("proc1 e");
}

// ---- proc2 --------------------------------------------------------------------

void start_clock_and_usb()
{
    qv_fbdev_init();
    s_fb_opened = true;
    shell::run({"/sbin/rmmod", "gpiortc"});
    shell::run({"/sbin/insmod", qv_path("/opt/gpiortc.ko")});
    startup_sleep_ms(k_driver_settle_ms);
    shell::run({"hwclock", "-s", "-u"});
    startup_sleep_ms(k_driver_settle_ms);
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    log::d("[RTC] After hwclock -s -u: %04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
           utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    qv_usb_init();
    startup_sleep_ms(k_usb_settle_ms);
    qv_mount_udisk();
}

// ---- the main thread ------------------------------------------------------------

unsigned run_seconds()
{
    const char* s = getenv("QV_RUN_SECONDS");
    return s && !qv_on_panel() ? static_cast<unsigned>(strtoul(s, nullptr, 10)) : 0;
}

// The flush of the main window's first whole frame, for the start-up timing;
// then the application object's marks alone.
void first_frame_mark()
{
    qv_app::last_flush_marks();
    xwin_inf* cur = app ? app->get_cur_win_inf() : nullptr;
    if (!cur || cur->name != "win_main")
        return;
    log::d("[STARTUP] first frame of win_main flushed after %u ms", ms_since_start());
    qv_fbdev_set_last_flush_hook(qv_app::last_flush_marks);
}

// The window loading draws only once the second start-up thread has opened
// the framebuffer, so that no flush meets the pages being set.
void wait_for_framebuffer()
{
    for (int waited = 0; !s_fb_opened && waited < k_fb_wait_ms; waited++)
        usleep(1000);
    if (!s_fb_opened)
        end_failed("the framebuffer was not opened");
}

void load_windows()
{
    wait_for_framebuffer();
    qv_fbdev_set_last_flush_hook(first_frame_mark);
    log::d("---------------- win_main load s ----------------");
    app->load_xwin_ex(g.dir_app + "win_main/win_main.xml", "win_main");
    app->show_win("win_main");
    log::d("---------------- win_main load e ----------------");
    app->load_xwin_ex(g.dir_app + "pop_bar/pop_bar.xml", "pop_bar");
    if (auto* bar = dynamic_cast<pop_bar*>(app->get_win("pop_bar"))) {
        bar->set_range(static_cast<uint32_t>(app->get_xwin_total(g.dir_app + "app.xml") - 1));
        app->show_pop(e_bar);
    }
    if (!app->load_ui(g.dir_app + "app.xml"))
        log::d("[main] some windows of the window list were left out");
    log::d("[main] %u windows loaded", static_cast<unsigned>(app->windows().size()));
    log::d("---------------- app.xml load finish ----------------");
}

void log_free_space()
{
    std::vector<char> out(k_df_buffer, '\0');
    shell::cmd_ex("/bin/df -h", out.data(), static_cast<int>(out.size()));
    log::d("remainning memory：\n%s", out.data());
}

// The touch calibration of the resistive panel, then the touch thread.
void start_touch()
{
    if (!(tp_dev.touchtype & TP_CAPACITIVE))
        TP_Get_Adjdata();
    qv_touch_thread_start();
}

void first_screen()
{
    if (b_factory_id_show()) {
        app->show_win("win_factory");
        connect_dsb_keep_idle();  // no hand-over in this run: the link stays idle
        return;
    }
    if (app->first_win != "win_main")
        app->show_win(app->first_win);
    connect_dsb_init_load();
}

// The main loop, limited off the panel by QV_RUN_SECONDS; then the end of
// the run.
void run_main_loop()
{
    log::d("qv_app do_while entry");
    xml_recovery_notice();
    app->m_run_limit_ms = run_seconds() * 1000;
    app->do_while(&app->b_exit);
    qv_touch_thread_stop();
    stop_lv_heart();
    app->release_windows();
    qv_msg_clear();  // what the windows posted in the last pass goes with them
    app->release_ui();
    app->deinit();
    delete app;
    app = nullptr;
    lv_deinit();
    malloc_trim(0);
}

int start_and_run(char** argv)
{
    pthread_t thread1, thread2, thread3;
    pthread_create(&thread1, nullptr, proc1, argv);
    pthread_create(&thread2, nullptr, proc2, argv);
    pthread_create(&thread3, nullptr, proc3, argv);
    pthread_join(thread1, nullptr);
    if (s_start_failed || !app)
        end_failed("the application object did not start");
    app->bind_ui_hooks();
    load_windows();
    pthread_join(thread2, nullptr);
    log::d("---------------- thread2 finish ----------------");
    pthread_join(thread3, nullptr);
    log_free_space();
    log::d("---------------- thread3 finish ----------------");
    // on the volume as mounted, before anything lists or loads a design
    emb_sidecar_check(g.dir_dst);
    if (s_start_failed)
        end_failed("a start-up thread failed");
    qv_mouse_init();
    if (!thr_lv_heart)
        thr_lv_heart = new CThread(thr_lv_heart_cb, nullptr);
    app->hide_pop(e_bar);
    app->update_lv_hander();
    create_handshake_signal();
    log::d("[STARTUP] handshake after %u ms", ms_since_start());
    start_touch();
    first_screen();
    run_main_loop();
    return 0;
}

}  // namespace

void startup_folders_in_process(const std::string& program_sys_path)
{
    static char arg0[512];
    snprintf(arg0, sizeof arg0, "%s", qv_path(program_sys_path).c_str());
    char* argv[] = {arg0, nullptr};
    g.get_process_dir(0, argv);
    xobj::dir_app = g.dir_app;
    CSql::set_db_dir(g.dir_db);
    prepare_param_folders();
    xml_check_init();
    startup_check_file_xml(g.dir_param, dir_param_fn, 13);
    startup_check_file_xml(g.dir_user, dir_user_fn, 1);
    check_shipped_files();
}

void startup_sleep_ms(unsigned ms)
{
    const unsigned scaled =
        static_cast<unsigned>(static_cast<unsigned long long>(ms) * sleep_percent() / 100);
    if (scaled)
        usleep(scaled * 1000);
}

int get_disk_tol()
{
    FILE* f = fopen(qv_path("/proc/mtd").c_str(), "r");
    if (!f)
        return 0;
    int n = 0;
    char line[256];
    bool line_start = true;
    while (fgets(line, sizeof(line), f)) {
        if (line_start && strncmp(line, "mtd", 3) == 0)
            n++;
        line_start = strchr(line, '\n') != nullptr;  // a longer line goes on in the next piece
    }
    fclose(f);
    return n;
}

int mount_disk(int mtd_id, int ubi_id, const std::string& ubi_name, const std::string& folder)
{
    const std::string ctrl = qv_path("/dev/ubi_ctrl");
    const std::string mtd = std::to_string(mtd_id);
    const std::vector<std::string> mkvol = {"ubimkvol", ubi_dev(ubi_id, ""), "-N", ubi_name, "-m"};
    const std::vector<std::string> mount = {"mount", "-t", "ubifs", ubi_dev(ubi_id, "_0"), qv_path(folder)};
    if (mtd_id == 12) {
        run_tool({"ubiattach", ctrl, "-m", mtd});
        run_tool(mkvol);
        run_tool(mount);
    } else if (mtd_id == 13) {
        log::d("---------------- mount %s s ----------------", folder.c_str());
        pid_t attach = shell::start({"ubiattach", ctrl, "-m", mtd});
        startup_sleep_ms(k_emb_attach_ms);
        shell::wait_child(attach, k_tool_timeout_ms);
        run_tool(mkvol);
        run_tool(mount);
        startup_sleep_ms(k_emb_settle_ms);
        log::d("---------------- mount %s e ----------------", folder.c_str());
    }
    return 0;
}

void create_handshake_signal()
{
    FILE* f = fopen(qv_path(HANDSHAKE_FILE).c_str(), "wb");
    if (!f) {
        log::d("Error: Failed to create handshake file!");
        return;
    }
    bool ok = fwrite("ready", 1, 5, f) == 5;
    if (fclose(f) != 0 || !ok) {
        log::d("Error: Failed to create handshake file!");
        return;
    }
    log::d("Handshake file created: /tmp/qv_app_is_ready");
}

void* proc1(void*)
{
    return guarded("proc1", start_parameters_and_app);
}

void* proc2(void*)
{
    return guarded("proc2", start_clock_and_usb);
}

void* proc3(void*)
{
    return guarded("proc3", [] {
        log::d("proc3 s");
        if (get_disk_tol() == static_cast<int>(k_flash_partitions)) {
            make_mount_folder("/mnt/factory");
            mount_disk(12, 1, "factory", "/mnt/factory");
            startup_sleep_ms(k_factory_to_emb_ms);
            make_mount_folder("/mnt/emb");
            mount_disk(13, 2, "emb", "/mnt/emb");
        }
        // on the volumes as mounted, before anything writes there
        sweep_temporaries({"/mnt/factory/", g.dir_dst});
        param_backup_settle();
        log::d("proc3 e");
    });
}

int qv_startup_main(int, char** argv)
{
    log::init();
    if (!qv_on_panel())
        log::setConsoleOutput(false);  // off the panel the log file holds every line
    log::d("main() -> ver1=%s", g_p_str_version);
    log::d("hello");
    g.get_process_dir(0, argv);
    xobj::dir_app = g.dir_app;
    sweep_temporaries({"/opt/", g.dir_app, g.dir_param, g.dir_user, "/etc/"});
    if (!qv_on_panel() && !qv_panel_standin_setup())
        log::d("[main] the panel's stand-in devices could not be laid out");
    CSql::set_db_dir(g.dir_db);
    log::d("proc1 sync_other_file s");
    sync_other_file();
    return run_or_end([argv] { return start_and_run(argv); });
}

int run_or_end(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        log::d("[main] exception: %s", e.what());
    } catch (...) {
        log::d("[main] unknown exception");
    }
    end_failed("the user interface stopped");
}
