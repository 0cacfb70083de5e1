/*
 * Taps the keys of windows and popups as a finger would and measures, from the screen's tiles, how
 * long after the release something shows. walk() reaches a view from the main window through
 * arrive(), taps its keys in turn, closes popups that open and returns when a key has left the
 * view; switches() times going to a window and back. begin() must run first, on the main window in
 * its prep state, since go_home() knows home by the picture it takes. The screen gives the times,
 * and the program's log tells which window was reached.
 */
#include "taps_walk.h"

#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace taps
{

namespace
{

const int k_hold_ms = 80;          // a tap's shortest hold
const int k_press_wait_ms = 250;   // the longest wait for a pressed look
const int k_look_done_ms = 20;     // after the pressed look, before the release
const int k_poll_us = 1000;        // the screen looked at every millisecond
const int k_mask_watch_ms = 1600;  // a view watched idle for what changes by itself (a blink: 1.5 s)
const int k_recur_ms = 500;        // a tile changing again this long after it first did goes on changing
const int k_popup_wait_ms = 5000;  // a popup that closes by itself
const int k_log_tries = 3;         // flushes of the log waited for
const double k_left_share = 0.25;  // of the tiles: a view left
const double k_home_share = 0.25;  // of the page area's tiles: another page
const rect k_page_area = {0, 680, 800, 600};  // the main window's pages
const rect k_menu_key = {0, 0, 96, 64};       // the title bar's menu key, on every window but one
const char* const k_clock[] = {"txt_year", "txt_month", "txt_week", "txt_time"};
const char* const k_main_window = "win_main";  // the home of every route, the clock's layout

double ms_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);)
        if (!part.empty())
            out.push_back(part);
    return out;
}

volatile sig_atomic_t s_stop = 0;

}  // namespace

// Takes effect before the next press: tap() looks at the flag only at its start, so a finger
// already down is still lifted.
void request_stop()
{
    s_stop = 1;
}

bool stop_requested()
{
    return s_stop != 0;
}

// Has to sort as text in time order and match the start of the log's lines, because shown_since()
// compares the two as strings; the zero-padded fields, largest unit first, give that order.
std::string log_stamp()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm t;
    localtime_r(&tv.tv_sec, &t);
    char buf[64];
    snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d,%03d", t.tm_year + 1900, t.tm_mon + 1,
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(tv.tv_usec / 1000));
    return buf;
}

walker::walker(panel& p, screen& s, const layouts& l, const std::vector<popup_row>& popups,
               const walk_options& o)
    : m_panel(p), m_screen(s), m_layouts(l), m_popups(popups), m_opt(o)
{
    for (const char* c : k_clock) {
        rect r;
        if (m_layouts.rect_of(k_main_window, c, &r))
            m_clock |= tiles_of(r);
    }
}

// ---- one tap ---------------------------------------------------------------------------------

bool walker::left(const std::vector<uint32_t>& ref, const tiles& area) const
{
    // The share has to be exceeded: of 40 unmasked tiles, 10 changed (0.25 x 40) is still the same
    // view and 11 is another. With no tile to judge by, the view counts as left, which makes
    // walk() go there afresh.
    const tiles live = area & ~m_screen.mask();
    const size_t n = live.count();
    return n == 0 || static_cast<double>((m_screen.differs(ref) & live).count()) >
                         k_left_share * static_cast<double>(n);
}

