// The Illustrator plug-in locator: shortcut files built byte by byte, the
// Start-menu walk and the version rules.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/fessado_locator.h"

namespace setup_test
{
namespace
{

using namespace setup;

// Overwrites four existing bytes, lowest first, so b must already reach at + 4. The value 0x4C
// becomes 4C 00 00 00.
void put_u32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// Describes one shortcut file. The defaults give a readable one, and a case changes a single field
// to show what that field alone does to the result.
struct link_spec {
    uint32_t flags = 0x3;  // an ID list and a LinkInfo
    // Counts the ID bytes without the two bytes that hold this size.
    uint16_t id_list_size = 6;
    // Bit 0 says that a local base path is present.
    uint32_t info_flags = 0x1;
    // Lets the stated size disagree with the bytes really written.
    int32_t info_size_delta = 0;  // added to the true LinkInfo size
    uint32_t path_offset = 28;    // from the LinkInfo's start
    std::string path = "D:\\Adobe\\Adobe Illustrator CS6\\Support Files\\Contents\\Windows\\Illustrator.exe";
};

// A shortcut file: the 76-byte header, an ID list, a LinkInfo whose local
// base path follows its 28-byte header.
std::string shortcut(const link_spec& s)
{
    std::string b(76, '\0');
    // The header states its own size, 0x4C = 76. The class identifier after it stays zero, so the
    // reader is shown not to depend on it.
    put_u32(b, 0, 0x4C);
    put_u32(b, 20, s.flags);
    // This decides where the LinkInfo starts: at 76 without an ID list, at 76 + 2 + 6 = 84 with
    // the default one.
    if (s.flags & 1) {
        b += static_cast<char>(s.id_list_size & 0xFF);
        b += static_cast<char>(s.id_list_size >> 8);
        b += std::string(s.id_list_size, '\x11');
    }
    std::string li(28, '\0');
    li += s.path + '\0';
    // Filled in once the path is appended, since the size covers the 28-byte header, the path and
    // its closing zero. An empty path gives 29.
    put_u32(li, 0, static_cast<uint32_t>(li.size() + s.info_size_delta));
    put_u32(li, 4, 28);
    put_u32(li, 8, s.info_flags);
    put_u32(li, 16, s.path_offset);
    // The LinkInfo bytes are written even when bit 1 of the flags is clear, so that case proves
    // the reader obeys the flag and not the bytes it finds.
    return b + li;
}

TEST(ShellLink, TheLocalBasePathAndWhatHidesIt)
{
    const std::string target = link_spec().path;
    const struct {
        const char* what;
        link_spec spec;
        std::string expected;
    } cases[] = {
        {"a plain shortcut", link_spec(), target},
        {"no ID list",
         [] {
             link_spec s;
             s.flags = 0x2;
             return s;
         }(),
         target},
        {"no LinkInfo (bit 1 clear)",
         [] {
             link_spec s;
             s.flags = 0x1;
             return s;
         }(),
         ""},
        {"no local base path",
         [] {
             link_spec s;
             // The path and its offset are still valid here; the cleared bit 0 alone hides them.
             s.info_flags = 0x2;
             return s;
         }(),
         ""},
        {"offset outside the LinkInfo",
         [] {
             link_spec s;
             s.path_offset = 4000;
             return s;
         }(),
         ""},
        {"LinkInfo larger than the file",
         [] {
             link_spec s;
             // Claims one byte more than the file holds, the smallest overrun there is.
             s.info_size_delta = 1;
             return s;
         }(),
         ""},
        {"empty path",
         [] {
             link_spec s;
             s.path = "";
             return s;
         }(),
         ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell_link_local_base_path(shortcut(c.spec)), c.expected) << c.what;
    // One byte short of a full header.
    EXPECT_EQ(shell_link_local_base_path(std::string(75, '\0')), "");
    std::string cut = shortcut(link_spec());
    // 80 bytes hold the header, the list size and two of its six ID bytes, so the LinkInfo's start
    // at 84 already lies beyond the end.
    EXPECT_EQ(shell_link_local_base_path(cut.substr(0, 80)), "");  // the LinkInfo runs past the end
}

// Gives the locator six special folders, all present but empty, so a test places just the
// shortcuts it is about. GetPluginFolder walks those folders, reads a shortcut's target and turns
// it into a plug-in folder, setting m_nVersion on the way.
class FessadoLocator : public setup_fixture
{
protected:
    void SetUp() override
    {
        setup_fixture::SetUp();
        shell.special = {
            {csidl_common_programs, u"C:\\All\\Programs"},
            {csidl_common_startmenu, u"C:\\All\\Start"},
            {csidl_common_desktopdirectory, u"C:\\All\\Desktop"},
            {csidl_startmenu, u"C:\\Me\\Start"},
            {csidl_programs, u"C:\\Me\\Programs"},
            {csidl_desktop, u"C:\\Me\\Desktop"},
        };
        for (auto& f : shell.special)
            files.add_folder(f.second);
    }
    void add_shortcut(const ustring& path, const std::string& target)
    {
        link_spec s;
        s.path = target;
        files.add_file(path, shortcut(s));
    }
};

TEST_F(FessadoLocator, VersionMarksAndTheirPluginFolders)
{
    // Both folders exist, so the CS6 case below shows that the localised one is preferred to
    // Plug-ins.
    files.add_folder(u"D:\\Loc CS6\\增效工具");
    files.add_folder(u"D:\\Loc CS6\\Plug-ins");
    const struct {
        const char16_t* path;
        int32_t version;
        const char16_t* folder;
    } cases[] = {
        {u"D:\\Tools\\Adobe\\Adobe Illustrator CS6\\Support Files\\Contents\\Windows\\Illustrator.exe", 5,
         u"D:\\Tools\\Adobe\\Adobe Illustrator CS6\\Plug-ins\\"},
        {u"D:\\Tools\\Adobe\\Adobe Illustrator CS3\\Support Files\\Contents\\Windows\\Illustrator.exe", 2,
         u"D:\\Tools\\Adobe\\Adobe Illustrator CS3\\Support Files\\Required\\"},
        {u"D:\\AI CS3", 2, u"D:\\AI CS3\\"},
        {u"D:\\Adobe Illustrator CS5", 4, u"D:\\Adobe Illustrator CS5\\Plug-ins\\"},
        {u"D:\\Loc CS6\\Support Files\\x", 5, u"D:\\Loc CS6\\增效工具\\"},
        {u"D:\\CS2 and CC", 1, u"D:\\CS2 and CC\\"},
        {u"D:\\SUCCESS\\", 6, u"D:\\SUCCESS\\Plug-ins\\"},
        {u"D:\\cs6 lower", 0, u"D:\\cs6 lower\\"},
    };
    // The marks CS2 to CS6 give 1 to 5 and CC gives 6, matched by case anywhere in the path:
    // SUCCESS counts as CC, cs6 as nothing. CS2 wins over a CC in the same path. From CS4 on, the
    // path is cut before Support Files and a plug-in folder added, while CS3 uses Required inside
    // Support Files.
    for (const auto& c : cases) {
        // A new locator for each path, because a path without a mark leaves the earlier version
        // standing.
        CQVInstallFessado locator;
        EXPECT_EQ(locator.GetPluginFolderFromPath(c.path), c.folder) << utf8(c.path);
        EXPECT_EQ(locator.m_nVersion, c.version) << utf8(c.path);
    }
    CQVInstallFessado kept;
    kept.m_nVersion = 3;
    EXPECT_EQ(kept.GetPluginFolderFromPath(u""), u"");
    // The folder follows the marks in this path and not the kept version: version 3 would
    // otherwise have added Plug-ins.
    EXPECT_EQ(kept.GetPluginFolderFromPath(u"D:\\none"), u"D:\\none\\");
    EXPECT_EQ(kept.m_nVersion, 3);
}

TEST_F(FessadoLocator, TheFirstShortcutInTheSearchOrderWins)
{
    // Added first but found last: the order of the special folders decides, and the common Start
    // menu comes before the user's desktop.
    add_shortcut(u"C:\\Me\\Desktop\\Adobe Illustrator CC.lnk",
                 "E:\\Adobe Illustrator CC 64\\Support Files\\x.exe");
    add_shortcut(u"C:\\All\\Start\\Suite Adobe\\Adobe Illustrator CS4.lnk",
                 "F:\\Adobe Illustrator CS4\\Support Files\\x.exe");
    CQVInstallFessado locator;
    // The shortcut lies one folder down, entered because its name holds Adobe. The target is cut
    // before Support Files.
    EXPECT_EQ(locator.GetPluginFolder(), u"F:\\Adobe Illustrator CS4\\Plug-ins\\");
    EXPECT_EQ(locator.m_nVersion, 3);
}

TEST_F(FessadoLocator, OnlyFoldersWithAdobeInTheirPathAreEntered)
{
    add_shortcut(u"C:\\All\\Programs\\Graphics\\Adobe Illustrator CS5.lnk", "G:\\CS5\\x.exe");
    add_shortcut(u"C:\\All\\Programs\\adobe illustrator cs6.lnk", "G:\\CS6\\x.exe");  // wrong case
    files.add_folder(u"C:\\All\\Programs\\Adobe Illustrator CS2.lnk");  // a folder named like a shortcut
    CQVInstallFessado locator;
    // None of the three counts: the first lies in a folder without Adobe in its path, the second
    // differs in case, and the third is no file.
    EXPECT_EQ(locator.GetPluginFolder(), u"");
    EXPECT_EQ(locator.m_nVersion, 0);
}

TEST_F(FessadoLocator, AShortcutWithoutTargetEndsItsFolderButNotTheSearch)
{
    // Has to be added before the shortcut beside it, since entries are listed in the order they
    // were added. It matches by name but yields no target, which ends this folder.
    files.add_file(u"C:\\All\\Programs\\Adobe Illustrator.txt", "not a shortcut");
    add_shortcut(u"C:\\All\\Programs\\Adobe Illustrator CS5.lnk", "H:\\skipped CS5\\x.exe");
    add_shortcut(u"C:\\All\\Start\\Adobe Illustrator CS6.lnk", "H:\\Adobe CS6\\x.exe");
    CQVInstallFessado locator;
    // This target has no Support Files part to cut at, so the whole of it is the base.
    EXPECT_EQ(locator.GetPluginFolder(), u"H:\\Adobe CS6\\x.exe\\Plug-ins\\");
    EXPECT_EQ(locator.m_nVersion, 5);
}

TEST_F(FessadoLocator, AMissingSpecialFolderEndsTheSearch)
{
    shell.special.erase(csidl_common_startmenu);
    add_shortcut(u"C:\\Me\\Desktop\\Adobe Illustrator CS6.lnk", "H:\\CS6\\x.exe");
    // The desktop shortcut is valid, but the walk stops at the missing folder before reaching it.
    EXPECT_EQ(CQVInstallFessado().GetPluginFolder(), u"");
}

TEST_F(FessadoLocator, ShortcutsAreReadEvenWhileOpenElsewhere)
{
    // read-only, shared opening: a read-only shortcut file still gives its target
    link_spec s;
    s.path = "K:\\Adobe Illustrator CS4\\x.exe";
    files.add_file(u"C:\\All\\Programs\\Adobe Illustrator CS4.lnk", shortcut(s), attr_readonly);
    ustring target;
    CQVInstallFessado().ReadShortcutTarget(u"C:\\All\\Programs\\Adobe Illustrator CS4.lnk", target);
    EXPECT_EQ(target, u"K:\\Adobe Illustrator CS4\\x.exe");
    files.unreadable.insert(u"C:\\ALL\\PROGRAMS\\ADOBE ILLUSTRATOR CS4.LNK");
    CQVInstallFessado().ReadShortcutTarget(u"C:\\All\\Programs\\Adobe Illustrator CS4.lnk", target);
    // A failed read clears the output, so the target of the earlier call does not survive in it.
    EXPECT_EQ(target, u"");
}

}  // namespace
}  // namespace setup_test
