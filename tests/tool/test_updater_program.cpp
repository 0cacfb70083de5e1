// The updater qv_update2 run as the panel runs it, in roots of its own: an
// installed program with the operator's parameters, and a newer package on
// the simulated U-disk. What it leaves on disk, on the screen, in its log
// and in the stand-ins' calls, for a whole update and for each way it stops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"
#include "tool/qv_bsp/qv_lcd.h"
#include "tool/qv_update2/qv_update.h"
#include "tool/qv_update2/update_check.h"
#include "tool/uilt/fs_opt.h"

using tool_test::panel_root;

namespace
{

const char* const k_updater = QV_UPDATER;
const std::vector<std::string> k_fast = {"QV_TOOL_SLEEP_PERCENT=1"};
// The parameter followed through an update. scenario() sets it to 9 in the parameter folder only;
// the program folder's own copy and the package keep the shipped value.
const char* const k_limit = "最高限速";

// An installed old program whose operator set 最高限速 to 9, and a package
// whose parameter file brings a new parameter.
panel_root scenario(const std::string& name, bool manifest = true)
{
    panel_root r = tool_test::make_root(name);
    tool_test::make_program_folder(r.host("/opt/QV3KA90N"), "QV3KA90N", "#!/bin/sh\necho old\n", false);
    tool_test::ship_param_files(r.host("/opt/QV3KA90N_param"));
    tool_test::set_param(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit, "9");
    tool_test::plug_udisk(r);
    const std::string pkg = r.host("/.standin/disk/sda1/QV3KA90N");
    tool_test::make_program_folder(pkg, "QV3KA90N", "#!/bin/sh\necho new\n", false);
    for (const std::string& f : {pkg + "/param_mac.xml", pkg + "/param_mac.xml.bak"}) {
        std::string t = tool_test::read(f);
        // The new parameter goes into the file and its .bak, directly after the opening data tag:
        // 7 is the length of that tag with its newline, so each file must contain that line.
        t.replace(t.find("<data>\n") + 7, 0, "  <新参数 default=\"7\" val=\"7\" min=\"0\" max=\"9\"/>\n");
        tool_test::write(f, t);
    }
    // The manifest holds the size and hash of each file, so it can be written only after the last
    // edit above. That is why make_program_folder was told not to write one.
    if (manifest)
        tool_test::write_manifest(pkg);
    return r;
}

// The second argument is the rotation; the screen checks pass the same 90 to find the text where
// it was drawn.
tool_test::run_result update(const panel_root& r, const std::vector<std::string>& args = {"50", "90"})
{
    std::vector<std::string> argv = {k_updater};
    argv.insert(argv.end(), args.begin(), args.end());
    return tool_test::run_in_root(r, argv, k_fast);
}

bool rebooted(const panel_root& r)
{
    return tool_test::exists(r.host("/.standin/rebooted"));
}

// Looks for the first occurrence from the start of the text. A miss is reported but does not end
// the test; npos comes back, and a chain of order checks then fails for the following line as
// well, since nothing is greater than npos.
size_t at(const std::string& text, const std::string& what)
{
    size_t p = text.find(what);
    EXPECT_NE(p, std::string::npos) << "missing: " << what;
    return p;
}

std::vector<uint32_t> screen(const panel_root& r)
{
    return tool_test::read_page(r.host("/dev/fb0"), 0);
}

}  // namespace

TEST(UpdaterProgram, WithoutBothArgumentsNothingIsDone)
{
    panel_root r = scenario("usage");
    tool_test::run_result res = update(r, {"50"});
    EXPECT_EQ(res.status, 255);
    EXPECT_NE(res.err.find("qv_update2 start v20260806d\n\n"), std::string::npos) << "its own empty line";
    EXPECT_NE(res.err.find("Error: Missing arguments. Usage: qv_update2 <arg1> <rotate>"), std::string::npos);
    EXPECT_TRUE(r.calls().empty());
    // make_root only extends the framebuffer file, which leaves zeros. A page that still holds
    // nothing else has had no text drawn on it.
    EXPECT_EQ(screen(r), std::vector<uint32_t>(tool::LCD_COLS * tool::LCD_ROWS, 0));
    EXPECT_FALSE(tool_test::exists(r.host("/opt/qv_update_in_progress")));
}

