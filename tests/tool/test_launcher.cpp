// The boot launcher: its rotation reader on parameter files built by hand,
// its logger's limit, and the program run as at power-up in roots of its
// own with stand-in main programs and updaters (scripts that record how
// they were started).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"
#include "tool/qv_app_launcher/launcher.h"
#include "tool/uilt/log.h"

using tool_test::panel_root;

namespace
{

// The program tests start this as a process of its own, while the rotation and log tests call the
// launcher's functions directly.
const char* const k_launcher = QV_LAUNCHER;

// the main program's pid as the launcher logged it
pid_t started_pid(const std::string& err)
{
    const std::string key = "Launcher: App started (PID: ";
    size_t at = err.find(key);
    // The result is -1 when no start was logged. Callers must check for a positive pid before they
    // kill it, since kill with -1 signals every process the caller may signal.
    return at == std::string::npos ? -1 : static_cast<pid_t>(atoi(err.c_str() + at + key.size()));
}

// A root whose updater records its arguments, with a package on the U-disk.
panel_root fallback_root(const std::string& name, const std::string& program)
{
    panel_root r = tool_test::make_root(name);
    tool_test::write(r.host("/opt/QV3KA90N/QV3KA90N"), program, 0755);
    tool_test::write(r.host("/opt/qv_update2"), "#!/bin/sh\necho \"$@\" > \"$QV_ROOT/tmp/updater_args\"\n",
                     0755);
    tool_test::plug_udisk(r);
    tool_test::make_dirs(r.host("/.standin/disk/sda1/QV3KA90N"));
    return r;
}

}  // namespace

// The reader takes the file as lines of text, not as XML. With 0, 45 and 180 on three lines the
// answer is 180, so a value the screen cannot have does not end the search. An indented // line
// still counts, an empty value reads as 0 and 90abc as 90. A caption without an angle bracket, or
// with its value on the next line, is not found and leaves the default of 90.
TEST(LauncherRotation, TheCaptionLineIsFoundByTextOnly)
{
    const std::string path = "/opt/P_user/param_user.xml";
    struct {
        const char* what;
        const char* text;
        int rotate;
    } cases[] = {
        {"plain", "<data>\n  <屏幕旋转 default=\"90\" val=\"270\"/>\n</data>\n", 270},
        {"in a comment, then 45, then 180",
         "<!-- <屏幕旋转 val=\"0\"/> -->\n<屏幕旋转 val=\"45\"/>\n<屏幕旋转 val=\"180\"/>\n", 180},
        {"// at the first character only", "// <屏幕旋转 val=\"0\"/>\n  // <屏幕旋转 val=\"270\"/>\n", 270},
        {"no angle bracket", "屏幕旋转 val=\"0\"\n", 90},
        {"value before the caption", "<x val=\"0\" 屏幕旋转/>\n", 0},
        {"empty value", "<屏幕旋转 val=\"\"/>\n", 0},
        {"digits then more", "<屏幕旋转 val=\"90abc\"/>\n", 90},
        {"none acceptable", "<屏幕旋转 val=\"45\"/>\n", 90},
        {"over two lines", "<屏幕旋转\n val=\"270\"/>\n", 90},
    };
    for (const auto& c : cases) {
        qv_test::write_file(path, c.text);
        EXPECT_EQ(tool::get_screen_rotate(path), c.rotate) << c.what;
    }
    tool_test::stderr_capture err;
    // A missing file gives the same 90 as a file without a usable value, so the warning is what
    // tells the two apart.
    EXPECT_EQ(tool::get_screen_rotate("/opt/none/param_user.xml"), 90);
    EXPECT_NE(err.text().find("Warning: Config file not found, use default 90\n"), std::string::npos);
}

TEST(LauncherRotation, TheLaunchersLogLinesAreBounded)
{
    tool_test::stderr_capture err;
    // Of 300 characters 199 come out, followed by the line end. The two searches fix the limit
    // from both sides: a run of 199 before the line end must be there, a run of 200 must not.
    tool::log::d("%s", std::string(300, 'q').c_str());
    EXPECT_NE(err.text().find(std::string(199, 'q') + "\n"), std::string::npos);
    EXPECT_EQ(err.text().find(std::string(200, 'q')), std::string::npos);
}

TEST(LauncherProgram, TheProgramStartsFromItsFolderUnderItsProcessName)
{
    panel_root r = tool_test::make_root("named");
    // The configuration renames the project, so the program is looked for as /opt/ab/ab and the
    // rotation file is that of ab, which this root does not have.
    tool_test::write(r.host("/opt/qv_update2.config"), "ab\n");
    // The script records its working directory, writes the handshake and then becomes sleep
    // through exec. That keeps its pid, so the pid in the launcher's log is still the running
    // process.
    tool_test::write(r.host("/opt/ab/ab"),
                     "#!/bin/bash\necho \"$(pwd)\" > \"$QV_ROOT/tmp/started\"\n"
                     "touch \"$QV_ROOT/tmp/qv_app_is_ready\"\nexec sleep 600\n",
                     0755);
    tool_test::write(r.host("/tmp/qv_app_is_ready"), "");  // an earlier run's does not count
    tool_test::run_result res = tool_test::run_in_root(r, {k_launcher}, {});
    const pid_t pid = started_pid(res.err);
    // A status of 0 does not prove a good boot, as the launcher also ends with 0 after handing
    // over to the updater; the log lines below tell the two apart.
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.err.find("project name=ab\n"), std::string::npos);
    EXPECT_NE(res.err.find("Warning: Config file not found, use default 90"), std::string::npos)
        << "the rotation file of the project ab";
    EXPECT_NE(res.err.find("Launcher: Handshake detected! Boot success."), std::string::npos);
    EXPECT_NE(res.err.find("Launcher: Exiting normally."), std::string::npos);
    EXPECT_EQ(tool_test::read(r.host("/tmp/started")), r.host("/opt") + "\n")
        << "where QV3KA90N/ is its folder";
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(kill(pid, 0), 0) << "left running";
    kill(pid, SIGKILL);
}

