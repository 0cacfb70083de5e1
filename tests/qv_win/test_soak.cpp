// A bounded soak of the whole user interface: every window of the window
// list is shown in turn while a finger presses random places of the screen
// through the touch path, and half-way the board goes silent for a while
// and comes back (the link is lost and handed over again). Under the
// sanitizers: no crash, no main-loop pass that hangs, no growth of the
// heap, and every parameter file still parses afterwards.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "machine/qv_oprationcmd.h"
#include "platform/qv_evdev_seam.h"
#include "platform/qv_root.h"
#include "platform/qv_touch_standin.h"
#include "qv_zpp/qv_app.h"
#include "tests/qv_win/panel_fixture.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/xml.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace
{

typedef std::chrono::steady_clock clk;

constexpr int k_window_ms = 400;             // each window's share of the presses
constexpr int k_main_ms = 3000;              // the main window's, twice
constexpr int k_silent_ms = 2500;            // the link lost, the board silent on
constexpr unsigned k_pass_bound_ms = 30000;  // a pass not over by the house bound hung
constexpr unsigned k_presses = 50;           // more than these over the whole soak
constexpr long k_heap_growth_bound = 2 << 20;
// What the link's and the simulated board's records (vectors reaching a
// larger capacity when a loaded machine lets more frames in between two
// clears) may add; a widget left behind at each show (a few hundred bytes
// each) would add tens of kilobytes over six rounds of every window.
constexpr long k_round_growth_bound = 8 << 10;
constexpr unsigned k_seed = 20;

// Bytes the program holds on its heap now.
long heap_bytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long>(__sanitizer_get_current_allocated_bytes());
    return static_cast<long>(mallinfo2().uordblks);
}

// The longest time between two runs of the toolkit's timers, in whatever
// loop runs them (the main loop, a popup's or an overlay's).
struct pass_watch {
    static unsigned s_last, s_longest;
    static void tick(lv_timer_t*)
    {
        const unsigned now = ms();
        if (s_last)
            s_longest = std::max(s_longest, ms_elapsed_at(now, s_last));
        s_last = now;
    }
};
unsigned pass_watch::s_last = 0;
unsigned pass_watch::s_longest = 0;

class Soak : public PanelEnv
{
protected:
    panel_test::options wants() const override { return {true, true}; }

    // A finger on its own thread: presses of random length at random places.
    void start_finger()
    {
        m_finger_fd = qv_evdev_open_writer("/dev/input/event1");
        ASSERT_GE(m_finger_fd, 0);
        m_finger = std::thread([this] {
            std::mt19937 rng(k_seed);
            std::uniform_int_distribution<int> x(0, 799), y(0, 1279), hold(20, 160), gap(10, 60);
            while (m_finger_run) {
                const int px = x(rng), py = y(rng);
                qv_touch_standin_send(m_finger_fd, px, py, true);
                usleep(static_cast<useconds_t>(hold(rng)) * 1000);
                qv_touch_standin_send(m_finger_fd, px, py, false);
                usleep(static_cast<useconds_t>(gap(rng)) * 1000);
                m_presses++;
            }
        });
    }
    void stop_finger()
    {
        m_finger_run = false;
        if (m_finger.joinable())
            m_finger.join();
        close(m_finger_fd);
    }
    // Every window of the layer, shown in turn for its share.
    void round_of_windows(const std::vector<std::string>& names, int share_ms)
    {
        for (const std::string& n : names) {
            app->show_win(n);
            run_ms(share_ms);
            board.clear_records();  // the board keeps every frame; the program is measured, not it
            clear_popups();
        }
    }
    std::vector<std::string> act_windows() const
    {
        std::vector<std::string> out;
        for (const xwin_inf* inf : app->windows())
            if (inf->layer == E_LAYER_ACT)
                out.push_back(inf->name);
        return out;
    }

    std::atomic<bool> m_finger_run{true};
    std::atomic<unsigned> m_presses{0};
    std::thread m_finger;
    int m_finger_fd = -1;
};

std::vector<std::string> xml_files(const std::string& sys_dir)
{
    std::vector<std::string> out;
    DIR* d = opendir(qv_path(sys_dir).c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.find(".xml") != std::string::npos)
            out.push_back(sys_dir + n);
    }
    closedir(d);
    return out;
}

}  // namespace

TEST_F(Soak, RandomPressesOnEveryWindowWhileTheBoardGoesSilentAndComesBack)
{
    lv_timer_t* watch = lv_timer_create(pass_watch::tick, 0, nullptr);
    const std::vector<std::string> names = act_windows();
    ASSERT_GE(names.size(), 15u);
    start_finger();
    round_of_windows(names, k_window_ms / 3);  // every window drawn once before the heap is measured
    const long heap_before = heap_bytes();

    round_of_windows(std::vector<std::string>(names.begin(), names.begin() + names.size() / 2), k_window_ms);
    round_of_windows({"win_main"}, k_main_ms / 2);
    board.set_silent(true);
    EXPECT_TRUE(until([] { return g_output_sci.cmd_type == LINK_LOST; }))
        << "the board's silence was noticed";
    run_ms(k_silent_ms);
    board.set_silent(false);
    ASSERT_TRUE(until([] { return g_output_sci.cmd_type == LINK_READY; })) << "handed over again";
    round_of_windows(std::vector<std::string>(names.begin() + names.size() / 2, names.end()), k_window_ms);
    round_of_windows({"win_main"}, k_main_ms);
    EXPECT_TRUE(until([this] { return m_presses.load() > k_presses; })) << "the finger pressed";

    stop_finger();
    pass(20);
    const long heap_after = heap_bytes();
    lv_timer_del(watch);
    log::d("[SOAK] %u presses, longest pass %u ms, heap %ld -> %ld bytes", m_presses.load(),
           pass_watch::s_longest, heap_before, heap_after);
    EXPECT_LE(pass_watch::s_longest, k_pass_bound_ms) << "a main-loop pass hung";
    EXPECT_LT(heap_after - heap_before, k_heap_growth_bound) << "the heap grew";
    for (const std::string& dir : {g.dir_param, g.dir_user}) {
        const std::vector<std::string> files = xml_files(dir);
        EXPECT_FALSE(files.empty()) << dir;
        for (const std::string& f : files)
            EXPECT_NE(std::unique_ptr<xml>(xml::load(f)), nullptr) << f << " no longer parses";
    }
}

// Every window shown again and again: after a first round (pictures,
// glyphs and caches filled once) a round leaves the heap as it found it, so
// nothing a window makes when shown is left behind when it is hidden (on a
// quiet machine the heap is where it was to the byte).
TEST_F(Soak, ShowingEveryWindowAgainLeavesTheHeapWhereItWas)
{
    const std::vector<std::string> names = act_windows();
    ASSERT_GE(names.size(), 15u);
    round_of_windows(names, 20);
    round_of_windows(names, 20);
    const long before = heap_bytes();
    if (before == 0)
        GTEST_SKIP() << "no heap figure under this build";
    for (int round = 0; round < 6; round++)
        round_of_windows(names, 20);
    round_of_windows({"win_main"}, 100);
    pass(20);
    const long after = heap_bytes();
    log::d("[SOAK] six rounds of every window: heap %ld -> %ld bytes", before, after);
    EXPECT_LE(after - before, k_round_growth_bound)
        << "a window leaves something behind each time it is shown";
}