TEST(UpdaterProgram, AWholeUpdateKeepsTheOperatorsValuesAndReboots)
{
    panel_root r = scenario("whole");
    tool_test::run_result res = update(r);
    ASSERT_EQ(res.status, 0) << res.err;
    // the new program with the merged values, its parameter folder left for it to fill
    const std::string prog = r.host("/opt/QV3KA90N");
    EXPECT_EQ(tool_test::read(prog + "/QV3KA90N"), "#!/bin/sh\necho new\n");
    struct stat st;
    ASSERT_EQ(stat((prog + "/QV3KA90N").c_str(), &st), 0);
    // The package holds this file with mode 0755, so the 0777 was set during the install.
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    // Both sources of the merge show here: the 9 was set in the operator's files, while the new
    // parameter is unknown to them and keeps the 7 of the package.
    EXPECT_EQ(tool_test::param_val(prog + "/param_mac.xml", k_limit), "9");
    EXPECT_EQ(tool_test::param_val(prog + "/param_mac.xml", "新参数"), "7");
    for (const char* gone : {"/opt/QV3KA90N_param", "/opt/update_param_backup", "/opt/qv_update_in_progress",
                             "/opt/QV3KA90N.new", "/opt/QV3KA90N.old", "/opt/QV3KA90N_param.old"})
        EXPECT_FALSE(tool_test::exists(r.host(gone))) << gone;
    EXPECT_TRUE(rebooted(r));
    EXPECT_EQ(r.calls().back(), "reboot");
    // the log, in order
    const std::string& e = res.err;
    // p is where the previous line was found, and each following line must have its first
    // occurrence after it. The search begins at the start of the log each time, so a text that
    // also turns up earlier fails the order check.
    size_t p = at(e, "kill app start");
    for (const char* line :
         {"kill app end", "Detect USB: /dev/sda1, mounting...", "[DEBUG] Self: ", "Backup parameters...",
          "Parameter backup created from Local.", "Checking U-Disk start", "Manifest check pass: ",
          "Checking U-Disk end", "Verify_update_space start", "Space Check: ", "Verify_update_space end",
          "final verify_installation start", "final verify_installation  end", "Importing Parameters start",
          "Restoring parameters from: /opt/update_param_backup", "Importing Parameters end",
          "final sync start", "final sync end", "Finalizing update, removing flag."}) {
        size_t q = at(e, line);
        EXPECT_LT(p, q) << line;
        p = q;
    }
    EXPECT_EQ(e.find("Detected interrupted update"), std::string::npos);
    // the screen: the title, the eight steps at 100 %, the end
    std::vector<uint32_t> s = screen(r);
    EXPECT_TRUE(
        tool_test::screen_shows(s, 100, 100, "Software is being updated,DO NOT CUT THE POWER OFF!!!", 90));
    // row is the y coordinate before rotation. The progress text brings dots of its own, so the
    // first row reads "Backup local param...... 100%".
    const struct {
        int row;
        const char* text;
    } rows[] = {{160, "Backup local param..."},
                {220, "Checking U-Disk..."},
                {280, "Checking flash space for upgrade."},
                {340, "Deleting old app..."},
                {400, "Installing from U-Disk..."},
                {460, "Verifing application..."},
                {520, "Importing Parameters..."},
                {600, "final sync to flash..."}};
    for (const auto& row : rows)
        EXPECT_TRUE(tool_test::screen_shows(s, 100, row.row, std::string(row.text) + "... 100%", 90))
            << row.text;
    EXPECT_TRUE(tool_test::screen_shows(s, 100, 660, "Install OK!", 90));
    EXPECT_TRUE(tool_test::screen_shows(s, 100, 720, "Rebooting...", 90));
}

