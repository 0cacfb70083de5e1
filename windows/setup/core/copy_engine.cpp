// The file-tree copy engine: counts a package tree and copies it to the
// destination drive, depth first, with a progress message after each entry.
//
// Each file is copied to a temporary name beside its destination and then
// renamed over it, so nothing at the destination is deleted before its new
// copy is complete, and a copy cut short leaves no half-written file under a
// real name. A destination that is the package folder or lies inside it is
// refused: a package run from its own drive would otherwise copy onto itself.
//
// Threads: CountFiles runs on the user-interface thread, CopyFolder on the
// install worker; g_install_cancel stops a running copy at its next entry.
#include <vector>

#include "windows/setup/core/install_item.h"
#include "windows/setup/core/setup_helpers.h"
#include "windows/setup/core/setup_system.h"

namespace setup
{

namespace
{
const ustring temp_suffix = u".qv_part";
constexpr unsigned entry_pause_ms = 10;
constexpr uintptr_t code_percentage = 0xFFFF;

struct copy_run {
    ustring top_source;    // with its backslash
    ustring own_relative;  // the running program, relative to top_source ("" when outside it)
};

bool is_dot_entry(const file_entry& e)
{
    return e.name == u"." || e.name == u"..";
}

void post_percentage(const InstallItem& item)
{
    if (item.total_files == 0)
        return;
    int64_t percent = int64_t(item.copied_files) * 100 / item.total_files;
    sys().ui->post(item.progress_window, item.progress_message, code_percentage,
                   static_cast<intptr_t>(percent));
}

// One file: copied under a temporary name, then renamed over the destination.
bool copy_one_file(const ustring& from, const ustring& to, bool fail_if_exists)
{
    setup_files& files = *sys().files;
    ustring temp = to + temp_suffix;
    files.delete_file(temp);  // what an interrupted run may have left
    uint32_t error = files.copy_file(from, temp, fail_if_exists);
    if (error == win_error::ok) {
        error = files.replace_file(temp, to);
        // a destination that refuses to be replaced is removed, now that its
        // new copy is complete, and the rename tried once more
        if (error != win_error::ok && files.attributes(to) != invalid_attributes) {
            uint32_t removed = files.delete_file(to);
            error = removed != win_error::ok ? removed : files.replace_file(temp, to);
        }
    }
    if (error == win_error::ok)
        return true;
    files.delete_file(temp);
    ShowLastErrorBox(to, error);
    return false;
}

bool make_destination_folder(const ustring& destination)
{
    ustring folder = without_backslash(destination);
    uint32_t attributes = sys().files->attributes(with_backslash(folder));
    if (attributes != invalid_attributes && (attributes & attr_directory))
        return true;
    uint32_t error = sys().files->create_folder(folder);
    if (error == win_error::ok)
        return true;
    ShowLastErrorBox(folder, error);
    return false;
}

int copy_level(InstallItem& item, const copy_run& run)
{
    if (!make_destination_folder(item.destination))
        return 0;
    item.source = with_backslash(item.source);
    item.destination = with_backslash(item.destination);
    std::vector<file_entry> entries;
    uint32_t error = sys().files->list(item.source + u"*", entries);
    if (error != win_error::ok) {
        ShowLastErrorBox(without_backslash(item.source), error);
        return 0;
    }
    for (const file_entry& e : entries) {
        if (g_install_cancel)
            return 0;
        if (is_dot_entry(e)) {
            sys().ui->sleep_ms(entry_pause_ms);
            continue;
        }
        ustring from = item.source + e.name;
        ustring to = item.destination + e.name;
        if (e.is_directory()) {
            InstallItem sub = item.sub_record();
            sub.source = from;
            sub.destination = to;
            if (!copy_level(sub, run))
                return 0;
            item.copied_files = sub.copied_files;
        } else if (is_installer_file(from.substr(run.top_source.size()), run.own_relative)) {
            item.copied_files++;
        } else {
            if (!copy_one_file(from, to, item.fail_if_exists != 0))
                return 0;
            item.copied_files++;
        }
        post_percentage(item);
        sys().ui->sleep_ms(entry_pause_ms);
    }
    return 1;
}
}  // namespace

bool is_installer_file(const ustring& relative_path, const ustring& own_relative_path)
{
    // its own path exactly: a package file whose name only contains the
    // installer's ("docs\NewSetup.exe.txt") is the package's
    return !own_relative_path.empty() && same_path(relative_path, own_relative_path);
}

CInstallAssist::~CInstallAssist() = default;

int CInstallAssist::CountFiles(const ustring& folder)
{
    if (folder.empty())
        return 0;
    ustring base = with_backslash(folder);
    std::vector<file_entry> entries;
    if (sys().files->list(base + u"*", entries) != win_error::ok)
        return 0;
    int count = 0;
    for (const file_entry& e : entries) {
        if (is_dot_entry(e))
            continue;
        count += e.is_directory() ? CountFiles(base + e.name) : 1;
    }
    return count;
}

int CInstallAssist::CopyFolder(InstallItem* item)
{
    if (!item || item->source.empty() || item->destination.empty()) {
        sys().ui->message_box(u"Copy File Fail!", mb_ok);
        return 0;
    }
    if (path_inside(item->destination, item->source)) {
        sys().ui->message_box(u"The package cannot be copied into its own folder: " + item->destination,
                              mb_ok);
        return 0;
    }
    copy_run run;
    run.top_source = with_backslash(item->source);
    ustring program = sys().shell->module_path();
    if (path_starts_with(program, run.top_source))
        run.own_relative = program.substr(run.top_source.size());
    return copy_level(*item, run);
}

void ShowLastErrorBox(const ustring& text, uint32_t error)
{
    ustring message = text + sys().files->error_text(error);
    if (!message.empty())
        sys().ui->message_box(message, mb_ok);
}

}  // namespace setup
