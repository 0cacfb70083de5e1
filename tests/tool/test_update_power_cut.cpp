// The power cut: the updater killed, with everything it started, in the
// middle of an update, then the panel booted through the launcher until
// its program comes up. The cuts come after one of the updater's log lines
// (each line in turn, a little later each time) and at random moments, on
// a flash with room for both programs and on one with room for one only.
// After every cut the boots must end on one whole version, old or new,
// file for file, started on its own parameters (the operator's value, and
// the parameter only the new version has exactly when it is the new one),
// with nothing of the update left behind. The random moments come from a
// seed that is printed; QV_CUT_SEED=<seed> gives the same moments again.
// Runs go on in roots of their own, several at a time; one test a flash.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"

using tool_test::panel_root;
namespace fs = std::filesystem;

namespace
{

const char* const k_updater = QV_UPDATER;
const char* const k_launcher = QV_LAUNCHER;
const char* const k_fake = QV_FAKE_PANEL;
const int k_runs_each = 50;  // per flash and kind of cut
const int k_workers = 10;
const int k_boot_bound_s = 120;  // for the boots after one cut to bring the program up
const char* const k_limit = "最高限速";
const char* const k_new_param = "新参数";
const std::vector<std::string> k_fast = {"QV_TOOL_SLEEP_PERCENT=1"};

std::string program(const char* version)
{
    return std::string("#!/bin/bash\necho ") + version + " > \"$QV_ROOT/tmp/version\"\nexec -a QV3KA90N " +
           k_fake + "\n";
}

// The old program as installed, and the new package with a parameter of
// its own, both with their manifests.
void make_old(const std::string& dir)
{
    tool_test::make_program_folder(dir, "QV3KA90N", program("old"), true);
}

void make_new(const std::string& dir)
{
    tool_test::make_program_folder(dir, "QV3KA90N", program("new"), false);
    for (const std::string& f : {dir + "/param_mac.xml", dir + "/param_mac.xml.bak"}) {
        std::string t = tool_test::read(f);
        t.replace(t.find("<data>\n") + 7, 0,
                  std::string("  <") + k_new_param + " default=\"7\" val=\"7\" min=\"0\" max=\"9\"/>\n");
        tool_test::write(f, t);
    }
    tool_test::write_manifest(dir);
}

// The panel before the update: the old program, the operator's value 9, the
// updater installed, the new package on the U-disk.
panel_root lay_out_panel(const std::string& name)
{
    panel_root r = tool_test::make_root(name);
    make_old(r.host("/opt/QV3KA90N"));
    tool_test::ship_param_files(r.host("/opt/QV3KA90N_param"));
    tool_test::set_param(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit, "9");
    tool_test::write(r.host("/opt/QV3KA90N_user/param_user.xml"),
                     "<data>\n<屏幕旋转 val=\"90\"/>\n</data>\n");
    if (symlink(k_updater, r.host("/opt/qv_update2").c_str()) != 0)
        ADD_FAILURE() << "no updater in " << name;
    tool_test::plug_udisk(r);
    make_new(r.host("/.standin/disk/sda1/QV3KA90N"));
    return r;
}

// A copy of one panel laid out once.
panel_root before_update(const std::string& name)
{
    static const panel_root s_template = lay_out_panel("cut_template");
    panel_root r{qv_test::root() + "/" + name};
    if (system(("cp -a '" + s_template.root + "' '" + r.root + "'").c_str()) != 0)
        ADD_FAILURE() << "no copy of the panel for " << name;
    return r;
}

bool is_param_file(const std::string& rel)
{
    return rel.find('/') == std::string::npos && rel.compare(0, 6, "param_") == 0 &&
           (rel.size() > 4 && (rel.compare(rel.size() - 4, 4, ".xml") == 0 ||
                               (rel.size() > 8 && rel.compare(rel.size() - 8, 8, ".xml.bak") == 0)));
}

// Every folder and file below dir with its bytes, the parameter files (which
// the merge rewrites) left out.
std::map<std::string, std::string> tree(const std::string& dir)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), dir).string();
        if (it->is_directory())
            out[rel + "/"] = "";
        else if (!is_param_file(rel))
            out[rel] = tool_test::read(it->path().string());
    }
    return out;
}

