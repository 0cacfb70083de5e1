// The panel program's user interface in the test process, as the program
// starts it: the staged program folder copied into the test root, the
// parameter files prepared, the application object on the framebuffer
// stand-in with the main window (and, when asked, every window of the
// window list), the simulated board on its pseudo-terminal, the sample
// design made current and handed over at boot, the tick and touch threads.
// Touches are the touch controller's records written to the touch FIFO, so
// they take the real path: touch thread, pointer read, button events,
// messages, window code.
//
// Popups are the program's own: a toolkit timer of the fixture, run by the
// popup's blocking loop, notes each blocking popup as it opens ("pop 3
// 60301": kind and text id; "text 5 ..." for a literal text; "pop 14") and
// closes it a few passes later with the fixture's answer (yes unless a test
// says no, or what a test's script does on it), as an operator would; a
// toast is only noted, it closes itself.
//
// Threads: the test's thread is the main-loop thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qv_win/win_main.h"
#include "sim/qv_sim_board.h"

struct xwin_inf;

namespace panel_test
{

// The board's hoop and frame position at the start: hoop 2 (400 x 240 mm,
// centred at x -69 mm), the frame at the hoop's centre.
constexpr uint8_t k_hoop = 2;
constexpr int32_t k_frame_x = -690;

struct options {
    bool design = true;        // the sample design is the current design
    bool all_windows = false;  // every window of the window list, not only the main window
};

// "cls/sub" or "cls/sub v" (v: the data as a little-endian number) of a
// board command.
std::string command_text(const qv_sim::sim_frame& f);

}  // namespace panel_test

class PanelEnv : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The start; SetUp does it with the default options unless a test
    // class overrides wants().
    virtual panel_test::options wants() const { return {}; }

    // ---- the main loop --------------------------------------------------------
    void pass(int n = 1);
    // Passes until the hand-over's count of passes for a start without a
    // board has run out: it shows the main window once more then, which
    // drops a touch under way.
    void settle();
    void run_ms(int ms);
    // Passes until cond holds (false after timeout_ms, and never before 30 s:
    // the bound is for a state that does not come, not for a slow machine).
    bool until(const std::function<bool()>& cond, int timeout_ms = 30000);

    // ---- the board ------------------------------------------------------------
    // The board reports a changed status; passes run until it is published.
    void report(const std::function<void(qv_sim::sim_status&)>& change,
                const std::function<bool(const _MAC_STATE&)>& arrived);
    void report_state(uint8_t state);
    // The commands the board received after the mark (board_mark()), once
    // it has taken the last one the program sent.
    size_t board_mark();
    std::vector<std::string> commands_since(size_t mark);

    // ---- the finger -----------------------------------------------------------
    // A touch record, then passes until the toolkit's pointer has taken it
    // (the press at the point, or the release, whose click the widget then
    // handled); a record dropped meanwhile is written again.
    void press(int x, int y);
    void release();
    // Press, passes for hold_ms, release, then a few passes and a short
    // time for what the click posted.
    void tap(int x, int y, int hold_ms = 120);
    void tap(const xobj* w, int hold_ms = 120);
    // The finger down at (x, y), or up, and the passes until the toolkit
    // has read it so.
    void press_read(int x, int y);
    void release_read();
    // A flick: press at (x0, y0), once it is read the finger at (x1, y1),
    // once that is read the release.
    void swipe(int x0, int y0, int x1, int y1);
    // Press on the widget, passes until full() (a hold's ring or bar full),
    // release, and the passes of tap.
    void hold(const xobj* w, const std::function<bool()>& full);

    // ---- what the tests look at -------------------------------------------------
    win_main* main() const { return g_p_win_main; }
    win_main_emb_main& work() const { return g_p_win_main->m_sub_emb_main; }
    // A widget of the main window by name; null when it has none of that class.
    template <class T>
    T* widget(const std::string& name) const
    {
        return main() ? dynamic_cast<T*>(main()->p_xwin->ByName(name)) : nullptr;
    }
    // The pixels the work image shows (MEM_MAIN_MOVE_BASE: the design in the
    // hoop, MEM_MAIN_IMAGE_BASE: the sewing picture, ...); null: none yet.
    const void* work_image_pixels() const;
    // The object that masks the status column on the colours page.
    lv_obj_t* status_mask() const;
    // What the panel shows once the drawing pending is done: the
    // framebuffer's shown page turned back to the 800 x 1280 portrait
    // screen, row by row (empty when it cannot be read).
    std::vector<uint32_t> screen() const;
    // The pixels of the rectangle (x, y, w, h) of a screen, row by row.
    static std::vector<uint32_t> cut(const std::vector<uint32_t>& screen, int x, int y, int w, int h);
    // Every object of the screen drawn again and the drawing flushed.
    void redraw_all();
    // The last level written to the backlight file (-1 when none).
    int backlight_level_written() const;
    // What the framebuffer page shown holds over a rectangle of the
    // portrait screen, row by row, once the toolkit has drawn what it has
    // pending (0xAARRGGBB; empty when the framebuffer is not mapped).
    std::vector<uint32_t> screen_area(int x, int y, int w, int h);
    std::vector<uint32_t> screen_area(const xobj* w);
    std::vector<std::string> popups() const { return m_pops; }
    void clear_popups();
    // The answer to the popups from now on (the fixture starts with yes).
    void answer_popups(bool yes) { m_answer = yes; }
    // From now on each blocking popup, when its answer is due, goes to act
    // first (a number typed on the keypad, say); act returns true when it
    // closed the popup itself, else the fixture answers it. Null: none.
    void script_popups(std::function<bool(xwin_inf*)> act) { m_pop_script = std::move(act); }

    qv_sim::board board;

private:
    void lay_out();
    void start_ui(const panel_test::options& o);
    void load_popups();
    void touch(int x, int y, bool down);
    bool pointer_took(bool down) const;
    void finger(int x, int y, bool down);
    void settle_click();
    static void on_popup_timer(lv_timer_t* t);
    void watch_popups();

    int m_touch_fd = -1;
    int m_x = 0, m_y = 0;
    std::atomic<bool> m_tick_run{false};
    std::thread m_tick;
    lv_timer_t* m_pop_timer = nullptr;
    std::vector<std::string> m_pops;
    bool m_answer = true;
    std::function<bool(xwin_inf*)> m_pop_script;
    const void* m_pop_open = nullptr;  // the popup noted and not yet closed
    lv_indev_t* m_finger = nullptr;    // the device that read the press of press_read
    int m_pop_passes = 0;
};