TEST(UpdaterProgram, EachEarlyStopLeavesTheProgramAndSaysWhy)
{
    // The cases stop a little further on each time. From bad_package on, the parameter backup has
    // been made and stays on disk, while the flag is absent in all of them because the old program
    // is still in place.
    struct {
        const char* name;
        void (*spoil)(const panel_root&);
        int status;
        const char* line;  // in the log
        int row;
        const char* text;  // on the screen (row 0: nothing)
        bool flag, backup;
    } cases[] = {
        {"no_screen", [](const panel_root& r) { unlink(r.host("/dev/fb0").c_str()); }, 255,
         "LCD Init Failed! Aborting UI operations.", 0, "", false, false},
        {"no_udisk",
         [](const panel_root& r) { unlink(r.host("/dev/sda1").c_str()), unlink(r.host("/dev/sda").c_str()); },
         255, "mount fail, try to reboot", 160, "The system did not detect the USB disk!!!.", false, false},
        {"no_params",
         [](const panel_root& r) {
             unlink(r.host("/opt/QV3KA90N_param/param_emb.xml").c_str()),
                 unlink(r.host("/opt/QV3KA90N_param/param_emb.xml.bak").c_str());
         },
         255, "Backup Invalid: Critical file param_emb.xml missing!", 220, "Backup local param Error! Abort.",
         false, false},
        {"bad_package",
         [](const panel_root& r) {
             // scenario() has already written the manifest, so the 7 bytes put here no longer
             // agree with the size listed for this file.
             tool_test::write(r.host("/.standin/disk/sda1/QV3KA90N/param_x.xml"), "<data/>");
         },
         255, "Manifest Error: size differs: param_x.xml", 280, "U-Disk File Error! Abort.", false, true},
        {"no_space",
         [](const panel_root& r) {
             // a sparse file of 8 TiB in a package copied by hand (no manifest)
             unlink(r.host("/.standin/disk/sda1/QV3KA90N/qv_manifest.txt").c_str());
             // Taking the manifest away lets the run reach the space check without a list that the
             // new file would have to agree with.
             tool_test::write(r.host("/.standin/disk/sda1/QV3KA90N/big"), "");
             truncate(r.host("/.standin/disk/sda1/QV3KA90N/big").c_str(), 8LL << 40);
         },
         255, "No manifest found: /mnt/udisk/QV3KA90N", 340, "Error: Not enough space! Remove junk files.",
         false, true},
    };
    for (const auto& c : cases) {
        panel_root r = scenario(c.name);
        c.spoil(r);
        tool_test::run_result res = update(r);
        EXPECT_EQ(res.status, c.status) << c.name << "\n" << res.err;
        EXPECT_NE(res.err.find(c.line), std::string::npos) << c.name << "\n" << res.err;
        // Each stop ends in a reboot, even without a screen, and leaves program and parameters as
        // they were, so the panel comes up with the old version.
        EXPECT_TRUE(rebooted(r)) << c.name;
        if (c.row) {
            EXPECT_TRUE(tool_test::screen_shows(screen(r), 100, c.row, c.text, 90)) << c.name;
        }
        EXPECT_EQ(tool_test::exists(r.host("/opt/qv_update_in_progress")), c.flag) << c.name;
        EXPECT_EQ(tool_test::exists(r.host("/opt/update_param_backup")), c.backup) << c.name;
        EXPECT_EQ(tool_test::read(r.host("/opt/QV3KA90N/QV3KA90N")), "#!/bin/sh\necho old\n") << c.name;
        EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit), "9") << c.name;
    }
}

TEST(UpdaterProgram, AFlagFromARunThatHadReplacedTheProgramResumesWithItsBackup)
{
    panel_root r = scenario("resume");
    // the earlier run: its backup (the values of then), the step it reached
    tool_test::ship_param_files(r.host("/opt/update_param_backup"));
    // The backup says 5 while the parameter folder says 9, so the value found after the run shows
    // which of the two was used. The stamp written next marks the backup as finished.
    tool_test::set_param(r.host("/opt/update_param_backup/param_mac.xml"), k_limit, "5");
    tool_test::write(r.host("/opt/update_param_backup/") + tool::k_backup_stamp, "complete\n");
    tool_test::write(r.host("/opt/qv_update_in_progress"), "step 7\n");
    tool_test::run_result res = update(r, {"run", "90"});
    ASSERT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.err.find("Detected interrupted update"), std::string::npos);
    EXPECT_NE(res.err.find("Resume mode: Valid backup found"), std::string::npos);
    EXPECT_EQ(tool_test::count(res.err, "... 100%"), 0) << "the steps' lines are drawn, not logged";
    EXPECT_NE(res.err.find("final sync end"), std::string::npos) << "all eight steps";
    EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N/param_mac.xml"), k_limit), "5")
        << "the backup's value";
    EXPECT_FALSE(tool_test::exists(r.host("/opt/qv_update_in_progress")));

    // a flag of a run cut before it touched anything: the parameter folder is backed up afresh
    panel_root early = scenario("resume_early");
    // Step 5 lies before the old program is touched, and this root has no backup. The parameter
    // folder is still the current source, so its 9 is expected to come through.
    tool_test::write(early.host("/opt/qv_update_in_progress"), "step 5\n");
    res = update(early);
    ASSERT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.err.find("Step 5 was reached: nothing was deleted."), std::string::npos);
    EXPECT_NE(res.err.find("Parameter backup created from Local."), std::string::npos);
    EXPECT_EQ(tool_test::param_val(early.host("/opt/QV3KA90N/param_mac.xml"), k_limit), "9");
}

