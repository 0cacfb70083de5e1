// The parameter windows in the application shell on the memory display:
// the kit's layouts and texts, the parameter files generated from the
// built-in tables with every block loaded from them, the simulated board
// connected, a capacitive panel, and the key sound on. Steps of the script
// (app_env) answer the popups as an operator would; a timer of the fixture
// notes each blocking popup as it opens ("3 60320": kind and text id of a
// message box, "number" for the number entry) and whether a parameter
// file was held while it ran.
//
// Threads: the test's thread is the main-loop thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/qv_zpp/app_env.h"

class pop_number;

namespace param_test
{

class param_env : public app_test::app_env
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the windows (after the popups and the settings hub) with the
    // panel capacitive or resistive.
    void load_windows(std::initializer_list<const char*> names, bool capacitive = true);

    // Main-loop passes until the script is done (a failure when it never
    // is) and the board has taken the last command sent.
    void run();
    // The script's steps: the next message box answered yes or no (the
    // error notice has only its confirm key); the next number entry given
    // text (digits, "-" for the sign) and confirmed, or cancelled.
    void reply(bool yes);
    void type(const std::string& text);
    void cancel_number();
    // While the next number entry is open: its field text, bounds (after
    // it opened) into the given strings.
    void note_number(std::string* field, int* min, int* max);

    // The popups noted since the last clear.
    std::vector<std::string> popups() const { return m_pops; }
    void clear_popups() { m_pops.clear(); }
    // A parameter file was held while a popup ran.
    bool file_held_in_popup() const { return m_file_held; }

    // The Save beep pattern is the last one started.
    static bool save_beep();
    // The frames other than polls since the mark, as "cls/sub len".
    size_t mark() { return board.commands().size(); }
    std::vector<std::string> frames_since(size_t mark);
    // The data of the last frame (cls, sub) since the mark; empty when none.
    std::vector<uint8_t> data_of(size_t mark, int cls, int sub);
    // The log lines since a log mark.
    size_t log_mark() const { return log_lines().size(); }
    std::vector<std::string> logs_since(size_t mark) const;

    pop_number* number() const;

private:
    // The blocking popup open on top (not closing), or null.
    xwin_inf* open_popup() const;
    // A script step: until the watch has noted the popup of that name open.
    void wait_noted(const char* name);
    static void on_watch(lv_timer_t* t);
    void watch();
    lv_timer_t* m_watch = nullptr;
    const void* m_open = nullptr;
    std::vector<std::string> m_pops;
    bool m_file_held = false;
};

// The first index of a line containing text at or after from; -1 when none.
int line_of(const std::vector<std::string>& lines, const std::string& text, int from = 0);

}  // namespace param_test
