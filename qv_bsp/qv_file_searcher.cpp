/*
 * Walks a folder tree on a background thread and collects the entries that match a keyword and a
 * list of extensions. start_async launches the walk, which empties the old results, visits folders
 * from a queue, appends matches under m_results_lock and sorts them at the end. Callers may read
 * or remove results meanwhile, as those methods take the same lock. The configuration has no lock:
 * it is read by the worker and therefore changes only while no walk runs.
 */
#include "qv_bsp/qv_file_searcher.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <system_error>

#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

constexpr size_t k_path_max = 1024;

bool ends_with_nocase(const std::string& name, const std::string& suffix)
{
    if (name.size() < suffix.size())
        return false;
    // "Part.TXT" with ".txt" compares from offset 8 - 4 = 4. The casts to unsigned char matter
    // because toupper is undefined for negative values, which bytes above 127 can be.
    const size_t off = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); i++)
        if (toupper((unsigned char)name[off + i]) != toupper((unsigned char)suffix[i]))
            return false;
    return true;
}

FILINFO entry_of(const char* name, uint32_t size, uint8_t attrib)
{
    // Zeroed first, so the copy of at most size - 1 bytes always leaves a terminator; a longer
    // name is cut, and matching then sees the cut name.
    FILINFO fi{};
    fi.fsize = size;
    fi.fattrib = attrib;
    strncpy(reinterpret_cast<char*>(fi.fname), name, sizeof(fi.fname) - 1);
    return fi;
}

}  // namespace

QvFileSearcher::~QvFileSearcher()
{
    // The worker uses this object, so it must be joined before the members go; destroying a
    // std::thread that is still joinable would also end the program.
    cancel();
    clear();
}

void QvFileSearcher::set_config(const SearchConfig& config)
{
    // During a walk the new configuration is dropped without notice; cancel first to make it
    // count.
    if (!is_running())
        m_config = config;
}

void QvFileSearcher::reclaim_thread()
{
    if (m_thread_id.joinable())
        m_thread_id.join();
}

bool QvFileSearcher::start_async()
{
    if (is_running())
        return false;
    // A finished thread stays joinable until it is joined, and assigning a new std::thread over it
    // would call std::terminate.
    reclaim_thread();  // a walk that ended by itself
    m_stop_flag.store(false, std::memory_order_release);
    // Set before the thread exists: set afterwards, it could overwrite the false of a very short
    // walk and leave the searcher running for ever.
    m_is_running.store(true, std::memory_order_release);
    try {
        m_thread_id = std::thread(thread_entry_stub, this);
    } catch (const std::system_error&) {
        m_is_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void QvFileSearcher::cancel()
{
    if (is_running()) {
        // The worker checks the flag per folder and per entry, so the join waits for the current
        // step, not the whole walk. Never call this from the worker, which cannot join itself.
        m_stop_flag.store(true, std::memory_order_release);
        reclaim_thread();
        m_is_running.store(false, std::memory_order_release);
        return;
    }
    reclaim_thread();
}

void QvFileSearcher::clear()
{
    std::lock_guard<std::mutex> lk(m_results_lock);
    m_results.clear();
}

uint32_t QvFileSearcher::get_total_count() const
{
    std::lock_guard<std::mutex> lk(m_results_lock);
    return (uint32_t)m_results.size();
}

bool QvFileSearcher::get_result_at(uint32_t index, FILINFO* out) const
{
    std::lock_guard<std::mutex> lk(m_results_lock);
    if (index >= m_results.size())
        return false;
    // With a null out the call only tells whether the index exists.
    if (out)
        *out = m_results[index];
    return true;
}

void QvFileSearcher::remove_at(uint32_t index)
{
    std::lock_guard<std::mutex> lk(m_results_lock);
    if (index < m_results.size())
        m_results.erase(m_results.begin() + index);
}

void* QvFileSearcher::thread_entry_stub(void* self)
{
    if (self)
        static_cast<QvFileSearcher*>(self)->thread_worker();
    return nullptr;
}

void QvFileSearcher::thread_worker()
{
    clear();
    search_directory_iterative();
    // Cleared last, after the sort, so the end of the run is not announced while the list is still
    // being ordered.
    m_is_running.store(false, std::memory_order_release);
}

bool QvFileSearcher::str_contains_nocase(const std::string& haystack, const std::string& needle)
{
    // An empty keyword matches every name.
    if (needle.empty())
        return true;
    auto same = [](char a, char b) { return toupper((unsigned char)a) == toupper((unsigned char)b); };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), same) !=
           haystack.end();
}