// ---- updates that were cut off ------------------------------------------------------

namespace
{

const char* const k_old_program = "#!/bin/sh\necho old\n";
const char* const k_new_program = "#!/bin/sh\necho new\n";

// Runs a shell line; a failure is recorded against the test but does not stop it. Callers put
// paths in single quotes, so a path must not contain one.
void sh(const std::string& line)
{
    if (system(line.c_str()) != 0)
        ADD_FAILURE() << "failed: " << line;
}

// The target is removed first because cp -a into an existing folder would place the copy inside it
// instead of replacing it. Modes and times are kept.
void copy_tree(const std::string& from, const std::string& to)
{
    sh("rm -rf '" + to + "' && cp -a '" + from + "' '" + to + "'");
}

void unplug_udisk(const panel_root& r)
{
    unlink(r.host("/dev/sda1").c_str());
    unlink(r.host("/dev/sda").c_str());
}

// the backup the cut run made of the parameter folder
void make_backup(const panel_root& r)
{
    const std::string b = r.host("/opt/update_param_backup");
    copy_tree(r.host("/opt/QV3KA90N_param"), b);
    tool_test::write(b + "/" + tool::k_backup_stamp, "complete\n");
}

// True if a .tmp file lies anywhere below dir: the shell test succeeds only when find printed
// something. A missing folder prints no names and gives false.
bool any_temporary(const std::string& dir)
{
    return system(("test -n \"$(find '" + dir + "' -name '*.tmp')\"").c_str()) == 0;
}

}  // namespace

