/*
 * Works on paths and text for the installer: it finds files beside the running program, converts
 * between UTF-16 text and code page bytes, and cuts or extends Windows paths. The functions keep
 * no state of their own and reach the system only through sys(). folder_of keeps the trailing
 * backslash, which lets GetModuleRelativePath join names by plain concatenation. Failed file
 * lookups come back as an empty string or false, not as an error code.
 */
#include "windows/setup/core/setup_helpers.h"

#include <vector>

#include "windows/setup/core/setup_system.h"

namespace setup
{

namespace
{
// Paths from this length on take the extended form: below it every call,
// folder creation included, takes the plain form.
constexpr size_t extended_from = 248;
constexpr size_t hex_units_max = 999;
}  // namespace

ustring folder_of(const ustring& path)
{
    size_t slash = path.rfind(u'\\');
    return slash == ustring::npos ? ustring() : path.substr(0, slash + 1);
}

ustring GetModuleRelativePath(const ustring& relative)
{
    ustring program = sys().shell->module_path();
    if (program.empty())
        return ustring();
    return folder_of(program) + relative;
}

bool FolderHasEntry(const ustring& folder, const ustring& name)
{
    std::vector<file_entry> entries;
    // The pattern is joined on directly, so `folder` must already end in a backslash. Names are
    // compared exactly, case included.
    if (sys().files->list(folder + u"*.*", entries) != win_error::ok)
        return false;
    for (const file_entry& e : entries) {
        if (e.name == name)
            return true;
    }
    return false;
}

bool is_program_file_name(const ustring& name)
{
    size_t dot = name.rfind(u'.');
    size_t stem = dot == ustring::npos ? name.size() : dot;
    // The first ".exe" must sit at the last dot: "Setup.exe" passes, while "Setup.Exe" and
    // "a.exe.bak" do not.
    return name.find(u".exe") == stem || name.find(u".EXE") == stem;
}

ustring FindProgramFile(const ustring& folder, int index)
{
    if (folder.empty())
        return ustring();
    ustring base = with_backslash(folder);
    std::vector<file_entry> entries;
    if (sys().files->list(base + u"*", entries) != win_error::ok)
        return ustring();
    int number = 0;
    for (const file_entry& e : entries) {
        if (e.name == u"." || e.name == u".." || e.is_directory() || !is_program_file_name(e.name))
            continue;
        if (number == index)
            return base + e.name;
        number++;
    }
    return ustring();
}

bool DecodeAnsiBytes(ustring& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    // Each unit stands for one byte and its high half is dropped: 0x00E9 becomes the byte 0xE9,
    // which the code page then decodes.
    for (char16_t c : text)
        bytes += static_cast<char>(c & 0xFF);
    text = sys().codepage->to_wide(bytes, false);
    return true;
}

ustring HexToText(const ustring& hex)
{
    ustring out;
    for (size_t at = 0; at < hex.size() && out.size() < hex_units_max; at += 4) {
        // Four digits make one unit, highest first: "00410042" gives "AB". A shorter last group
        // counts as the low digits, so "41" gives "A". Subtracting 55 turns 'A' to 'F' into 10 to
        // 15.
        uint16_t unit = 0;
        for (size_t k = at; k < at + 4 && k < hex.size(); k++) {
            char16_t c = hex[k];
            uint16_t digit;
            if (c >= u'0' && c <= u'9')
                digit = static_cast<uint16_t>(c - u'0');
            else if (c >= u'a' && c <= u'f')
                digit = static_cast<uint16_t>(c - u'a' + 10);
            else
                digit = static_cast<uint16_t>(c - 55);
            unit = static_cast<uint16_t>(unit * 16 + digit);
        }
        if (unit == 0)
            break;
        out += static_cast<char16_t>(unit);
    }
    return out;
}

ustring DoubleBackslashes(const ustring& text)
{
    ustring out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out += c;
        if (c == u'\\')
            out += c;
    }
    return out;
}

// Appends up to the first null byte and keeps what file_bytes already holds; export_file_bytes
// builds its two lines this way.
bool WriteAnsiText(const ustring& text, std::string& file_bytes)
{
    std::string bytes = sys().codepage->to_ansi(text);
    file_bytes.append(bytes.c_str(), bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    return true;
}

unsigned message_box_style(unsigned type)
{
    unsigned buttons = type & mb_typemask;
    if ((type & mb_iconmask) == 0 && (buttons == mb_ok || buttons == mb_okcancel))
        type |= mb_iconexclamation;
    return type;
}

ustring application_name(const ustring& module_path)
{
    ustring name =
        module_path.substr(module_path.rfind(u'\\') == ustring::npos ? 0 : module_path.rfind(u'\\') + 1);
    size_t dot = name.rfind(u'.');
    return dot == ustring::npos ? name : name.substr(0, dot);
}

ustring path_root(const ustring& path)
{
    bool unc = path.size() > 2 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'?';
    if (!unc)
        return path.size() < 3 ? path : path.substr(0, 3);
    // Server and share both belong to the root: "\\srv\share\dir" gives "\\srv\share\", and
    // "\\srv\share" gains the closing backslash.
    size_t server_end = path.find(u'\\', 2);
    if (server_end == ustring::npos)
        return path + u'\\';
    size_t share_end = path.find(u'\\', server_end + 1);
    if (share_end == ustring::npos)
        return path + u'\\';
    return path.substr(0, share_end + 1);
}

ustring extended_path(const ustring& path)
{
    if (path.size() < extended_from || path.compare(0, 4, u"\\\\?\\") == 0)
        return path;
    if (path.size() > 2 && path[1] == u':' && path[2] == u'\\')
        return u"\\\\?\\" + path;
    // The prefix replaces the two leading backslashes, so a long "\\srv\share\dir" becomes
    // "\\?\UNC\srv\share\dir".
    if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\')
        return u"\\\\?\\UNC\\" + path.substr(2);
    return path;
}

bool path_inside(const ustring& inner, const ustring& outer)
{
    // Closing both paths with a backslash keeps "C:\app2" from counting as inside "C:\app", while
    // a folder does count as inside itself.
    return !outer.empty() && path_starts_with(with_backslash(inner), with_backslash(outer));
}

}  // namespace setup
