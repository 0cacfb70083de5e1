// The system window in the panel program's user interface beside the
// simulated board: the information tab from the tool stand-ins and the
// identity files, the console-log switch, the log export, the keys that
// need a U-disk, the program update check with the updater started on its
// own, and the board firmware transfer against the simulated board.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_usb.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xswitch.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_dsp_update.h"
#include "machine/qv_oprationcmd.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop_auto_hide.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_win/win_set_user_system.h"
#include "qv_zpp/app_updater.h"
#include "qv_zpp/qv_app.h"
#include "tests/common/test_root.h"
#include "tests/machine/dsp_fixture.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/qv_settings.h"

namespace
{

// Presses the keys of one window and compares the popups, log text, files and board frames that
// follow with fixed expectations; disks, tools and the updater are plain files under a test root.
// SystemWindow finds the window in the application, shows it, and keeps a timer that taps
// lingering toasts during an update. Its teardown removes planted files and resets statics and
// globals that would otherwise leak into the next test. BoardFirmware adds a plugged disk, a
// firmware file and a reader for the frames the simulated board recorded. An update test first
// plugs the disk, then places package, updater or firmware, and then presses the key, because the
// handler acts on what it finds at that moment.
typedef std::vector<std::string> texts;

// A path as the device sees it. The test helpers take it as it is, while direct system calls such
// as unlink need qv_path around it to land under the test root.
const char* const k_package = "/mnt/udisk/QV3KA90N";
const char* const k_updater_log = "/mnt/udisk/qv_update_log.txt";
// Passes a toast that stays (an update runs) is left before the finger taps it.
const int k_toast_passes = 5;

// The package's version record.
std::string version_record(const char* ver, const char* date, const char* suffix)
{
    // Zeroed first, so fields not set below and the bytes behind each short string are the same on
    // every run.
    app_version_info_t v = {};
    app_updater::safe_strcpy(v.sem_ver, ver, sizeof(v.sem_ver));
    app_updater::safe_strcpy(v.build_date, date, sizeof(v.build_date));
    app_updater::safe_strcpy(v.build_suffix, suffix, sizeof(v.build_suffix));
    app_updater::safe_strcpy(v.build_user, "builder", sizeof(v.build_user));
    // The explicit length keeps the zero bytes inside the struct. Built from the pointer alone,
    // the string would end at the first zero and the record would come out too short.
    return std::string(reinterpret_cast<const char*>(&v), sizeof(v));
}

// A package folder: the program, its folders, the version record.
void make_package(const std::string& record, bool whole = true)
{
    qv_test::write_file(std::string(k_package) + "/QV3KA90N", "the new program");
    // With whole false just win_set/win_set_user is left out. The other twelve folders, the
    // program and the record are still there, so a single missing folder must be enough to call
    // the package incomplete.
    for (const char* sub :
         {"resources", "share", "top_trace", "win_factory", "win_main", "win_pattern", "win_set",
          "win_set/win_set_engineer", "win_set/win_set_frame", "win_set/win_set_param",
          "win_set/win_set_special_emb", "win_set/win_set_statistic", "win_set/win_set_user"})
        if (whole || std::string(sub) != "win_set/win_set_user")
            qv_test::make_dirs(std::string(k_package) + "/" + sub);
    // The record is written as given, which lets a test pass a few plain characters in place of a
    // full struct to get an unreadable one.
    qv_test::write_file(std::string(k_package) + "/app_version.dat", record);
}

class SystemWindow : public PanelEnv
{
protected:
    panel_test::options wants() const override
    {
        panel_test::options o;
        o.design = false;
        // The tests leave this window for win_set and win_pattern_udisk, so those have to exist
        // beside it.
        o.all_windows = true;
        return o;
    }
    void SetUp() override
    {
        // Both values are read before PanelEnv::SetUp runs, so TearDown puts back what held before
        // the fixture touched anything.
        m_console = log::getConsoleOutputState();
        m_rotation = g_disp_drv;
        PanelEnv::SetUp();
        // A missing window or one of another type gives null here, and the fatal check below then
        // keeps the test body from running.
        sys = dynamic_cast<win_set_user_system*>(app->get_win("win_set_user_system"));
        ASSERT_NE(sys, nullptr);
        // With a period of 0 the timer is due on every run of the timer handler, so tap_toast
        // counts passes and not milliseconds. LVGL takes a plain function, hence the fixture's
        // pointer as user data.
        m_toast_timer = lv_timer_create(on_toast_timer, 0, this);
        app->show_win("win_set_user_system");
        pass(2);
    }
    void TearDown() override
    {
        // The timer holds a raw pointer to this fixture, so it goes first, before anything below
        // can run another pass.
        lv_timer_del(m_toast_timer);
        // The disk is unplugged before its folder is removed, so the folder does not vanish under
        // a live mount, the condition LogExport sets up on purpose.
        unplug_udisk();
        qv_remove_tree(qv_usb_standin_disk_dir("sda1"));
        // A test plants some of these files or none; unlink on a missing one simply fails. A
        // settings file left behind would carry its own marker code into the next test.
        for (const char* f : {"/.standin/fw_env", "/.standin/uname.out", "/opt/qv_update2", SETTINGS_FILE})
            unlink(qv_path(f).c_str());
        // From here on the values are statics and globals that outlive the fixture. Two board
        // tests change the wait, so its 20,000 ms are put back here.
        win_set_user_system::update_start = false;
        win_set_user_system::s_board_wait_ms = 20000;
        g.b_dsp_update_ok = false;
        g_disp_drv = m_rotation;
        log::setConsoleOutput(m_console);
        PanelEnv::TearDown();
    }

