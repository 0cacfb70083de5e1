// The real panel program updated end to end in the simulator: booted by
// the launcher beside the simulated board, the operator's value set, a
// newer package on the simulated U-disk, the updater started as the
// system window starts it (it stops the running program by its name), the
// reboot, and the new program booted by the launcher with the value kept.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "sim/qv_panel_run.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"

using tool_test::panel_root;

namespace
{

const char* const k_limit = "最高限速";

pid_t started_pid(const std::string& err)
{
    const std::string key = "Launcher: App started (PID: ";
    size_t at = err.rfind(key);
    return at == std::string::npos ? -1 : static_cast<pid_t>(atoi(err.c_str() + at + key.size()));
}

// running, not only waiting to be collected by whoever took it over
bool running(pid_t pid)
{
    const std::string stat = tool_test::read("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

tool_test::run_result power_on(const panel_root& r)
{
    tool_test::power_cycle(r);
    return tool_test::run_in_root(r, {r.host("/opt/qv_app_launcher")},
                                  {"QV_RUN_SECONDS=300", "QV_STARTUP_SLEEP_PERCENT=0"}, 200);
}

}  // namespace

TEST(UpdateBoot, TheRealProgramIsReplacedFromTheUdiskAndTheNewOneBoots)
{
    panel_root r = tool_test::make_root("boot");
    ASSERT_TRUE(qv_sim::lay_out_panel_root(r.root, QV_STAGE_ROOT, QV_PROGRAM, 15, true));
    for (const char* f : {"qv_app_launcher", "qv_update2", "qv_update2.config"})
        ASSERT_TRUE(tool_test::write(
            r.host(std::string("/opt/") + f),
            tool_test::read(r.host(std::string("/opt/QV3KA90N/resources/other/") + f)), 0755))
            << f;
    pid_t board = qv_sim::start_board_program(QV_BOARD_SIM, r.root);

    tool_test::run_result boot1 = power_on(r);
    ASSERT_NE(boot1.err.find("Launcher: Handshake detected! Boot success."), std::string::npos) << boot1.err;
    const pid_t first = started_pid(boot1.err);
    ASSERT_TRUE(tool_test::set_param(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit, "9"));

    // the package: the program folder as built, with a parameter only the new version has
    const std::string pkg = r.host("/.standin/disk/sda1/QV3KA90N");
    tool_test::plug_udisk(r);
    ASSERT_EQ(system(("cp -a '" + r.host("/opt/QV3KA90N") + "' '" + pkg + "'").c_str()), 0);
    tool_test::make_dirs(pkg + "/win_set/win_set_user");
    for (const std::string& f : {pkg + "/param_mac.xml", pkg + "/param_mac.xml.bak"}) {
        std::string t = tool_test::read(f);
        t.replace(t.find("<data>\n") + 7, 0, "  <新参数 default=\"7\" val=\"7\" min=\"0\" max=\"9\"/>\n");
        tool_test::write(f, t);
    }
    tool_test::write_manifest(pkg);

    // as the system window starts it, while the program runs
    tool_test::run_result up =
        tool_test::run_in_root(r, {r.host("/opt/qv_update2"), "50", "90"}, {"QV_TOOL_SLEEP_PERCENT=1"}, 240);
    ASSERT_EQ(up.status, 0) << up.err;
    EXPECT_EQ(up.err.find("still running"), std::string::npos) << "the program ended on SIGTERM";
    EXPECT_FALSE(running(first)) << "the old program was stopped before its files were touched";
    EXPECT_NE(up.err.find("Manifest check pass: "), std::string::npos);
    EXPECT_EQ(r.calls().back(), "reboot");
    EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N/param_mac.xml"), "新参数"), "7");

    tool_test::run_result boot2 = power_on(r);
    ASSERT_NE(boot2.err.find("Launcher: Handshake detected! Boot success."), std::string::npos) << boot2.err;
    EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit), "9")
        << "the operator's value, in the parameter folder the new program filled";
    EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N_param/param_mac.xml"), "新参数"), "7");
    kill(started_pid(boot2.err), SIGKILL);
    kill(board, SIGTERM);
    qv_sim::wait_process(board, 10);
}
