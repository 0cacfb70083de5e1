/*
 * In-memory implementations of the services the installer reaches through setup_system, so tests
 * can run it without touching a disk, a registry or a user. Files live in trees of nodes under a
 * folded drive or share root; lookups go through split_path and find, and the changing operations
 * first log themselves, then check, then alter the tree. Registry keys form similar trees, reached
 * through numbered handles that must be closed exactly once. Shell and user interface answer from
 * values and queues a test fills beforehand. The fixture installs all of them with set_sys before
 * a test and restores the previous services after it.
 */
#include "tests/windows/setup_fakes.h"

#include "windows/setup/core/install_item.h"
#include "windows/setup/core/language_texts.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_helpers.h"

namespace setup_test
{

using namespace setup;

namespace
{
// Gives the form used as key in m_roots and in the sets unlistable, unreadable and
// read_only_drives. Lookups fold only the path asked for, so a test must put already folded text
// into those sets.
ustring folded(const ustring& text)
{
    ustring out = text;
    for (char16_t& c : out)
        c = fold_case(c);
    return out;
}

// "C:\a\b" -> root "C:", parts {a, b}; "\\srv\share\a" -> root "\\srv\share".
bool split_path(const ustring& path, ustring& root, std::vector<ustring>& parts)
{
    ustring rest;
    if (path.size() >= 2 && path[1] == u':') {
        root = path.substr(0, 2);
        rest = path.substr(2);
    } else if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\') {
        // For "\\srv\share\a" the searches stop at 5 and 11, giving the root "\\srv\share" and the
        // rest "\a". With nothing after the share, the whole path is the root.
        size_t server = path.find(u'\\', 2);
        if (server == ustring::npos)
            return false;
        size_t share = path.find(u'\\', server + 1);
        root = path.substr(0, share);
        rest = share == ustring::npos ? ustring() : path.substr(share);
    } else {
        return false;
    }
    parts.clear();
    size_t at = 0;
    while (at <= rest.size()) {
        size_t end = rest.find(u'\\', at);
        if (end == ustring::npos)
            end = rest.size();
        // Empty pieces are dropped, so leading, doubled and trailing backslashes make no part:
        // "\a\" gives just {a}.
        if (end > at)
            parts.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

// The result is still owned by the folder. Children are held by unique_ptr, so adding siblings
// doesn't move a node; only erasing it ends the pointer.
fake_files::node* child(fake_files::node* folder, const ustring& name)
{
    for (auto& c : folder->children) {
        if (same_path(c->name, name))
            return c.get();
    }
    return nullptr;
}

std::string narrow(const ustring& text)
{
    return to_utf8(text);
}
}  // namespace

std::string utf8(const ustring& text)
{
    return to_utf8(text);
}

// ---- files -------------------------------------------------------------

fake_files::node* fake_files::find(const ustring& path, node** parent)
{
    // The parent is reported when the path exists or when only its last part is missing, which
    // lets callers tell a missing file from a missing folder. In other failures *parent isn't
    // written, so callers set it to nullptr first.
    ustring root;
    std::vector<ustring> parts;
    if (!split_path(path, root, parts))
        return nullptr;
    auto r = m_roots.find(folded(root));
    if (r == m_roots.end())
        return nullptr;
    node* at = r->second.get();
    node* above = nullptr;
    for (const ustring& part : parts) {
        // A file in the middle of a path ends the walk without a parent, so callers see it as
        // path_not_found.
        if (!(at->attributes & attr_directory))
            return nullptr;
        above = at;
        at = child(at, part);
        if (!at) {
            // Addresses are compared, not names, so in "C:\a\a" a missing first "a" isn't taken
            // for the last one.
            if (parent && &part == &parts.back())
                *parent = above;
            return nullptr;
        }
    }
    // For a root alone this stores nullptr, as nothing lies above it.
    if (parent)
        *parent = above;
    return at;
}

// Walks to the folder and makes each missing level, the root included. It returns nullptr for a
// path without a drive or share, which add_folder and add_file don't check, so fixtures must pass
// full paths.
fake_files::node* fake_files::make_folders(const ustring& path)
{
    ustring root;
    std::vector<ustring> parts;
    if (!split_path(path, root, parts))
        return nullptr;
    // The map inserts an empty pointer for a new root; the block below fills it.
    std::unique_ptr<node>& top = m_roots[folded(root)];
    if (!top) {
        top = std::make_unique<node>();
        top->name = root;
        top->attributes = attr_directory;
    }
    node* at = top.get();
    for (const ustring& part : parts) {
        node* next = child(at, part);
        if (!next) {
            at->children.push_back(std::make_unique<node>());
            next = at->children.back().get();
            next->name = part;
            next->attributes = attr_directory;
        }
        at = next;
    }
    return at;
}

void fake_files::add_folder(const ustring& path, uint32_t attributes)
{
    // Only the last folder takes the given attributes, replacing those it had; folders made on the
    // way are plain directories.
    make_folders(path)->attributes = attr_directory | attributes;
}

// Sets up a file without logging or permission checks; copy_file, replace_file and write_file call
// it after their own. An existing file is overwritten in its node, so it keeps its place in the
// listing and the spelling of its name.
void fake_files::add_file(const ustring& path, const std::string& data, uint32_t attributes)
{
    node* folder = make_folders(folder_of(path));
    ustring name = path.substr(path.rfind(u'\\') + 1);
    node* file = child(folder, name);
    if (!file) {
        folder->children.push_back(std::make_unique<node>());
        file = folder->children.back().get();
        file->name = name;
    }
    file->data = data;
    file->attributes = attributes;
}

bool fake_files::exists(const ustring& path)
{
    return find(without_backslash(path)) != nullptr;
}

std::string fake_files::data(const ustring& path)
{
    node* n = find(path);
    // A missing file and an empty one both give an empty string; exists() tells them apart.
    return n ? n->data : std::string();
}

std::vector<ustring> fake_files::names(const ustring& folder)
{
    std::vector<ustring> out;
    node* n = find(without_backslash(folder));
    if (n) {
        for (auto& c : n->children)
            out.push_back(c->name);
    }
    return out;
}

std::vector<ustring> fake_files::tree(const ustring& folder)
{
    std::vector<ustring> out;
    // A std::function, because the lambda has to call itself by name. Folders show up only as
    // prefixes of their files, so an empty folder leaves no trace in the result.
    std::function<void(node*, const ustring&)> walk = [&](node* n, const ustring& prefix) {
        for (auto& c : n->children) {
            if (c->attributes & attr_directory)
                walk(c.get(), prefix + c->name + u"\\");
            else
                out.push_back(prefix + c->name);
        }
    };
    if (node* n = find(without_backslash(folder)))
        walk(n, ustring());
    return out;
}

bool fake_files::on_read_only_drive(const ustring& path)
{
    // Only the first two characters count, so this works for drive letters and not for single
    // shares.
    return path.size() >= 2 && read_only_drives.count(folded(path.substr(0, 2))) != 0;
}

uint32_t fake_files::list(const ustring& pattern, std::vector<file_entry>& entries)
{
    // Emptied before any check, so a refused listing leaves no entries from an earlier call.
    entries.clear();
    size_t slash = pattern.rfind(u'\\');
    if (slash == ustring::npos)
        return win_error::path_not_found;
    ustring folder = pattern.substr(0, slash);
    ustring mask = pattern.substr(slash + 1);
    // The key is the folder as with_backslash returns it, then folded; entries of unlistable must
    // have that same form.
    if (unlistable.count(folded(with_backslash(folder))))
        return win_error::access_denied;
    node* n = find(folder);
    if (!n || !(n->attributes & attr_directory))
        return win_error::path_not_found;
    // Only the text before the first "*" is matched: "set*.dat" lists the same names as "set*". A
    // mask without "*" is used whole, still as a prefix.
    ustring prefix = mask.substr(0, mask.find(u'*'));
    ustring root;
    std::vector<ustring> parts;
    // The result can be ignored, since find() has already split this same path; only whether there
    // are parts below the root matters here.
    split_path(folder, root, parts);
    // a drive's root lists no "." and ".."
    if (!parts.empty() && prefix.empty()) {
        entries.push_back({u".", attr_directory});
        entries.push_back({u"..", attr_directory});
    }
    for (auto& c : n->children) {
        if (path_starts_with(c->name, prefix))
            entries.push_back({c->name, c->attributes});
    }
    return win_error::ok;
}

uint32_t fake_files::attributes(const ustring& path)
{
    node* n = find(without_backslash(path));
    return n ? n->attributes : invalid_attributes;
}

uint32_t fake_files::create_folder(const ustring& path)
{
    // Logged before the checks, here as in the other changing operations, so operations also shows
    // attempts that failed.
    operations.push_back("mkdir " + narrow(path));
    node* parent = nullptr;
    node* n = find(path, &parent);
    if (n)
        return win_error::already_exists;
    // Only the last level may be missing. Without this check add_folder would quietly make the
    // folders above it too.
    if (!parent)
        return win_error::path_not_found;
    if (on_read_only_drive(path))
        return win_error::access_denied;
    add_folder(path);
    return win_error::ok;
}

uint32_t fake_files::copy_file(const ustring& from, const ustring& to, bool fail_if_exists)
{
    operations.push_back("copy " + narrow(from) + " -> " + narrow(to));
    node* source = find(from);
    if (!source || (source->attributes & attr_directory))
        return win_error::file_not_found;
    if (unreadable.count(folded(from)))
        return win_error::sharing_violation;
    node* parent = nullptr;
    node* target = find(to, &parent);
    if (!target && !parent)
        return win_error::path_not_found;
    if (on_read_only_drive(to))
        return win_error::access_denied;
    // The order of the checks decides the error: a hidden target gives file_exists when
    // fail_if_exists is set and access_denied when it isn't, while a read-only drive wins over
    // both.
    if (target && fail_if_exists)
        return win_error::file_exists;
    if (target && (target->attributes & (attr_readonly | attr_hidden | attr_directory)))
        return win_error::access_denied;
    std::string data = source->data;
    // The copy takes the source's attributes, so copying a read-only file twice to the same place
    // is refused the second time.
    add_file(to, data, source->attributes);
    return win_error::ok;
}

uint32_t fake_files::replace_file(const ustring& from, const ustring& to)
{
    operations.push_back("replace " + narrow(from) + " -> " + narrow(to));
    node* source = find(from);
    if (!source)
        return win_error::file_not_found;
    node* parent = nullptr;
    node* target = find(to, &parent);
    if (!target && !parent)
        return win_error::path_not_found;
    // Unlike copy_file, a hidden target is no obstacle here.
    if (target && (target->attributes & (attr_readonly | attr_directory)))
        return win_error::access_denied;
    // Data and attributes are taken out first because delete_file destroys the source node.
    std::string data = source->data;
    uint32_t attributes = source->attributes;
    delete_file(from);
    // Removes the "delete" entry that delete_file has just logged, so the whole operation appears
    // as one "replace".
    operations.pop_back();
    add_file(to, data, attributes);
    return win_error::ok;
}

uint32_t fake_files::delete_file(const ustring& path)
{
    operations.push_back("delete " + narrow(path));
    node* parent = nullptr;
    node* n = find(path, &parent);
    if (!n)
        return parent ? win_error::file_not_found : win_error::path_not_found;
    // Refusing directories also keeps the loop below from a null parent, which find() reports only
    // for a root.
    if ((n->attributes & (attr_readonly | attr_directory)) || on_read_only_drive(path))
        return win_error::access_denied;
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
        if (it->get() == n) {
            parent->children.erase(it);
            break;
        }
    }
    return win_error::ok;
}

uint32_t fake_files::read_file(const ustring& path, const std::function<bool(const char*, size_t)>& sink)
{
    node* n = find(path);
    if (!n || (n->attributes & attr_directory))
        return win_error::file_not_found;
    if (unreadable.count(folded(path)))
        return win_error::sharing_violation;
    // in small pieces, as a reader of a large file sees it
    const size_t piece = 5;
    // Twelve bytes arrive as 5, 5 and 2. An empty file never calls the sink and still succeeds.
    for (size_t at = 0; at < n->data.size(); at += piece) {
        // A sink that returns false ends the reading early, but the result is still ok.
        if (!sink(n->data.data() + at, std::min(piece, n->data.size() - at)))
            break;
    }
    return win_error::ok;
}

uint32_t fake_files::write_file(const ustring& path, const std::string& bytes)
{
    operations.push_back("write " + narrow(path));
    node* parent = nullptr;
    node* n = find(path, &parent);
    if (!n && !parent)
        return win_error::path_not_found;
    if (on_read_only_drive(path) || (n && (n->attributes & (attr_readonly | attr_directory))))
        return win_error::access_denied;
    // An existing file keeps its attributes, so a hidden one stays hidden after being rewritten; a
    // new file gets none.
    add_file(path, bytes, n ? n->attributes : 0);
    return win_error::ok;
}

ustring fake_files::error_text(uint32_t error)
{
    // The texts end in a line break, as Windows' own system messages do, so callers have to cope
    // with it. Other codes give an empty text.
    switch (error) {
    case win_error::file_not_found: return u"The system cannot find the file specified.\r\n";
    case win_error::path_not_found: return u"The system cannot find the path specified.\r\n";
    case win_error::access_denied: return u"Access is denied.\r\n";
    case win_error::sharing_violation:
        return u"The process cannot access the file because it is being used by another process.\r\n";
    case win_error::file_exists: return u"The file exists.\r\n";
    default: return ustring();
    }
}

// ---- registry ------------------------------------------------------------

fake_registry::rkey* fake_registry::add_key(view v, const ustring& path)
{
    // The view is used directly as an index into the two trees. An empty path yields the root key
    // of the view.
    rkey* at = &m_views[v];
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find(u'\\', pos);
        if (end == ustring::npos)
            end = path.size();
        ustring part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        rkey* next = nullptr;
        for (auto& s : at->subkeys) {
            if (same_path(s->name, part))
                next = s.get();
        }
        if (!next) {
            at->subkeys.push_back(std::make_unique<rkey>());
            next = at->subkeys.back().get();
            next->name = part;
        }
        at = next;
    }
    return at;
}