// A flash on which the package fits once but not beside the old program:
// at the space check (the backup made) the free space falls short of the
// package's need by half of what removing the old program gives back.
uint64_t flash_for_one_copy_kb()
{
    panel_root r = before_update("cut_sizing");
    const double need_kb =
        static_cast<double>(tool_test::held_kb(r.host("/.standin/disk/sda1/QV3KA90N"))) * 0.55 + 1024;
    const double half_released_kb =
        static_cast<double>(tool_test::held_kb(r.host("/opt/QV3KA90N"))) * 0.55 / 2;
    const uint64_t held_at_check_kb =
        tool_test::held_kb(r.host("/opt")) + tool_test::held_kb(r.host("/opt/QV3KA90N_param")) + 1;
    return held_at_check_kb + static_cast<uint64_t>(need_kb - half_released_kb);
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
    std::string started;  // the version the program that came up named
    std::string why;      // the last failed boot's log
};

// Power on until the launcher sees the handshake (a boot may end in the
// updater and a reboot, as on the panel), for at most k_boot_bound_s.
outcome boot(const panel_root& r, const std::vector<std::string>& flash)
{
    std::vector<std::string> env = {"QV_TOOL_SLEEP_PERCENT=20"};
    env.insert(env.end(), flash.begin(), flash.end());
    outcome o;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(k_boot_bound_s);
    while (std::chrono::steady_clock::now() < until) {
        o.boots++;
        tool_test::power_cycle(r);
        tool_test::run_result res = tool_test::run_in_root(r, {k_launcher}, env, k_boot_bound_s);
        if (res.err.find("Launcher: Handshake detected!") != std::string::npos) {
            kill(started_pid(res.err), SIGKILL);
            o.booted = true;
            o.started = tool_test::read(r.host("/tmp/version"));
            return o;
        }
        o.why = res.err;
    }
    return o;
}

struct references {
    std::map<std::string, std::string> old_tree, new_tree;
};

// After the boots: one whole version in the program folder, the one that
// started, on its own parameters, and no trace of the update. "" when all
// holds, else what did not.
std::string check_panel(const panel_root& r, const references& refs, const outcome& o, std::string* version)
{
    if (!o.booted)
        return "no boot brought the program up:\n" + o.why;
    const std::map<std::string, std::string> now = tree(r.host("/opt/QV3KA90N"));
    *version = now == refs.old_tree ? "old" : now == refs.new_tree ? "new" : "";
    if (version->empty())
        return "the program folder holds no whole version (" + std::to_string(now.size()) + " entries)";
    if (o.started != *version + "\n")
        return "the " + *version + " version is in place but '" + o.started + "' started";
    const std::string params = r.host("/opt/QV3KA90N_param/param_mac.xml");
    if (tool_test::param_val(params, k_limit) != "9")
        return "the operator's value is '" + tool_test::param_val(params, k_limit) + "'";
    if (tool_test::param_val(params, k_new_param) != (*version == "new" ? "7" : ""))
        return "the " + *version + " version started on the parameters of the other";
    for (const char* gone : {"/opt/qv_update_in_progress", "/opt/qv_update_in_progress.tmp",
                             "/opt/QV3KA90N.new", "/opt/QV3KA90N.old", "/opt/QV3KA90N_param.old"})
        if (tool_test::exists(r.host(gone)))
            return std::string(gone) + " is left";
    return "";
}

unsigned seed_of_run()
{
    const char* s = getenv("QV_CUT_SEED");
    return s && *s ? static_cast<unsigned>(strtoul(s, nullptr, 10)) : std::random_device{}();
}

struct flash {
    const char* name;
    std::vector<std::string> env;  // of the updater and the launcher
    const char* path_line;         // the updater's choice in its log
};

