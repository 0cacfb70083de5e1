// Stand-ins of what the installer needs of Windows, with the system's rules
// where the installer relies on them: a file system of drives and folders
// (names compared case-insensitively, entries listed in the order they were
// made, read-only and hidden files refused as Windows refuses them), a
// registry with its two views, the shell, the code page, and a user
// interface that records its boxes and posted messages.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "windows/setup/core/setup_controls.h"
#include "windows/setup/core/setup_system.h"

namespace setup_test
{

using setup::ustring;

class fake_files : public setup::setup_files
{
public:
    struct node {
        ustring name;
        uint32_t attributes = 0;
        std::string data;
        std::vector<std::unique_ptr<node>> children;
    };

    // Files and folders of the fixture; folders above them are made as needed.
    void add_folder(const ustring& path, uint32_t attributes = 0);
    void add_file(const ustring& path, const std::string& data, uint32_t attributes = 0);
    bool exists(const ustring& path);
    std::string data(const ustring& path);
    uint32_t attributes_of(const ustring& path) { return attributes(path); }
    // Names directly in a folder, in listing order ("." and ".." left out).
    std::vector<ustring> names(const ustring& folder);
    // Every file below a folder: relative paths, listing order, depth first.
    std::vector<ustring> tree(const ustring& folder);

    std::set<ustring> unlistable;         // folded folder paths whose listing is refused
    std::set<ustring> unreadable;         // folded file paths that cannot be opened
    std::set<ustring> read_only_drives;   // "E:": nothing on it can be changed
    std::vector<std::string> operations;  // "copy A -> B", "replace A -> B", "delete A", "mkdir A", "write A"

    uint32_t list(const ustring& pattern, std::vector<setup::file_entry>& entries) override;
    uint32_t attributes(const ustring& path) override;
    uint32_t create_folder(const ustring& path) override;
    uint32_t copy_file(const ustring& from, const ustring& to, bool fail_if_exists) override;
    uint32_t replace_file(const ustring& from, const ustring& to) override;
    uint32_t delete_file(const ustring& path) override;
    uint32_t read_file(const ustring& path, const std::function<bool(const char*, size_t)>& sink) override;
    uint32_t write_file(const ustring& path, const std::string& bytes) override;
    ustring error_text(uint32_t error) override;

private:
    node* find(const ustring& path, node** parent = nullptr);
    node* make_folders(const ustring& path);
    bool on_read_only_drive(const ustring& path);
    std::map<ustring, std::unique_ptr<node>> m_roots;  // folded "C:" or "\\SERVER\SHARE"
};

class fake_registry : public setup::setup_registry
{
public:
    struct rkey {
        ustring name;
        bool countable = true;
        std::vector<std::unique_ptr<rkey>> subkeys;
        std::vector<std::pair<ustring, std::string>> values;
    };
    // Makes a key (and those above it) in a view.
    rkey* add_key(view v, const ustring& path);
    // A string value, with its terminator unless told otherwise.
    void set_string(view v, const ustring& path, const ustring& name, const ustring& text,
                    bool terminated = true);

    std::vector<ustring> opened;  // subkeys opened by name, in order

    key open(view v, const ustring& path) override;
    key open_subkey(key parent, const ustring& name) override;
    bool subkey_count(key k, uint32_t& count) override;
    bool subkey_name(key k, uint32_t index, size_t room, ustring& name) override;
    bool value(key k, const ustring& name, size_t room, std::string& bytes) override;
    void close(key k) override;
    int open_handles() const { return static_cast<int>(m_handles.size()); }

private:
    rkey m_views[2];
    std::map<key, rkey*> m_handles;
    key m_next = 1;
};

class fake_shell : public setup::setup_shell
{
public:
    ustring program = u"C:\\pkg\\Setup.exe";
    ustring system = u"C:\\Windows\\system32";
    std::map<int, ustring> special;
    std::deque<ustring> browse_answers;  // each browse takes the next; none left: cancelled
    std::vector<std::pair<ustring, unsigned>> drives = {{u"C:\\", setup::drive_fixed}};
    uint32_t lcid = 0x0409;

    ustring module_path() override { return program; }
    ustring system_folder() override { return system; }
    bool special_folder(int csidl, ustring& path) override;
    bool browse_folder(uintptr_t owner, ustring& path) override;
    bool drive_strings(ustring& list) override;
    unsigned drive_type(const ustring& root) override;
    uint32_t system_default_lcid() override { return lcid; }
};

// Code page 1252 for the texts the tests use (Latin-1 in, '?' for others out).
class fake_codepage : public setup::setup_codepage
{
public:
    ustring to_wide(const std::string& bytes, bool thread_code_page) override;
    std::string to_ansi(const ustring& text) override;
};

class fake_ui : public setup::setup_ui
{
public:
    struct box {
        ustring text;
        unsigned type;
    };
    struct posted {
        uintptr_t window;
        uint32_t message;
        uintptr_t wparam;
        intptr_t lparam;
    };
    std::vector<box> boxes;
    std::deque<int> answers;  // each box takes the next; none left: OK, or No for a question
    std::vector<posted> posts;
    std::function<void(const posted&)> on_post;
    int sleeps = 0;

    int message_box(const ustring& text, unsigned type) override;
    void post(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void sleep_ms(unsigned) override { sleeps++; }
    // lParams of the percentage messages (code 0xFFFF)
    std::vector<intptr_t> percentages() const;
};

class fake_controls : public setup::dialog_controls
{
public:
    std::map<int, ustring> texts;
    std::map<int, bool> enabled, checked;
    std::map<int, ustring> tooltips;
    uintptr_t handle = 0x130;

    void set_text(int id, const ustring& text) override { texts[id] = text; }
    void enable(int id, bool on) override { enabled[id] = on; }
    bool is_checked(int id) override { return checked[id]; }
    void set_check(int id, bool on) override { checked[id] = on; }
    void set_tooltip(int id, const ustring& text) override { tooltips[id] = text; }
    uintptr_t window() override { return handle; }
};

class fake_combo : public setup::combo_box
{
public:
    std::vector<ustring> items;
    int selected = -1;
    void reset() override
    {
        items.clear();
        selected = -1;
    }
    void add(const ustring& text) override { items.push_back(text); }
    int count() override { return static_cast<int>(items.size()); }
    ustring text(int index) override { return items.at(index); }
    void select(int index) override { selected = index >= 0 && index < count() ? index : -1; }
    int selection() override { return selected; }
};

class fake_progress_view : public setup::progress_view
{
public:
    struct item {
        ustring text;
        int image;
    };
    std::vector<item> entries;  // entry handle = index + 1
    std::vector<int> bar_moves;
    int bar = 0, lower = 0, upper = 0;
    int edit_cleared = 0;
    uintptr_t handle = 0x131;

    void set_range(int l, int u) override
    {
        lower = l;
        upper = u;
    }
    void set_bar(int position) override;
    void clear_edit() override { edit_cleared++; }
    void clear_entries() override { entries.clear(); }
    entry add_entry(const ustring& text) override;
    void set_entry_image(entry e, int image) override { entries.at(e - 1).image = image; }
    uintptr_t window() override { return handle; }
};

// Each test starts with fresh stand-ins and the installer's state as at
// program start, and leaves it so.
class setup_fixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    fake_files files;
    fake_registry registry;
    fake_shell shell;
    fake_codepage codepage;
    fake_ui ui;

private:
    setup::setup_system m_previous;
};

std::string utf8(const ustring& text);

}  // namespace setup_test