void fake_registry::set_string(view v, const ustring& path, const ustring& name, const ustring& text,
                               bool terminated)
{
    std::string bytes;
    for (char16_t c : text) {
        // Low byte first, as Windows stores UTF-16: "A" becomes 41 00, and 00 00 follows when
        // terminated, four bytes in all.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    if (terminated)
        bytes.append(2, '\0');
    // Values are appended without looking for the name; if it is set twice, value() finds the
    // first.
    add_key(v, path)->values.emplace_back(name, bytes);
}

setup_registry::key fake_registry::open(view v, const ustring& path)
{
    // The same walk as in add_key, but a missing part gives 0 and nothing is made.
    rkey* at = &m_views[v];
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find(u'\\', pos);
        if (end == ustring::npos)
            end = path.size();
        ustring part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        rkey* next = nullptr;
        for (auto& s : at->subkeys) {
            if (same_path(s->name, part))
                next = s.get();
        }
        if (!next)
            return 0;
        at = next;
    }
    // Handles count up from 1 and aren't reused, so 0 can mean failure and close() can notice a
    // handle closed twice.
    m_handles[m_next] = at;
    return m_next++;
}

setup_registry::key fake_registry::open_subkey(key parent, const ustring& name)
{
    // Recorded before the lookup, so names that don't exist appear as well.
    opened.push_back(name);
    auto p = m_handles.find(parent);
    if (p == m_handles.end())
        return 0;
    for (auto& s : p->second->subkeys) {
        if (same_path(s->name, name)) {
            m_handles[m_next] = s.get();
            return m_next++;
        }
    }
    return 0;
}

