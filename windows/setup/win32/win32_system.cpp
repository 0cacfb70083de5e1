// The Win32 side of the installer's services. Paths go to the system in
// their extended form once they are long (setup::extended_path), so deep
// package trees are listed and copied like short ones.
#include "win32_system.h"

#include <shlobj.h>

#include <atomic>
#include <vector>

#include "windows/setup/core/setup_helpers.h"

namespace setup_win32
{

namespace
{
using setup::ustring;

// Extends the path into the caller's keep and returns a pointer into that string. The pointer is
// good only while keep lives unchanged, so a call taking two paths needs two strings.
const wchar_t* path_arg(const ustring& path, ustring& keep)
{
    keep = setup::extended_path(path);
    return wide(keep);
}

// Turns a Win32 success flag into an error code, 0 meaning success. Wrap the system call directly
// in it: another call in between could overwrite the thread's last error.
uint32_t result_of(BOOL ok)
{
    return ok ? 0 : GetLastError();
}

class win32_files : public setup::setup_files
{
public:
    // Fills entries with every match, including the "." and ".." that a pattern such as * yields.
    // If the enumeration breaks off, the entries found so far stay in the list beside the error.
    uint32_t list(const ustring& pattern, std::vector<setup::file_entry>& entries) override
    {
        entries.clear();
        ustring keep;
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileExW(path_arg(pattern, keep), FindExInfoStandard, &found,
                                    FindExSearchNameMatch, nullptr, 0);
        if (h == INVALID_HANDLE_VALUE) {
            // Saved first, because the is_folder check below makes a system call of its own that
            // can change the last error.
            DWORD error = GetLastError();
            // a folder without entries (a drive's empty root) matches nothing
            if (error == ERROR_FILE_NOT_FOUND && is_folder(setup::folder_of(pattern)))
                return 0;
            return error;
        }
        do {
            entries.push_back({text_of(found.cFileName), found.dwFileAttributes});
        } while (FindNextFileW(h, &found));
        // The loop also ends on a real failure, so the reason is read here, before FindClose can
        // overwrite it.
        DWORD error = GetLastError();
        FindClose(h);
        return error == ERROR_NO_MORE_FILES ? 0 : error;
    }

    // Unlike its neighbours this returns no error code: a failure shows as
    // INVALID_FILE_ATTRIBUTES.
    uint32_t attributes(const ustring& path) override
    {
        ustring keep;
        return GetFileAttributesW(path_arg(path, keep));
    }

    // Creates the last folder of the path only; its parent must exist. A folder already there
    // gives ERROR_ALREADY_EXISTS, not 0.
    uint32_t create_folder(const ustring& path) override
    {
        ustring keep;
        return result_of(CreateDirectoryW(path_arg(path, keep), nullptr));
    }

    uint32_t copy_file(const ustring& from, const ustring& to, bool fail_if_exists) override
    {
        ustring a, b;
        return result_of(CopyFileW(path_arg(from, a), path_arg(to, b), fail_if_exists));
    }