// Presses the middle of the key, waits for its pressed look, releases and watches until the screen
// is quiet. The times run from the release. area is where a changed picture means another view;
// the key's own tiles are taken out of it, since a key may keep a new look.
walker::tap_result walker::tap(const rect& r, const tiles& area)
{
    tap_result out;
    if (stop_requested())
        return out;
    out.stamp = log_stamp();
    const tiles key = tiles_of(r);
    const tiles others = area & ~key;
    m_screen.sync();
    const std::vector<uint32_t> before = m_screen.picture();
    const clk::time_point press = clk::now();
    m_panel.touch(r.cx(), r.cy(), true);
    bool look = false;
    clk::time_point look_at;
    for (;;) {
        const clk::time_point now = clk::now();
        if (!look && (m_screen.changed() & key).any()) {
            look = true;
            look_at = now;
        }
        // A look seen at 70 ms is released at 90, one seen at 10 ms at 80, and without a look the
        // finger stays down for 250 ms.
        const double held = ms_between(press, now);
        if (held >= k_hold_ms &&
            (look ? ms_between(look_at, now) >= k_look_done_ms : held >= k_press_wait_ms))
            break;
        usleep(k_poll_us);
    }
    m_screen.sync();
    const std::vector<uint32_t> pressed = m_screen.picture();
    const int page = m_screen.shown_page();
    m_panel.touch(r.cx(), r.cy(), false);
    const clk::time_point release = clk::now();
    clk::time_point last = release;
    for (;;) {
        const clk::time_point now = clk::now();
        if (m_screen.changed().any()) {
            last = now;
            if (out.first_ms < 0)
                out.first_ms = ms_between(release, now);
            // neither the pressed look still shown nor the look before the press back alone
            const tiles changed = m_screen.differs(before);
            if (out.action_ms < 0 && changed.any() && m_screen.differs(pressed).any()) {
                out.action_ms = ms_between(release, now);
                out.action_area = changed;
            }
            if (out.switch_ms < 0 && (m_screen.shown_page() != page || left(before, others)))
                out.switch_ms = ms_between(release, now);
        }
        // last stays at the release until something changes, so a key that does nothing costs just
        // the quiet time; a screen that keeps moving is cut off at the limit and marked unsettled.
        if (ms_between(last, now) >= m_opt.quiet_ms)
            break;
        if (ms_between(release, now) >= m_opt.limit_ms) {
            out.settled = false;
            break;
        }
        usleep(k_poll_us);
    }
    out.reached = look || out.first_ms >= 0;
    out.rest_ms = out.first_ms >= 0 ? ms_between(release, last) : -1;
    if (out.action_ms < 0)
        out.action_ms = out.first_ms;  // its look coming back is all a key shows
    return out;
}

// keys may name alternatives, as in a|b: a name the layout lacks is passed over, and the first key
// that reacts ends the step, so the later ones are not tapped. If none reacts, the last tap's
// result is returned.
walker::tap_result walker::tap_step(const step& s)
{
    tap_result t;
    for (const std::string& name : split(s.keys, '|')) {
        const key* k = m_layouts.key_of(s.window, name);
        if (!k)
            continue;
        t = tap(k->r, tiles().set());
        if (t.reached)
            return t;
    }
    return t;
}

void walker::record(figures* f, const tap_result& t)
{
    if (!t.settled)
        f->unsettled++;
    if (t.action_ms < 0) {
        f->silent++;
        return;
    }
    f->ms.push_back(t.action_ms);
    f->rest.push_back(t.rest_ms);
}

// A switch's figure: from the release to the new window shown (what it
// draws afterwards, such as the browser's thumbnails, is its own).
void walker::record_switch(figures* f, const tap_result& t)
{
    if (t.switch_ms < 0)
        f->silent++;
    else
        f->ms.push_back(t.switch_ms);
}

void walker::note_not_reached(const std::string& view, const std::string& key)
{
    if (m_not_reached.empty() || m_not_reached.back().first != view)
        m_not_reached.push_back({view, {}});
    m_not_reached.back().second.push_back(key);
}

// Finds or adds the figures of a key, in the order keys were first recorded. The pointer is for
// short use: a further key added to the same view may move the figures, so walk() asks again for
// each key.
figures* walker::key_slot(const std::string& view, const std::string& key)
{
    auto v = std::find_if(m_keys.begin(), m_keys.end(), [&](const auto& e) { return e.first == view; });
    if (v == m_keys.end()) {
        m_keys.push_back({view, {}});
        v = m_keys.end() - 1;
    }
    auto k = std::find_if(v->second.begin(), v->second.end(), [&](const auto& e) { return e.first == key; });
    if (k == v->second.end()) {
        v->second.push_back({key, figures()});
        k = v->second.end() - 1;
    }
    return &k->second;
}

// ---- the log -----------------------------------------------------------------------------------

std::vector<std::string> walker::shown_since(const std::string& stamp)
{
    // The text is gathered over calls, so asking again with the same stamp returns the earlier
    // names as well as those flushed since.
    m_log += m_panel.log_after_flush();
    // the lines not older than the stamp, newest first
    std::vector<std::string> lines;
    size_t end = m_log.size();
    while (end > 0) {
        const size_t nl = end >= 2 ? m_log.rfind('\n', end - 2) : std::string::npos;
        const size_t from = nl == std::string::npos ? 0 : nl + 1;
        std::string line = m_log.substr(from, end - from);
        // Lines are in time order, so the first older one ends the search; one from the same
        // millisecond as the stamp is kept.
        if (line.compare(0, stamp.size(), stamp) < 0)
            break;
        lines.push_back(std::move(line));
        end = from;
    }
    const std::string mark = "[WIN] show_win ";
    std::vector<std::string> out;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const size_t p = it->find(mark);
        if (p == std::string::npos)
            continue;
        const std::string rest = it->substr(p + mark.size());
        out.push_back(rest.substr(0, rest.find_first_of(",\n ")));
    }
    if (m_log.size() > (4u << 20))
        m_log.erase(0, m_log.size() - (1u << 20));  // older than any stamp still to come
    return out;
}

