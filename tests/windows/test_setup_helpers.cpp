// The installer's string and file helpers and its path rules.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/setup_helpers.h"

namespace setup_test
{
namespace
{

using namespace setup;

class SetupHelpers : public setup_fixture
{
};

TEST_F(SetupHelpers, HexToTextDecodesFourDigitsPerUnitUntilAZeroUnit)
{
    // Digits are taken in groups of four, each making one UTF-16 unit. "004100000042" gives 0041,
    // then 0000, which ends the text before 0042 is reached. In "006G" the last digit carries
    // over: 0x60 + 16 = 0x70.
    const struct {
        const char16_t* hex;
        const char16_t* text;
    } cases[] = {
        {u"006100620063", u"abc"},
        {u"004100000042", u"A"},  // a zero unit ends the text
        {u"61", u"a"},            // a short last group
        {u"0041", u"A"},
        {u"41", u"A"},
        {u"00410042", u"AB"},
        {u"004F00", u"O"},  // "00" alone is a zero unit
        {u"4E2D6587", u"中文"},
        {u"4e2d", u"中"},  // either letter case
        {u"", u""},
        {u"006G", u"\u0070"},  // 'G' counts 71 - 55 = 16
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToText(c.hex), c.text) << utf8(c.hex);
}

TEST_F(SetupHelpers, HexToTextKeepsAtMost999Units)
{
    ustring hex;
    for (int i = 0; i < 1200; i++)
        hex += u"0041";
    // The input holds 1200 units; those past the 999th are dropped without an error.
    EXPECT_EQ(HexToText(hex), ustring(999, u'A'));
}

TEST_F(SetupHelpers, DoubleBackslashesDoublesEachBackslash)
{
    EXPECT_EQ(DoubleBackslashes(u"C:\\a\\"), u"C:\\\\a\\\\");
    EXPECT_EQ(DoubleBackslashes(u"plain"), u"plain");
    EXPECT_EQ(DoubleBackslashes(u""), u"");
}

TEST_F(SetupHelpers, ModuleRelativePathStartsAtTheProgramsFolder)
{
    EXPECT_EQ(GetModuleRelativePath(u"Driver\\"), u"C:\\pkg\\Driver\\");
    EXPECT_EQ(GetModuleRelativePath(u""), u"C:\\pkg\\");
    shell.program.clear();  // the program's path cannot be had
    // When the program's path is unknown the result is empty and not the bare "Driver\", which
    // would otherwise be resolved against the current folder.
    EXPECT_EQ(GetModuleRelativePath(u"Driver\\"), u"");
}

TEST_F(SetupHelpers, FindProgramFileCountsProgramFilesInListingOrder)
{
    files.add_file(u"C:\\pkg\\Driver\\setup.exe", "1");
    files.add_folder(u"C:\\pkg\\Driver\\tools.exe");  // a folder is no program file
    files.add_file(u"C:\\pkg\\Driver\\DRIVER.EXE", "2");
    files.add_file(u"C:\\pkg\\Driver\\notes.txt", "3");
    // The index counts from 0 and passes over the folder named tools.exe. The folder may be given
    // with or without its trailing backslash; an index past the end, a missing folder and an empty
    // path all give an empty string.
    EXPECT_EQ(FindProgramFile(u"C:\\pkg\\Driver\\", 0), u"C:\\pkg\\Driver\\setup.exe");
    EXPECT_EQ(FindProgramFile(u"C:\\pkg\\Driver", 1), u"C:\\pkg\\Driver\\DRIVER.EXE");
    EXPECT_EQ(FindProgramFile(u"C:\\pkg\\Driver\\", 2), u"");
    EXPECT_EQ(FindProgramFile(u"C:\\pkg\\Missing\\", 0), u"");
    EXPECT_EQ(FindProgramFile(u"", 0), u"");
}

TEST_F(SetupHelpers, ProgramFileRuleLooksAtTheLastExtension)
{
    // The extension matches in all lower or all upper case, but not mixed as in "tool.Exe". One
    // that merely begins with exe, such as ".exex", also passes.
    const struct {
        const char16_t* name;
        bool program;
    } cases[] = {
        {u"setup.exe", true},     {u"DRIVER.EXE", true}, {u"a.exex", true},
        {u"a.exe.EXE", true},     {u"a.exe.exe", false}, {u"tool.Exe", false},
        {u"tool.exe.bak", false}, {u"notes.txt", false}, {u"exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_program_file_name(c.name), c.program) << utf8(c.name);
}

TEST_F(SetupHelpers, FolderHasEntryComparesWholeNamesCaseSensitively)
{
    files.add_folder(u"D:\\AI\\Plug-ins");
    // Added as a file, not a folder: an entry of either kind satisfies the search.
    files.add_file(u"D:\\AI\\增效工具", "");
    EXPECT_TRUE(FolderHasEntry(u"D:\\AI\\", u"Plug-ins"));
    EXPECT_FALSE(FolderHasEntry(u"D:\\AI\\", u"plug-ins"));
    EXPECT_FALSE(FolderHasEntry(u"D:\\AI\\", u"Plug"));
    EXPECT_TRUE(FolderHasEntry(u"D:\\AI\\", u"增效工具"));
    EXPECT_FALSE(FolderHasEntry(u"D:\\Missing\\", u"Plug-ins"));
}

TEST_F(SetupHelpers, AnsiTextIsWrittenWithoutTerminatorOrLineEnd)
{
    std::string bytes;
    EXPECT_TRUE(WriteAnsiText(u"C:\\x", bytes));
    EXPECT_EQ(bytes, "C:\\x");
    EXPECT_TRUE(WriteAnsiText(u"", bytes));
    // The text is appended to the bytes already there, so writing an empty one succeeds and leaves
    // them as they were.
    EXPECT_EQ(bytes, "C:\\x");
    // Decoding keeps the low byte of each unit and works in place: U+01E9 becomes 0xE9, the same
    // character as the first.
    ustring decoded = u"\u00E9t\u01E9";  // low bytes e9 74 e9
    EXPECT_TRUE(DecodeAnsiBytes(decoded));
    EXPECT_EQ(decoded, u"\u00E9t\u00E9");
}

TEST_F(SetupHelpers, BoxesWithoutAnIconOfTheirOwnShowTheExclamation)
{
    EXPECT_EQ(message_box_style(mb_ok), mb_ok | mb_iconexclamation);
    EXPECT_EQ(message_box_style(mb_okcancel), mb_okcancel | mb_iconexclamation);
    // A plain yes/no box is the exception: it gets no exclamation icon, unlike the OK and
    // OK/Cancel boxes.
    EXPECT_EQ(message_box_style(mb_yesno), mb_yesno);
    EXPECT_EQ(message_box_style(mb_yesno | mb_iconquestion), mb_yesno | mb_iconquestion);
    EXPECT_EQ(message_box_style(mb_ok | mb_iconquestion), mb_ok | mb_iconquestion);
}

TEST_F(SetupHelpers, PathRootsOfDrivesAndSharedFolders)
{
    // A share's root consists of server and share, and gains a closing backslash if the path stops
    // there. A bare "D:" is returned as it is.
    const struct {
        const char16_t* path;
        const char16_t* root;
    } cases[] = {
        {u"D:\\any\\folder", u"D:\\"},
        {u"D:\\", u"D:\\"},
        {u"D:", u"D:"},
        {u"\\\\server\\share\\dir\\x", u"\\\\server\\share\\"},
        {u"\\\\server\\share", u"\\\\server\\share\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_root(c.path), c.root) << utf8(c.path);
}

TEST_F(SetupHelpers, LongPathsTakeTheExtendedForm)
{
    ustring tail(260, u'x');
    EXPECT_EQ(extended_path(u"E:\\" + tail), u"\\\\?\\E:\\" + tail);
    EXPECT_EQ(extended_path(u"\\\\srv\\share\\" + tail), u"\\\\?\\UNC\\srv\\share\\" + tail);
    EXPECT_EQ(extended_path(u"\\\\?\\E:\\" + tail), u"\\\\?\\E:\\" + tail);
    EXPECT_EQ(extended_path(u"E:\\short"), u"E:\\short");
}

TEST_F(SetupHelpers, PathInsideComparesFoldersCaseInsensitively)
{
    // A folder counts as inside itself, whatever the letter case or trailing backslash. C:\pkg2
    // shares the leading text of C:\pkg but is a different folder, so a plain prefix comparison
    // would be wrong.
    EXPECT_TRUE(path_inside(u"c:\\PKG", u"C:\\pkg\\"));
    EXPECT_TRUE(path_inside(u"C:\\pkg\\out\\", u"C:\\pkg"));
    EXPECT_FALSE(path_inside(u"C:\\pkg2\\", u"C:\\pkg"));
    EXPECT_FALSE(path_inside(u"E:\\", u"C:\\pkg\\"));
    EXPECT_EQ(application_name(u"C:\\pkg\\Setup.exe"), u"Setup");
    // The dot belongs to the folder name, so the extension must be looked for after the last
    // backslash only.
    EXPECT_EQ(application_name(u"C:\\a.b\\Installer"), u"Installer");
}

}  // namespace
}  // namespace setup_test
