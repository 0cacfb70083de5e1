// Test environment of the application shell: the application object over
// the toolkit's memory display, with the resource kit's layouts, pictures
// and texts copied into the test's program folder and the windows a test
// names loaded from them, a simulated board on the link when a test starts
// it, and a script that the shell's own loops carry out.
//
// The script: the blocking popup loop, the overlay loop and the waits on
// the main thread run the toolkit's timers in every pass; a timer of this
// environment then advances the toolkit's clock and the user interface's
// clock by pass_ms and works through the script's steps, so a test queues
// taps, waits and checks first and then makes the call that blocks.
//
// Threads: the test's thread (the main-loop thread of the shell).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "qv_zpp/qv_app.h"
#include "sim/qv_sim_board.h"
#include "tests/lv_ctl/layout_env.h"

namespace app_test
{

class app_env : public lv_ctl_test::layout_env
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads windows by class name from the kit's window list (their layouts
    // as the kit ships them); each must load.
    void load(std::initializer_list<const char*> names);
    // The simulated board on the link, connected (link phase 3), or with
    // the link still idle.
    void start_board(bool connect = true);

    // ---- the script ------------------------------------------------------
    // Runs fn in the pass it is reached (inside the toolkit's timers).
    void act(std::function<void()> fn);
    // Runs fn from the message queue, as window code runs.
    void call(std::function<void()> fn);
    // Lets n passes go by.
    void wait_passes(int n);
    // Waits until cond holds, at most limit passes and at least 30 s (a
    // failure when it never does).
    void until(std::function<bool()> cond, const std::string& what, int limit = 4000);
    // A finger on the widget's centre, held, lifted.
    void tap(xobj* widget);
    void tap_at(lv_coord_t x, lv_coord_t y);
    // A finger put down at (x, y), drawn dx sideways in ten moves, lifted.
    void swipe_at(lv_coord_t x, lv_coord_t y, int dx);
    // The screen against tests/qv_pop/ref/<name>.png.
    void shot(const std::string& name);
    // Taps the button of that name in the loaded popup.
    void tap_in(const char* popup, const char* button);
    // Nothing is left but waits.
    bool script_done() const;
    // Runs the toolkit's timers until the script is done (a failure when it
    // never is).
    void finish_script();
    // Runs one_pass until done holds; false when the script stood still
    // longer than any of its waits may last.
    bool run_script(const std::function<void()>& one_pass, const std::function<bool()>& done);
    // Main-loop passes until cond holds; false after the house bound of 30 s.
    bool passes_until(const std::function<bool()>& cond);

    // The widget of that name in a loaded window.
    template <class T>
    T* widget(const char* window, const char* name)
    {
        xwin_inf* inf = m_app->get_win_inf(window);
        return inf ? dynamic_cast<T*>(inf->p_xwin->ByName(name)) : nullptr;
    }
    // "cls/cmd" of every command the board received, once it has taken the
    // last one the program sent.
    std::vector<std::string> board_cmds();
    // The board reports a changed status; true once the link published it.
    bool board_sets(const std::function<void(qv_sim::sim_status&)>& change,
                    const std::function<bool(const _MAC_STATE&)>& arrived);

    std::unique_ptr<qv_app> m_app;
    qv_sim::board board;
    bool m_board_started = false;
    unsigned pass_ms = 5;  // toolkit and user-interface time per pass
    int m_passes = 0;

private:
    struct step {
        enum kind { act_now, call_later, wait, until_true } k;
        std::function<void()> fn;
        std::function<bool()> cond;
        int left;
        std::string what;
        int limit = 0;                                // until_true: the passes given
        std::chrono::steady_clock::time_point since;  // until_true: its first pass
    };
    static constexpr int k_until_min_ms = 30000;
    static void on_timer(lv_timer_t* t);
    void run_pass();
    std::deque<step> m_script;
    lv_timer_t* m_timer = nullptr;
};

// The ui clock of the environment (advanced by the script's passes).
unsigned env_clock();
// The English text of a text id of the kit's database ("" when missing).
std::string english(int id);

}  // namespace app_test