// ---- views and home ----------------------------------------------------------------------------

void walker::rest()
{
    m_screen.sync();
    clk::time_point last = clk::now();
    const clk::time_point t0 = last;
    while (ms_between(last, clk::now()) < m_opt.quiet_ms && ms_between(t0, clk::now()) < m_opt.limit_ms) {
        if (m_screen.changed().any())
            last = clk::now();
        usleep(k_poll_us);
    }
}

void walker::shot(const std::string& what)
{
    if (getenv("QV_TAPS_DEBUG"))
        fprintf(stderr, "shot: %s\n", what.c_str());
    if (m_opt.shots.empty())
        return;
    std::string file = what;
    for (char& c : file)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    std::vector<uint32_t> px;
    if (m_screen.portrait(&px))
        qv_sim::write_png(m_opt.shots + "/" + file + ".png", px.data(), qv_sim::PANEL_W, qv_sim::PANEL_H);
}

void walker::learn_mask()
{
    // The mask shrinks to the clock first, or tiles masked for the last view would stay unseen
    // here. The screen must be at rest, since a drawing still going on would be masked as noise.
    m_screen.set_mask(m_clock);
    m_screen.sync();
    tiles noise = m_clock;
    const clk::time_point t0 = clk::now();
    while (ms_between(t0, clk::now()) < k_mask_watch_ms) {
        noise |= m_screen.changed();
        usleep(2 * k_poll_us);
    }
    m_screen.set_mask(noise);
}

// A picture that came after the key's look had come back, only in tiles that
// go on changing without a touch (a blink an earlier key moved elsewhere), was
// not the key's doing. A tile goes on changing when it changes again a
// while after it first did, watched over two blink periods: a notice that
// closes by itself changes its tiles once. Those tiles join the mask.
bool walker::came_by_itself(const tap_result& t)
{
    if (t.first_ms < 0 || t.action_ms <= t.first_ms || t.action_area.none())
        return false;
    std::vector<double> first_at(TILE_COUNT, -1);
    tiles again;
    m_screen.sync();
    const clk::time_point t0 = clk::now();
    for (double at = 0; at < 2 * k_mask_watch_ms; at = ms_between(t0, clk::now())) {
        const tiles c = m_screen.changed();
        for (int i = 0; i < TILE_COUNT; i++) {
            if (!c[i])
                continue;
            // A blink seen at 300 and 1800 ms is 1500 ms apart and joins; a notice drawn in two
            // strokes at 300 and 320 ms does not.
            if (first_at[i] < 0)
                first_at[i] = at;
            else if (at - first_at[i] >= k_recur_ms)
                again.set(i);
        }
        usleep(2 * k_poll_us);
    }
    m_screen.set_mask(m_screen.mask() | again);
    return (t.action_area & ~m_screen.mask()).none();
}

bool walker::begin()
{
    rest();
    learn_mask();
    m_home[0] = m_screen.picture();
    m_home_mask[0] = m_screen.mask();
    return !m_home[0].empty();
}

// Compares under the mask stored with the home picture, not the current view's, and then puts the
// current mask back. A quarter of the tiles may differ, so with 1000 to judge by, 250 is home and
// 251 is not.
bool walker::at_home(home_kind home)
{
    const int h = home == home_kind::ready;
    if (m_home[h].empty())
        return false;
    const tiles area = tiles_of(k_page_area) & ~m_home_mask[h];
    const tiles mask = m_screen.mask();
    m_screen.set_mask(m_home_mask[h]);
    const tiles d = m_screen.differs(m_home[h]) & area;
    m_screen.set_mask(mask);
    const size_t n = area.count();
    if (getenv("QV_TAPS_DEBUG"))
        fprintf(stderr, "at home %d: %zu of %zu tiles differ\n", h, d.count(), n);
    return n > 0 && static_cast<double>(d.count()) / static_cast<double>(n) <= k_home_share;
}

// Makes up to six rounds: popups are closed first, since one left open hides part of the page,
// then the page is compared, and if it is not home the menu key is tapped.
bool walker::go_home(home_kind home)
{
    for (int i = 0; i < 6; i++) {
        close_popups("");
        rest();
        if (at_home(home)) {
            // The stored picture is renewed at each arrival, so small changes do not add up over a
            // long run until home is no longer recognised.
            m_home[home == home_kind::ready] = m_screen.picture();
            return true;
        }
        tap(k_menu_key, tiles().set());
    }
    shot("home not reached");
    return false;
}

