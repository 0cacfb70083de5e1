// The destination and product page: the package and USB driver items, the
// destination drive (the first removable drive, or the drive of a folder
// the user picks), and the plug-in rows with their export files.
#include "windows/setup/core/fessado_locator.h"
#include "windows/setup/core/host_locators.h"
#include "windows/setup/core/language_texts.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_helpers.h"
#include "windows/setup/core/setup_ids.h"
#include "windows/setup/core/setup_system.h"

namespace setup
{

const ustring no_drive_text = u"Please insert a USB drive to continue!";

namespace
{
enum class plugin_kind { brintel, gorvim, fessado };

// Ties one plug-in to its controls, its files and its item. The item is a pointer to the global
// pointer, so the table can stay constant while the record itself is created later, by
// plugin_checked, and is null until then.
struct plugin_row {
    plugin_kind kind;
    int check, edit, button;
    InstallItem** item;
    const char16_t* source;  // relative to the installer's folder ("" for Fessado: by version)
    const char16_t* suffix;  // appended to a found destination
    const char16_t* export_file;
};

// on_clicked passes the position in this table to plugin_checked and plugin_browse, and
// WriteExportFiles walks the positions 2, 1 and 0, so adding or removing a row means changing
// plugin_row_count and that list too.
const plugin_row plugin_rows[] = {
    {plugin_kind::brintel, IDC_BRINTEL_CHECK, IDC_BRINTEL_EDIT, IDC_BRINTEL_BROWSE, &g_item_corel_plugin,
     u"Brintel\\", u"Draw\\GMS\\", u"Brintel\\Export.txt"},
    {plugin_kind::gorvim, IDC_GORVIM_CHECK, IDC_GORVIM_EDIT, IDC_GORVIM_BROWSE, &g_item_cad_plugin, u"Gorvim",
     u"Support\\", u"Gorvim\\Export.txt"},
    {plugin_kind::fessado, IDC_FESSADO_CHECK, IDC_FESSADO_EDIT, IDC_FESSADO_BROWSE, &g_item_ai_plugin, u"",
     u"", u"Fessado\\Export.txt"},
};
constexpr int plugin_row_count = 3;

// Non-overlapping pairs of backslashes, from the left, made single.
ustring single_backslashes(const ustring& text)
{
    ustring out;
    // A pair is consumed whole and adds one backslash, so a run is halved and rounded up rather
    // than collapsed: two become one, three become two and four become two.
    for (size_t i = 0; i < text.size(); i++) {
        out += text[i];
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'\\')
            i++;
    }
    return out;
}

// The package sub-folder of an Illustrator version; false for none.
bool fessado_source(int32_t version, const ustring& destination, ustring& source)
{
    switch (version) {
    case 1: source = u"Fessado\\AI CS2\\"; return true;
    case 2: source = u"Fessado\\AI CS3\\"; return true;
    case 3: source = u"Fessado\\AI CS4\\"; return true;
    case 4: source = u"Fessado\\AI CS5\\"; return true;
    // Versions 5 and 6 come in two builds, told apart by digits anywhere in the destination, with
    // opposite defaults. For version 5 "C:\Program Files (x86)\Host" gives WIN32 and a path
    // without "86" gives WIN64; for version 6 a path without "64" gives WIN32.
    case 5:
        source = contains(destination, u"86") ? u"Fessado\\AI CS6\\WIN32" : u"Fessado\\AI CS6\\WIN64";
        return true;
    case 6:
        source = contains(destination, u"64") ? u"Fessado\\AI CC\\WIN64" : u"Fessado\\AI CC\\WIN32";
        return true;
    default: return false;
    }
}

// Call this after the destination is set, because the destination decides between the WIN32 and
// WIN64 folders. An unknown version clears it, and progress_page::on_show then leaves the plug-in
// off its list even when it is selected.
void set_fessado_source(InstallItem& item, int32_t version)
{
    ustring relative;
    if (fessado_source(version, item.destination, relative))
        item.source = GetModuleRelativePath(relative);
    else
        item.destination.clear();
}

// A found host folder made the plug-in's destination: one backslash, pairs
// made single, the row's suffix.
void add_suffix(InstallItem& item, const plugin_row& row)
{
    // An empty destination must stay empty, as the suffix alone would read as a relative path.
    if (item.destination.empty())
        return;
    // The backslash is added in every case, and single_backslashes removes it again where the
    // folder already had one: "C:\Host" and "C:\Host\" both give "C:\Host\Support\" for the Gorvim
    // row.
    item.destination = single_backslashes(item.destination + u'\\') + row.suffix;
}

void show_plugin_destination(dialog_controls& c, const plugin_row& row, const InstallItem& item)
{
    c.set_text(row.edit, item.destination);
    c.set_tooltip(row.edit, item.destination);
}
}  // namespace