TEST(LauncherProgram, AProgramThatEndsFirstLeadsToTheUpdaterFromTheUdisk)
{
    // The program ends with status 0, yet this counts as a crash because it ended without writing
    // the handshake.
    panel_root r = fallback_root("crash", "#!/bin/sh\nexit 0\n");
    tool_test::write(r.host("/opt/QV3KA90N_user/param_user.xml"),
                     "<data>\n<屏幕旋转 val=\"270\"/>\n</data>\n");
    tool_test::run_result res = tool_test::run_in_root(r, {k_launcher}, {"QV_TOOL_SLEEP_PERCENT=1"});
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.err.find("get_screen_rotate rotate is :270"), std::string::npos);
    EXPECT_NE(res.err.find("Launcher: App crashed prematurely!"), std::string::npos);
    EXPECT_NE(res.err.find("Launcher: Boot FAILED. Taking over screen."), std::string::npos);
    // The updater is the one installed in /opt, but the package's libs folder on the U-disk comes
    // first in its library path. The last argument is the rotation read from the parameter file,
    // 270 here.
    const std::string cmd = "export LD_LIBRARY_PATH=" + r.host("/mnt/udisk/QV3KA90N/libs") +
                            ":$LD_LIBRARY_PATH; " + r.host("/opt/qv_update2") + " run 270";
    EXPECT_NE(res.err.find("Exec update cmd: " + cmd + "\n"), std::string::npos) << res.err;
    EXPECT_EQ(tool_test::read(r.host("/tmp/updater_args")), "run 270\n");
    // The messages are drawn at different heights, so all four are still on the page when the
    // launcher has ended. Each is looked for turned by 270, the rotation also passed to the
    // updater.
    std::vector<uint32_t> s = tool_test::read_page(r.host("/dev/fb0"), 0);
    EXPECT_TRUE(tool_test::screen_shows(s, 100, 100, "Boot Failed! App corrupted or missing.", 270));
    EXPECT_TRUE(tool_test::screen_shows(s, 100, 150, "Please insert USB-disk with software.", 270));
    EXPECT_TRUE(tool_test::screen_shows(s, 100, 200, "Waiting for USB-disk.   ", 270));
    EXPECT_TRUE(tool_test::screen_shows(s, 100, 300, "USB Found! Starting Update...", 270));
}

TEST(LauncherProgram, ATimeOutKillsTheProgramAndCollectsIt)
{
    // The program stays alive and never writes the handshake, so only the time-out can end the
    // wait; the crash line must therefore be missing from the log.
    panel_root r = fallback_root("timeout", "#!/bin/sh\nexec sleep 600\n");
    tool_test::run_result res = tool_test::run_in_root(r, {k_launcher}, {"QV_TOOL_SLEEP_PERCENT=1"});
    EXPECT_EQ(res.status, 0) << res.err;
    const pid_t pid = started_pid(res.err);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(res.err.find("Launcher: App crashed prematurely!"), std::string::npos);
    EXPECT_NE(res.err.find("Launcher: Boot FAILED. Taking over screen."), std::string::npos);
    EXPECT_NE(kill(pid, 0), 0) << "killed and collected: not even a zombie is left";
    // This root has no rotation file, so the updater is given the default of 90.
    EXPECT_EQ(tool_test::read(r.host("/tmp/updater_args")), "run 90\n");
}

TEST(LauncherProgram, AnUpdateLeftInProgressIsTakenUpBeforeAnyProgramStarts)
{
    struct {
        const char* what;
        bool updater;      // installed
        const char* line;  // in the log
        bool started;      // the program
    } cases[] = {
        {"the updater runs first", true, "Launcher: update in progress, running the updater first.", false},
        {"no updater to run", false, "Launcher: the updater did not start; starting the program.", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        panel_root r =
            fallback_root("in_progress" + std::to_string(n++),
                          "#!/bin/bash\ntouch \"$QV_ROOT/tmp/started\" \"$QV_ROOT/tmp/qv_app_is_ready\"\n"
                          "exec sleep 600\n");
        tool_test::write(r.host("/opt/qv_update_in_progress"), "step 6\nroom one\n");
        // The marker of an unfinished update stays in place while the updater is gone, so the
        // launcher has to fall back to starting the program.
        if (!c.updater)
            unlink(r.host("/opt/qv_update2").c_str());
        tool_test::run_result res = tool_test::run_in_root(r, {k_launcher}, {});
        EXPECT_EQ(res.status, 0) << c.what << "\n" << res.err;
        EXPECT_NE(res.err.find(c.line), std::string::npos) << c.what << "\n" << res.err;
        // The file is written by the program itself, so it shows whether the program really ran,
        // whatever the log says.
        EXPECT_EQ(tool_test::exists(r.host("/tmp/started")), c.started) << c.what;
        EXPECT_EQ(tool_test::read(r.host("/tmp/updater_args")), c.updater ? "run 90\n" : "") << c.what;
        const pid_t pid = started_pid(res.err);
        EXPECT_EQ(pid > 0, c.started) << c.what;
        // In the case where the updater ran first there is no pid to kill; in the other the
        // program would sleep on for ten minutes after the test.
        if (pid > 0)
            kill(pid, SIGKILL);
    }
}