TEST(UpdaterProgram, AnInterruptedUpdateEndsOnOneWholeVersionWhateverItReached)
{
    const std::string P = "/opt/QV3KA90N";
    // Each case builds the disk as a cut would leave it and says what the next run must make of
    // it. The flag holds the step reached and the way of installing: with "room both" the new
    // version is first copied to a .new folder and swapped in by renames, with "room one" the old
    // version goes first and the copy is made in place.
    struct {
        const char* name;
        const char* flag;
        bool udisk;
        std::function<void(const panel_root&, const std::string& pkg)> cut;  // the state it left
        const char* line;                                                    // in the log
        const char* program;  // what the program folder holds afterwards
        int status;
    } cases[] = {
        {"copy beside cut, no U-disk", "step 5\nroom both\n", false,
         [&](const panel_root& r, const std::string& pkg) {
             // This copy lacks the program file, so it is not whole. Without the U-disk it cannot
             // be completed, and the old program, still in place, is kept. The next case has the
             // same half copy with the package at hand.
             copy_tree(pkg, r.host(P + ".new"));
             unlink(r.host(P + ".new/QV3KA90N").c_str());
         },
         "No package to take the update up again: the old program stays.", k_old_program, 255},
        {"copy beside cut, U-disk there", "step 5\nroom both\n", true,
         [&](const panel_root& r, const std::string& pkg) {
             copy_tree(pkg, r.host(P + ".new"));
             unlink(r.host(P + ".new/QV3KA90N").c_str());
         },
         "Room for both", k_new_program, 0},
        {"cut before the renames", "step 6\nroom both\n", false,
         [&](const panel_root& r, const std::string& pkg) { copy_tree(pkg, r.host(P + ".new")); },
         "Completing the swap of /opt/QV3KA90N.new", k_new_program, 0},
        {"cut between the renames", "step 6\nroom both\n", false,
         [&](const panel_root& r, const std::string& pkg) {
             // No folder has the program's name at this moment. The whole .new copy is enough to
             // finish the swap without the U-disk.
             rename(r.host(P).c_str(), r.host(P + ".old").c_str());
             copy_tree(pkg, r.host(P + ".new"));
         },
         "Completing the swap of /opt/QV3KA90N.new", k_new_program, 0},
        {"cut before the old one went", "step 7\nroom both\n", false,
         [&](const panel_root& r, const std::string& pkg) {
             rename(r.host(P).c_str(), r.host(P + ".old").c_str());
             copy_tree(pkg, r.host(P));
         },
         "The program in place is whole: finishing the update.", k_new_program, 0},
        {"cut while merging", "step 7\nroom both\n", false,
         [&](const panel_root& r, const std::string& pkg) {
             // Two .tmp files as a cut merge would leave them, one broken off inside a tag and one
             // empty. The check with any_temporary wants both gone.
             copy_tree(pkg, r.host(P));
             tool_test::write(r.host(P + "/param_mac.xml.tmp"), "<data>\n  <");
             tool_test::write(r.host(P + "/param_x.xml.bak.tmp"), "");
         },
         "Removed the unfinished /opt/QV3KA90N/param_mac.xml.tmp", k_new_program, 0},
        {"cut deleting the old one to make room, U-disk there", "step 6\nroom one\n", true,
         [&](const panel_root& r, const std::string&) {
             // With win_set gone from .old and nothing under the program's own name, no whole
             // version is left, so the copy has to come from the package.
             rename(r.host(P).c_str(), r.host(P + ".old").c_str());
             sh("rm -rf '" + r.host(P + ".old/win_set") + "'");
         },
         "No whole program to keep: the copy goes straight into place.", k_new_program, 0},
        {"copy into place cut, U-disk there", "step 6\nroom one\n", true,
         [&](const panel_root& r, const std::string& pkg) {
             // Two kinds of damage: a file cut to 10 bytes, and a missing folder. That folder is
             // empty in the package, and the manifest lists files only, so its absence would not
             // show there.
             copy_tree(pkg, r.host(P));
             truncate(r.host(P + "/param_y.xml").c_str(), 10);
             sh("rm -rf '" + r.host(P + "/win_set/win_set_user") + "'");
         },
         "No whole program to keep: the copy goes straight into place.", k_new_program, 0},
        {"copy into place whole, no U-disk", "step 6\nroom one\n", false,
         [&](const panel_root& r, const std::string& pkg) { copy_tree(pkg, r.host(P)); },
         "The program in place is whole: finishing the update.", k_new_program, 0},
        {"cut after the merge", "step 8\nroom both\n", false,
         [&](const panel_root& r, const std::string& pkg) {
             // The values are merged, and parameter folder and backup are already deleted. The 9
             // must survive although there is nothing left to merge it from.
             copy_tree(pkg, r.host(P));
             tool_test::set_param(r.host(P + "/param_mac.xml"), k_limit, "9");
             sh("rm -rf '" + r.host("/opt/QV3KA90N_param") + "' '" + r.host("/opt/update_param_backup") +
                "'");
         },
         "Finalizing update, removing flag.", k_new_program, 0},
    };
    for (const auto& c : cases) {
        panel_root r = scenario(std::string("cut_") + std::to_string(&c - cases));
        const std::string pkg = r.host("/.standin/disk/sda1/QV3KA90N");
        make_backup(r);
        tool_test::write(r.host("/opt/qv_update_in_progress"), c.flag);
        c.cut(r, pkg);
        if (!c.udisk)
            unplug_udisk(r);
        tool_test::run_result res = update(r, {"run", "90"});
        EXPECT_EQ(res.status, c.status) << c.name << "\n" << res.err;
        EXPECT_NE(res.err.find(c.line), std::string::npos) << c.name << "\n" << res.err;
        EXPECT_TRUE(rebooted(r)) << c.name;
        EXPECT_EQ(tool_test::read(r.host(P + "/QV3KA90N")), c.program) << c.name;
        for (const char* gone : {"/opt/qv_update_in_progress", "/opt/QV3KA90N.new", "/opt/QV3KA90N.old"})
            EXPECT_FALSE(tool_test::exists(r.host(gone))) << c.name << ": " << gone;
        EXPECT_FALSE(any_temporary(r.host(P))) << c.name;
        // Compares pointers, not texts. It works because the cases store k_new_program itself; a
        // literal with the same text could have another address.
        if (c.program == k_new_program) {
            EXPECT_TRUE(tool::version_whole(r.host(P), true)) << c.name;
            EXPECT_EQ(tool_test::param_val(r.host(P + "/param_mac.xml"), k_limit), "9") << c.name;
            EXPECT_EQ(tool_test::param_val(r.host(P + "/param_mac.xml"), "新参数"), "7") << c.name;
            EXPECT_FALSE(tool_test::exists(r.host("/opt/QV3KA90N_param")))
                << c.name << ": the new program fills it from its merged files";
        } else {
            EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit), "9")
                << c.name;
        }
    }
}