bool fake_registry::subkey_count(key k, uint32_t& count)
{
    auto p = m_handles.find(k);
    // Clearing countable on a key makes this query fail as if the system had refused it; count is
    // then left alone.
    if (p == m_handles.end() || !p->second->countable)
        return false;
    count = static_cast<uint32_t>(p->second->subkeys.size());
    return true;
}

bool fake_registry::subkey_name(key k, uint32_t index, size_t room, ustring& name)
{
    auto p = m_handles.find(k);
    if (p == m_handles.end() || index >= p->second->subkeys.size())
        return false;
    const ustring& n = p->second->subkeys[index]->name;
    // Room includes a terminator, as in the Windows call: with room for 8, a name of 7 characters
    // fits and one of 8 fails.
    if (n.size() >= room)
        return false;
    name = n;
    return true;
}

bool fake_registry::value(key k, const ustring& name, size_t room, std::string& bytes)
{
    auto p = m_handles.find(k);
    if (p == m_handles.end())
        return false;
    for (auto& v : p->second->values) {
        if (same_path(v.first, name)) {
            // Room is in bytes, and a stored terminator is already part of the value, so an exact
            // fit is accepted. The caller can't tell a value that is too long from a missing one.
            if (v.second.size() > room)
                return false;
            bytes = v.second;
            return true;
        }
    }
    return false;
}

