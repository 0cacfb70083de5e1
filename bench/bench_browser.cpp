// The design browser on a U-disk folder of 1,000 generated designs (most of
// a few thousand stitches, some of tens of thousands, a few of 400,000 and
// 1,000,000), in this process: the application object started as the
// program starts it with every window of the window list, the toolkit's
// 1 ms tick and the U-disk hot-plug thread, the disk plugged through the
// stand-ins while the browser shows the design memory (100 designs imported
// as the import stores them).
//
// Every key is handled inside a main-loop pass, as the program handles a
// click; each pass is timed, and the target is the browser's drawing budget
// of 30 ms for every pass (the longest is judged, with the machine's load
// average beside it). Prints:
// - the plug: the time until the disk is mounted and the longest pass
//   meanwhile (and in the second after);
// - the U-disk tab to its root shown, the folder's key to its first page
//   shown and to every thumbnail of it complete;
// - the page key turned through every page (each page shown, the large
//   designs left to the passes), then again with every page's thumbnails
//   completed before the next turn: the turns (median and longest, to the
//   page shown) and the passes;
// - one design deleted from the design memory: from the question's yes to
//   the refreshed page shown with the notice over it (target 300 ms).
//
//   bench_browser [designs]
//
// Threads: the main loop here; the tick, hot-plug, link and simulated board
// threads.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_sidecar_check.h"
#include "design/qv_stitch_writer.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_usb.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_oprationcmd.h"
#include "platform/qv_files.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_pop/pop.h"
#include "qv_win/win_pattern_udisk.h"
#include "qv_zpp/qv_app.h"
#include "sim/qv_sim_board.h"
#include "uilt/durable_file.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"