TEST(UpdaterProgram, WithNothingWholeLeftAndNoUdiskTheUdiskIsWaitedFor)
{
    panel_root r = scenario("cut_wait");
    make_backup(r);
    copy_tree(r.host("/.standin/disk/sda1/QV3KA90N"), r.host("/opt/QV3KA90N"));
    // A missing parameter file makes the version in place incomplete. There is no .old or .new
    // folder to fall back on, and the disk is unplugged next.
    unlink(r.host("/opt/QV3KA90N/param_emb.xml").c_str());
    tool_test::write(r.host("/opt/qv_update_in_progress"), "step 6\nroom one\n");
    unplug_udisk(r);
    tool_test::run_result res;
    // The updater blocks until the disk appears, so it runs in a second thread while this one
    // watches the screen. res belongs to that thread until join() returns and is read only after
    // it.
    std::thread run([&] { res = update(r, {"run", "90"}); });
    bool asked = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !asked && std::chrono::steady_clock::now() < until;) {
        // A page caught while it is being drawn merely fails to match and is read again 10 ms
        // later, for up to 30 s.
        const std::vector<uint32_t> s = screen(r);
        asked = tool_test::screen_shows(s, 100, 160, "Update interrupted! App incomplete.", 90) &&
                tool_test::screen_shows(s, 100, 220, "Waiting for USB-disk", 90);
        if (!asked)
            usleep(10000);
    }
    // This must stay an EXPECT: leaving the test here with the thread still joinable would end the
    // whole test program. Going on also plugs the disk in, which lets the updater finish.
    EXPECT_TRUE(asked);
    EXPECT_FALSE(rebooted(r)) << "nothing to boot into";
    tool_test::plug_udisk(r);
    run.join();
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.err.find("No whole program and no package: waiting for the U-disk."), std::string::npos);
    EXPECT_EQ(tool_test::read(r.host("/opt/QV3KA90N/QV3KA90N")), k_new_program);
    EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N/param_mac.xml"), k_limit), "9");
    EXPECT_FALSE(tool_test::exists(r.host("/opt/qv_update_in_progress")));
}

TEST(UpdaterProgram, AnOddConfigurationKeepsTheDefaultName)
{
    // The name is expected to be taken only from a line that is ended: "ab" alone is ignored, "ab"
    // with a newline is logged. A carriage return before the newline is dropped, and blank lines
    // or a name with a path in it are ignored.
    struct {
        const char* text;
        const char* logged;  // the "project name=" line, or none
    } cases[] = {{"ab", nullptr},
                 {"\n\n\n", nullptr},
                 {"../x\n", nullptr},
                 {"QV3KA90N\r\n", "project name=QV3KA90N\n"},
                 {"ab\n", "project name=ab\n"}};
    int n = 0;
    for (const auto& c : cases) {
        panel_root r = scenario("config" + std::to_string(n++));
        tool_test::write(r.host("/opt/qv_update2.config"), c.text);
        tool_test::run_result res = update(r);
        EXPECT_EQ(res.err.find("project name=") != std::string::npos, c.logged != nullptr) << c.text;
        if (c.logged) {
            EXPECT_NE(res.err.find(c.logged), std::string::npos) << c.text << "\n" << res.err;
        }
        EXPECT_TRUE(tool_test::exists(r.host("/opt/QV3KA90N/QV3KA90N"))) << "/opt/ itself is never removed";
    }
}

// ---- runs with a step made to fail, in a child of this test program ---------------------