// Makes two attempts, each from home, because a failed route can end anywhere. The stamp is taken
// after home is reached, so the log check sees the route's windows and not those passed on the way
// home.
bool walker::arrive(const view& v)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        if (!go_home(v.home))
            continue;
        const std::string stamp = log_stamp();
        bool ok = true;
        for (const step& s : v.route)
            if (!tap_step(s).reached) {
                ok = false;
                break;
            }
        if (!ok)
            continue;
        rest();
        // a logger slowed by a loaded machine may flush later than its second
        bool here = false;
        for (int i = 0; i < k_log_tries && !here; i++) {
            const std::vector<std::string> shown = shown_since(stamp);
            // No window logged means the route stayed on the main window, which is right just for
            // its own pages; otherwise the last one shown has to be the view's.
            here = shown.empty() ? v.window == k_main_window : shown.back() == v.window;
        }
        if (!here)
            continue;
        learn_mask();
        return true;
    }
    shot(v.name);
    return false;
}

bool walker::follow(const std::vector<step>& route)
{
    for (const step& s : route)
        if (!tap_step(s).reached)
            return false;
    rest();
    return true;
}

// Switches the main window between its prep and ready states through a key and the yes of the
// message box. set_ready(true) has to run before a view with the ready home can be reached, as it
// stores that picture and mask.
bool walker::set_ready(bool ready)
{
    if (!go_home(ready ? home_kind::prep : home_kind::ready))
        return false;
    if (!follow({{"win_main", ready ? "btn_emb" : "btn_prep"}, {"pop_msgbox", "btn_yes_tip"}}))
        return false;
    // the board's answer changes the page; it is at rest once it has come
    rest();
    if (ready) {
        learn_mask();
        m_home[1] = m_screen.picture();
        m_home_mask[1] = m_screen.mask();
        return !at_home(home_kind::prep);
    }
    return at_home(home_kind::prep);
}

// ---- popups --------------------------------------------------------------------------------------

const popup_row* walker::popup_of(const std::string& name) const
{
    for (const popup_row& r : m_popups)
        if (r.popup == name)
            return &r;
    return nullptr;
}

// A popup is open when its border shows along its top and left edges.
const layout* walker::open_popup()
{
    for (const layout& l : m_layouts.all()) {
        if (!l.has_border || !popup_of(l.name))
            continue;
        bool top = true, left = true;
        for (int i = 1; i < 10 && top && left; i++) {
            // Nine points per edge, clear of the corners, are looked for on the edge's first or
            // second pixel row: at x 100 and w 408 they run from 144 to 464. One point of another
            // colour is enough to take the popup as closed or covered.
            const int x = l.r.x + 4 + (l.r.w - 8) * i / 10, y = l.r.y + 4 + (l.r.h - 8) * i / 10;
            top = top && (m_screen.pixel(x, l.r.y) == l.border || m_screen.pixel(x, l.r.y + 1) == l.border);
            left = left && (m_screen.pixel(l.r.x, y) == l.border || m_screen.pixel(l.r.x + 1, y) == l.border);
        }
        if (top && left)
            return &l;
    }
    return nullptr;
}

namespace
{

// The tiles of a set of keys.
tiles area_of(const std::vector<key>& keys)
{
    tiles t;
    for (const key& k : keys)
        t |= tiles_of(k.r);
    return t;
}

}  // namespace

void walker::walk_popup(const layout& p, const popup_row& row)
{
    // Marked before the first tap, so that this walker walks the popup once even if a key closes
    // it half-way.
    m_popups_walked.insert(p.name);
    const std::vector<key> keys = m_layouts.keys_of(p.name, {}, {});
    const tiles area = area_of(keys);
    for (const key& k : keys) {
        // The close key is left out because it would end the walk; close_popups() taps it
        // afterwards if the popup is still open, and records its figures.
        if (k.name == row.close || std::find(row.skip.begin(), row.skip.end(), k.name) != row.skip.end())
            continue;
        const tap_result t = tap(k.r, area);
        if (stop_requested())
            return;
        if (!t.reached) {
            note_not_reached("popup " + p.name, k.name);
            continue;
        }
        record(key_slot("popup " + p.name, k.name), t);
        if (open_popup() != &p)
            return;  // the key closed it, or opened another
    }
}

