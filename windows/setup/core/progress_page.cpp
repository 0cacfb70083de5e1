// The progress page: its status tree of items, the bar, the progress codes;
// and the install worker that reports to it.

#include "windows/setup/core/package_manifest.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_system.h"

namespace setup
{

const ustring install_ok_text = u"OK";
const ustring install_failed_text = u"Installation failed!";

namespace
{
struct code_row {
    uint32_t code;
    progress_action action;
};

// The codes of each item's group: x02 installed, x03 failed.
const code_row code_table[] = {
    {3, {bar_move::to_upper, progress_entry::none, 0}},
    {5, {bar_move::none, progress_entry::none, 0}},
    {100, {bar_move::to_argument, progress_entry::none, 0}},
    {102, {bar_move::none, progress_entry::package, image_installed}},
    {103, {bar_move::none, progress_entry::package, image_failed}},
    {200, {bar_move::none, progress_entry::usb_driver, image_installed}},
    {202, {bar_move::to_upper, progress_entry::usb_driver, image_installed}},
    {203, {bar_move::none, progress_entry::usb_driver, image_failed}},
    {300, {bar_move::to_lower, progress_entry::none, 0}},
    {301, {bar_move::to_half, progress_entry::none, 0}},
    {302, {bar_move::to_upper, progress_entry::brintel, image_installed}},
    {303, {bar_move::none, progress_entry::brintel, image_failed}},
    {400, {bar_move::to_lower, progress_entry::none, 0}},
    {401, {bar_move::to_half, progress_entry::none, 0}},
    {402, {bar_move::to_upper, progress_entry::gorvim, image_installed}},
    {403, {bar_move::none, progress_entry::gorvim, image_failed}},
    {500, {bar_move::to_lower, progress_entry::none, 0}},
    {501, {bar_move::to_half, progress_entry::none, 0}},
    {502, {bar_move::to_upper, progress_entry::fessado, image_installed}},
    {503, {bar_move::none, progress_entry::fessado, image_failed}},
    {0xFFFF, {bar_move::to_argument, progress_entry::none, 0}},
};

// Null stands for an item that was never created, which counts the same as one not selected.
bool listed(const InstallItem* item)
{
    return item && item->selected;
}
}  // namespace

// An unknown code moves nothing and marks nothing, so a new code needs a row in code_table before
// the page reacts to it.
progress_action progress_code_action(uint32_t code)
{
    for (const code_row& row : code_table) {
        if (row.code == code)
            return row.action;
    }
    return {bar_move::none, progress_entry::none, 0};
}

void progress_page::init()
{
    m_view.set_range(0, 100);
    m_view.set_bar(m_nLower);
    m_nLower = 0;
    m_nUpper = 100;
}

void progress_page::on_show(bool shown)
{
    if (!shown)
        return;
    m_view.clear_edit();
    g_install_phase = 1;
    m_view.clear_entries();
    // The old handles went with the cleared tree. Zero makes on_progress skip the image change for
    // items that get no entry this time.
    m_hPackageEntry = m_hUsbDriverEntry = m_hBrintelEntry = m_hGorvimEntry = m_hFessadoEntry = 0;

    bool list_package = false;
    if (g_item_package && g_item_package->selected) {
        list_package = true;
    } else if (g_item_package) {
        // An unselected package is listed too if its program is absent from the destination and at
        // least one plug-in is selected.
        ustring program = g_item_package->destination + g_item_package->program_name + u".exe";
        bool exists = sys().files->attributes(program) != invalid_attributes;
        list_package =
            !exists && (listed(g_item_corel_plugin) || listed(g_item_cad_plugin) || listed(g_item_ai_plugin));
    }
    auto list = [&](InstallItem* item, const ustring& text, progress_view::entry& handle) {
        // on_progress later finds this handle through the code's progress_entry, and the window
        // stored in the item is where InstallWorker posts the package's result.
        handle = m_view.add_entry(text);
        item->progress_window = m_view.window();
    };
    if (list_package)
        list(g_item_package, g_item_package->program_name, m_hPackageEntry);
    if (listed(g_item_usb_driver))
        list(g_item_usb_driver, u"USB Driver", m_hUsbDriverEntry);
    const struct {
        InstallItem* item;
        const char16_t* text;
        progress_view::entry& handle;
    } plugins[] = {
        {g_item_corel_plugin, u"Brintel", m_hBrintelEntry},
        {g_item_cad_plugin, u"Gorvim", m_hGorvimEntry},
        {g_item_ai_plugin, u"Fessado", m_hFessadoEntry},
    };
    for (const auto& p : plugins) {
        // A plug-in also needs a destination: it is empty when no host folder was found or when
        // the Fessado version has no package folder.
        if (listed(p.item) && !p.item->destination.empty())
            list(p.item, p.text, p.handle);
    }
}

void progress_page::on_progress(uint32_t code, intptr_t argument)
{
    progress_action action = progress_code_action(code);
    switch (action.bar) {
    case bar_move::none: break;
    case bar_move::to_lower: m_view.set_bar(m_nLower); break;
    case bar_move::to_upper: m_view.set_bar(m_nUpper); break;
    // Half is measured from zero and ignores m_nLower: with m_nUpper at 100, codes 301, 401 and
    // 501 put the bar at 50.
    case bar_move::to_half: m_view.set_bar(m_nUpper / 2); break;
    // The argument is the bar position itself, on the 0 to 100 range set in init; it is not scaled
    // here.
    case bar_move::to_argument:
        m_view.set_bar(m_nLower);
        m_view.set_bar(static_cast<int>(argument));
        break;
    }
    progress_view::entry entry = 0;
    switch (action.entry) {
    case progress_entry::none: break;
    case progress_entry::package: entry = m_hPackageEntry; break;
    case progress_entry::usb_driver: entry = m_hUsbDriverEntry; break;
    case progress_entry::brintel: entry = m_hBrintelEntry; break;
    case progress_entry::gorvim: entry = m_hGorvimEntry; break;
    case progress_entry::fessado: entry = m_hFessadoEntry; break;
    }
    // Code 302, for example, moves the bar to 100 and gives the Brintel entry image_installed; if
    // Brintel was not listed its handle is 0 and only the bar moves.
    if (entry)
        m_view.set_entry_image(entry, action.image);
}

install_run make_install_run(const uintptr_t* progress_window)
{
    install_run run;
    run.progress_window = progress_window;
    if (g_item_package) {
        run.has_package = true;
        // Copying by value lets the worker run without reading a record that the pages may change
        // or delete meanwhile. Without a package has_package stays false, and the run ends as
        // failed.
        run.package = *g_item_package;
    }
    return run;
}

uint32_t InstallWorker(install_run& run)
{
    bool ok = run.has_package;  // a missing package record is a failure
    // A package that exists but is not selected skips the copy and still counts as success.
    if (run.has_package && run.package.selected) {
        InstallItem& item = run.package;
        item.copied_files = 0;
        // This must precede CopyFolder: otherwise a copy that stops midway could leave the former
        // manifest beside a mix of old and new files.
        remove_package_manifests(item.source, item.destination);
        ok = CInstallAssist().CopyFolder(&item) == 1;
        if (ok && !g_install_cancel) {
            ustring failed;
            uint32_t error = write_package_manifests(item.source, item.destination, failed);
            if (error != win_error::ok) {
                ShowLastErrorBox(failed, error);
                ok = false;
            }
        }
        sys().ui->post(item.progress_window, item.progress_message,
                       ok ? code_package_copied : code_package_failed, ok ? item.total_files : 0);
    }
    if (!g_install_cancel) {
        g_install_phase = ok ? 3 : 5;
        // The handle is read through the pointer only now, so a value stored there after
        // make_install_run is still picked up; the item's own progress_window was fixed when the
        // record was copied.
        sys().ui->post(run.progress_window ? *run.progress_window : 0, WM_INSTALL_PROGRESS,
                       ok ? code_run_succeeded : code_run_failed, 0);
        // a stopped run shows nothing more: the dialog is going away
        sys().ui->message_box(ok ? install_ok_text : install_failed_text, mb_ok);
    }
    // Set only after the message box has closed, since the dialog ends once this flag is seen and
    // would otherwise go away under the open box. A cancelled run sets it too. The exit code is 1
    // either way; the outcome travels in g_install_phase and the posted codes.
    g_install_done = true;
    return 1;
}

}  // namespace setup