// A whole update on the flash, then the cut runs, each booted and checked.
void cut_updates_on(const flash& f)
{
    const unsigned seed = seed_of_run();
    printf("power cut seed %u (QV_CUT_SEED=%u gives the same random moments)\n", seed, seed);
    references refs;
    {
        panel_root ref = tool_test::make_root("cut_refs");
        make_old(ref.host("/old"));
        make_new(ref.host("/new"));
        refs.old_tree = tree(ref.host("/old"));
        refs.new_tree = tree(ref.host("/new"));
        ASSERT_NE(refs.old_tree, refs.new_tree);
    }
    // a whole update: its log lines and its length tell where the cuts go
    panel_root whole = before_update(std::string("cut_whole_") + (f.env.empty() ? "both" : "one"));
    std::vector<std::string> env = k_fast;
    env.insert(env.end(), f.env.begin(), f.env.end());
    const auto t0 = std::chrono::steady_clock::now();
    tool_test::run_result full = tool_test::run_in_root(whole, {k_updater, "50", "90"}, env);
    const long length_us = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    ASSERT_EQ(full.status, 0) << f.name << "\n" << full.err;
    ASSERT_NE(full.err.find(f.path_line), std::string::npos) << f.name << "\n" << full.err;
    const int lines = tool_test::logged_lines(full.err);
    ASSERT_GT(lines, 50);
    outcome o = boot(whole, f.env);
    std::string version;
    EXPECT_EQ(check_panel(whole, refs, o, &version), "") << f.name;
    EXPECT_EQ(version, "new") << f.name;

    std::atomic<int> next{0}, cut{0}, old_ones{0}, reboots{0};
    std::mutex report;
    auto worker = [&] {
        for (int i; (i = next++) < 2 * k_runs_each;) {
            const bool random_cut = i % 2 == 1;
            const int j = i / 2;
            panel_root r = before_update("cut_" + std::to_string(i) + (f.env.empty() ? "b" : "o"));
            std::string where;
            tool_test::run_result res;
            if (random_cut) {
                std::mt19937 gen(seed + static_cast<unsigned>(i));
                const long at_us = std::uniform_int_distribution<long>(0, length_us + length_us / 2)(gen);
                where = "cut at " + std::to_string(at_us) + " us of " + std::to_string(length_us);
                res = tool_test::run_cut_at(r, {k_updater, "50", "90"}, env, at_us);
            } else {
                const int line = 1 + j * lines / k_runs_each;
                const long delay_us = (j * 7919L) % 3000;
                where = "cut after line " + std::to_string(line) + " + " + std::to_string(delay_us) + " us";
                res = tool_test::run_cut_after_line(r, {k_updater, "50", "90"}, env, line, delay_us);
            }
            const outcome b = boot(r, f.env);
            std::string v;
            const std::string wrong = check_panel(r, refs, b, &v);
            std::lock_guard<std::mutex> lk(report);
            EXPECT_EQ(wrong, "") << f.name << ", " << where << " (seed " << seed << ")\n" << res.err;
            cut += res.status == 128 + SIGKILL;
            old_ones += v == "old";
            reboots += b.boots > 1;
            if (wrong.empty())
                tool_test::run_in_root(r, {"/bin/rm", "-rf", r.root}, {});
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < k_workers; w++)
        workers.emplace_back(worker);
    for (std::thread& t : workers)
        t.join();
    EXPECT_GE(cut.load(), k_runs_each) << f.name << ": most runs were cut before their end";
    printf("power cuts, %s: %d of %d runs cut; %d ended on the old program, %d took more than one boot\n",
           f.name, cut.load(), 2 * k_runs_each, old_ones.load(), reboots.load());
}

}  // namespace

TEST(UpdatePowerCut, OnAFlashWithRoomForBothEveryCutEndsOnOneWholeVersionWithItsOwnParameters)
{
    cut_updates_on({"room for both", {}, "Room for both"});
}

TEST(UpdatePowerCut, OnAFlashWithRoomForOneEveryCutEndsOnOneWholeVersionWithItsOwnParameters)
{
    cut_updates_on({"room for one",
                    {"QV_TOOL_FLASH_KB=" + std::to_string(flash_for_one_copy_kb())},
                    "No room for both"});
}