void GetRemovableDrives(std::vector<ustring>& drives)
{
    drives.clear();
    ustring list;
    if (!sys().shell->drive_strings(list))
        return;
    size_t at = 0;
    // The list is a run of null-terminated roots closed by an empty one. With "C:\", null, "E:\",
    // null, null the first root spans 0 to 2, `at` moves to 4 and then to 8, where the closing
    // null ends the loop.
    while (at < list.size() && list[at] != 0) {
        size_t end = list.find(char16_t(0), at);
        if (end == ustring::npos)
            end = list.size();
        ustring root = list.substr(at, end - at);
        if (sys().shell->drive_type(root) == drive_removable)
            drives.push_back(root);
        at = end + 1;
    }
}

void product_page::init()
{
    ApplyTexts();
    delete g_item_package;
    g_item_package = new InstallItem();
    g_item_package->source = GetModuleRelativePath(ustring());
    std::vector<ustring> drives;
    GetRemovableDrives(drives);
    if (drives.empty()) {
        g_item_package->destination.clear();
        sys().ui->message_box(no_drive_text, mb_ok);
    } else {
        g_destination_ready = true;
        g_item_package->destination = drives.front();
    }
    // The count goes into the record that make_install_run copies; InstallWorker sends it as the
    // argument of code_package_copied.
    g_item_package->total_files = CInstallAssist().CountFiles(g_item_package->source);
    m_controls.set_text(IDC_DESTINATION_EDIT, g_item_package->destination);

    m_controls.set_check(IDC_PACKAGE_CHECK, true);
    m_controls.enable(IDC_DESTINATION_BROWSE, true);
    for (const plugin_row& row : plugin_rows) {
        m_controls.set_check(row.check, false);
        m_controls.enable(row.button, false);
    }
    m_controls.set_check(IDC_USB_DRIVER_CHECK, true);

    delete g_item_usb_driver;
    g_item_usb_driver = new InstallItem();
    g_item_usb_driver->selected = true;
    // The index counts from zero, so 1 takes the second program file in the listing's order, and
    // the source is empty if the folder holds fewer than two.
    g_item_usb_driver->source = FindProgramFile(GetModuleRelativePath(u"Driver\\"), 1);

    m_system_library = g_system_library != 0;
    m_controls.set_check(IDC_SYSTEM_LIBRARY_CHECK, m_system_library);
}

void product_page::ApplyTexts()
{
    if (m_pTexts == no_text)
        return;
    auto line = [&](int n) -> const ustring* {
        int at = m_pTexts + n - 1;
        return at < language_text_count ? &LanguageText[at] : nullptr;
    };
    if (const ustring* browse = line(5)) {
        for (int id : {IDC_DESTINATION_BROWSE, IDC_BRINTEL_BROWSE, IDC_GORVIM_BROWSE, IDC_FESSADO_BROWSE})
            m_controls.set_text(id, *browse);
    }
    if (const ustring* usb = line(14))
        m_controls.set_text(IDC_USB_DRIVER_CHECK, *usb);
    if (const ustring* library = line(16))
        m_controls.set_text(IDC_SYSTEM_LIBRARY_CHECK, *library);
}

void product_page::on_show(bool shown)
{
    // Coming back to this page starts the phases over; progress_page::on_show sets 1, and a worker
    // that was not cancelled ends with 3 or 5.
    if (shown)
        g_install_phase = 0;
}

void product_page::on_clicked(int id)
{
    switch (id) {
    case IDC_DESTINATION_BROWSE: choose_destination(); return;
    case IDC_PACKAGE_CHECK: package_clicked(); return;
    case IDC_USB_DRIVER_CHECK: usb_driver_clicked(); return;
    case IDC_SYSTEM_LIBRARY_CHECK:
        m_system_library = m_controls.is_checked(IDC_SYSTEM_LIBRARY_CHECK);
        g_system_library = m_system_library ? 1 : 0;
        return;
    default: break;
    }
    for (int row = 0; row < plugin_row_count; row++) {
        if (id == plugin_rows[row].check)
            plugin_checked(row);
        else if (id == plugin_rows[row].button)
            plugin_browse(row);
    }
}

void product_page::choose_destination()
{
    ustring folder;
    if (!sys().shell->browse_folder(m_controls.window(), folder) || folder.empty())
        return;
    // Only the root is kept as the destination: picking "E:\tools\new" gives "E:\".
    ustring root = path_root(folder);
    // the package belongs on a removable drive; anything else is confirmed
    if (sys().shell->drive_type(root) != drive_removable &&
        sys().ui->message_box(root + u" is not a removable drive. Copy the package there all the same?",
                              mb_yesno | mb_iconquestion) != id_yes)
        return;
    if (!g_item_package)
        g_item_package = new InstallItem();
    g_item_package->destination = root;
    m_controls.set_text(IDC_DESTINATION_EDIT, g_item_package->destination);
    WriteExportFiles();
    g_destination_ready = true;
}