bool QvFileSearcher::is_file_match(const FILINFO& fi) const
{
    const std::string name(reinterpret_cast<const char*>(fi.fname));
    // Folders are matched by keyword alone; the extension list applies to files, and an empty list
    // lets every file through.
    if (fi.fattrib == k_fattrib_dir)
        return m_config.include_folders && str_contains_nocase(name, m_config.keyword);
    if (!m_config.valid_extensions.empty()) {
        bool ok = false;
        for (const std::string& ext : m_config.valid_extensions)
            ok = ok || ends_with_nocase(name, ext);
        if (!ok)
            return false;
    }
    return str_contains_nocase(name, m_config.keyword);
}

void QvFileSearcher::add_result(const FILINFO& fi)
{
    std::lock_guard<std::mutex> lk(m_results_lock);
    m_results.push_back(fi);
}

void QvFileSearcher::search_directory_iterative()
{
    // First in, first out: the entries of one level are visited before those of the next, and no
    // recursion uses up the thread's stack.
    std::deque<std::string> queue{m_config.root_path};
    char full[k_path_max];
    while (!queue.empty() && !m_stop_flag.load(std::memory_order_acquire)) {
        const std::string folder = queue.front();
        queue.pop_front();
        DIR* d = opendir(qv_path(folder).c_str());
        if (!d)
            continue;
        // Avoids a doubled separator: "/" and "a" join to "/a", "/opt" and "a" to "/opt/a".
        const bool slash = !folder.empty() && folder.back() == '/';
        while (const dirent* e = readdir(d)) {
            if (m_stop_flag.load(std::memory_order_acquire))
                break;
            if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
                continue;
            const int n = snprintf(full, sizeof(full), slash ? "%s%s" : "%s/%s", folder.c_str(), e->d_name);
            // snprintf returns the length it needed, so 1024 or more means a cut path; the entry
            // is skipped, as the cut path could name something else.
            if (n < 0 || (size_t)n >= sizeof(full))
                continue;
            struct stat st;
            const bool have_st = stat(qv_path(full).c_str(), &st) == 0;
            // Some file systems report DT_UNKNOWN, and then stat decides. Where types are
            // reported, a link to a folder is DT_LNK and is not entered, which keeps a link cycle
            // from being followed.
            const bool is_dir =
                e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && have_st && S_ISDIR(st.st_mode));
            if (!is_dir) {
                // A failed stat leaves the size at 0 but does not drop the file. The entry holds
                // the bare name, not its folder.
                const FILINFO fi = entry_of(e->d_name, have_st ? (uint32_t)st.st_size : 0, 0);
                if (is_file_match(fi)) {
                    log::d("Match Found (file): %s", full);
                    add_result(fi);
                }
                continue;
            }
            // Queued whether or not its own name matches, since matches may lie deeper.
            if (m_config.recursive)
                queue.push_back(full);
            if (m_config.include_folders) {
                const FILINFO fi = entry_of(e->d_name, 0, k_fattrib_dir);
                if (is_file_match(fi)) {
                    log::d("Match Found (Directory): %s", full);
                    add_result(fi);
                }
            }
        }
        closedir(d);
    }
    // A cancelled walk keeps what it found so far, in the order of discovery.
    if (m_stop_flag.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lk(m_results_lock);
    if (!m_results.empty())
        std::sort(m_results.begin(), m_results.end(), compare_filinfo_cpp);
}
