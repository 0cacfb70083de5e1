// What the installer needs of Windows, behind small interfaces: the file
// system, the registry, the shell (program path, special folders, folder
// browser, drives, locale), code pages and the user interface. The Win32
// layer implements them with the system's calls; the tests with fakes. The
// core reaches them through one seam, setup::sys().
//
// Threads: the file system, code pages and the user interface are called
// from the user-interface thread and from the install worker; the registry
// and the shell from the user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "windows/setup/core/setup_text.h"

namespace setup
{

// Windows error codes the core tells apart.
namespace win_error
{
constexpr uint32_t ok = 0;
constexpr uint32_t file_not_found = 2;
constexpr uint32_t path_not_found = 3;
constexpr uint32_t access_denied = 5;
constexpr uint32_t no_more_files = 18;
constexpr uint32_t sharing_violation = 32;
constexpr uint32_t file_exists = 80;
constexpr uint32_t already_exists = 183;
constexpr uint32_t filename_too_long = 206;
constexpr uint32_t more_data = 234;
constexpr uint32_t cancelled = 1223;
}  // namespace win_error

// File attribute bits (as FILE_ATTRIBUTE_*).
constexpr uint32_t attr_readonly = 0x01;
constexpr uint32_t attr_hidden = 0x02;
constexpr uint32_t attr_directory = 0x10;
constexpr uint32_t invalid_attributes = 0xFFFFFFFF;

struct file_entry {
    ustring name;
    uint32_t attributes = 0;
    bool is_directory() const { return (attributes & attr_directory) != 0; }
};

class setup_files
{
public:
    virtual ~setup_files() = default;
    // Every entry that matches the pattern (a folder followed by "*" or
    // "*.*"), in the order the file system returns them, "." and ".."
    // included. 0, or the error that kept the listing from starting; a folder
    // that exists but holds nothing lists nothing and gives 0.
    virtual uint32_t list(const ustring& pattern, std::vector<file_entry>& entries) = 0;
    // invalid_attributes when the path does not exist
    virtual uint32_t attributes(const ustring& path) = 0;
    // Each returns 0 or the error.
    virtual uint32_t create_folder(const ustring& path) = 0;
    virtual uint32_t copy_file(const ustring& from, const ustring& to, bool fail_if_exists) = 0;
    // Renames a file, replacing a file of the new name, and waits until the
    // rename is on the medium.
    virtual uint32_t replace_file(const ustring& from, const ustring& to) = 0;
    virtual uint32_t delete_file(const ustring& path) = 0;
    // Opens an existing file read-only, sharing it with readers and writers,
    // and hands its bytes to sink in pieces; a sink that returns false stops.
    virtual uint32_t read_file(const ustring& path, const std::function<bool(const char*, size_t)>& sink) = 0;
    // Creates the file or empties an existing one, writes the bytes and
    // flushes them to the medium.
    virtual uint32_t write_file(const ustring& path, const std::string& bytes) = 0;
    // The system's description of an error ("" when it has none).
    virtual ustring error_text(uint32_t error) = 0;
};

class setup_registry
{
public:
    using key = uintptr_t;  // 0: no key
    enum view {
        view_64,       // KEY_READ | KEY_WOW64_64KEY
        view_default,  // the program's own view
    };
    virtual ~setup_registry() = default;
    // A key below HKEY_LOCAL_MACHINE, or 0.
    virtual key open(view v, const ustring& path) = 0;
    // A direct subkey of an open key, or 0.
    virtual key open_subkey(key parent, const ustring& name) = 0;
    virtual bool subkey_count(key k, uint32_t& count) = 0;
    // The name of subkey `index` in the registry's order, when it has at
    // most `room` units.
    virtual bool subkey_name(key k, uint32_t index, size_t room, ustring& name) = 0;
    // The bytes of a value, when it exists and they fit in `room` bytes.
    virtual bool value(key k, const ustring& name, size_t room, std::string& bytes) = 0;
    virtual void close(key k) = 0;
};

class setup_shell
{
public:
    virtual ~setup_shell() = default;
    // The running program's full path; "" when it cannot be had in 1,024 units.
    virtual ustring module_path() = 0;
    // The Windows system folder; "" when it cannot be had.
    virtual ustring system_folder() = 0;
    // A special folder by its CSIDL, not created when missing.
    virtual bool special_folder(int csidl, ustring& path) = 0;
    // The folder browser owned by a window, file-system folders only; false
    // when the user cancels.
    virtual bool browse_folder(uintptr_t owner, ustring& path) = 0;
    // The drive root strings (as GetLogicalDriveStringsW, each ending in a
    // zero unit); false when there are none to be had.
    virtual bool drive_strings(ustring& list) = 0;
    virtual unsigned drive_type(const ustring& root) = 0;
    virtual uint32_t system_default_lcid() = 0;
};

// Drive types (as DRIVE_*).
constexpr unsigned drive_removable = 2;
constexpr unsigned drive_fixed = 3;
constexpr unsigned drive_remote = 4;

class setup_codepage
{
public:
    virtual ~setup_codepage() = default;
    // ANSI bytes to UTF-16, in the system's ANSI code page or the thread's.
    virtual ustring to_wide(const std::string& bytes, bool thread_code_page) = 0;
    // UTF-16 to the system's ANSI code page.
    virtual std::string to_ansi(const ustring& text) = 0;
};

// Message box buttons and icons (as MB_*), and the answers.
constexpr unsigned mb_ok = 0x0;
constexpr unsigned mb_okcancel = 0x1;
constexpr unsigned mb_yesno = 0x4;
constexpr unsigned mb_iconquestion = 0x20;
constexpr unsigned mb_iconexclamation = 0x30;
constexpr unsigned mb_iconmask = 0xF0;
constexpr unsigned mb_typemask = 0xF;
constexpr int id_ok = 1;
constexpr int id_cancel = 2;
constexpr int id_yes = 6;
constexpr int id_no = 7;

class setup_ui
{
public:
    virtual ~setup_ui() = default;
    // A message box with the application's caption (message_box_style).
    virtual int message_box(const ustring& text, unsigned type) = 0;
    // Posts a message to a window and does not wait.
    virtual void post(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
    virtual void sleep_ms(unsigned ms) = 0;
};

struct setup_system {
    setup_files* files = nullptr;
    setup_registry* registry = nullptr;
    setup_shell* shell = nullptr;
    setup_codepage* codepage = nullptr;
    setup_ui* ui = nullptr;
};

// The services the core uses; set once by the program (or a test) before
// any other call.
const setup_system& sys();
// Sets the services and gives the previous ones back.
setup_system set_sys(const setup_system& services);

}  // namespace setup