    void plug_udisk()
    {
        ASSERT_TRUE(qv_usb_standin_plug_disk("sda"));
        qv_mount_udisk();
        ASSERT_EQ(qv_udisk_tol(), 1);
    }
    // Takes the same mount call as plugging, which this time finds the disk gone. TearDown calls
    // it even for tests that never plugged one.
    void unplug_udisk()
    {
        qv_usb_standin_unplug_disk("sda");
        qv_mount_udisk();
    }
    // The updater stand-in: it writes its arguments.
    void install_updater()
    {
        // The shell joins the arguments with blanks, so a start with 50 and 270 prints "updater 50
        // 270" and a line end.
        qv_test::write_file("/opt/qv_update2", "#!/bin/sh\necho \"updater $*\"\n");
        // The script is started by its path and needs the execute bit. chmod is a system call and
        // gets the path under the test root.
        chmod(qv_path("/opt/qv_update2").c_str(), 0755);
    }
    // The updater's output once it has run (waits for it), "" when it did not.
    std::string updater_output(bool expect_run)
    {
        // The updater is a process of its own, so its output may come after the key handler has
        // returned. The result of the wait is not looked at: after a timeout the empty text fails
        // the caller's comparison. When no run is expected the file is read at once.
        if (expect_run)
            qv_test::eventually([] { return !qv_test::read_file(k_updater_log).empty(); });
        return qv_test::read_file(k_updater_log);
    }
    // Clears the list first, so popups() afterwards holds what this one press caused. The handler
    // is called directly, which works even while the update page is hidden.
    void press_update()
    {
        clear_popups();
        sys->OnClicked(sys->btn_elec_update, 0);
    }
    // A null label turns into a text that no expectation uses, so the comparison fails with a
    // readable message instead of a crash.
    std::string text(xtxt* t) const { return t ? t->txt() : "<none>"; }

    // A toast that stays while an update runs is tapped, as an operator would.
    static void on_toast_timer(lv_timer_t* t) { static_cast<SystemWindow*>(t->user_data)->tap_toast(); }
    void tap_toast()
    {
        // Just the popup on top of the stack is looked at. One of another kind makes the cast give
        // null and counts as no toast.
        xwin_inf* top = app->has_blocking_pop() ? app->m_pop_stack.back() : nullptr;
        pop_auto_hide* toast = top ? dynamic_cast<pop_auto_hide*>(top->p_call) : nullptr;
        // The count starts again once no toast is on top or no update runs, so it measures one
        // unbroken stretch and not a sum over separate toasts.
        if (!toast || !win_set_user_system::update_start) {
            m_toast_passes = 0;
            return;
        }
        // With k_toast_passes at 5 the first four passes return here and the fifth goes on to the
        // tap.
        if (++m_toast_passes < k_toast_passes)
            return;
        // Set back before the tap, so a toast that follows gets its own five passes.
        m_toast_passes = 0;
        m_tapped_toasts++;
        toast->OnPressed(toast->btn_blank, 0);
    }