namespace
{

// Takes the place of pthread_create: it starts nothing and returns a nonzero value, which is how
// that call reports failure.
int no_thread(pthread_t*, void* (*)(void*))
{
    return 11;
}

int failing_copy(const std::string&, const std::string&)
{
    return 1;
}

// a copy that loses the program file on the way
int lossy_copy(const std::string& from, const std::string& to)
{
    // The shell knows nothing of the root, so both paths go through qv_path first. The status of
    // cp is passed on although a file is deleted afterwards: the copy looks successful, and only a
    // check of the result can notice the loss.
    int rc = system(("cp -r '" + qv_path(from) + "' '" + qv_path(to) + "'").c_str());
    unlink(qv_path(to + "/QV3KA90N").c_str());
    return rc;
}

// a flash of QV_UPDATER_CHILD_FLASH_KB: free is what the files below do not hold
uint64_t flash(const std::string& path)
{
    const uint64_t size_kb = strtoull(getenv("QV_UPDATER_CHILD_FLASH_KB"), nullptr, 10);
    // Measured at each call, so deleting files raises the answer. When more is held than the flash
    // has, the result is 0, as the unsigned difference would wrap to a huge number.
    const uint64_t held = tool_test::held_kb(qv_path(path));
    return size_kb > held ? size_kb - held : 0;
}

// just too little room for the new program beside the old one
uint64_t tight(const std::string&)
{
    // The need is the package size times the ratio, cut to whole KB, plus the margin; one less is
    // reported. If the need is 5000, the answer is 4999, and it stays so however much is deleted.
    return static_cast<uint64_t>(tool::get_directory_size_kb("/mnt/udisk/QV3KA90N", true) *
                                 tool::compression_ratio) +
           tool::safety_margin_kb - 1;
}

// The updater's functions can be replaced only inside its own process, so this starts the test
// program again with just UpdaterChild.Run. The seam name travels in the environment and picks the
// replacement; the result has the same form as that of update().
tool_test::run_result update_with(const panel_root& r, const std::string& seam,
                                  const std::vector<std::string>& more = {})
{
    const std::string err = "/child_" + seam + ".err";
    std::vector<std::string> env = {"QV_NO_LOG_INIT=1", "QV_TOOL_SLEEP_PERCENT=1",
                                    "QV_UPDATER_CHILD_ROOT=" + r.root, "QV_UPDATER_CHILD_SEAM=" + seam};
    env.insert(env.end(), more.begin(), more.end());
    int st = qv_test::run_self("UpdaterChild.Run", env, err);
    tool_test::run_result res;
    res.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    res.err = qv_test::read_file(err);
    return res;
}

}  // namespace

TEST(UpdaterChild, Run)
{
    const char* root = getenv("QV_UPDATER_CHILD_ROOT");
    const char* seam = getenv("QV_UPDATER_CHILD_SEAM");
    if (!root || !seam)
        GTEST_SKIP() << "run by the updater tests in a child of their own";
    qv_set_root(root);
    const std::string s = seam;
    // The name copy_tight matches two of the conditions below: there is no room for both versions
    // and the copy fails, so the old program is already gone when it does.
    if (s == "thread")
        tool::g_create_ui_thread = no_thread;
    if (s == "copy" || s == "copy_tight")
        tool::g_copy_package = failing_copy;
    if (s == "lossy")
        tool::g_copy_package = lossy_copy;
    if (s == "tight" || s == "copy_tight")
        tool::g_free_kb_query = tight;
    if (s == "flash")
        tool::g_free_kb_query = flash;
    char a0[] = "qv_update2", a1[] = "50", a2[] = "90";
    char* argv[] = {a0, a1, a2, nullptr};
    // _exit ends the child at once, so the updater's status and not that of the test framework
    // becomes the exit status. The mask turns -1 into 255, the value expected of a stopped run.
    _exit(tool::updater_main(3, argv) & 0xff);
}

