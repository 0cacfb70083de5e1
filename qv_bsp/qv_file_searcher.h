// QvFileSearcher: looks, on a thread of its own, for the entries of a
// folder tree whose names contain a text (letter case ignored), walking it
// breadth first; the results are sorted folders first, then by name. The
// design browser starts one search at a time and notices its end by
// polling is_running on its paint pass.
//
// Threads: set_config, start_async, cancel, clear and the result readers
// run on the main-loop thread; the walk runs on the search thread. The
// running and stop flags are atomics; every access to the results is made
// under m_results_lock; the configuration is read by the search thread
// only while it runs and is never changed then.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "uilt/fs_opt.h"

struct SearchConfig {
    std::string root_path;                      // the folder to search
    std::string keyword;                        // contained in a match, case ignored; "" matches all
    std::vector<std::string> valid_extensions;  // a matching file ends with one (case ignored); empty: any
    bool recursive = false;                     // also the sub-folders
    bool include_folders = false;               // folders can be results
    bool match_case = false;                    // carried along; matching ignores case always
};

class QvFileSearcher
{
public:
    QvFileSearcher() = default;
    ~QvFileSearcher();
    QvFileSearcher(const QvFileSearcher&) = delete;
    QvFileSearcher& operator=(const QvFileSearcher&) = delete;

    // Nothing changes while a search runs.
    void set_config(const SearchConfig& config);
    // False when a search runs or the thread cannot be made.
    bool start_async();
    // Stops a running search and waits until its thread has ended.
    void cancel();
    bool is_running() const { return m_is_running.load(std::memory_order_acquire); }

    void clear();
    uint32_t get_total_count() const;
    bool get_result_at(uint32_t index, FILINFO* out) const;
    // An index beyond the results changes nothing.
    void remove_at(uint32_t index);

    static void* thread_entry_stub(void* self);
    bool is_file_match(const FILINFO& fi) const;
    static bool str_contains_nocase(const std::string& haystack, const std::string& needle);

private:
    void thread_worker();
    void search_directory_iterative();
    void add_result(const FILINFO& fi);
    void reclaim_thread();

    SearchConfig m_config;
    std::vector<FILINFO> m_results;
    mutable std::mutex m_results_lock;
    std::thread m_thread_id;
    std::atomic<bool> m_is_running{false};
    std::atomic<bool> m_stop_flag{false};
};