namespace
{

typedef std::chrono::steady_clock clk;

const char* const k_stage = QV_STAGE_ROOT;
const char* const k_folder = "/.standin/disk/sda1/bench/";  // the disk's contents before the plug
const char* const k_emb = "/mnt/emb/";
const double k_target_pass_ms = PATTERN_PASS_BUDGET_MS;
const double k_target_delete_ms = 300;
const int k_memory_designs = 100;
const double k_wait_ms = 30000;  // the longest wait for a state
// the designs' stitch counts, each file taking one by a fixed spread
const int k_sizes[] = {1000, 2500, 5000, 8000, 12000, 20000, 40000, 80000, 150000, 400000, 1000000};

// A zig-zag design of n stitches that fills a square.
std::string design(int n)
{
    stitch_writer w;
    const int row = 200;
    for (int i = 0; i < n; i++) {
        const int along = i % row;
        if (along == 0 && i > 0)
            w.move(0, 30);
        w.move((i / row) % 2 ? -20 : 20, along % 2 ? 25 : -25);
    }
    w.end();
    return w.dst_file();
}

int size_class(int i)
{
    const int k = (i * 7919) % 100;
    if (k < 60)
        return k % 5;
    if (k < 85)
        return 5 + k % 3;
    if (k < 97)
        return 8;
    return k < 99 ? 9 : 10;
}

// The disk's folder, written before the disk is plugged.
bool lay_out_udisk(const std::vector<std::string>& files, int count, double* megabytes)
{
    if (!make_open_folder(k_folder))
        return false;
    double bytes = 0;
    for (int i = 0; i < count; i++) {
        const std::string& f = files[size_class(i)];
        if (!durable_replace(std::string(k_folder) + tprintf("D%04d.DST", i), f))
            return false;
        bytes += f.size();
    }
    *megabytes = bytes / 1e6;
    return true;
}

// Designs of the smaller sizes stored in the design memory with their
// sidecars, as the import leaves them.
bool lay_out_memory(const std::vector<std::string>& files)
{
    for (int i = 0; i < k_memory_designs; i++)
        if (!durable_replace(std::string(k_emb) + tprintf("M%03d.DST", i), files[i % 5]))
            return false;
    return emb_sidecar_check(k_emb).rebuilt == k_memory_designs;
}

bool start_app(qv_sim::board& board)
{
    bench_stage(k_stage);
    if (!qv_panel_standin_setup() || !board.open() || !board.start())
        return false;
    return bench_start_app();
}

// ---- passes and what they show ----------------------------------------------------------------

unsigned s_flushes = 0;  // refresh cycles flushed to the shown page

// The delete: when the question's yes was given, and when the refreshed page
// with the notice over it was first flushed (negative: not yet).
clk::time_point s_yes;
bool s_answered = false;
double s_shown_ms = -1;

// The notice (the toast) on screen, however it was opened.
bool toast_shown()
{
    const xwin_inf* t = app->get_win_inf("pop_auto_hide");
    return t && t->p_xwin && t->p_xwin->is_show();
}

void on_last_flush()
{
    s_flushes++;
    if (s_answered && s_shown_ms < 0 && toast_shown())
        s_shown_ms = ms_since(s_yes);
}

struct passes {
    std::vector<double> ms;
    double longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// One timed main-loop pass; a click given first is handled in it, as the
// program handles a click in the pass that reads it.
void pass(passes* p, win_pattern_udisk* b = nullptr, xobj* key = nullptr)
{
    const clk::time_point t = clk::now();
    if (b && key)
        b->OnClicked(key, 0);
    app->loop_pass();
    p->ms.push_back(ms_since(t));
}

// Passes (the first with the click) until a refresh has flushed what the
// click changed; the milliseconds from the click.
double click_until_shown(passes* p, win_pattern_udisk* b, xobj* key)
{
    const unsigned before = s_flushes;
    const clk::time_point t0 = clk::now();
    pass(p, b, key);
    while (s_flushes == before && ms_since(t0) < k_wait_ms)
        pass(p);
    return ms_since(t0);
}

bool page_complete(const win_pattern_udisk* b)
{
    for (const Usb_Load& l : b->m_usb_load)
        if (!usb_load_finished(&l))
            return false;
    return true;
}

// Passes until the page's thumbnails are complete and shown.
void fill_page(passes* p, const win_pattern_udisk* b)
{
    const clk::time_point t0 = clk::now();
    while (!page_complete(b) && ms_since(t0) < k_wait_ms)
        pass(p);
    const unsigned before = s_flushes;
    while (s_flushes == before && ms_since(t0) < k_wait_ms)
        pass(p);
}

std::string load_average()
{
    FILE* f = fopen("/proc/loadavg", "r");
    char buf[64] = {};
    if (f) {
        if (!fgets(buf, sizeof(buf), f))
            buf[0] = 0;
        fclose(f);
    }
    std::string s = buf;
    return s.substr(0, s.find(' '));
}

const char* judged(bool met)
{
    return met ? "met" : "missed";
}

void print_passes(const char* what, const passes& p)
{
    printf("  main-loop passes %s (%zu): longest %.1f ms (target: none over %.0f ms: %s)\n", what,
           p.ms.size(), p.longest(), k_target_pass_ms, judged(p.longest() <= k_target_pass_ms));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ---- the steps ---------------------------------------------------------------------------------

// The disk plugged while the design memory is shown; then the U-disk tab,
// the folder opened and its first page complete.
bool plug_and_open(win_pattern_udisk* b)
{
    passes plug;
    const clk::time_point t0 = clk::now();
    if (!qv_usb_standin_plug_disk("sda"))
        return false;
    while (qv_udisk_tol() == 0 && ms_since(t0) < k_wait_ms)
        pass(&plug);
    const double mounted = ms_since(t0);
    while (ms_since(t0) < mounted + 1000)
        pass(&plug);
    if (qv_udisk_tol() != 1)
        return false;
    printf("U-disk plugged while the design memory is shown: mounted after %.1f ms\n", mounted);
    print_passes("from the plug to a second after the mount", plug);

    passes open;
    const double root_shown = click_until_shown(&open, b, b->btn_usb);
    if (win_pattern_udisk::win_pattern_view != WIN_PATTERN_USB || !b->btn_pattern_dir[0])
        return false;
    const clk::time_point t1 = clk::now();
    const double first_shown = click_until_shown(&open, b, b->btn_pattern_dir[0]);
    fill_page(&open, b);
    printf("U-disk tab to the disk's root shown: %.1f ms; the folder's key to its first page shown: %.1f ms, "
           "every thumbnail of it complete and shown: %.1f ms\n",
           root_shown, first_shown, ms_since(t1));
    print_passes("while the root and the folder's first page are shown", open);
    return b->m_page_tol > 1;
}

// The page key through every page, twice: each page shown, then each page's
// thumbnails completed before the next turn.
void page_through(win_pattern_udisk* b)
{
    const int pages = b->m_page_tol;
    for (bool complete : {false, true}) {
        passes p;
        std::vector<double> turns;
        const clk::time_point t0 = clk::now();
        for (int i = 0; i < pages; i++) {
            turns.push_back(click_until_shown(&p, b, b->btn_pattern_list_bck));
            if (complete)
                fill_page(&p, b);
        }
        printf(
            "paging through %d pages with the page key%s: %.0f ms; a turn to its page shown: median %.1f ms, "
            "longest %.1f ms\n",
            pages, complete ? ", every page's thumbnails completed before the next turn" : "", ms_since(t0),
            median(turns), turns.empty() ? 0 : *std::max_element(turns.begin(), turns.end()));
        print_passes(complete ? "of the turns and the thumbnails" : "of the turns", p);
    }
}

// The question's yes given as soon as it is up, and when.
void answer_yes(lv_timer_t*)
{
    if (!app->has_blocking_pop() || s_answered)
        return;
    xwin_inf* top = app->m_pop_stack.back();
    if (top->name != "pop_msgbox")
        return;
    s_answered = true;
    s_yes = clk::now();
    top->p_call->OnClicked(nullptr, POP_CLOSE_YES);
}

// The popups' own loops run the main loop's work and the toolkit's timers:
// the time between two timer runs is a pass of whichever loop runs.
passes* s_inner = nullptr;
clk::time_point s_inner_last;

void pass_clock(lv_timer_t*)
{
    const clk::time_point now = clk::now();
    if (s_inner)
        s_inner->ms.push_back(std::chrono::duration<double, std::milli>(now - s_inner_last).count());
    s_inner_last = now;
}

// The design memory shown, its first design selected and deleted.
bool delete_one(win_pattern_udisk* b)
{
    passes p;
    click_until_shown(&p, b, b->btn_pattern);
    fill_page(&p, b);
    int cell = 0;
    while (cell < PATTERN_CELLS && !win_pattern_udisk::cont_pattern_emb[cell]->is_show())
        cell++;
    if (cell == PATTERN_CELLS || win_pattern_udisk::win_pattern_view != WIN_PATTERN_FLASH)
        return false;
    click_until_shown(&p, b, b->btn_pattern_emb[cell]);
    const std::string name = b->btn_pattern_emb[cell]->txt();
    lv_timer_t* answer = lv_timer_create(answer_yes, 0, nullptr);
    passes inner;
    s_inner = &inner;
    s_inner_last = clk::now();
    lv_timer_t* clock = lv_timer_create(pass_clock, 0, nullptr);
    s_answered = false;
    s_shown_ms = -1;
    pass(&p, b, b->btn_delete);  // the question, the work and the notice are inside this pass
    lv_timer_del(answer);
    while (s_answered && s_shown_ms < 0 && ms_since(s_yes) < k_wait_ms)
        pass(&p);
    lv_timer_del(clock);
    s_inner = nullptr;
    const double shown = s_shown_ms < 0 ? ms_since(s_yes) : s_shown_ms;
    const bool gone = access(qv_path(k_emb + name).c_str(), F_OK) != 0;
    const bool toast = s_shown_ms >= 0;
    printf("one design (%s) deleted from the design memory of %d: the question's yes to the refreshed page "
           "shown with the notice over it: %.0f ms (target <= %.0f ms: %s)%s\n",
           name.c_str(), k_memory_designs, shown, k_target_delete_ms,
           judged(s_answered && gone && toast && shown <= k_target_delete_ms),
           !s_answered ? " (no question came)"
           : !gone     ? " (the design is still there)"
           : !toast    ? " (the notice never showed)"
                       : "");
    print_passes("of the delete, in the question's and the notice's own loops too", inner);
    return s_answered && gone;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? atoi(argv[1]) : 1000;
    if (count < PATTERN_CELLS * 2 || bench_root().empty())
        return 2;
    std::vector<std::string> files;
    for (int s : k_sizes)
        files.push_back(design(s));
    qv_sim::board board;
    double megabytes = 0;
    if (!start_app(board) || !lay_out_udisk(files, count, &megabytes)) {
        fprintf(stderr, "bench_browser: the panel or its U-disk did not come up\n");
        return 1;
    }
    auto* b = dynamic_cast<win_pattern_udisk*>(app->get_win("win_pattern_udisk"));
    if (!b || !lay_out_memory(files)) {
        fprintf(stderr, "bench_browser: no browser or no design memory\n");
        return 1;
    }
    printf("a U-disk folder of %d designs, %.0f MB (%d to %d stitches); a design memory of %d designs\n",
           count, megabytes, k_sizes[0], k_sizes[sizeof(k_sizes) / sizeof(k_sizes[0]) - 1], k_memory_designs);
    int rc = 0;
    {
        const bench_tick tick;
        qv_usb_init();
        qv_fbdev_set_last_flush_hook(on_last_flush);
        win_pattern_udisk::win_pattern_view = WIN_PATTERN_FLASH;
        app->show_win("win_pattern_udisk");
        passes shown;
        fill_page(&shown, b);
        if (!plug_and_open(b)) {
            fprintf(stderr, "bench_browser: the U-disk's folder was not shown\n");
            rc = 1;
        } else {
            page_through(b);
            if (!delete_one(b)) {
                fprintf(stderr, "bench_browser: the design was not deleted\n");
                rc = 1;
            }
        }
        printf("the machine's load average: %s\n", load_average().c_str());
        qv_fbdev_set_last_flush_hook(nullptr);
        qv_usb_standin_unplug_disk("sda");
        qv_usb_deinit();
    }
    app->release_windows();
    app->release_ui();
    app->deinit();
    board.close();
    return rc;
}