    // Looked up in the application by SetUp and not deleted here.
    win_set_user_system* sys = nullptr;
    // Counts taps made by the timer. A test that finds 0 here knows that the toasts closed without
    // a finger.
    int m_tapped_toasts = 0;

private:
    bool m_console = false;
    uint32_t m_rotation = 0;
    lv_timer_t* m_toast_timer = nullptr;
    int m_toast_passes = 0;
};

}  // namespace

// ---- the information tab ----------------------------------------------------------------

TEST_F(SystemWindow, VersionsFromTheBootLoaderAndTheKernel)
{
    // The boot text is what stands inside the brackets of pmas, the kernel text what stands
    // between the build number and the machine name: "#5 SMP PREEMPT ... 2025 armv7l" gives "SMP
    // PREEMPT ... 2025". The other rows break this: no brackets or no arm, the closing bracket or
    // arm ahead of its partner, and brackets under another name. In "#1 arm" both ends exist with
    // nothing between them, so the text is empty and not "-".
    const struct {
        const char* env;    // the boot loader's environment
        const char* uname;  // what "uname -a" prints
        const char* boot;
        const char* kernel;
    } cases[] = {
        {"pmas=U-Boot 2016.05 (Jul 17 2025 - 10:00:00)\n",
         "Linux panel 3.2.0 #5 SMP PREEMPT Tue Jul 1 10:00:00 CST 2025 armv7l GNU/Linux\n",
         "Jul 17 2025 - 10:00:00", "SMP PREEMPT Tue Jul 1 10:00:00 CST 2025"},
        {"pmas=U-Boot 2016.05\n", "Linux panel 3.2.0 #12 PREEMPT x86_64 GNU/Linux\n", "-", "-"},
        {"pmas=odd )order(\n", "Linux panel arm #1 SMP\n", "-", "-"},
        {"other=1 (x)\n", "#1 arm\n", "-", ""},
    };
    for (const auto& c : cases) {
        qv_test::write_file("/.standin/fw_env", c.env);
        qv_test::write_file("/.standin/uname.out", c.uname);
        // The window is already in front; showing it again makes it read both tools' new output.
        app->show_win("win_set_user_system");
        EXPECT_EQ(text(sys->txt_ver_boot), c.boot) << c.env;
        EXPECT_EQ(text(sys->txt_ver_kernel), c.kernel) << c.uname;
    }
}

TEST_F(SystemWindow, DeviceCodeProgramAndBoardVersion)
{
    EXPECT_EQ(text(sys->txt_num), "ABjy01P9N007");
    EXPECT_EQ(text(sys->txt_ver), "<AB> V1.0.0 & 20260923D");
    EXPECT_EQ(text(sys->txt_elec_ver), "V.6.01.0100");
    EXPECT_TRUE(sys->cont_sys->b_show());
    EXPECT_FALSE(sys->cont_update->b_show());
    EXPECT_EQ(sys->btn_sys_info->get_state(), QV_STATE_DISABLE);

    // without the type record the code is empty and the pair of brackets too
    unlink(qv_path("/mnt/factory/qv_factory.dat").c_str());
    // a board that said too little: the panel shows "-"
    board.set_silent(true);
    // The lost link is waited for before the stored version is changed, since a board still
    // reporting could fill the full version in again.
    ASSERT_TRUE(until([] { return g_output_sci.cmd_type == LINK_LOST; }, 5000));
    // Three bytes take the ending zero along, so nothing of the earlier version can be read behind
    // "V.".
    g_mac_state.update([](_MAC_STATE& s) { memcpy(s.version, "V.", 3); });
    app->show_win("win_set_user_system");
    EXPECT_EQ(text(sys->txt_num), "");
    EXPECT_EQ(text(sys->txt_ver), "<> V1.0.0 & 20260923D");
    EXPECT_EQ(text(sys->txt_elec_ver), "-");
    board.set_silent(false);
}