// Closes open popups one after another, as closing one may show the next, for eight rounds at
// most. With an empty view nothing is walked or recorded: go_home() uses it so to clear the way
// without adding figures.
bool walker::close_popups(const std::string& view)
{
    for (int i = 0; i < 8; i++) {
        const layout* p = open_popup();
        if (!p)
            return true;
        // Not null here: open_popup() returns only popups that have a row.
        const popup_row* row = popup_of(p->name);
        if (row->close.empty()) {
            const clk::time_point t0 = clk::now();
            while (open_popup() == p && ms_between(t0, clk::now()) < k_popup_wait_ms)
                usleep(10 * k_poll_us);
            rest();
            continue;
        }
        if (!view.empty() && !m_popups_walked.count(p->name)) {
            walk_popup(*p, *row);
            if (open_popup() != p)
                continue;
        }
        const key* k = m_layouts.key_of(p->name, row->close);
        if (!k)
            return false;
        const tap_result t = tap(k->r, tiles_of(p->r));
        if (!view.empty())
            record(key_slot("popup " + p->name, row->close), t);
    }
    return !open_popup();
}

// ---- a view -----------------------------------------------------------------------------------------

bool walker::walk(const view& v)
{
    if (!arrive(v))
        return false;
    const std::vector<key> keys = m_layouts.keys_of(v.window, v.show, v.hide);
    const tiles area = area_of(keys);
    std::vector<uint32_t> ref = m_screen.picture();
    for (const key& k : keys) {
        if (std::find(v.skip.begin(), v.skip.end(), k.name) != v.skip.end())
            continue;
        // The tapped key is left out, or one that stays lit would count towards leaving the view.
        const tiles others = area & ~tiles_of(k.r);
        figures* f = nullptr;
        for (int n = 0; n < m_opt.taps; n++) {
            tap_result t = tap(k.r, area);
            if (stop_requested())
                return true;
            if (!t.reached) {
                if (n == 0)
                    note_not_reached(v.name, k.name);
                break;
            }
            if (came_by_itself(t))
                t.action_ms = t.first_ms;  // its look coming back is all the key showed
            if (!f)
                f = key_slot(v.name, k.name);
            record(f, t);
            if (open_popup()) {
                const tiles mask = m_screen.mask();
                close_popups(v.name);
                m_screen.set_mask(mask);
                rest();
            }
            if (!left(ref, others)) {
                // A key that changed the view a little, such as a choice now marked, sets the new
                // reference; otherwise such changes could add up to a view left.
                ref = m_screen.picture();
                continue;
            }
            // another window or page: the key's switch, then the view again
            f->left = true;
            // The stamp is from before the press, so the last window logged is where the key led.
            // No window, or the same one again, gives no switch time; the key is then just marked
            // as having left the view.
            const std::vector<std::string> shown = shown_since(t.stamp);
            if (!shown.empty() && shown.back() != v.window)
                record_switch(&m_windows[shown.back()], t);
            if (!arrive(v))
                return false;
            ref = m_screen.picture();
            break;
        }
    }
    return v.after.empty() || (arrive(v) && follow(v.after));
}

// ---- window switches ------------------------------------------------------------------------------

bool walker::switches(const switch_row& r)
{
    if (!go_home(home_kind::prep) || !follow(r.route)) {
        shot("the way to " + r.window);
        return false;
    }
    const std::string stamp = log_stamp();
    std::vector<tap_result> in, out;
    for (int i = 0; i < m_opt.switches; i++) {
        if (i > 0 && !follow(r.again))
            return false;
        in.push_back(tap_step(r.in));
        out.push_back(tap_step(r.back));
        if (!in.back().reached || !out.back().reached) {
            shot("switches to " + r.window);
            return false;
        }
    }
    // each tap switched where it should, as the log tells
    std::vector<std::string> shown = shown_since(stamp);
    std::vector<std::string> want;
    for (int i = 0; i < m_opt.switches; i++) {
        // For two rounds from b to w, with a shown by the steps between them, want is w, b, a, w,
        // b.
        if (i > 0)
            for (const std::string& w : r.again_shows)
                want.push_back(w);
        want.push_back(r.window);
        want.push_back(r.back_to);
    }
    for (int i = 1; i < k_log_tries && shown.size() < want.size(); i++)
        shown = shown_since(stamp);
    // The whole order must agree, and figures are stored only after that, so a round that went
    // astray leaves none from this row.
    if (shown != want) {
        if (getenv("QV_TAPS_DEBUG")) {
            fprintf(stderr, "switches %s: the log shows", r.window.c_str());
            for (const std::string& w : shown)
                fprintf(stderr, " %s", w.c_str());
            fprintf(stderr, "\n");
        }
        return false;
    }
    for (int i = 0; i < m_opt.switches; i++) {
        record_switch(&m_windows[r.window], in[i]);
        record_switch(&m_windows[r.back_to], out[i]);
    }
    return true;
}

}  // namespace taps