    // Write-through makes the call return only once the move has reached the disk. Without
    // MOVEFILE_COPY_ALLOWED, moving a file to another volume fails instead of turning into a copy.
    uint32_t replace_file(const ustring& from, const ustring& to) override
    {
        ustring a, b;
        return result_of(MoveFileExW(path_arg(from, a), path_arg(to, b),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    }

    uint32_t delete_file(const ustring& path) override
    {
        ustring keep;
        return result_of(DeleteFileW(path_arg(path, keep)));
    }

    // Hands the file to sink in pieces of at most 64 KB; a file of 150 KB typically arrives as 64,
    // 64 and 22. The bytes are valid only during the call. A sink returning false ends the
    // reading, and the result is still 0.
    uint32_t read_file(const ustring& path, const std::function<bool(const char*, size_t)>& sink) override
    {
        ustring keep;
        HANDLE h = CreateFileW(path_arg(path, keep), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return GetLastError();
        std::vector<char> buffer(64 * 1024);
        uint32_t error = 0;
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
                error = GetLastError();
                break;
            }
            if (got == 0 || !sink(buffer.data(), got))
                break;
        }
        CloseHandle(h);
        return error;
    }

    // Replaces any earlier content, and empty bytes leave an empty file. Sharing mode 0 keeps
    // others from opening the file while it is written.
    uint32_t write_file(const ustring& path, const std::string& bytes) override
    {
        ustring keep;
        HANDLE h = CreateFileW(path_arg(path, keep), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return GetLastError();
        uint32_t error = 0;
        size_t at = 0;
        while (error == 0 && at < bytes.size()) {
            DWORD wrote = 0;
            if (!WriteFile(h, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &wrote, nullptr))
                error = GetLastError();
            at += wrote;
        }
        // Flushing brings errors that the cached writes did not show into the result.
        if (error == 0 && !FlushFileBuffers(h))
            error = GetLastError();
        // CloseHandle stands first in the condition so that the handle is closed even after an
        // earlier error; the first error is the one kept.
        if (!CloseHandle(h) && error == 0)
            error = GetLastError();
        return error;
    }

    ustring error_text(uint32_t error) override
    {
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores the address of its own buffer
        // here, hence the cast below and the LocalFree. Inserts are ignored because no arguments
        // are passed for them.
        wchar_t* text = nullptr;
        DWORD n = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        ustring out = n && text ? text_of(text, n) : ustring();
        if (text)
            LocalFree(text);
        return out;
    }

private:
    bool is_folder(const ustring& path)
    {
        DWORD a = attributes(path);
        // The failure value has all bits set, the directory bit too, so it must be ruled out
        // before the bit is tested.
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }
};

struct open_key {
    HKEY handle;
    REGSAM view;  // 0 or KEY_WOW64_64KEY, kept for the subkeys
};

// A key given out is the address of an open_key on the heap, and 0 means that opening failed. Each
// key must go to close once; the other methods dereference it unchecked, so 0 must not reach them.
class win32_registry : public setup::setup_registry
{
public:
    key open(view v, const ustring& path) override
    {
        REGSAM view_flag = v == view_64 ? KEY_WOW64_64KEY : 0;
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(path), 0, KEY_READ | view_flag, &h) != ERROR_SUCCESS)
            return 0;
        return reinterpret_cast<key>(new open_key{h, view_flag});
    }

    // Reuses the parent's view flag so that the whole walk stays in one registry view. The subkey
    // has its own handle and needs its own close.
    key open_subkey(key parent, const ustring& name) override
    {
        open_key* p = reinterpret_cast<open_key*>(parent);
        HKEY h = nullptr;
        if (RegOpenKeyExW(p->handle, wide(name), 0, KEY_READ | p->view, &h) != ERROR_SUCCESS)
            return 0;
        return reinterpret_cast<key>(new open_key{h, p->view});
    }