TEST_F(SystemWindow, TabsShowTheirPages)
{
    // The information page is the one shown at the start, with its tab disabled, so it stands
    // last: each tap in the loop then changes the page.
    const struct {
        qvbtn2* tab;
        xcont* page;
    } tabs[] = {{sys->btn_sys_update, sys->cont_update},
                {sys->btn_sys_param, sys->cont_param},
                {sys->btn_sys_info, sys->cont_sys}};
    for (const auto& t : tabs) {
        tap(t.tab);
        ASSERT_TRUE(until([&] { return t.page->b_show(); })) << t.tab->name();
        // All three pairs are checked after every tap, which catches an old page left visible or a
        // second tab left disabled as well as a missing new page.
        for (const auto& o : tabs) {
            EXPECT_EQ(o.page->b_show(), o.tab == t.tab) << t.tab->name() << " / " << o.page->name();
            EXPECT_EQ(o.tab->get_state(), o.tab == t.tab ? QV_STATE_DISABLE : QV_STATE_DEFAULT)
                << t.tab->name();
        }
    }
    // The loop ended on the information tab, so its mark is the one that must show.
    EXPECT_TRUE(sys->select_sys_info->b_show());
    EXPECT_FALSE(sys->select_sys_param->b_show());
    tap(sys->btn_return);
    EXPECT_TRUE(until([] { return app->get_cur_win_inf()->name == "win_set"; }));
}

// The switch changes only the copy of the log to standard output.
TEST_F(SystemWindow, ConsoleLogSwitch)
{
    // The starting state is read, not assumed, so the test holds whether the console copy begins
    // on or off.
    const bool was = log::getConsoleOutputState();
    tap(sys->switch_log);
    EXPECT_TRUE(until([was] { return log::getConsoleOutputState() != was; }));
    // The message names the state reached and not the one left: starting from on, it must end in
    // "Off".
    EXPECT_TRUE(qv_test::log_has(std::string("switch_log is already ") + (was ? "Off" : "On")));
    tap(sys->switch_log);
    EXPECT_TRUE(until([was] { return log::getConsoleOutputState() == was; }));
}

// ---- the keys that need a U-disk -----------------------------------------------------------

TEST_F(SystemWindow, WithoutAUdiskTheKeysSayInsertOne)
{
    for (qvbtn2* key :
         {sys->btn_sys_export, sys->btn_sys_import, sys->btn_logo_update, sys->btn_log_export}) {
        clear_popups();
        sys->OnClicked(key, 0);
        EXPECT_EQ(popups(), texts{"pop 6 60304"}) << key->name();
        EXPECT_EQ(app->get_cur_win_inf()->name, "win_set_user_system") << key->name();
    }
    // The update key asks its question before it looks for a disk, so its list has one entry more
    // than those of the other keys. The flag must be down again after the refusal.
    press_update();
    EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 6 60304"}));
    EXPECT_FALSE(win_set_user_system::update_start);
}

TEST_F(SystemWindow, ParameterAndLogoKeysOpenTheBrowsersViews)
{
    plug_udisk();
    const struct {
        qvbtn2* key;
        uint8_t view;
    } keys[] = {{sys->btn_sys_export, WIN_PATTERN_USB_XML_EXPORT},
                {sys->btn_sys_import, WIN_PATTERN_USB_XML_IMPORT},
                {sys->btn_logo_update, WIN_PATTERN_KERNEL_LOGO_UPDATE}};
    for (const auto& k : keys) {
        // The round before ended in the browser window, so the system window is brought back to
        // the front.
        app->show_win("win_set_user_system");
        // Set to a view that none of the three keys selects, so the value left by the previous key
        // cannot pass for this key's result.
        win_pattern_udisk::win_pattern_view = WIN_PATTERN_FLASH;
        sys->OnClicked(k.key, 0);
        EXPECT_EQ(win_pattern_udisk::win_pattern_view, k.view) << k.key->name();
        EXPECT_EQ(app->get_cur_win_inf()->name, "win_pattern_udisk") << k.key->name();
    }
    // The view is a static member and would stay set for later tests.
    win_pattern_udisk::win_pattern_view = WIN_PATTERN_FLASH;
}