void fake_registry::close(key k)
{
    // A wrong handle marks the test as failed but lets it run on.
    EXPECT_EQ(m_handles.erase(k), 1u) << "a key closed twice or never opened";
}

// ---- shell, code page, user interface ----------------------------------

bool fake_shell::special_folder(int csidl, ustring& path)
{
    auto f = special.find(csidl);
    if (f == special.end())
        return false;
    path = f->second;
    return true;
}

bool fake_shell::browse_folder(uintptr_t, ustring& path)
{
    if (browse_answers.empty())
        return false;
    path = browse_answers.front();
    browse_answers.pop_front();
    return true;
}

bool fake_shell::drive_strings(ustring& list)
{
    list.clear();
    // Builds the Windows list format: each root ends in a zero and one more zero ends the list, as
    // in "C:\" 0 "D:\" 0 0.
    for (auto& d : drives)
        list += d.first + char16_t(0);
    list += char16_t(0);
    return !drives.empty();
}

unsigned fake_shell::drive_type(const ustring& root)
{
    for (auto& d : drives) {
        if (same_path(d.first, root))
            return d.second;
    }
    // An unlisted root counts as a network drive if it starts with a backslash; an unlisted drive
    // letter has no root.
    return root.size() > 2 && root[0] == u'\\' ? drive_remote : 1;  // DRIVE_NO_ROOT_DIR
}

