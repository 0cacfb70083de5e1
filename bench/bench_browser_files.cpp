// The design browser's file work, without a screen: the import of 100
// designs of 10,000 stitches from a U-disk folder into the design memory
// (the budget check, each copied whole and synced, its sidecar with a
// thumbnail drawn from the file), against copying the same bytes with cp
// (with and without a sync after it); and the file search over 10,000
// files in 200 folders, from its start to the full result.
//
//   bench_browser_files [designs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_stitch_writer.h"
#include "platform/qv_files.h"
#include "platform/qv_root.h"
#include "qv_bsp/qv_file_searcher.h"
#include "qv_win/win_pattern_udisk.h"
#include "uilt/durable_file.h"
#include "uilt/fs_opt.h"
#include "uilt/shell.h"
#include "uilt/tstr.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_udisk = "/mnt/udisk/import/";
const int k_stitches = 10000;

// The x steps run through -18 to 18 in sixes and add up to zero over seven stitches, while the y
// step turns round every 50, so the needle stays within a small field. The seed shifts where the x
// cycle starts: seeds 0 to 6 give different files, and seed 7 repeats seed 0.
std::string design(int n, int seed)
{
    stitch_writer w;
    for (int i = 0; i < n; i++)
        w.move(((i + seed) % 7) * 6 - 18, (i / 50) % 2 ? 20 : -20);
    w.end();
    return w.dst_file();
}

// Fills the browser's static selection as well as the folder, and copy_with_cp reads that
// selection later, so this has to run first. Generating and writing the source files happens
// before the clock starts; the time covers the budget check and the imports.
double import_designs(int count, double* megabytes)
{
    make_open_folder(k_udisk);
    double bytes = 0;
    for (int i = 0; i < count; i++) {
        FILINFO& f = win_pattern_udisk::m_sel_fil_name[i];
        f = FILINFO{};
        snprintf(reinterpret_cast<char*>(f.fname), sizeof(f.fname), "IMP%03d.DST", i);
        const std::string file = design(k_stitches, i);
        durable_replace(std::string(k_udisk) + reinterpret_cast<const char*>(f.fname), file);
        f.fsize = (uint32_t)file.size();
        bytes += file.size();
        // Entries are numbered from 1 (design 0 gets 1), because a zero marks the end of the
        // selection where copy_with_cp stops.
        win_pattern_udisk::m_file_state[i] = (uint16_t)(i + 1);
    }
    *megabytes = bytes / 1e6;
    win_pattern_udisk browser;  // the helpers, as other windows use them
    strcpy(reinterpret_cast<char*>(win_pattern_udisk::m_fil_tier.path), k_udisk);
    const clk::time_point t0 = clk::now();
    // A refusal is only reported; the loop below still tries every design, and one that fails
    // still counts in the time.
    if (!browser.CheckStitchesLimit())
        fprintf(stderr, "bench_browser_files: the budget refused the import\n");
    for (int i = 0; i < count; i++) {
        const FILINFO& f = win_pattern_udisk::m_sel_fil_name[i];
        if (!browser.import_design(f))
            fprintf(stderr, "bench_browser_files: %s not imported\n", f.fname);
    }
    return ms_since(t0);
}

// The folder and the argument list are made before the clock starts, so the figure covers the cp
// process and, if asked for, the sync. The folder is removed afterwards, outside the time, so the
// next call copies into an empty one.
double copy_with_cp(bool then_sync)
{
    const std::string to = qv_path("/mnt/cp/");
    shell::run({"mkdir", "-p", to});
    std::vector<std::string> argv = {"cp"};
    for (int i = 0; i < 100000 && win_pattern_udisk::m_file_state[i]; i++)
        argv.push_back(qv_path(std::string(k_udisk) +
                               reinterpret_cast<const char*>(win_pattern_udisk::m_sel_fil_name[i].fname)));
    // With several sources cp takes its last argument as the target folder, so this must come
    // after the files.
    argv.push_back(to);
    const clk::time_point t0 = clk::now();
    shell::run(argv);
    if (then_sync)
        shell::run({"sync"});
    const double ms = ms_since(t0);
    shell::run({"rm", "-rf", to});
    return ms;
}

// Each of the 200 folders gets DESIGN00.DST to DESIGN49.DST. With case ignored, the keyword fits
// DESIGN10 to DESIGN19, which is 10 names a folder and 2,000 in the tree.
double search_tree(uint32_t* found)
{
    for (int d = 0; d < 200; d++) {
        const std::string folder = tprintf("/mnt/udisk/tree/folder%03d/", d);
        make_open_folder(folder);
        for (int f = 0; f < 50; f++)
            qv_replace_file(qv_path(folder + tprintf("DESIGN%02d.DST", f)), "x");
    }
    QvFileSearcher s;
    SearchConfig c;
    c.root_path = "/mnt/udisk/tree/";
    c.keyword = "design1";
    c.valid_extensions = {".dst"};
    c.recursive = true;
    s.set_config(c);
    const clk::time_point t0 = clk::now();
    s.start_async();
    // Yields instead of sleeping, so no sleep interval is added to the measured time.
    while (s.is_running())
        std::this_thread::yield();
    const double ms = ms_since(t0);
    *found = s.get_total_count();
    s.cancel();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? atoi(argv[1]) : 100;
    // The import writes one selection slot per design, so the count may not pass the slots; text
    // that is no number becomes 0 and is refused too.
    if (count < 1 || count > PATTERN_SEL_SLOTS)
        return 2;
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    double mb = 0;
    const double imported = import_designs(count, &mb);
    const double cp = copy_with_cp(false), cp_sync = copy_with_cp(true);
    // The rate comes from milliseconds: 100 designs in 2,000 ms print as 50.0 designs/s.
    printf("import of %d designs of %d stitches (%.1f MB), each copied and synced with its sidecar and "
           "thumbnail: %.0f ms, %.1f designs/s\n",
           count, k_stitches, mb, imported, count * 1000.0 / imported);
    printf("  cp of the same files: %.1f ms (import %.1fx); cp then sync: %.1f ms (import %.1fx)\n", cp,
           imported / cp, cp_sync, imported / cp_sync);
    uint32_t found = 0;
    const double searched = search_tree(&found);
    printf("search of 10000 files in 200 folders: %u found, the full result after %.1f ms\n", found,
           searched);
    qv_remove_tree(root);
    return 0;
}
