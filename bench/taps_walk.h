// The operator's taps on the real program, timed from outside: each key of
// a view (a window, or a page of one, reached from the main window by
// taps) pressed at its centre, held until its pressed look shows, and let
// go; the time from the release to the first picture that shows what the
// key did (neither its pressed look nor the screen before the press) is the
// key's figure, and the time to the last change before the screen comes to
// rest is kept beside it. A popup a key opens is seen by its border, its
// keys are tapped once, and it is closed by its own close key; a key that
// leaves the view (another window or page) is tapped once and the view is
// reached again from the main window. Window switches
// are timed the same way, each window entered and left again by its keys.
//
// Threads: one owner.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "taps_layout.h"
#include "taps_panel.h"
#include "taps_screen.h"

namespace taps
{

struct walk_options {
    int taps = 3;         // taps of each key that stays in its view
    int switches = 5;     // switches into each window (and back)
    int quiet_ms = 300;   // no change for this long: the screen is at rest
    int limit_ms = 5000;  // a tap's action waited for at most this long
    std::string only;     // views and windows whose names hold this text
    std::string shots;    // a host folder: what the screen showed when a view was not reached
};

// One key or window: its figures in milliseconds.
struct figures {
    std::vector<double> ms;
    std::vector<double> rest;  // release to the last change before the rest (for a key)
    int unsettled = 0;         // the screen did not come to rest within the limit
    int silent = 0;            // nothing changed after the release
    bool left = false;         // the key left its view
};

// A tap of a route: a key of a window's layout, or the first of several
// ("btn_a|btn_b") that answers.
struct step {
    std::string window;
    std::string keys;
};

// Where a view is reached from: the main window's work page in preparation,
// or ready to embroider.
enum class home_kind { prep, ready };

struct view {
    std::string name;
    std::string window;
    home_kind home;
    std::vector<step> route;  // from its home
    // the view's containers (taps_layout.h keys_of) and keys left untapped
    std::vector<std::string> show, hide, skip;
    // taps on the view reached again once its keys are walked, to undo what
    // they did that would change the views after it
    std::vector<step> after;
};

// A window entered by a key and left by another, again and again.
struct switch_row {
    std::string window;
    std::vector<step> route;  // from the main window in preparation to the window before
    step in;
    step back;
    std::string back_to;
    std::vector<step> again;               // from back_to to the window before once more
    std::vector<std::string> again_shows;  // the windows those taps show
};

// A popup's key that closes it without doing anything, and keys not tapped.
struct popup_row {
    std::string popup;
    std::string close;  // empty: it closes by itself
    std::vector<std::string> skip;
};

class walker
{
public:
    walker(panel& p, screen& s, const layouts& l, const std::vector<popup_row>& popups,
           const walk_options& o);

    // The main window's work page in preparation learnt as home.
    bool begin();
    // A route's steps tapped once each (a prelude, such as an access code).
    bool follow(const std::vector<step>& route);
    // Every key of the view; false when the view could not be reached.
    bool walk(const view& v);
    // Enters and leaves the window again and again; false when it could
    // not be reached or the log shows other windows than the ones tapped for.
    bool switches(const switch_row& r);
    // Gets the machine ready to embroider (the question answered yes), or
    // back to preparation.
    bool set_ready(bool ready);

    typedef std::vector<std::pair<std::string, figures>> key_figures;  // in tap order
    const std::vector<std::pair<std::string, key_figures>>& keys() const { return m_keys; }
    const std::map<std::string, figures>& windows() const { return m_windows; }
    // The keys that showed nothing when tapped, by view: view, keys.
    const std::vector<std::pair<std::string, std::vector<std::string>>>& not_reached() const
    {
        return m_not_reached;
    }

private:
    typedef std::chrono::steady_clock clk;

    struct tap_result {
        bool reached = false;  // the key's look or the screen changed
        bool settled = true;
        double first_ms = -1;   // release to the first change; -1 when none
        double action_ms = -1;  // release to the first picture showing what the key did
        double rest_ms = -1;    // release to the last change before the rest
        double switch_ms = -1;  // release to the pages flipped or the view left
        tiles action_area;      // where that picture differed from the one before the press
        std::string stamp;      // the log's time of the press
    };

    // A tap at the rectangle's centre; the view is left when more than a
    // share of the area's tiles (the view's keys, the key's own left out)
    // differ from what was shown before the press.
    tap_result tap(const rect& r, const tiles& area);
    tap_result tap_step(const step& s);
    void record(figures* f, const tap_result& t);
    void record_switch(figures* f, const tap_result& t);
    bool left(const std::vector<uint32_t>& ref, const tiles& area) const;
    figures* key_slot(const std::string& view, const std::string& key);

    bool arrive(const view& v);
    bool go_home(home_kind home);
    bool at_home(home_kind home);
    void learn_mask();
    bool came_by_itself(const tap_result& t);
    void rest();
    void shot(const std::string& what);

    const layout* open_popup();
    bool close_popups(const std::string& view);
    void walk_popup(const layout& p, const popup_row& row);
    const popup_row* popup_of(const std::string& name) const;

    // The windows the log shows after a stamp (flushed lines only).
    std::vector<std::string> shown_since(const std::string& stamp);

    panel& m_panel;
    screen& m_screen;
    const layouts& m_layouts;
    std::vector<popup_row> m_popups;
    walk_options m_opt;
    tiles m_clock;
    std::vector<uint32_t> m_home[2];
    tiles m_home_mask[2];
    std::string m_log;  // the log read so far
    std::set<std::string> m_popups_walked;
    std::vector<std::pair<std::string, key_figures>> m_keys;
    std::map<std::string, figures> m_windows;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_not_reached;
    void note_not_reached(const std::string& view, const std::string& key);
};

// The log's time stamp of now ("YYYY-MM-DD HH:MM:SS,mmm", local time).
std::string log_stamp();

// Asked from a signal handler: every tap from now on does nothing and
// reaches nothing, so that the walk ends at once and the benchmark ends as
// it would (its children ended, its root removed).
void request_stop();
bool stop_requested();

}  // namespace taps
