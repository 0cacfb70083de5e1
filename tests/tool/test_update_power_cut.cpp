// The power cut: the updater killed, with everything it started, at every
// point of a scripted update (one cut after each of its log lines, a
// little later each time), then the panel booted through the launcher as
// often as it takes. Every run must end with a program that starts, old
// or new, with a parameter set that reads and the operator's value kept.
// Runs go on in roots of their own, several at a time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"

using tool_test::panel_root;

namespace
{

const char* const k_updater = QV_UPDATER;
const char* const k_launcher = QV_LAUNCHER;
const char* const k_fake = QV_FAKE_PANEL;
const int k_runs = 200;
const int k_workers = 6;
const int k_boots = 4;
const char* const k_limit = "最高限速";

std::string program(const char* version)
{
    return std::string("#!/bin/bash\necho ") + version + " > \"$QV_ROOT/tmp/version\"\nexec -a QV3KA90N " +
           k_fake + "\n";
}

// The panel before the update: the old program, the operator's value 9, the
// updater installed, the new package on the U-disk.
panel_root before_update(const std::string& name)
{
    panel_root r = tool_test::make_root(name);
    tool_test::make_program_folder(r.host("/opt/QV3KA90N"), "QV3KA90N", program("old"), false);
    tool_test::ship_param_files(r.host("/opt/QV3KA90N_param"));
    tool_test::set_param(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit, "9");
    tool_test::write(r.host("/opt/QV3KA90N_user/param_user.xml"),
                     "<data>\n<屏幕旋转 val=\"90\"/>\n</data>\n");
    if (symlink(k_updater, r.host("/opt/qv_update2").c_str()) != 0)
        ADD_FAILURE() << "no updater in " << name;
    tool_test::plug_udisk(r);
    tool_test::make_program_folder(r.host("/.standin/disk/sda1/QV3KA90N"), "QV3KA90N", program("new"), true);
    return r;
}

pid_t started_pid(const std::string& err)
{
    const std::string key = "Launcher: App started (PID: ";
    size_t at = err.rfind(key);
    return at == std::string::npos ? -1 : static_cast<pid_t>(atoi(err.c_str() + at + key.size()));
}

struct outcome {
    bool booted = false;
    int boots = 0;
    std::string version, limit, why;
};

// Power on until the launcher sees the handshake (a failed boot ends in the
// updater and a reboot, as on the panel).
outcome boot(const panel_root& r)
{
    outcome o;
    for (o.boots = 1; o.boots <= k_boots; o.boots++) {
        tool_test::power_cycle(r);
        tool_test::run_result res =
            tool_test::run_in_root(r, {k_launcher}, {"QV_TOOL_SLEEP_PERCENT=20"}, 240);
        if (res.err.find("Launcher: Handshake detected!") != std::string::npos) {
            kill(started_pid(res.err), SIGKILL);
            o.booted = true;
            o.version = tool_test::read(r.host("/tmp/version"));
            o.limit = tool_test::param_val(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit);
            return o;
        }
        o.why = res.err;
    }
    return o;
}

}  // namespace

TEST(UpdatePowerCut, EveryCutLeavesAPanelThatBootsWithTheOperatorsValues)
{
    // the lines of a whole update tell where the cuts go
    panel_root whole = before_update("cut_whole");
    tool_test::run_result full =
        tool_test::run_in_root(whole, {k_updater, "50", "90"}, {"QV_TOOL_SLEEP_PERCENT=1"});
    ASSERT_EQ(full.status, 0) << full.err;
    const int lines = tool_test::logged_lines(full.err);
    ASSERT_GT(lines, 50);
    outcome o = boot(whole);
    ASSERT_TRUE(o.booted) << o.why;
    EXPECT_EQ(o.version, "new\n");
    EXPECT_EQ(o.limit, "9");

    std::atomic<int> next{0}, cut{0}, old_ones{0}, fallbacks{0};
    std::mutex report;
    auto worker = [&] {
        for (int i; (i = next++) < k_runs;) {
            panel_root r = before_update("cut_" + std::to_string(i));
            const int line = 1 + i * lines / k_runs;
            const long delay_us = (i * 7919L) % 3000;
            tool_test::run_result res = tool_test::run_cut_after_line(
                r, {k_updater, "50", "90"}, {"QV_TOOL_SLEEP_PERCENT=1"}, line, delay_us);
            if (res.status == 128 + SIGKILL)
                cut++;
            outcome b = boot(r);
            std::lock_guard<std::mutex> lk(report);
            EXPECT_TRUE(b.booted) << "cut after line " << line << " + " << delay_us << " us\n" << b.why;
            EXPECT_TRUE(b.version == "old\n" || b.version == "new\n") << "cut after line " << line;
            EXPECT_EQ(b.limit, "9") << "cut after line " << line << ": the operator's value";
            old_ones += b.version == "old\n";
            fallbacks += b.boots > 1;
            if (b.booted)
                tool_test::run_in_root(r, {"/bin/rm", "-rf", r.root}, {});
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < k_workers; w++)
        workers.emplace_back(worker);
    for (std::thread& t : workers)
        t.join();
    EXPECT_GE(cut.load(), k_runs * 9 / 10) << "nearly every run was cut before its end";
    printf("power cuts: %d of %d runs cut; %d booted the old program, %d needed the U-disk\n", cut.load(),
           k_runs, old_ones.load(), fallbacks.load());
}