ustring fake_codepage::to_wide(const std::string& bytes, bool)
{
    ustring out;
    // The step through unsigned char prevents sign extension where char is signed: byte E9 must
    // become 00E9, not FFE9.
    for (char b : bytes)
        out += static_cast<char16_t>(static_cast<unsigned char>(b));
    return out;
}

std::string fake_codepage::to_ansi(const ustring& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}

int fake_ui::message_box(const ustring& text, unsigned type)
{
    boxes.push_back({text, type});
    if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The mask strips icon and default-button flags, so a yes/no question is recognised whatever
    // else type carries.
    return (type & mb_typemask) == mb_yesno ? id_no : id_ok;
}

void fake_ui::post(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    posts.push_back({window, message, wparam, lparam});
    // Runs inside post(), before it returns. The callback gets a reference into posts, valid only
    // until another message is added.
    if (on_post)
        on_post(posts.back());
}

std::vector<intptr_t> fake_ui::percentages() const
{
    std::vector<intptr_t> out;
    for (const posted& p : posts) {
        if (p.wparam == 0xFFFF)
            out.push_back(p.lparam);
    }
    return out;
}

void fake_progress_view::set_bar(int position)
{
    // bar holds the latest position, bar_moves the whole course, so a test can check that the bar
    // moved in the right steps.
    bar = position;
    bar_moves.push_back(position);
}

setup::progress_view::entry fake_progress_view::add_entry(const ustring& text)
{
    entries.push_back({text, setup::image_waiting});
    // The size after adding is the index plus one, which set_entry_image undoes; 0 is thus never
    // an entry. Numbering starts again after clear_entries.
    return entries.size();
}

// ---- fixture ---------------------------------------------------------------

void setup_fixture::SetUp()
{
    // The services point at members of this fixture, so they may be in use only while the fixture
    // exists.
    setup_system services;
    services.files = &files;
    services.registry = &registry;
    services.shell = &shell;
    services.codepage = &codepage;
    services.ui = &ui;
    m_previous = set_sys(services);
    reset_install_state();
    delete_install_items();
    reset_language_state();
}

void setup_fixture::TearDown()
{
    reset_install_state();
    delete_install_items();
    reset_language_state();
    // Has to happen here, because the fakes are destroyed with the fixture soon after TearDown. It
    // comes after the resets, so those still run with the fakes installed.
    set_sys(m_previous);
}

}  // namespace setup_test
