// The plug-in rows of the product page and their export files.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/fessado_locator.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_ids.h"

namespace setup_test
{
namespace
{

using namespace setup;
using view = setup_registry::view;

// The removable drive is listed before page.init(), which picks its destination from the drives
// and creates g_item_package; the tests below rely on that record.
class PluginRows : public setup_fixture
{
protected:
    void SetUp() override
    {
        setup_fixture::SetUp();
        files.add_file(u"C:\\pkg\\Setup.exe", "installer");
        for (const char16_t* folder : {u"C:\\pkg\\Brintel", u"C:\\pkg\\Gorvim", u"C:\\pkg\\Fessado"})
            files.add_folder(folder);
        shell.drives.push_back({u"E:\\", drive_removable});
        page.init();
    }
    void tick(int id)
    {
        // The state is set before the click is reported because on_clicked acts on the box's
        // current state and does not toggle it.
        controls.checked[id] = true;
        page.on_clicked(id);
    }
    // Must stay declared before page: members are built in declaration order, and page is
    // constructed with a reference to controls.
    fake_controls controls;
    product_page page{controls};
};

TEST_F(PluginRows, TheExportFileBytes)
{
    InstallItem plugin;
    plugin.work_path = u"D:\\Corel\\";
    EXPECT_EQ(export_file_bytes(plugin), "D:\\\\Corel\\\\\\\\workPath.txt\r\n.exe");
    plugin.work_path.clear();  // becomes a single backslash
    EXPECT_EQ(export_file_bytes(plugin), "\\\\\\\\workPath.txt\r\n.exe");
    // export_file_bytes changes the item it is given: the missing trailing backslash is stored in
    // work_path, not just added to the output.
    EXPECT_EQ(plugin.work_path, u"\\");
    g_item_package->subfolder = u"sub";
    g_item_package->program_name = u"My\\Prog";
    plugin.work_path = u"D:\\Corel";
    // With a subfolder set, the path gets its trailing backslash first, then "sub" and a
    // separator. Backslashes in the program name are doubled too.
    EXPECT_EQ(export_file_bytes(plugin), "D:\\\\Corel\\\\sub\\\\workPath.txt\r\nMy\\\\Prog.exe");
}

TEST_F(PluginRows, TheCorelRowTakesTheRegistryFolder)
{
    registry.set_string(view::view_64, u"SOFTWARE\\Corel\\Setup\\X7", u"Destination", u"D:\\Corel\\");
    tick(IDC_BRINTEL_CHECK);
    ASSERT_NE(g_item_corel_plugin, nullptr);
    EXPECT_EQ(g_item_corel_plugin->destination,
              u"D:\\Corel\\Draw\\GMS\\");  // one backslash before the suffix
    EXPECT_EQ(g_item_corel_plugin->source, u"C:\\pkg\\Brintel\\");
    EXPECT_EQ(controls.texts[IDC_BRINTEL_EDIT], u"D:\\Corel\\Draw\\GMS\\");
    EXPECT_EQ(controls.tooltips[IDC_BRINTEL_EDIT], u"D:\\Corel\\Draw\\GMS\\");
    EXPECT_TRUE(controls.enabled[IDC_BRINTEL_BROWSE]);
    EXPECT_EQ(files.data(u"C:\\pkg\\Brintel\\Export.txt"), "D:\\\\Corel\\\\\\\\workPath.txt\r\n.exe");

    // cleared, the item stays and its export file is still rewritten
    controls.checked[IDC_BRINTEL_CHECK] = false;
    // Unticking blanks the text and disables browsing, but does not delete g_item_corel_plugin.
    page.on_clicked(IDC_BRINTEL_CHECK);
    EXPECT_EQ(controls.texts[IDC_BRINTEL_EDIT], u"");
    EXPECT_FALSE(controls.enabled[IDC_BRINTEL_BROWSE]);
    // Removed so that its return proves that choosing a destination drive writes the export files
    // again.
    files.delete_file(u"C:\\pkg\\Brintel\\Export.txt");
    shell.browse_answers = {u"E:\\"};
    page.on_clicked(IDC_DESTINATION_BROWSE);
    EXPECT_TRUE(files.exists(u"C:\\pkg\\Brintel\\Export.txt"));
}

TEST_F(PluginRows, APickedDriveRootForTheCorelRow)
{
    tick(IDC_BRINTEL_CHECK);
    EXPECT_EQ(g_item_corel_plugin->destination, u"");  // nothing found
    shell.browse_answers = {u"F:\\"};
    page.on_clicked(IDC_BRINTEL_BROWSE);
    EXPECT_EQ(g_item_corel_plugin->work_path, u"F:\\\\");
    EXPECT_EQ(g_item_corel_plugin->destination, u"F:\\Draw\\GMS\\");
}

TEST_F(PluginRows, TheAutocadRowFallsBackToAcadLocation)
{
    registry.set_string(view::view_64, u"SOFTWARE\\Autodesk\\AutoCAD\\R18\\ACAD-1", u"AcadLocation",
                        u"C:\\AutoCAD 2010");
    tick(IDC_GORVIM_CHECK);
    // "Support" is appended to the registry folder, which came without a trailing backslash.
    EXPECT_EQ(g_item_cad_plugin->destination, u"C:\\AutoCAD 2010\\Support\\");
    EXPECT_EQ(g_item_cad_plugin->work_path, u"C:\\AutoCAD 2010\\");  // given its backslash by the export
    EXPECT_EQ(g_item_cad_plugin->source, u"C:\\pkg\\Gorvim");
    EXPECT_TRUE(files.exists(u"C:\\pkg\\Gorvim\\Export.txt"));
}

TEST_F(PluginRows, TheIllustratorSourceFollowsTheVersionAndThePath)
{
    files.add_folder(u"C:\\Me\\Desktop");
    // For CS6 the "(x86)" path gives WIN32 and the plain Program Files path WIN64, while for CC it
    // is "64 Bit" in the name that gives WIN64. CS2 gets neither a Plug-ins suffix nor a WIN
    // folder. The rows share one item, so the order matters: the Paint row expects the source left
    // by the CS2 row before it.
    const struct {
        const char16_t* picked;
        const char16_t* destination;
        const char16_t* source;
    } cases[] = {
        {u"C:\\Program Files (x86)\\Adobe Illustrator CS6",
         u"C:\\Program Files (x86)\\Adobe Illustrator CS6\\Plug-ins\\", u"C:\\pkg\\Fessado\\AI CS6\\WIN32"},
        {u"C:\\Program Files\\Adobe Illustrator CS6", u"C:\\Program Files\\Adobe Illustrator CS6\\Plug-ins\\",
         u"C:\\pkg\\Fessado\\AI CS6\\WIN64"},
        {u"D:\\Adobe Illustrator CC 64 Bit", u"D:\\Adobe Illustrator CC 64 Bit\\Plug-ins\\",
         u"C:\\pkg\\Fessado\\AI CC\\WIN64"},
        {u"D:\\Adobe Illustrator CC", u"D:\\Adobe Illustrator CC\\Plug-ins\\",
         u"C:\\pkg\\Fessado\\AI CC\\WIN32"},
        {u"D:\\Adobe Illustrator CS2", u"D:\\Adobe Illustrator CS2\\", u"C:\\pkg\\Fessado\\AI CS2\\"},
        {u"D:\\Paint", u"", u"C:\\pkg\\Fessado\\AI CS2\\"},  // no version: source kept, destination emptied
    };
    shell.special = {{csidl_common_programs, u"C:\\Me\\Desktop"}};
    tick(IDC_FESSADO_CHECK);
    ASSERT_NE(g_item_ai_plugin, nullptr);
    for (const auto& c : cases) {
        shell.browse_answers = {c.picked};
        page.on_clicked(IDC_FESSADO_BROWSE);
        EXPECT_EQ(g_item_ai_plugin->destination, c.destination) << utf8(c.picked);
        EXPECT_EQ(g_item_ai_plugin->source, c.source) << utf8(c.picked);
        // The work path follows the pick even for a folder whose version is not recognised, where
        // the destination becomes empty.
        EXPECT_EQ(g_item_ai_plugin->work_path, ustring(c.picked) + u"\\");
        EXPECT_EQ(controls.texts[IDC_FESSADO_EDIT], c.destination);
    }
}

TEST_F(PluginRows, ExportFilesThatCannotBeWrittenArePassedOver)
{
    tick(IDC_BRINTEL_CHECK);
    tick(IDC_GORVIM_CHECK);
    files.delete_file(u"C:\\pkg\\Brintel\\Export.txt");
    // The Gorvim file is written first and is the one that fails, so the Brintel file appearing
    // afterwards shows that one failure does not stop the rest. No message box is raised for it.
    files.add_file(u"C:\\pkg\\Gorvim\\Export.txt", "locked", attr_readonly);
    // Ticking the rows already wrote export files; clearing the log leaves only what
    // WriteExportFiles does.
    files.operations.clear();
    WriteExportFiles();
    EXPECT_EQ(files.operations, (std::vector<std::string>{"write C:\\pkg\\Gorvim\\Export.txt",
                                                          "write C:\\pkg\\Brintel\\Export.txt"}));
    EXPECT_TRUE(files.exists(u"C:\\pkg\\Brintel\\Export.txt"));
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace setup_test