    bool subkey_count(key k, uint32_t& count) override
    {
        DWORD n = 0;
        if (RegQueryInfoKeyW(reinterpret_cast<open_key*>(k)->handle, nullptr, nullptr, nullptr, &n, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        count = n;
        return true;
    }

    // room counts wide characters including the terminator, so a name of 10 needs room 11. The
    // size that comes back excludes it. An index past the end and a name too long both give false.
    bool subkey_name(key k, uint32_t index, size_t room, ustring& name) override
    {
        std::vector<wchar_t> buffer(room);
        DWORD size = static_cast<DWORD>(room);
        if (RegEnumKeyExW(reinterpret_cast<open_key*>(k)->handle, index, buffer.data(), &size, nullptr,
                          nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        name = text_of(buffer.data(), size);
        return true;
    }

    // room is in bytes. The data comes back raw, without its type, and a string keeps any stored
    // terminator: "ab" stored with one gives 6 bytes.
    bool value(key k, const ustring& name, size_t room, std::string& bytes) override
    {
        std::vector<BYTE> buffer(room);
        DWORD size = static_cast<DWORD>(room);
        if (RegQueryValueExW(reinterpret_cast<open_key*>(k)->handle, wide(name), nullptr, nullptr,
                             buffer.data(), &size) != ERROR_SUCCESS)
            return false;
        bytes.assign(reinterpret_cast<const char*>(buffer.data()), size);
        return true;
    }

    void close(key k) override
    {
        open_key* p = reinterpret_cast<open_key*>(k);
        RegCloseKey(p->handle);
        delete p;
    }
};

class win32_shell : public setup::setup_shell
{
public:
    ustring module_path() override
    {
        wchar_t buffer[1024];
        DWORD n = GetModuleFileNameW(nullptr, buffer, 1024);
        // A truncated path is reported as the full buffer size, so 1024 counts as failure and 1023
        // characters are the most returned.
        return n == 0 || n >= 1024 ? ustring() : text_of(buffer, n);
    }

    ustring system_folder() override
    {
        wchar_t buffer[MAX_PATH];
        UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
        return n == 0 || n >= MAX_PATH ? ustring() : text_of(buffer, n);
    }

    bool special_folder(int csidl, ustring& path) override
    {
        wchar_t buffer[MAX_PATH] = {};
        if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
            return false;
        path = text_of(buffer);
        return true;
    }

    // Cancelling returns false and leaves path alone; a choice without a file system path returns
    // false and empties it.
    bool browse_folder(uintptr_t owner, ustring& path) override
    {
        BROWSEINFOW info = {};
        info.hwndOwner = reinterpret_cast<HWND>(owner);
        info.lpszTitle = L"";
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
        if (!chosen)
            return false;
        wchar_t buffer[MAX_PATH] = {};
        BOOL ok = SHGetPathFromIDListW(chosen, buffer);
        // The item list belongs to the caller, so it is freed whether or not it gave a path.
        CoTaskMemFree(chosen);
        path = ok ? text_of(buffer) : ustring();
        return ok != FALSE;
    }

    bool drive_strings(ustring& list) override
    {
        wchar_t buffer[256];
        DWORD n = GetLogicalDriveStringsW(256, buffer);
        if (n == 0 || n >= 256)
            return false;
        list = text_of(buffer, n);
        list += char16_t(0);
        return true;
    }

    unsigned drive_type(const ustring& root) override { return GetDriveTypeW(wide(root)); }

    uint32_t system_default_lcid() override { return GetSystemDefaultLCID(); }
};

class win32_codepage : public setup::setup_codepage
{
public:
    ustring to_wide(const std::string& bytes, bool thread_code_page) override
    {
        UINT page = thread_code_page ? CP_THREAD_ACP : CP_ACP;
        // The conversion call treats a length of 0 as an error, so empty input is answered here.
        if (bytes.empty())
            return ustring();
        // The first call only measures. With an explicit length no terminator is counted, and
        // embedded nulls are converted like other characters.
        int n = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (n <= 0)
            return ustring();
        std::vector<wchar_t> out(n);
        n = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
        return n > 0 ? text_of(out.data(), n) : ustring();
    }

    // Characters missing from the ANSI code page are replaced, so the way back may give different
    // text. The result is measured because one character can take more than one byte.
    std::string to_ansi(const ustring& text) override
    {
        if (text.empty())
            return std::string();
        int n = WideCharToMultiByte(CP_ACP, 0, wide(text), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
        if (n <= 0)
            return std::string();
        std::string out(n, '\0');
        n = WideCharToMultiByte(CP_ACP, 0, wide(text), static_cast<int>(text.size()), &out[0], n, nullptr,
                                nullptr);
        return n > 0 ? out.substr(0, n) : std::string();
    }
};

// Atomic because set_owner_window may store it while another thread is showing a message box.
std::atomic<HWND> s_owner{nullptr};
DWORD s_ui_thread = 0;

class win32_ui : public setup::setup_ui
{
public:
    explicit win32_ui(const ustring& caption) : m_caption(caption) {}

    int message_box(const ustring& text, unsigned type) override
    {
        // A box owned by another thread's window would tie the input of both threads together, so
        // other threads show theirs without an owner.
        HWND owner = GetCurrentThreadId() == s_ui_thread ? s_owner.load() : nullptr;
        return MessageBoxW(owner, wide(text), wide(m_caption), setup::message_box_style(type));
    }

    void post(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) override
    {
        // Posting to a null window would put the message in the calling thread's own queue, so it
        // is dropped instead.
        if (window)
            PostMessageW(reinterpret_cast<HWND>(window), message, wparam, lparam);
    }

    void sleep_ms(unsigned ms) override { Sleep(ms); }

private:
    ustring m_caption;
};
}  // namespace

// Call this on the user-interface thread, before any worker shows a message box: the calling
// thread is recorded as the one whose boxes get an owner.
setup::setup_system make_services()
{
    s_ui_thread = GetCurrentThreadId();
    setup::setup_system services;
    services.files = new win32_files();
    services.registry = new win32_registry();
    services.shell = new win32_shell();
    services.codepage = new win32_codepage();
    // The shell must exist by now, since the caption is derived from its module path.
    services.ui = new win32_ui(setup::application_name(services.shell->module_path()));
    return services;
}

// Null makes later boxes unowned; a box already open keeps its owner.
void set_owner_window(HWND window)
{
    s_owner = window;
}

}  // namespace setup_win32
