// The updater's checks: the layout of a program folder, the validity of a
// parameter set, the backup and its decision table, and the space rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"
#include "tool/qv_update2/update_check.h"
#include "tool/uilt/fs_opt.h"
#include "tool/uilt/log.h"
#include "tool/uilt/shell.h"
#include "uilt/log.h"

using namespace tool;

namespace
{

// Hands lines logged through ::log on to the tool's own log, so both kinds end up in one stream
// for the tests that search the captured text.
void forward(const std::string& line)
{
    tool::log::d(line);
}

// Each test starts on an empty /opt. The code under test gets system paths such as /opt/pkg, while
// the file helpers and unlink get the same path through host(), so both sides work on one folder.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::log::set_sink(forward);
        // The folder is shared by the tests in this process; a parameter set left by an earlier
        // one would otherwise count in the next.
        shell::cmd("rm -rf " + shell::arg("/opt"));
        qv_test::make_dirs("/opt");
    }
    // The sink is global and outlives the fixture, so it is taken out again after each test.
    void TearDown() override { ::log::set_sink(nullptr); }
    static std::string host(const std::string& sys) { return qv_path(sys); }
};

}  // namespace

// Each row spoils one item of a whole folder and names the log line that must follow. The row
// called "complete" is the only one expected to pass, and the checks below recognise it by that
// name, so renaming it changes the expected result.
TEST_F(UpdateCheck, TheLayoutTestNamesTheFirstMissingItem)
{
    struct {
        const char* what;
        std::function<void(const std::string&)> spoil;
        const char* line;
    } cases[] = {
        {"complete", [](const std::string&) {}, "Structure & Param check pass: /opt/pkg"},
        {"no program", [](const std::string& d) { unlink((d + "/QV3KA90N").c_str()); },
         "Error: Executable file missing: /opt/pkg/QV3KA90N"},
        {"a file for a folder",
         [](const std::string& d) {
             // The folder has to go first, since a file cannot be written under a name that a
             // folder holds.
             rmdir((d + "/win_set/win_set_user").c_str());
             tool_test::write(d + "/win_set/win_set_user", "x");
         },
         "Error: Not a directory: /opt/pkg/win_set/win_set_user"},
        {"no laser file", [](const std::string& d) { unlink((d + "/param_laser.xml").c_str()); },
         "Error: Critical param file missing in package: param_laser.xml"},
        {"an empty file", [](const std::string& d) { tool_test::write(d + "/param_mac.xml", ""); },
         "Error: Param file is empty (0 bytes): param_mac.xml"},
    };
    for (const auto& c : cases) {
        // Built afresh for each row, so that one row's damage cannot cause the next row's error.
        shell::cmd("rm -rf " + shell::arg("/opt/pkg"));
        tool_test::make_program_folder(host("/opt/pkg"), "QV3KA90N", "#!/bin/sh\n", false);
        c.spoil(host("/opt/pkg"));
        tool_test::stderr_capture err;
        EXPECT_EQ(verify_installation("/opt/pkg"), std::string(c.what) == "complete") << c.what;
        EXPECT_NE(err.text().find(c.line), std::string::npos) << c.what << "\n" << err.text();
        // Exactly one error per spoiled folder: a second "Error:" line for the same fault fails
        // the row too.
        EXPECT_EQ(tool_test::count(err.text(), "Error:"), std::string(c.what) == "complete" ? 0 : 1)
            << c.what;
    }
}

TEST_F(UpdateCheck, ASetIsValidWithoutTheLaserFileAndWithTwinsOnly)
{
    tool_test::ship_param_files(host("/opt/set"));
    unlink(host("/opt/set/param_laser.xml").c_str());
    unlink(host("/opt/set/param_laser.xml.bak").c_str());
    unlink(host("/opt/set/param_mac.xml").c_str());        // the twin is there
    tool_test::write(host("/opt/set/param_emb.xml"), "");  // empty, with a twin
    {
        tool_test::stderr_capture err;
        EXPECT_TRUE(check_param_backup_valid("/opt/set"));
        EXPECT_NE(err.text().find("Backup Info: Optional/New file param_laser.xml missing (acceptable)."),
                  std::string::npos);
        EXPECT_NE(err.text().find("Backup Valid. Found 12/13 files (Critical passed)."), std::string::npos);
    }
    // With the twin gone as well, nothing stands in for a critical file and the whole set is
    // refused, unlike the laser file above.
    unlink(host("/opt/set/param_mac.xml.bak").c_str());
    tool_test::stderr_capture err;
    EXPECT_FALSE(check_param_backup_valid("/opt/set"));
    EXPECT_NE(err.text().find("Backup Invalid: Critical file param_mac.xml missing!"), std::string::npos);
    EXPECT_FALSE(check_param_backup_valid("/opt/nowhere"));
}