// The flag stays only where the old program is gone: with the old one kept
// whole in its place a later boot has nothing to take up.
TEST(UpdaterProgram, LateStopsKeepTheFlagAndTheMachineBootable)
{
    // thread, copy and lossy fail while the old version is still in place. copy_tight fails after
    // it was deleted: the program file is missing, read() gives an empty text, and the flag has to
    // stay. tight is the success with the old one deleted first.
    struct {
        const char* seam;
        int status;
        int row;
        const char* text;
        bool flag;
        const char* program;  // what /opt/QV3KA90N/QV3KA90N holds afterwards ("" none)
    } cases[] = {
        {"thread", 255, 720, "Rebooting...", false, "#!/bin/sh\necho old\n"},
        {"copy", 255, 460, "Copy Failed! Old app kept.", false, "#!/bin/sh\necho old\n"},
        {"lossy", 255, 520, "Install Verify Failed!", false, "#!/bin/sh\necho old\n"},
        {"copy_tight", 255, 460, "Copy Failed! System Broken.", true, ""},
        {"tight", 0, 660, "Install OK!", false, "#!/bin/sh\necho new\n"},
    };
    for (const auto& c : cases) {
        panel_root r = scenario(std::string("late_") + c.seam);
        tool_test::run_result res = update_with(r, c.seam);
        EXPECT_EQ(res.status, c.status) << c.seam << "\n" << res.err;
        EXPECT_TRUE(rebooted(r)) << c.seam;
        EXPECT_TRUE(tool_test::screen_shows(screen(r), 100, c.row, c.text, 90)) << c.seam;
        EXPECT_EQ(tool_test::exists(r.host("/opt/qv_update_in_progress")), c.flag) << c.seam;
        EXPECT_EQ(tool_test::read(r.host("/opt/QV3KA90N/QV3KA90N")), c.program) << c.seam;
        EXPECT_FALSE(tool_test::exists(r.host("/opt/QV3KA90N.new"))) << c.seam;
        if (c.flag) {
            EXPECT_TRUE(tool::backup_folder_valid("/opt/update_param_backup") ||
                        tool_test::exists(r.host("/opt/update_param_backup/.backup_complete")))
                << c.seam << ": the backup stays for the next run";
        }
        // Only the successful case may use up the parameter folder; in the others, copy_tight
        // included, the operator's 9 must still be there.
        if (c.flag || std::string(c.program) == "#!/bin/sh\necho old\n") {
            EXPECT_EQ(tool_test::param_val(r.host("/opt/QV3KA90N_param/param_mac.xml"), k_limit), "9")
                << c.seam;
        }
    }
    EXPECT_NE(
        update_with(scenario("late_log"), "tight").err.find("No room for both: the old program goes first."),
        std::string::npos);
}

TEST(UpdaterProgram, WhatACutLeftIsClearedBeforeTheSpaceCheck)
{
    panel_root r = scenario("cut_leftover");
    const std::string pkg = r.host("/.standin/disk/sda1/QV3KA90N");
    // a flash with room for the package beside the old program once the
    // copy a cut left is gone
    const double need_kb = static_cast<double>(tool_test::held_kb(pkg)) * tool::compression_ratio +
                           static_cast<double>(tool::safety_margin_kb);
    // Computed before the leftover is added. The parameter folder counts twice, once within /opt
    // and once for its backup. With 1000 KB in /opt, 100 of parameters and a need of 600, the
    // flash gets 1710: after the backup 610 are free, which is enough.
    const uint64_t flash_kb = tool_test::held_kb(r.host("/opt")) +
                              tool_test::held_kb(r.host("/opt/QV3KA90N_param")) + 2 +
                              static_cast<uint64_t>(need_kb) + 8;
    copy_tree(pkg, r.host("/opt/QV3KA90N.new"));
    // 2 << 20 bytes are 2048 KB, more than the few KB to spare, so the space check can succeed
    // only once the leftover folder is gone.
    tool_test::write(r.host("/opt/QV3KA90N.new/big"), std::string(2 << 20, 'x'));
    tool_test::write(r.host("/opt/qv_update_in_progress"), "step 5\nroom both\n");
    tool_test::run_result res =
        update_with(r, "flash", {"QV_UPDATER_CHILD_FLASH_KB=" + std::to_string(flash_kb)});
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.err.find("Room for both"), std::string::npos) << res.err;
    EXPECT_EQ(tool_test::read(r.host("/opt/QV3KA90N/QV3KA90N")), k_new_program);
    EXPECT_FALSE(tool_test::exists(r.host("/opt/QV3KA90N.new")));
    EXPECT_FALSE(tool_test::exists(r.host("/opt/qv_update_in_progress")));
}
