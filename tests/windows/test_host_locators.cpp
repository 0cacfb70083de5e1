// The host program locators over a stand-in registry with both views.
#include "tests/windows/setup_fakes.h"
#include "windows/setup/core/host_locators.h"
#include "windows/setup/core/install_item.h"

namespace setup_test
{
namespace
{

using namespace setup;
using view = setup_registry::view;

// Ends in a backslash, so a version name can follow directly. The two paths below need one put in
// between.
const ustring corel = u"SOFTWARE\\Corel\\Setup\\";
const ustring uninstall = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const ustring autocad = u"SOFTWARE\\Autodesk\\AutoCAD";

// Checks after each test that the locators closed the registry keys they opened, including those
// on paths that found nothing.
class HostLocators : public setup_fixture
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(registry.open_handles(), 0) << "every key is closed";
        setup_fixture::TearDown();
    }
};

TEST_F(HostLocators, CorelTakesTheFirstSubkeyWithADestinationAndThe64BitViewFirst)
{
    EXPECT_EQ(CInstallCorel().GetCorelDestination(), u"");
    // A subkey without the value is passed over and does not end the search.
    registry.add_key(view::view_64, corel + u"17.0");  // no value
    registry.set_string(view::view_default, corel + u"16.0", u"Destination", u"C:\\Corel32\\");
    EXPECT_EQ(CInstallCorel().GetCorelDestination(), u"C:\\Corel32\\");
    // The 32-bit entry is still there, so this shows that the 64-bit view is asked first and not
    // merely as a fallback.
    registry.set_string(view::view_64, corel + u"18.0", u"Destination", u"C:\\Corel64\\");
    EXPECT_EQ(CInstallCorel().GetCorelDestination(), u"C:\\Corel64\\");
}

// The limit is 260 units with the closing zero: 259 fits whether or not the zero is stored, 260
// does not. A value that is too long is treated as missing, so the search moves on to key b.
TEST_F(HostLocators, ValuesOf260UnitsOrMoreCountAsAbsent)
{
    const struct {
        size_t units;
        bool terminated;
        bool found;
    } cases[] = {
        {259, true, true}, {260, true, false}, {259, false, true}, {260, false, false}, {300, false, false},
    };
    for (const auto& c : cases) {
        fake_registry fresh;
        // Copies the current services and swaps just the registry, so the other fakes stay in use.
        setup_system services = sys();
        services.registry = &fresh;
        setup_system previous = set_sys(services);
        fresh.set_string(view::view_64, corel + u"a", u"Destination", ustring(c.units, u'x'), c.terminated);
        fresh.set_string(view::view_64, corel + u"b", u"Destination", u"C:\\next\\");
        ustring found = CInstallCorel().GetCorelDestination();
        EXPECT_EQ(found, c.found ? ustring(c.units, u'x') : ustring(u"C:\\next\\"))
            << c.units << (c.terminated ? " terminated" : " unterminated");
        // Put back before fresh goes out of scope, or the services would point to a destroyed
        // registry.
        set_sys(previous);
        // TearDown looks at the fixture's registry alone, so this one needs its own check.
        EXPECT_EQ(fresh.open_handles(), 0);
    }
}

TEST_F(HostLocators, UninstallEntriesAreFilteredByNameAndLocation)
{
    registry.set_string(view::view_64, uninstall + u"\\Autodesk Viewer", u"InstallLocation",
                        u"C:\\x\\AutoCAD 2020\\");
    registry.set_string(view::view_64, uninstall + u"\\{1234}", u"InstallLocation",
                        u"C:\\Program\\autocad\\");
    registry.set_string(view::view_64, uninstall + u"\\AutodeskAutoCAD", u"InstallLocation", u"D:\\Apps\\");
    // The first entry fails by its name. The other two are opened but rejected by location: one
    // has autocad in lower case, the other no AutoCAD at all.
    EXPECT_EQ(CInstallCad().GetUninstallLocation(), u"");
    // the entry named "Autodesk ..." without "AutoCAD" is never opened
    EXPECT_EQ(registry.opened, (std::vector<ustring>{u"{1234}", u"AutodeskAutoCAD"}));

    registry.set_string(view::view_default, uninstall + u"\\{5678}", u"InstallLocation",
                        u"C:\\Apps\\AutoCAD 2012\\");
    EXPECT_EQ(CInstallCad().GetUninstallLocation(), u"C:\\Apps\\AutoCAD 2012\\");
    registry.set_string(view::view_64, uninstall + u"\\Autodesk AutoCAD", u"InstallLocation",
                        u"C:\\P\\AutoCAD 2018");
    // The 64-bit entry now wins over the one in the default view, and its location comes back
    // without an added backslash.
    EXPECT_EQ(CInstallCad().GetUninstallLocation(), u"C:\\P\\AutoCAD 2018");
}

TEST_F(HostLocators, AcadLocationLiesTwoLevelsDown)
{
    // The value counts on the product key below a release, so this one on the release itself is
    // ignored.
    registry.set_string(view::view_64, autocad + u"\\R18.0", u"AcadLocation", u"C:\\release level\\");
    // A release whose subkeys cannot be counted is passed over without an error.
    registry.add_key(view::view_64, autocad + u"\\R19.0")->countable = false;
    EXPECT_EQ(CInstallCad().GetAcadLocation(), u"");
    registry.set_string(view::view_default, autocad + u"\\R18.0\\ACAD-8001:804", u"AcadLocation",
                        u"%ProgramFiles%\\AutoCAD");
    EXPECT_EQ(CInstallCad().GetAcadLocation(), u"%ProgramFiles%\\AutoCAD");  // not expanded
}

TEST_F(HostLocators, DefaultInstallPathIsOnTheSystemDrive)
{
    g_item_package = new InstallItem();
    // The path is drive, backslash, folder, backslash, so an empty folder leaves two backslashes
    // in a row.
    EXPECT_EQ(CInstallQvLaser().GetDefaultInstallPath(), u"C:\\\\");
    g_item_package->install_folder = u"Demo";
    EXPECT_EQ(CInstallQvLaser().GetDefaultInstallPath(), u"C:\\Demo\\");
    shell.system = u"no colon";
    // The drive is the text before the colon. Without a colon that part is empty and the rest is
    // built as usual.
    EXPECT_EQ(CInstallQvLaser().GetDefaultInstallPath(), u":\\Demo\\");
}

}  // namespace
}  // namespace setup_test