TEST_F(SystemWindow, LogExport)
{
    plug_udisk();
    sys->OnClicked(sys->btn_log_export, 0);
    EXPECT_EQ(popups(), texts{"pop 6 60543"});
    // Keeps the part behind the last slash. Without a slash rfind gives npos, adding 1 wraps it to
    // 0, and the whole name is taken.
    const std::string log_name = log::file_name().substr(log::file_name().rfind('/') + 1);
    // Looks for a line that the window's own key handler writes, so an empty copy on the disk does
    // not pass.
    EXPECT_NE(qv_test::read_file("/mnt/udisk/" + log_name).find("win_set_user_system::OnClicked() -> name="),
              std::string::npos);
    // the disk's contents gone under the mount: the copy fails
    qv_remove_tree(qv_usb_standin_disk_dir("sda1"));
    clear_popups();
    sys->OnClicked(sys->btn_log_export, 0);
    EXPECT_EQ(popups(), texts{"pop 6 60544"});
}

// ---- the program update ----------------------------------------------------------------------

TEST_F(SystemWindow, ProgramUpdateCheck)
{
    // Equal to the running program, which shows itself as V1.0.0 & 20260923D. The other two
    // records differ in both number and date, in the same direction.
    const std::string same = version_record("1.0.0", "20260923", "D");
    const std::string older = version_record("0.9.0", "20250101", "D");
    const std::string newer = version_record("1.0.1", "20261001", "D");
    // The rows go through the outcomes of the check: no package, a missing folder, an unreadable
    // record, then the comparison. A matching marker lets the same and an older package through,
    // and blanks and line ends behind its code do not matter; another code changes nothing. The
    // last row passes the check and fails at the start for want of the updater.
    const struct {
        const char* what;
        std::string record;  // "" for no package
        bool whole;
        const char* marker;  // qv_forceupdate.txt, or null
        bool updater;        // /opt/qv_update2 is there
        texts pops;          // after the question
        bool started;
    } cases[] = {
        {"no package", "", true, nullptr, true, {"pop 6 60563"}, false},
        {"incomplete", same, false, nullptr, true, {"pop 6 60535"}, false},
        {"record unreadable", "short", true, nullptr, true, {"pop 5 60531"}, false},
        {"same version", same, true, nullptr, true, {"pop 5 60530"}, false},
        {"same, another marker", same, true, "12345678\n", true, {"pop 5 60530"}, false},
        {"same, marked", same, true, "63870594  \r\n", true, {}, true},
        {"older", older, true, nullptr, true, {"pop 5 60531"}, false},
        {"older, marked", older, true, "63870594", true, {}, true},
        {"newer", newer, true, nullptr, true, {}, true},
        {"newer, no updater", newer, true, nullptr, false, {"text 3 No find /opt/qv_update2!"}, false},
    };
    plug_udisk();
    // A known rotation fixes the updater's second argument, so every row that starts it expects
    // the same line.
    g_disp_drv = QV_DISP_ROT_270;
    m_tapped_toasts = 0;
    for (const auto& c : cases) {
        qv_remove_tree(qv_path(k_package));
        // An old log would satisfy the wait in updater_output at once and pass for this round's
        // run.
        unlink(qv_path(k_updater_log).c_str());
        unlink(qv_path("/opt/qv_update2").c_str());
        if (!c.record.empty())
            make_package(c.record, c.whole);
        if (c.marker)
            qv_test::write_file(std::string(k_package) + "/qv_forceupdate.txt", c.marker);
        if (c.updater)
            install_updater();
        press_update();
        // The question comes first in every row; the row lists just what follows it.
        texts want = {"pop 3 60040"};
        want.insert(want.end(), c.pops.begin(), c.pops.end());
        EXPECT_EQ(popups(), want) << c.what;
        // The row's flag serves twice: it decides whether to wait for the updater and which text
        // must be found.
        EXPECT_EQ(updater_output(c.started), c.started ? "updater 50 270\n" : "") << c.what;
        EXPECT_FALSE(win_set_user_system::update_start) << c.what;
        EXPECT_FALSE(g.b_dsp_update_ok) << c.what << ": no firmware file is no board update";
    }
    EXPECT_EQ(m_tapped_toasts, 0) << "the toasts of the check close by themselves, firmware or none";
    EXPECT_FALSE(qv_test::log_has("63870594")) << "the marker's code is not logged";
}

