/*
 * Finds an Illustrator plug-in folder by way of a shortcut. The special folders are walked in
 * table order, the first entry named like an Illustrator shortcut is read as raw bytes, and the
 * target path taken from those bytes is cut back to the installation and extended with the folder
 * name that fits its version. An empty text passed from step to step means nothing was found, and
 * the version code is left in m_nVersion by the last step.
 */
#include "windows/setup/core/fessado_locator.h"

#include <vector>

#include "windows/setup/core/setup_helpers.h"
#include "windows/setup/core/setup_system.h"

namespace setup
{

namespace
{
// Shortcut file fields (little-endian; offsets from the start of the file).
constexpr size_t link_flags_at = 20;
constexpr size_t id_list_size_at = 76;
constexpr size_t header_size = 76;
constexpr uint32_t has_id_list = 0x1;
constexpr uint32_t has_link_info = 0x2;
// LinkInfo fields, from the start of the LinkInfo.
constexpr size_t info_flags_at = 8;
constexpr size_t local_base_path_offset_at = 16;
constexpr size_t info_fields_end = 20;
constexpr uint32_t has_local_base_path = 0x1;

uint32_t read_u32(const std::string& b, size_t at)
{
    // Each byte passes through uint8_t because char may be signed: a byte of 0x80 would otherwise
    // widen to 0xFFFFFF80 and spoil the upper bits. The caller must have checked that at + 3 is
    // inside the text.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t read_u16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

struct version_mark {
    const char16_t* mark;
    int32_t code;
    bool required_rule;  // else the Plug-ins rule
};

const version_mark version_marks[] = {
    {u"CS2", 1, true},  {u"CS3", 2, true},  {u"CS4", 3, false},
    {u"CS5", 4, false}, {u"CS6", 5, false}, {u"CC", 6, false},
};

const int special_folders[] = {
    csidl_common_programs, csidl_common_startmenu, csidl_common_desktopdirectory,
    csidl_startmenu,       csidl_programs,         csidl_desktop,
};
}  // namespace

std::string shell_link_local_base_path(const std::string& bytes)
{
    size_t n = bytes.size();
    if (n < header_size)
        return std::string();
    uint32_t flags = read_u32(bytes, link_flags_at);
    size_t info = header_size;
    if (flags & has_id_list) {
        if (n < id_list_size_at + 2)
            return std::string();
        // The LinkInfo follows the ID list and its two-byte size field. With a list of 200 bytes
        // it starts at 76 + 2 + 200 = 278; without a list it starts at 76.
        info = id_list_size_at + 2 + read_u16(bytes, id_list_size_at);
    }
    if (!(flags & has_link_info) || info + info_fields_end > n)
        return std::string();
    uint32_t info_size = read_u32(bytes, info);
    // The check above ensures info is below n, so n - info cannot wrap, while adding a huge
    // info_size to info could.
    if (info_size < info_fields_end || info_size > n - info)
        return std::string();
    if (!(read_u32(bytes, info + info_flags_at) & has_local_base_path))
        return std::string();
    uint32_t offset = read_u32(bytes, info + local_base_path_offset_at);
    // An offset below info_size also puts start below n, so find and substr begin inside the
    // bytes.
    if (offset >= info_size)
        return std::string();
    size_t start = info + offset;
    size_t end = bytes.find('\0', start);
    return bytes.substr(start, (end == std::string::npos ? n : end) - start);
}

CQVInstallFessado::~CQVInstallFessado() = default;

ustring CQVInstallFessado::GetPluginFolder()
{
    ustring target;
    for (int csidl : special_folders) {
        ustring folder;
        if (!sys().shell->special_folder(csidl, folder))
            break;
        FindIllustratorShortcut(folder + u"\\*.*", target);
        if (!target.empty())
            break;
    }
    return target.empty() ? ustring() : GetPluginFolderFromPath(target);
}

void CQVInstallFessado::FindIllustratorShortcut(const ustring& pattern, ustring& result)
{
    result.clear();
    std::vector<file_entry> entries;
    if (sys().files->list(pattern, entries) != win_error::ok)
        return;
    ustring folder = folder_of(pattern);
    for (const file_entry& e : entries) {
        if (e.name == u"." || e.name == u"..")
            continue;
        ustring full = folder + e.name;
        if (e.is_directory()) {
            // The test is on the full path, so everything below a folder with "Adobe" in its path
            // is walked, whatever the deeper folders are called.
            if (!contains(full, u"Adobe"))
                continue;
            FindIllustratorShortcut(full + u"\\*.*", result);
            if (!result.empty())
                return;
        } else if (contains(e.name, u"Adobe Illustrator")) {
            // The first matching file ends the walk of this folder even if no target can be read
            // from it. The result is then empty, and the calling level goes on with its next
            // entry.
            ReadShortcutTarget(full, result);
            return;
        }
    }
    result.clear();
}

void CQVInstallFessado::ReadShortcutTarget(const ustring& file, ustring& target)
{
    target.clear();
    std::string bytes;
    uint32_t error = sys().files->read_file(file, [&](const char* data, size_t size) {
        bytes.append(data, size);
        return true;
    });
    if (error != win_error::ok)
        return;
    std::string path = shell_link_local_base_path(bytes);
    if (!path.empty())
        target = sys().codepage->to_wide(path, true);
}

ustring CQVInstallFessado::GetPluginFolderFromPath(ustring path)
{
    if (path.empty())
        return ustring();
    path = with_backslash(path);
    const version_mark* found = nullptr;
    for (const version_mark& v : version_marks) {
        if (contains(path, v.mark)) {
            found = &v;
            break;
        }
    }
    // Without a mark the path comes back as it is, ending in a backslash, and m_nVersion keeps its
    // earlier value.
    if (!found)
        return path;
    m_nVersion = found->code;
    if (found->required_rule) {
        size_t contents = path.find(u"Contents");
        // For example, "C:\AI CS3\Support Files\Contents\Windows\" becomes "C:\AI CS3\Support
        // Files\Required\".
        return contents == ustring::npos ? path : path.substr(0, contents) + u"Required\\";
    }
    size_t support = path.find(u"Support Files");
    ustring illustrator = support == ustring::npos ? path : path.substr(0, support);
    const ustring localized = u"增效工具";
    // The localized folder name is used only when the installation has such an entry; otherwise
    // "C:\AI CS6\Support Files\" gives "C:\AI CS6\Plug-ins\".
    return illustrator + (FolderHasEntry(illustrator, localized) ? localized : ustring(u"Plug-ins")) + u"\\";
}

}  // namespace setup