void product_page::package_clicked()
{
    if (g_item_package) {
        // Clearing the box empties only the edit control; the record keeps its destination, so
        // ticking the box again brings the same path back.
        g_item_package->selected = m_controls.is_checked(IDC_PACKAGE_CHECK);
        m_controls.set_text(IDC_DESTINATION_EDIT,
                            g_item_package->selected ? g_item_package->destination : ustring());
    } else {
        g_item_package = new InstallItem();
        g_item_package->destination = CInstallQvLaser().GetDefaultInstallPath();
        m_controls.set_text(IDC_DESTINATION_EDIT, g_item_package->destination);
    }
    m_controls.enable(IDC_DESTINATION_BROWSE, g_item_package->selected);
}

void product_page::usb_driver_clicked()
{
    if (!g_item_usb_driver)
        g_item_usb_driver = new InstallItem();
    g_item_usb_driver->selected = m_controls.is_checked(IDC_USB_DRIVER_CHECK);
    g_item_usb_driver->source = FindProgramFile(GetModuleRelativePath(u"Driver\\"), 1);
}

void product_page::plugin_checked(int index)
{
    const plugin_row& row = plugin_rows[index];
    // The host is searched for only on the first click, when the item does not exist yet. Clearing
    // the box keeps the item, so a folder chosen later through plugin_browse survives and is shown
    // again.
    if (!*row.item) {
        InstallItem* item = new InstallItem();
        *row.item = item;
        switch (row.kind) {
        case plugin_kind::brintel:
            item->source = GetModuleRelativePath(row.source);
            item->destination = CInstallCorel().GetCorelDestination();
            // Taken before add_suffix: the export file is built from the host's own folder, while
            // the destination goes on to name the sub-folder below it.
            item->work_path = item->destination;
            add_suffix(*item, row);
            break;
        case plugin_kind::gorvim: {
            item->source = GetModuleRelativePath(row.source);
            CInstallCad cad;
            item->destination = cad.GetUninstallLocation();
            if (item->destination.empty())
                item->destination = cad.GetAcadLocation();
            item->work_path = item->destination;
            add_suffix(*item, row);
            break;
        }
        case plugin_kind::fessado: {
            CQVInstallFessado locator;
            item->destination = locator.GetPluginFolder();
            item->work_path = item->destination;
            if (!item->destination.empty())
                set_fessado_source(*item, locator.m_nVersion);
            break;
        }
        }
    }
    InstallItem& item = **row.item;
    item.selected = m_controls.is_checked(row.check);
    if (item.selected) {
        show_plugin_destination(m_controls, row, item);
        m_controls.enable(row.button, true);
        WriteExportFiles();
    } else {
        m_controls.set_text(row.edit, ustring());
        m_controls.set_tooltip(row.edit, ustring());
        m_controls.enable(row.button, false);
    }
}

void product_page::plugin_browse(int index)
{
    const plugin_row& row = plugin_rows[index];
    ustring folder;
    if (!*row.item || !sys().shell->browse_folder(m_controls.window(), folder))
        return;
    InstallItem& item = **row.item;
    item.destination = folder;
    if (row.kind == plugin_kind::fessado) {
        // work_path follows the folder the user picked, whereas the destination becomes the
        // plug-in folder that the locator derives from it.
        item.work_path = folder + u'\\';
        if (!folder.empty()) {
            CQVInstallFessado locator;
            item.destination = locator.GetPluginFolderFromPath(folder);
            set_fessado_source(item, locator.m_nVersion);
        }
    } else if (!folder.empty()) {
        item.destination += u'\\';
        item.work_path = item.destination;
        item.destination = single_backslashes(item.destination) + row.suffix;
    }
    show_plugin_destination(m_controls, row, item);
    WriteExportFiles();
}

std::string export_file_bytes(InstallItem& plugin)
{
    // This changes the caller's item as well; the backslash must be there before the sub-folder is
    // joined on. With work_path "C:\Host" and subfolder "Qv" the first line is
    // "C:\\Host\\Qv\\workPath.txt"; the second is the program name with ".exe" and has no line
    // end.
    plugin.work_path = with_backslash(plugin.work_path);
    ustring subfolder = g_item_package ? g_item_package->subfolder : ustring();
    ustring program = g_item_package ? g_item_package->program_name : ustring();
    std::string bytes;
    WriteAnsiText(DoubleBackslashes(plugin.work_path + subfolder + u"\\") + u"workPath.txt\r\n", bytes);
    WriteAnsiText(DoubleBackslashes(program) + u".exe", bytes);
    return bytes;
}

void WriteExportFiles()
{
    for (int index : {2, 1, 0}) {
        const plugin_row& row = plugin_rows[index];
        // Existence counts here, not selection: an item whose box was cleared still has its file
        // rewritten.
        if (!*row.item)
            continue;
        // a file that cannot be written is passed over; the other rows still are
        sys().files->write_file(GetModuleRelativePath(row.export_file), export_file_bytes(**row.item));
    }
}

}  // namespace setup
