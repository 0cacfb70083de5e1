// The copy engine over a small package tree on the stand-in drives.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/install_item.h"

namespace setup_test
{
namespace
{

using namespace setup;

// Runs CopyFolder over a fake file system and checks the files, message boxes, progress posts and
// pauses it leaves behind. SetUp builds one package tree and fills the InstallItem, a test changes
// part of either, and copy() starts the run. CopyFolder writes back into that record, so a second
// call within a test starts from what the first one left there.
class CopyEngine : public setup_fixture
{
protected:
    // C:\pkg holds the installer (the running program), a package folder
    // and a few files.
    void SetUp() override
    {
        setup_fixture::SetUp();
        files.add_file(u"C:\\pkg\\Setup.exe", "installer");
        files.add_file(u"C:\\pkg\\sub\\a.bin", "aaaa");
        files.add_file(u"C:\\pkg\\sub\\setup.exe", "other case");
        files.add_file(u"C:\\pkg\\OldSetup.exe.bak", "old");
        files.add_folder(u"C:\\pkg\\empty");
        // The drive's root has to exist, or making the destination fails with path_not_found, as
        // it does for G: further down.
        files.add_folder(u"E:\\");
        shell.drives.push_back({u"E:\\", drive_removable});
        item.source = u"C:\\pkg";
        item.destination = u"E:";
        item.progress_window = 0x131;
        // This total is the divisor of the percentages, so a test that adds package files has to
        // count again.
        item.total_files = CInstallAssist().CountFiles(item.source);
    }
    int copy() { return CInstallAssist().CopyFolder(&item); }
    InstallItem item;
};

TEST_F(CopyEngine, CopiesTheTreeToTheSameRelativePlacesLeavingOutTheInstaller)
{
    EXPECT_EQ(item.total_files, 4);  // the installer is counted
    ASSERT_EQ(copy(), 1);
    // The Setup.exe at the package's root is missing while sub\setup.exe is kept. The empty folder
    // does not show in this list of files, so it is checked separately.
    EXPECT_EQ(files.tree(u"E:\\"),
              (std::vector<ustring>{u"sub\\a.bin", u"sub\\setup.exe", u"OldSetup.exe.bak"}));
    EXPECT_EQ(files.data(u"E:\\sub\\a.bin"), "aaaa");
    EXPECT_TRUE(files.exists(u"E:\\empty"));
    EXPECT_TRUE(ui.boxes.empty());
    // skipped files count, so the last percentage is 100
    EXPECT_EQ(ui.percentages(), (std::vector<intptr_t>{25, 50, 75, 75, 100, 100}));
    for (const fake_ui::posted& p : ui.posts) {
        EXPECT_EQ(p.window, 0x131u);
        EXPECT_EQ(p.message, WM_INSTALL_PROGRESS);
    }
    // Three copied files plus the skipped installer. A folder posts after its contents without
    // raising the count: Setup.exe gives 1/4 = 25, the files in sub 50 and 75, sub itself 75
    // again, OldSetup.exe.bak 100 and the empty folder 100.
    EXPECT_EQ(item.copied_files, 4);
    // The caller's own record is normalised: both paths now end in a backslash.
    EXPECT_EQ(item.source, u"C:\\pkg\\");
    EXPECT_EQ(item.destination, u"E:\\");
}

TEST_F(CopyEngine, SourceAndDestinationWithOrWithoutBackslashGiveTheSameCopy)
{
    files.add_folder(u"F:\\");
    const struct {
        const char16_t* source;
        const char16_t* destination;
    } cases[] = {
        {u"C:\\pkg", u"F:"},
        {u"C:\\pkg\\", u"F:"},
        {u"C:\\pkg", u"F:\\"},
        {u"C:\\pkg\\", u"F:\\"},
    };
    for (const auto& c : cases) {
        // Removes the copy of the round before, so the check below cannot pass on a file that was
        // already there.
        files.delete_file(u"F:\\sub\\a.bin");
        // A separate record per round, because CopyFolder changes the paths and the count in the
        // one it is given.
        InstallItem run = item;
        run.source = c.source;
        run.destination = c.destination;
        ASSERT_EQ(CInstallAssist().CopyFolder(&run), 1) << utf8(c.source) << " to " << utf8(c.destination);
        EXPECT_EQ(files.data(u"F:\\sub\\a.bin"), "aaaa");
        EXPECT_EQ(run.source, u"C:\\pkg\\");
        EXPECT_EQ(run.destination, u"F:\\");
    }
}

// Only the installer's own file is left out: a package file whose path
// merely holds its name, or one of its name in another folder, is copied.
TEST_F(CopyEngine, FilesNamedLikeTheInstallerArePartOfThePackage)
{
    // Leaving out whatever contains the installer's name would lose these four: the name sits
    // inside a file name, starts a folder name, stands alone in another folder, and starts a
    // longer file name.
    const char16_t* const kept[] = {u"docs\\NewSetup.exe.txt", u"Setup.exe.d\\inner.txt", u"docs\\Setup.exe",
                                    u"Setup.exe.bak"};
    for (const char16_t* k : kept)
        files.add_file(ustring(u"C:\\pkg\\") + k, "kept");
    // Four more files make the total 8. With the old total of 4 the last percentage would be 200.
    item.total_files = CInstallAssist().CountFiles(item.source);
    ASSERT_EQ(copy(), 1);
    for (const char16_t* k : kept)
        EXPECT_EQ(files.data(ustring(u"E:\\") + k), "kept") << utf8(k);
    EXPECT_FALSE(files.exists(u"E:\\Setup.exe"));
    EXPECT_EQ(ui.percentages().back(), 100);
}

TEST_F(CopyEngine, TheInstallerIsRecognisedBelowTheSourceOnly)
{
    // "Setup.exe" in a folder above the package names no file of the package
    files.add_file(u"C:\\Setup.exe.files\\pkg\\data.bin", "d");
    // The file to leave out follows the running program's path, not a fixed name, so here it is
    // Install.exe.
    shell.program = u"C:\\Setup.exe.files\\pkg\\Install.exe";
    files.add_file(shell.program, "installer");
    item.source = u"C:\\Setup.exe.files\\pkg";
    item.total_files = CInstallAssist().CountFiles(item.source);
    ASSERT_EQ(copy(), 1);
    // the running program is left out by its own name too
    EXPECT_EQ(files.tree(u"E:\\"), (std::vector<ustring>{u"data.bin"}));
}

TEST_F(CopyEngine, ExistingDestinationFilesAreReplaced)
{
    files.add_file(u"E:\\sub\\a.bin", "old");
    // Windows' plain file copy refuses to overwrite a hidden file. Replacing through a temporary
    // name gets past that, while a read-only destination still fails.
    files.add_file(u"E:\\sub\\setup.exe", "hidden old", attr_hidden);
    ASSERT_EQ(copy(), 1);
    EXPECT_EQ(files.data(u"E:\\sub\\a.bin"), "aaaa");
    EXPECT_EQ(files.data(u"E:\\sub\\setup.exe"), "other case");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CopyEngine, EachFileGoesToATemporaryNameThenReplacesTheDestination)
{
    ASSERT_EQ(copy(), 1);
    std::vector<std::string> a_bin;
    // Operations are recorded in the order they ran. The first delete clears a part file left by
    // an earlier run, and the old a.bin stays whole until the new data is complete.
    for (const std::string& op : files.operations) {
        if (op.find("a.bin") != std::string::npos)
            a_bin.push_back(op);
    }
    EXPECT_EQ(a_bin, (std::vector<std::string>{
                         "delete E:\\sub\\a.bin.qv_part",
                         "copy C:\\pkg\\sub\\a.bin -> E:\\sub\\a.bin.qv_part",
                         "replace E:\\sub\\a.bin.qv_part -> E:\\sub\\a.bin",
                     }));
}

TEST_F(CopyEngine, AReadOnlyDestinationStopsTheCopyWithTheAccessDeniedText)
{
    files.add_file(u"E:\\sub\\a.bin", "kept", attr_readonly);
    // The installer's entry comes first and posts 25, then a.bin fails inside sub. The failure
    // ends the walk of sub and that of the top folder, so OldSetup.exe.bak and the empty folder
    // are not reached.
    EXPECT_EQ(copy(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"E:\\sub\\a.bin" + files.error_text(win_error::access_denied));
    EXPECT_EQ(ui.boxes[0].type, mb_ok);
    EXPECT_EQ(files.data(u"E:\\sub\\a.bin"), "kept");
    // nothing after the failing entry, at any level, and no temporary file left
    EXPECT_EQ(files.tree(u"E:\\"), (std::vector<ustring>{u"sub\\a.bin"}));
    EXPECT_FALSE(files.exists(u"E:\\empty"));
    // a failure posts no percentage
    EXPECT_EQ(ui.percentages().size(), 1u);
}

TEST_F(CopyEngine, AnUnreadableSourceKeepsTheOldCopyAndSaysWhy)
{
    files.add_file(u"E:\\sub\\a.bin", "previous");
    // The set is matched against upper-case paths, which makes the lookup blind to case as Windows
    // is.
    files.unreadable.insert(u"C:\\PKG\\SUB\\A.BIN");
    EXPECT_EQ(copy(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The box names the destination file although the source could not be read.
    EXPECT_EQ(ui.boxes[0].text, u"E:\\sub\\a.bin" + files.error_text(win_error::sharing_violation));
    EXPECT_EQ(files.data(u"E:\\sub\\a.bin"), "previous");
    EXPECT_EQ(files.names(u"E:\\sub"), (std::vector<ustring>{u"a.bin"}));
}

TEST_F(CopyEngine, ADestinationInsideThePackageIsRefused)
{
    // The source itself, the source in another case with a backslash, and a folder below it.
    // Copying into a subfolder would make the walk meet its own output.
    for (const char16_t* destination : {u"C:\\pkg", u"c:\\PKG\\", u"C:\\pkg\\sub\\"}) {
        ui.boxes.clear();
        files.operations.clear();
        item.destination = destination;
        EXPECT_EQ(copy(), 0) << utf8(destination);
        ASSERT_EQ(ui.boxes.size(), 1u);
        // The text shows the destination as the caller gave it, before a backslash is added.
        EXPECT_EQ(ui.boxes[0].text,
                  u"The package cannot be copied into its own folder: " + ustring(destination));
        // The refusal comes before the first file operation, so the package stays as it was.
        EXPECT_TRUE(files.operations.empty());
    }
    EXPECT_EQ(files.data(u"C:\\pkg\\sub\\a.bin"), "aaaa");
}

TEST_F(CopyEngine, AnEmptySourceOrDestinationFailsAtOnce)
{
    const struct {
        const char16_t* source;
        const char16_t* destination;
    } cases[] = {{u"", u"E:\\"}, {u"C:\\pkg", u""}};
    for (const auto& c : cases) {
        ui.boxes.clear();
        item.source = c.source;
        item.destination = c.destination;
        EXPECT_EQ(copy(), 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        // These failures have no system error behind them, so the text is fixed and names no path.
        EXPECT_EQ(ui.boxes[0].text, u"Copy File Fail!");
    }
    EXPECT_EQ(CInstallAssist().CopyFolder(nullptr), 0);
    EXPECT_TRUE(files.names(u"E:\\").empty());
}

TEST_F(CopyEngine, AnUnlistableOrMissingSourceIsAFailure)
{
    // Folder entries in this set end in a backslash, unlike the path shown in the box.
    files.unlistable.insert(u"C:\\PKG\\SUB\\");
    EXPECT_EQ(copy(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"C:\\pkg\\sub" + files.error_text(win_error::access_denied));
    EXPECT_EQ(CInstallAssist().CountFiles(u"C:\\pkg"), 2);  // the unlistable folder counts nothing

    ui.boxes.clear();
    item.source = u"C:\\gone";
    EXPECT_EQ(copy(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"C:\\gone" + files.error_text(win_error::path_not_found));
    // A missing folder counts 0 just like an empty one, so the count alone does not tell a caller
    // about a failure.
    EXPECT_EQ(CInstallAssist().CountFiles(u"C:\\gone"), 0);
    EXPECT_EQ(CInstallAssist().CountFiles(u""), 0);
}

TEST_F(CopyEngine, ADestinationFolderThatCannotBeMadeIsAFailure)
{
    item.destination = u"G:\\nowhere\\pkg";
    EXPECT_EQ(copy(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"G:\\nowhere\\pkg" + files.error_text(win_error::path_not_found));
}

TEST_F(CopyEngine, NothingIsPostedWhenTheTotalIsZeroAndCountsRunOnAcrossLevels)
{
    // A zero total would be a division by zero, so posting is skipped while the files are still
    // copied and counted.
    item.total_files = 0;
    ASSERT_EQ(copy(), 1);
    EXPECT_TRUE(ui.posts.empty());

    // a sub-record starts from its parent's count: a second run goes on from 4
    item.total_files = 4;
    ASSERT_EQ(copy(), 1);
    // The first run left copied_files at 4, and CopyFolder does not reset it: the next file gives
    // 5/4 = 125, the last 8/4 = 200.
    EXPECT_EQ(ui.percentages(), (std::vector<intptr_t>{125, 150, 175, 175, 200, 200}));
}

TEST_F(CopyEngine, AnEmptyPackageMakesTheDestinationFolderOnly)
{
    files.add_folder(u"C:\\blank");
    item.source = u"C:\\blank";
    item.destination = u"E:\\new";
    EXPECT_EQ(CInstallAssist().CountFiles(item.source), 0);
    item.total_files = 0;
    EXPECT_EQ(copy(), 1);
    EXPECT_TRUE(files.exists(u"E:\\new"));
    EXPECT_TRUE(ui.posts.empty());
}

TEST_F(CopyEngine, ACancelledCopyStopsAtTheNextEntryWithoutABox)
{
    // Cancels from inside the first post, the one for the skipped installer. The flag is seen
    // before another entry posts, and the result is 0 as for a failure, but without a message.
    ui.on_post = [](const fake_ui::posted&) { g_install_cancel = true; };
    EXPECT_EQ(copy(), 0);
    EXPECT_EQ(ui.posts.size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CopyEngine, EntriesArePacedByTheirPauses)
{
    ASSERT_EQ(copy(), 1);
    // 6 entries (4 in the top folder, 2 in sub) and the "." and ".." of three folders
    EXPECT_EQ(ui.sleeps, 6 + 6);
}

}  // namespace
}  // namespace setup_test