// The operator taps the update key with a U-disk that holds no update: the
// notice says so and closes by itself, and the window takes taps again.
TEST_F(SystemWindow, WithoutAnUpdateTheNoticeClosesByItselfAndTheWindowAnswersAgain)
{
    plug_udisk();
    // The update key sits on the update page, so a tap at its place needs that page in front
    // first.
    tap(sys->btn_sys_update);
    ASSERT_TRUE(until([&] { return sys->cont_update->b_show(); }));
    clear_popups();
    m_tapped_toasts = 0;
    // A real tap, unlike press_update, so the path from the finger to the handler is part of the
    // test.
    tap(sys->btn_elec_update);
    EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 6 60563"}));
    EXPECT_EQ(m_tapped_toasts, 0) << "the notice was not tapped";
    EXPECT_FALSE(win_set_user_system::update_start);
    EXPECT_FALSE(app->has_blocking_pop());
    tap(sys->btn_sys_info);
    EXPECT_TRUE(until([&] { return sys->cont_sys->b_show(); })) << "the next tap is taken";
}

TEST_F(SystemWindow, TheUpdaterGetsTheScreensRotation)
{
    plug_udisk();
    // Newer than the running program, so the check passes without a marker and the result depends
    // on the rotation alone.
    make_package(version_record("1.0.1", "20261001", "D"));
    install_updater();
    // The rotation counts quarter turns and the updater gets degrees: 3 becomes 270. 7 is no
    // quarter turn, and then the updater is not started at all.
    const struct {
        uint32_t rotation;
        const char* output;
    } cases[] = {{0, "updater 50 0\n"},
                 {1, "updater 50 90\n"},
                 {2, "updater 50 180\n"},
                 {3, "updater 50 270\n"},
                 {7, ""}};
    for (const auto& c : cases) {
        unlink(qv_path(k_updater_log).c_str());
        g_disp_drv = c.rotation;
        press_update();
        EXPECT_EQ(updater_output(*c.output != '\0'), c.output) << c.rotation;
    }
}

// A custom marker code from the settings file.
TEST_F(SystemWindow, ForceUpdateMarkerFromTheSettings)
{
    plug_udisk();
    // The same as the running program, so nothing but an accepted marker can start the updater.
    make_package(version_record("1.0.0", "20260923", "D"));
    install_updater();
    qv_test::write_file(std::string(k_package) + "/qv_forceupdate.txt", "63870594\n");
    // The code from the settings takes the place of the built-in one and is not added to it: the
    // first press is refused, and the second, with the marker rewritten, starts the updater.
    qv_test::write_file(SETTINGS_FILE, "force_update_marker=11112222\n");
    press_update();
    EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 5 60530"})) << "the built-in code no longer forces";
    qv_test::write_file(std::string(k_package) + "/qv_forceupdate.txt", "11112222\n");
    g_disp_drv = QV_DISP_ROT_90;
    press_update();
    EXPECT_EQ(updater_output(true), "updater 50 90\n");
}

// ---- the board firmware ------------------------------------------------------------------------

namespace
{

// Each test takes a mark on the board's record just before the press, so frames from the start of
// the session do not count.
class BoardFirmware : public SystemWindow
{
protected:
    void SetUp() override
    {
        SystemWindow::SetUp();
        plug_udisk();  // no program package: the check after the board step says so
    }
    void put_firmware(const std::vector<uint8_t>& f)
    {
        qv_test::write_file(DSP_FILE_PATH, dsp_test::as_text(f));
    }
    // The class-6 frames the board received: "6/n size".
    texts firmware_frames(size_t mark)
    {
        // Other commands run on the same link, so the record is filtered for class 6. A frame with
        // cmd2 1 and 2,000 data bytes reads "6/1 2000".
        texts out;
        const std::vector<qv_sim::sim_frame> c = board.commands();
        for (size_t i = mark; i < c.size(); i++)
            if (c[i].cmd1 == 6)
                out.push_back("6/" + std::to_string(c[i].cmd2) + " " + std::to_string(c[i].data.size()));
        return out;
    }
};

}  // namespace