// On resume a valid backup is used as it is, even beside a valid local set. Otherwise a valid
// local set refills the backup, an existing backup serves when there is no local set, and with
// neither the call fails.
TEST_F(UpdateCheck, TheBackupFollowsItsDecisionTable)
{
    const std::string local = "/opt/P_param", backup = "/opt/update_param_backup";
    struct {
        bool resume, local_valid, backup_valid;
        bool result;
        const char* line;
        // Whether the backup holds the value 9 afterwards. Only the local set is given 9, so
        // finding it in the backup shows that the files were copied from there.
        bool refilled;
    } cases[] = {
        {true, true, true, true, "Resume mode: Valid backup found", false},
        {true, false, true, true, "Resume mode: Valid backup found", false},
        {true, true, false, true, "Parameter backup created from Local.", true},
        {false, true, true, true, "Parameter backup created from Local.", true},
        {false, false, true, true, "Local missing, using existing backup.", false},
        {false, false, false, false, "Backup parameters...", false},
    };
    for (const auto& c : cases) {
        const std::string what = std::string("resume ") + (c.resume ? "1" : "0") + ", local " +
                                 (c.local_valid ? "1" : "0") + ", backup " + (c.backup_valid ? "1" : "0");
        shell::cmd("rm -rf " + shell::arg(local) + " " + shell::arg(backup));
        if (c.local_valid) {
            tool_test::ship_param_files(host(local));
            tool_test::set_param(host(local + "/param_mac.xml"), "最高限速", "9");
        }
        if (c.backup_valid) {
            tool_test::ship_param_files(host(backup));
            // The stamp is what makes a folder of good files count as a finished backup; without
            // it the row would start with an invalid one.
            tool_test::write(host(backup + "/") + k_backup_stamp, "complete\n");
        }
        tool_test::stderr_capture err;
        EXPECT_EQ(backup_local_parameter(backup, local, c.resume), c.result) << what;
        EXPECT_NE(err.text().find(c.line), std::string::npos) << what << "\n" << err.text();
        EXPECT_EQ(tool_test::param_val(host(backup + "/param_mac.xml"), "最高限速") == "9", c.refilled)
            << what;
        if (c.result) {
            // In the third row no backup exists beforehand, so the call itself must have written
            // the stamp along with the files.
            EXPECT_TRUE(backup_folder_valid(backup)) << what;
        }
        // The work folder must be gone after every outcome, the failing row included.
        EXPECT_FALSE(tool_test::exists(host(backup + ".tmp"))) << what;
    }
}

TEST_F(UpdateCheck, ABackupNeedsItsStampAndARefillThatDoesNotParseKeepsTheOldOne)
{
    const std::string local = "/opt/P_param", backup = "/opt/update_param_backup";
    tool_test::ship_param_files(host(backup));
    EXPECT_FALSE(backup_folder_valid(backup)) << "never completed";
    tool_test::write(host(backup + "/") + k_backup_stamp, "complete\n");
    EXPECT_TRUE(backup_folder_valid(backup));
    // The value 3 marks the old backup, to tell it from a refilled one at the end.
    tool_test::set_param(host(backup + "/param_mac.xml"), "最高限速", "3");

    tool_test::ship_param_files(host(local));
    // File and twin are both broken, because a good twin could stand in for the file and let the
    // set pass.
    tool_test::write(host(local + "/param_x.xml"), "<data><broken");
    tool_test::write(host(local + "/param_x.xml.bak"), "<data><broken");
    tool_test::stderr_capture err;
    EXPECT_FALSE(backup_local_parameter(backup, local, false));
    EXPECT_NE(err.text().find("Backup Invalid: param_x.xml does not parse."), std::string::npos);
    EXPECT_EQ(tool_test::param_val(host(backup + "/param_mac.xml"), "最高限速"), "3")
        << "the old backup stays";
    EXPECT_TRUE(backup_folder_valid(backup));
}

// Sizes are in KB, and 55 % of a folder's size is reckoned on the flash. For 100,000 that is
// 55,000 + 1,024 margin = 56,024; removing the old 80,000 gives back 44,000. So 12,025 free makes
// 56,025 and fits, while 12,023 makes 56,023 and does not. The 1,024 row shows that an exact fit
// is enough.
TEST(UpdateSpace, TheRuleScalesBySizeAndKeepsAMargin)
{
    struct {
        uint64_t source, free, old;
        bool fits;
    } cases[] = {
        {100000, 20000, 80000, true},                                 // needs 56,024, has 20,000 + 44,000
        {100000, 12025, 80000, true}, {100000, 12023, 80000, false},  // 1 KB short
        {0, 1024, 0, true},                                           // an empty package needs the margin
        {0, 1023, 0, false},
    };
    for (const auto& c : cases) {
        tool_test::stderr_capture err;
        EXPECT_EQ(update_space_fits(c.source, c.free, c.old), c.fits)
            << c.source << " " << c.free << " " << c.old;
        EXPECT_NE(err.text().find("Space Check: Source=" + std::to_string(c.source) + " KB"),
                  std::string::npos);
    }
}

// With true, file bytes are rounded up to whole KB, so 1,025 bytes give 2, and the folders
// themselves add nothing: the 0 row has no file at all.
TEST_F(UpdateCheck, FolderSizesInWholeKilobytes)
{
    struct {
        size_t bytes;
        uint64_t kb;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}};
    for (const auto& c : cases) {
        shell::cmd("rm -rf " + shell::arg("/opt/sized"));
        qv_test::make_dirs("/opt/sized/sub");
        if (c.bytes)
            tool_test::write(host("/opt/sized/sub/f"), std::string(c.bytes, 'x'));
        EXPECT_EQ(get_directory_size_kb("/opt/sized", true), c.kb) << c.bytes;
    }
    EXPECT_GT(get_directory_size_kb("/opt/sized", false), 0u) << "what du reports";
    // A missing folder gives 0, the same as an empty one.
    EXPECT_EQ(get_directory_size_kb("/opt/missing", true), 0u);
    EXPECT_GT(get_filesystem_free_kb("/opt"), 0u);
    tool_test::stderr_capture err;
    EXPECT_EQ(get_filesystem_free_kb("/no/such/folder"), 0u);
    EXPECT_NE(err.text().find("Error: statvfs failed for /no/such/folder"), std::string::npos);
}
