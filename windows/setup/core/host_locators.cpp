// The registry search of the host locators: the 64-bit view first, then the
// program's own view; in each, the subkeys in the registry's order, and the
// first value accepted ends the search.
#include "windows/setup/core/host_locators.h"

#include <functional>

#include "windows/setup/core/install_item.h"
#include "windows/setup/core/setup_system.h"

namespace setup
{

namespace
{
constexpr size_t name_room = 520;   // units of a subkey name
constexpr size_t value_room = 520;  // bytes of a value: 259 units and the terminator
constexpr size_t value_units_max = value_room / 2 - 1;

using key = setup_registry::key;
// Looks into one subkey (already open); true with the folder when accepted.
using subkey_probe = std::function<bool(key subkey, ustring& found)>;
// Passes over a subkey by its name before it is opened.
using name_filter = std::function<bool(const ustring& name)>;

// A value as a text: the units up to the first zero unit. A value that holds
// no terminator is ended at its last whole unit; one of 260 units or more
// counts as absent.
bool read_text_value(key k, const ustring& name, ustring& text)
{
    std::string bytes;
    if (!sys().registry->value(k, name, value_room, bytes))
        return false;
    ustring units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t unit = static_cast<char16_t>(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        if (unit == 0)
            break;
        units += unit;
    }
    if (units.size() > value_units_max)
        return false;
    text = units;
    return true;
}

// Steps 2 to 4 of the search on one open key.
bool walk_subkeys(key parent, const name_filter& skip, const subkey_probe& probe, ustring& found)
{
    setup_registry& registry = *sys().registry;
    uint32_t count = 0;
    if (!registry.subkey_count(parent, count))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        ustring name;
        if (!registry.subkey_name(parent, i, name_room, name))
            continue;
        if (skip && skip(name))
            continue;
        key subkey = registry.open_subkey(parent, name);
        if (!subkey)
            continue;
        bool hit = probe(subkey, found);
        registry.close(subkey);
        if (hit)
            return true;
    }
    return false;
}

ustring search_both_views(const ustring& path, const name_filter& skip, const subkey_probe& probe)
{
    for (setup_registry::view view : {setup_registry::view_64, setup_registry::view_default}) {
        key top = sys().registry->open(view, path);
        if (!top)
            continue;
        ustring found;
        bool hit = walk_subkeys(top, skip, probe, found);
        sys().registry->close(top);
        if (hit)
            return found;
    }
    return ustring();
}
}  // namespace

CInstallCorel::~CInstallCorel() = default;
CInstallCad::~CInstallCad() = default;
CInstallQvLaser::~CInstallQvLaser() = default;

ustring CInstallCorel::GetCorelDestination()
{
    return search_both_views(u"SOFTWARE\\Corel\\Setup\\", nullptr,
                             [](key k, ustring& found) { return read_text_value(k, u"Destination", found); });
}

ustring CInstallCad::GetUninstallLocation()
{
    auto skip = [](const ustring& name) {
        return name.compare(0, 8, u"Autodesk") == 0 && !contains(name, u"AutoCAD");
    };
    auto probe = [](key k, ustring& found) {
        ustring location;
        if (!read_text_value(k, u"InstallLocation", location) || !contains(location, u"\\AutoCAD"))
            return false;
        found = location;
        return true;
    };
    return search_both_views(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", skip, probe);
}

ustring CInstallCad::GetAcadLocation()
{
    auto product = [](key k, ustring& found) { return read_text_value(k, u"AcadLocation", found); };
    auto release = [&](key k, ustring& found) { return walk_subkeys(k, nullptr, product, found); };
    return search_both_views(u"SOFTWARE\\Autodesk\\AutoCAD", nullptr, release);
}

ustring CInstallQvLaser::GetDefaultInstallPath()
{
    ustring system = sys().shell->system_folder();
    size_t colon = system.find(u':');
    ustring letter = colon == ustring::npos ? ustring() : system.substr(0, colon);
    ustring folder = g_item_package ? g_item_package->install_folder : ustring();
    return letter + u":\\" + folder + u"\\";
}

}  // namespace setup