TEST_F(BoardFirmware, AFileOfThreeChunksReachesTheBoard)
{
    dsp_test::firmware_spec s;
    // With the 56-byte header the file has 4,056 bytes and goes out as 2,000 + 2,000 + 56, after a
    // first frame of six bytes that announces it.
    s.payload = 4000;
    s.version = "0312";
    put_firmware(dsp_test::firmware_file(s));
    const size_t mark = board_mark();
    press_update();
    EXPECT_EQ(firmware_frames(mark), (texts{"6/0 6", "6/1 2000", "6/2 2000", "6/3 56"}));
    const std::vector<qv_sim::sim_frame> c = board.commands();
    // Indexing with the mark itself also requires that the announcement is the first command after
    // the press. The size reads as 0x0FD8 = 15 * 256 + 216 = 4,056.
    EXPECT_EQ(c[mark].data, (std::vector<uint8_t>{0x4C, 0, 0xD8, 0x0F, 0, 0}))
        << "type, 0, 4,056 little-endian";
    EXPECT_EQ(board.firmware().state, qv_sim::fw_state::done);
    // The image on the board includes the header, so it must equal the whole file and not just the
    // payload.
    EXPECT_EQ(board.firmware_image(), dsp_test::firmware_file(s));
    EXPECT_TRUE(g.b_dsp_update_ok);
    EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 6 60541", "pop 6 60563"}))
        << "the board step's end, then the program check";
    EXPECT_EQ(m_tapped_toasts, 0) << "after a board transfer the toasts close by themselves";
    // The pointer to the file's bytes is cleared at the end of the step; ABadFileIsNotSent expects
    // the same after a failure.
    EXPECT_EQ(g.dsp_update.dataaddr, nullptr);
    // the board reports its new version; its restart into it is no error
    ASSERT_TRUE(until([] { return g_output_sci.cmd_type == LINK_READY; }, 20000));
    // The list still runs from the press, so it covers the time in which the board was away and
    // came back.
    for (const std::string& p : popups())
        EXPECT_NE(p, "pop 5 60206");
    app->show_win("win_set_user_system");
    EXPECT_EQ(text(sys->txt_elec_ver), "V.6.01.0312");
}

TEST_F(BoardFirmware, AHeaderOnlyFileIsOneChunk)
{
    dsp_test::firmware_spec s;
    // Leaves nothing but the 56 header bytes, the smallest file accepted here.
    s.payload = 0;
    put_firmware(dsp_test::firmware_file(s));
    // Byte 20 holds the check over the payload. Over no bytes it keeps its starting value, which
    // shows that the test file is the intended edge case.
    ASSERT_EQ(dsp_test::firmware_file(s)[20], DSP_CHECK_INIT);
    const size_t mark = board_mark();
    press_update();
    EXPECT_EQ(firmware_frames(mark), (texts{"6/0 6", "6/1 56"}));
    EXPECT_TRUE(g.b_dsp_update_ok);
}

