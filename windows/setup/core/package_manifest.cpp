/*
 * Writes lists of digest, size and path for a copied package, one for the top folder and one for
 * each folder directly below it. The file names come from the source tree, but the hashed bytes
 * are those at the destination, so the copy must be finished before write_package_manifests runs.
 * The first error stops the work and is returned with the path it concerns.
 * remove_package_manifests deletes the same set of manifests, again taking the folder names from
 * the source.
 */
#include "windows/setup/core/package_manifest.h"

#include <algorithm>

#include "windows/setup/core/install_item.h"
#include "windows/setup/core/setup_helpers.h"
#include "windows/setup/core/setup_system.h"
#include "windows/setup/core/sha256.h"

namespace setup
{

const ustring manifest_name = u"qv_manifest.txt";

namespace
{
const ustring manifest_temp_suffix = u".tmp";

std::string manifest_path_text(const ustring& relative)
{
    std::string path = to_utf8(relative);
    // Replacing after the conversion is sound because no byte of a multi-byte UTF-8 character
    // equals a backslash.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The package's copied files below a folder: paths relative to the top.
uint32_t collect_files(const ustring& top, const ustring& relative_folder, const ustring& own_relative,
                       std::vector<ustring>& out)
{
    std::vector<file_entry> entries;
    uint32_t error = sys().files->list(top + relative_folder + u"*", entries);
    if (error != win_error::ok)
        return error;
    for (const file_entry& e : entries) {
        if (e.name == u"." || e.name == u"..")
            continue;
        ustring relative = relative_folder + e.name;
        if (e.is_directory()) {
            // The trailing backslash lets the next level simply append names. Folders get no entry
            // of their own, so an empty one leaves no trace in the list.
            error = collect_files(top, relative + u'\\', own_relative, out);
            if (error != win_error::ok)
                return error;
        } else if (!is_installer_file(relative, own_relative)) {
            out.push_back(relative);
        }
    }
    return win_error::ok;
}

uint32_t write_manifest(const ustring& folder, const std::vector<manifest_line>& lines, ustring& failed_path)
{
    ustring final_path = folder + manifest_name;
    ustring temp_path = final_path + manifest_temp_suffix;
    // The text goes to a temporary file first and takes the final name only once it is completely
    // written, so a failed write does not leave half a manifest under that name.
    uint32_t error = sys().files->write_file(temp_path, manifest_text(lines));
    if (error == win_error::ok)
        error = sys().files->replace_file(temp_path, final_path);
    if (error != win_error::ok) {
        sys().files->delete_file(temp_path);
        failed_path = final_path;
    }
    return error;
}

// The manifests themselves: at the top and in the folders directly below it.
bool is_manifest_path(const std::string& path)
{
    const std::string name = "qv_manifest.txt";
    if (path.size() < name.size() || path.compare(path.size() - name.size(), name.size(), name) != 0)
        return false;
    std::string folder = path.substr(0, path.size() - name.size());
    // The part before the name must be empty or hold a single slash at its end. "qv_manifest.txt"
    // and "a/qv_manifest.txt" pass; "a/b/qv_manifest.txt" does not, because its first slash is at
    // 1 and not at 3, and it is listed like any other file.
    return folder.empty() || (folder.back() == '/' && folder.find('/') == folder.size() - 1);
}

std::vector<ustring> top_folders(const ustring& source)
{
    std::vector<ustring> folders;
    std::vector<file_entry> entries;
    if (sys().files->list(source + u"*", entries) != win_error::ok)
        return folders;
    for (const file_entry& e : entries) {
        if (e.is_directory() && e.name != u"." && e.name != u"..")
            folders.push_back(e.name);
    }
    return folders;
}
}  // namespace

std::string manifest_text(std::vector<manifest_line> files)
{
    // Sorting makes the text independent of the order in which the file system lists entries. The
    // parameter is a copy, so the caller's order is kept.
    std::sort(files.begin(), files.end(),
              [](const manifest_line& a, const manifest_line& b) { return a.path < b.path; });
    std::string text;
    for (const manifest_line& f : files)
        text += f.sha256 + ' ' + std::to_string(f.size) + ' ' + f.path + '\n';
    // The closing count, "end 2" for two files or "end 0" for none, lets a reader tell a complete
    // text from one cut short.
    text += "end " + std::to_string(files.size()) + '\n';
    return text;
}

uint32_t hash_file(const ustring& path, manifest_line& line)
{
    sha256 digest;
    uint64_t size = 0;
    uint32_t error = sys().files->read_file(path, [&](const char* data, size_t n) {
        digest.update(data, n);
        size += n;
        return true;
    });
    // On failure the line is left untouched, without a partial size or digest.
    if (error != win_error::ok)
        return error;
    line.size = size;
    line.sha256 = digest.finish_hex();
    return win_error::ok;
}

void remove_package_manifests(const ustring& source, const ustring& destination)
{
    ustring top = with_backslash(destination);
    // The results of the deletions are ignored, so a manifest that does not exist is no obstacle.
    for (const ustring& folder : top_folders(with_backslash(source)))
        sys().files->delete_file(top + folder + u'\\' + manifest_name);
    sys().files->delete_file(top + manifest_name);
}

uint32_t write_package_manifests(const ustring& source, const ustring& destination, ustring& failed_path)
{
    ustring from = with_backslash(source);
    ustring top = with_backslash(destination);
    ustring program = sys().shell->module_path();
    // With the source at "D:\pkg\" and the program at "D:\pkg\setup.exe" this is "setup.exe"; it
    // is empty when the program runs from outside the source.
    ustring own_relative = path_starts_with(program, from) ? program.substr(from.size()) : ustring();

    std::vector<ustring> files;
    uint32_t error = collect_files(from, ustring(), own_relative, files);
    if (error != win_error::ok) {
        failed_path = without_backslash(from);
        return error;
    }
    std::vector<manifest_line> lines;
    for (const ustring& relative : files) {
        manifest_line line;
        // A file present in the source but unreadable at the destination ends the run here, with
        // its destination path reported.
        error = hash_file(top + relative, line);
        if (error != win_error::ok) {
            failed_path = top + relative;
            return error;
        }
        line.path = manifest_path_text(relative);
        // Manifests that came with the source are left out, because the writes below replace them
        // and their digests would no longer fit.
        if (!is_manifest_path(line.path))
            lines.push_back(line);
    }
    for (const ustring& folder : top_folders(from)) {
        // The slash belongs to the prefix so that folder "app" does not take in "app2/x".
        std::string prefix = manifest_path_text(folder) + '/';
        std::vector<manifest_line> inner;
        for (const manifest_line& line : lines) {
            if (line.path.compare(0, prefix.size(), prefix) == 0) {
                manifest_line moved = line;
                // Paths become relative to the inner folder: "app/bin/a.dll" is listed as
                // "bin/a.dll" in the manifest of "app".
                moved.path = line.path.substr(prefix.size());
                inner.push_back(moved);
            }
        }
        error = write_manifest(top + folder + u'\\', inner, failed_path);
        if (error != win_error::ok)
            return error;
    }
    // The top manifest holds all the lines, those of the inner folders included, and is written
    // only after every inner one has succeeded.
    return write_manifest(top, lines, failed_path);
}

}  // namespace setup