TEST_F(BoardFirmware, ABadFileIsNotSent)
{
    const std::vector<uint8_t> good = dsp_test::firmware_file();
    // Each copy is damaged in one place, so one check alone can refuse it: a byte of the length,
    // one bit of the payload with the length left right, a byte of the magic. The file cut to 40
    // bytes has its magic intact and is refused for its length, with the same line as the first
    // row.
    std::vector<uint8_t> long_size = good, flipped = good, magic = good;
    long_size[13]++;
    flipped[777] ^= 0x10;
    magic[3] = '3';
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* line;
    } cases[] = {
        {"length", long_size, "error : check u-disk dsp FW  fail 2!"},
        {"check byte", flipped, "error : check u-disk dsp FW  fail 3!"},
        {"magic", magic, "error : check u-disk dsp FW  fail 1!"},
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 40),
         "error : check u-disk dsp FW  fail 2!"},
    };
    for (const auto& c : cases) {
        put_firmware(c.file);
        const size_t mark = board_mark();
        // The log keeps growing over the rounds. Searching from its size before the press keeps a
        // line of an earlier round from counting.
        const size_t log_mark = qv_test::log_text().size();
        press_update();
        EXPECT_NE(qv_test::log_text().find(c.line, log_mark), std::string::npos) << c.what;
        EXPECT_EQ(firmware_frames(mark), texts{}) << c.what;
        EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 6 60541", "pop 5 60417"}))
            << c.what << ": no program update after a failed board step";
        EXPECT_FALSE(g.b_dsp_update_ok) << c.what;
        EXPECT_EQ(g.dsp_update.dataaddr, nullptr) << c.what;
    }
}

// A refused chunk is sent again with the next number and the transfer goes on.
TEST_F(BoardFirmware, ARefusedChunkIsSentAgain)
{
    put_firmware(dsp_test::firmware_file());
    // Chunk 2 is refused once. The repeat keeps its chunk number, so the frames show 6/2 twice
    // before the last 56 bytes follow as 6/3.
    board.refuse_firmware_chunk(2, 1);
    const size_t mark = board_mark();
    press_update();
    EXPECT_EQ(firmware_frames(mark), (texts{"6/0 6", "6/1 2000", "6/2 2000", "6/2 2000", "6/3 56"}));
    EXPECT_EQ(board.firmware().state, qv_sim::fw_state::done);
    EXPECT_TRUE(g.b_dsp_update_ok);
}

// Part of the firmware is never reported as a board update.
TEST_F(BoardFirmware, ALinkLostMidwayFailsTheStep)
{
    put_firmware(dsp_test::firmware_file());
    // The frame of chunk 2 still reaches the record, but the board counts one chunk as taken.
    // Chunk 3 must not follow, and nothing is repeated on the lost link.
    board.drop_link_at_firmware_chunk(2);
    const size_t mark = board_mark();
    press_update();
    EXPECT_EQ(firmware_frames(mark), (texts{"6/0 6", "6/1 2000", "6/2 2000"}));
    EXPECT_EQ(board.firmware().chunks, 1u);
    EXPECT_FALSE(g.b_dsp_update_ok);
    EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 6 60541", "pop 5 60417"}));
    EXPECT_TRUE(qv_test::log_has("DspUpdata: chunk 2 of 3 not acknowledged"));
    board.set_silent(false);
}

TEST_F(BoardFirmware, ABoardThatNeverComesBackFailsTheStep)
{
    put_firmware(dsp_test::firmware_file());
    // Ten minutes against a wait of 3 seconds: the wait must run out first. The announcement gets
    // through, and the chunks would have had to follow the restart.
    board.set_firmware_restart_ms(10 * 60 * 1000);
    win_set_user_system::s_board_wait_ms = 3000;  // in place of about 20 s
    const size_t mark = board_mark();
    press_update();
    EXPECT_EQ(firmware_frames(mark), texts{"6/0 6"}) << "nothing while the link is down";
    EXPECT_FALSE(g.b_dsp_update_ok);
    EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 6 60541", "pop 5 60417"}));
}

// The link never started (a run that began without identity): the step
// fails at once instead of waiting for a board that cannot answer.
TEST_F(BoardFirmware, AnIdleLinkFailsAtOnce)
{
    put_firmware(dsp_test::firmware_file());
    // Puts the link that SetUp had running back to idle. The records are cleared after that, so a
    // single command found later must come from the press.
    InitOprationParam(LINK_IDLE);
    board.clear_records();
    win_set_user_system::s_board_wait_ms = 60 * 60 * 1000;  // a wait would outlast the test
    press_update();
    EXPECT_TRUE(board.commands().empty());
    EXPECT_FALSE(g.b_dsp_update_ok);
    EXPECT_EQ(popups(), (texts{"pop 3 60040", "pop 6 60541", "pop 5 60417"}));
}
