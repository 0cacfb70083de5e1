// bench_panel_taps: taps and touch-to-pixels of the real panel program,
// timed from outside as the operator feels them. The program (QV3KA90N)
// runs beside the simulated board (qv_board_sim) in a root laid out as on
// the panel, as the panel tour runs it; this benchmark is its finger and
// its eye: touch records written to the touch node the program reads, the
// framebuffer file it draws polled every millisecond.
//
// It walks the windows of the window list through their keys: every view
// below (a window, or a page of one, reached from the main window by its
// keys) has each key its layout shows tapped (the taps option, 3 by
// default; a key that leaves its view once), and each popup a key opens has
// its keys tapped once and is closed by its own close key. A key's figure is
// the time from its release to its action on screen: the first picture that
// shows neither the pressed look nor the screen as it was before the press
// (for a key whose look coming back is all it shows, that look; a later
// change only in tiles that go on changing untouched, a blink an earlier key
// moved, is found by watching the view again and is not the key's). Target: the
// 95th percentile of each key at most one refresh period + 2 ms. Beside it
// is printed the time to the last change before the screen stays unchanged
// for the quiet time: what the action goes on drawing (a page bar's slide,
// the board's moves as they come) without a target of its own. Then every
// window is entered and left again by its keys (the switches option, 5 by
// default); target for every window: median at most 10 ms and longest at
// most 30 ms.
//
// A background load of N busy processes (up to the core count) runs
// meanwhile when asked.
//
//   bench_panel_taps [--taps N] [--switches N] [--load N] [--only TEXT] [--quiet MS]
//
// --only keeps the views and windows whose names hold TEXT. A full run
// takes about half an hour.
//
// Threads: one; the program, the board and the load are processes.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_root.h"
#include "lvgl/core/lv_disp.h"
#include "taps_layout.h"
#include "taps_load.h"
#include "taps_panel.h"
#include "taps_screen.h"
#include "taps_walk.h"

namespace
{

using taps::home_kind;
using taps::step;

const char* const k_stage = QV_STAGE_ROOT;
const char* const k_program = QV_PROGRAM;
const char* const k_board = QV_BOARD_SIM;
const int k_start_wait_s = 120;
const double k_target_key_ms = LV_DISP_DEF_REFR_PERIOD + 2;
const double k_target_switch_median_ms = 10;
const double k_target_switch_longest_ms = 30;

// ---- where the keys are ------------------------------------------------------------------------

// Routes start from the main window's work page. The user settings show the
// tab row with the wired network's tab: the panel's stand-ins include the
// Ethernet PHY.
const std::vector<step> k_to_settings = {{"win_main", "btn_menu"}};
const std::vector<step> k_to_browser = {{"win_main", "btn_enter_select_pattern"}};

std::vector<step> plus(std::vector<step> route, const std::vector<step>& more)
{
    route.insert(route.end(), more.begin(), more.end());
    return route;
}

const std::vector<step> k_to_system = plus(k_to_settings, {{"win_set", "btn_enter_user"}});
const std::vector<step> k_to_tests = plus(k_to_settings, {{"win_set", "btn_enter_test"}});
const std::vector<step> k_to_params = plus(k_to_settings, {{"win_set", "btn_enter_param"}});
const std::vector<step> k_to_special = plus(k_to_settings, {{"win_set", "btn_enter_special_emb"}});

step user_tab(const char* tab)
{
    return {"win_set_user_wifi", tab};
}

// A page of the main window: its container shown, the work page and the
// title bar (walked on the work page) left out.
taps::view main_page(const char* name, std::vector<step> route, std::vector<std::string> show,
                     std::vector<std::string> hide = {}, home_kind home = home_kind::prep)
{
    hide.push_back("include_title");
    hide.push_back("sub_emb_main");
    return {name, "win_main", home, std::move(route), std::move(show), std::move(hide), {}, {}};
}

// A window: its keys as its layout shows them, the title bar and the given
// tab rows left out.
taps::view window(const char* name, const char* win, std::vector<step> route,
                  std::vector<std::string> hide = {}, std::vector<std::string> skip = {})
{
    hide.push_back("include_title");
    return {name, win, home_kind::prep, std::move(route), {}, std::move(hide), std::move(skip), {}};
}

// A page of a window: only its container's keys.
taps::view window_page(const char* name, const char* win, std::vector<step> route, const char* page,
                       std::vector<std::string> skip = {})
{
    return {name, win, home_kind::prep, std::move(route), {page}, {win}, std::move(skip), {}};
}

std::vector<std::string> browser_cells()
{
    std::vector<std::string> c;
    for (int i = 0; i < 9; i++)
        c.push_back("cont_pattern_emb" + std::to_string(i));
    return c;
}

std::vector<taps::view> views()
{
    const step hoop = {"win_main", "btn_enter_select_frame"};
    const step colours = {"win_main", "btn_enter_edit_color"};
    const step second_design = {"win_pattern_udisk", "btn_pattern_emb1"};
    taps::view language = window("win_set_user_language: language", "win_set_user_language",
                                 plus(k_to_system, {user_tab("btn_lang")}), {"include_user_tab"});
    language.after = {{"win_set_user_language", "btn_lang1"}};
    std::vector<taps::view> v = {
        // the work page with the title bar: the home of every route
        {"win_main: work page, preparation", "win_main", home_kind::prep, {}, {}, {}, {}, {}},
        main_page("win_main: hoop page", {hoop}, {"sub_emb_frame"}),
        main_page("win_main: hoop page, added hoops", {hoop, {"win_main", "btn_frame_add"}},
                  {"sub_emb_frame", "sub_hoop_add"}, {"sub_hoop_config"}),
        main_page("win_main: design edit page", {{"win_main", "btn_enter_edit_pattern"}}, {"sub_emb_design"}),
        main_page("win_main: colours page", {colours}, {"sub_emb_colors"}),
        main_page("win_main: colours page, needle attributes",
                  {colours, {"win_main", "btn_needle_attribute"}}, {"sub_emb_colors", "sub_attribute_colors"},
                  {"sub_set_colors"}),
        main_page("win_main: needle change page", {{"win_main", "btn_enter_manual_color"}},
                  {"sub_chg_needle"}),
        main_page("win_main: work page, settings view", {{"win_main", "btn_other"}}, {"sub_chg_set"}),
        main_page("win_main: split page",
                  plus(k_to_browser, {second_design, {"win_pattern_udisk", "btn_pattern_devide"}}),
                  {"sub_emb_devide"}),
        main_page("win_main: combine page",
                  plus(k_to_browser, {{"win_pattern_udisk", "switch_multi_select"},
                                      {"win_pattern_udisk", "btn_pattern_emb1"},
                                      {"win_pattern_udisk", "btn_pattern_emb2"},
                                      {"win_pattern_udisk", "btn_pattern_combine"}}),
                  {"sub_emb_combine"}),
        // the design browser, lettering and drawing
        {"win_pattern_udisk: design memory",
         "win_pattern_udisk",
         home_kind::prep,
         k_to_browser,
         browser_cells(),
         {"include_title"},
         {},
         {}},
        window_page("win_pattern_udisk: folder tools", "win_pattern_udisk",
                    plus(k_to_browser, {{"win_pattern_udisk", "btn_dir_function"}}), "cont_dir_function"),
        window("win_pattern_zmk: lettering", "win_pattern_zmk",
               plus(k_to_browser, {{"win_pattern_udisk", "btn_font"}})),
        window("win_draw_test: drawing board", "win_draw_test",
               plus(k_to_browser, {{"win_pattern_udisk", "btn_paintview"}})),
        // settings
        window("win_set: settings", "win_set", k_to_settings),
        window("win_set_user_system: information", "win_set_user_system", k_to_system, {"include_user_tab"}),
        window_page("win_set_user_system: update page", "win_set_user_system",
                    plus(k_to_system, {{"win_set_user_system", "btn_sys_update"}}), "cont_update"),
        // the factory reset is left out: it would take the run's texts back to Chinese
        window_page("win_set_user_system: parameter page", "win_set_user_system",
                    plus(k_to_system, {{"win_set_user_system", "btn_sys_param"}}), "cont_param",
                    {"btn_reset_param"}),
        // each language key takes its language at once: English (the second) is taken again after them
        language,
        window("win_set_user_time: date and time", "win_set_user_time",
               plus(k_to_system, {user_tab("btn_time")}), {"include_user_tab"}),
        window("win_set_user_wifi: Wi-Fi", "win_set_user_wifi", plus(k_to_system, {user_tab("btn_wifi")}),
               {"include_user_tab"}),
        window("win_set_user_wirednet: wired network", "win_set_user_wirednet",
               plus(k_to_system, {user_tab("btn_wired_net")}), {"include_user_tab"}),
        window("win_set_statistic: statistics", "win_set_statistic",
               plus(k_to_settings, {{"win_set", "btn_enter_statistic"}})),
        window("win_set_test_input: input test", "win_set_test_input", k_to_tests, {"include_test_tab"}),
        window("win_set_test_output: output test", "win_set_test_output",
               plus(k_to_tests, {{"win_set_test_input", "btn_output"}}), {"include_test_tab"}),
        window("win_set_test_axis: axis test", "win_set_test_axis",
               plus(k_to_tests, {{"win_set_test_input", "btn_axis"}}), {"include_test_tab"}),
        window("win_set_test_nose: needle test", "win_set_test_nose",
               plus(k_to_tests, {{"win_set_test_input", "btn_nose"}}), {"include_test_tab"}),
        window("win_set_param_emb: embroidery parameters", "win_set_param_emb", k_to_params),
        window_page("win_set_param_emb: thread break page", "win_set_param_emb",
                    plus(k_to_params, {{"win_set_param_emb", "btn_break"}}), "cont_break"),
        window_page("win_set_param_emb: speed page", "win_set_param_emb",
                    plus(k_to_params, {{"win_set_param_emb", "btn_speed"}}), "cont_speed00"),
        window_page("win_set_param_emb: other page", "win_set_param_emb",
                    plus(k_to_params, {{"win_set_param_emb", "btn_other"}}), "cont_mac00"),
        window("win_set_param_frame: hoop parameters", "win_set_param_frame",
               {hoop, {"win_main", "btn_emb_frame_edit"}}),
        window("win_set_special_emb_param: special devices", "win_set_special_emb_param", k_to_special),
        window_page("win_set_special_emb_param: gold sheet page", "win_set_special_emb_param",
                    plus(k_to_special, {{"win_set_special_emb_param", "btn_gold_sheet"}}),
                    "sub_special_gold"),
        window_page("win_set_special_emb_param: cord page", "win_set_special_emb_param",
                    plus(k_to_special, {{"win_set_special_emb_param", "btn_cord_emb"}}), "sub_special_cord"),
        window_page("win_set_special_emb_param: bead page", "win_set_special_emb_param",
                    plus(k_to_special, {{"win_set_special_emb_param", "btn_bead_emb"}}), "sub_special_bead"),
        window_page("win_set_special_emb_param: laser page", "win_set_special_emb_param",
                    plus(k_to_special, {{"win_set_special_emb_param", "btn_laser_emb"}}),
                    "sub_special_laser"),
        window("win_set_engineer_machine: engineer parameters", "win_set_engineer_machine",
               plus(k_to_settings, {{"win_set", "btn_enter_engineer"}})),
        // ready to embroider: the work view and the quick move page, from the work page ready
        // the quick move key is off until a design has been sewn part way, so its page is not reached
        main_page("win_main: work page, ready", {}, {"sub_emb_work"}, {}, home_kind::ready),
    };
    // the start key starts the machine when held; the ready views leave it alone
    for (taps::view& x : v)
        if (x.home == home_kind::ready)
            x.skip.push_back("btn_emb_start");
    return v;
}

// The last step of each route switches into the window; back leaves it.
taps::switch_row switches_by(const char* win, std::vector<step> route, step back, const char* back_to)
{
    const step in = route.back();
    route.pop_back();
    return {win, std::move(route), in, std::move(back), back_to, {}, {}};
}

std::vector<taps::switch_row> switch_rows()
{
    const std::vector<step> lettering = plus(k_to_browser, {{"win_pattern_udisk", "btn_font"}});
    const step hoop = {"win_main", "btn_enter_select_frame"};
    std::vector<taps::switch_row> rows = {
        switches_by("win_set", k_to_settings, {"win_set", "btn_menu"}, "win_main"),
        switches_by("win_pattern_udisk", k_to_browser, {"win_pattern_udisk", "btn_back"}, "win_main"),
        switches_by("win_pattern_zmk", lettering, {"win_pattern_zmk", "btn_pattern"}, "win_pattern_udisk"),
        switches_by("win_draw_test", plus(lettering, {{"win_pattern_zmk", "btn_paintview"}}),
                    {"win_draw_test", "btn_back"}, "win_pattern_zmk"),
        switches_by("win_set_user_system", k_to_system, {"win_set_user_system", "btn_return"}, "win_set"),
        switches_by("win_set_user_wifi", plus(k_to_system, {user_tab("btn_wifi")}), user_tab("btn_sys"),
                    "win_set_user_system"),
        switches_by("win_set_user_language", plus(k_to_system, {user_tab("btn_lang")}), user_tab("btn_sys"),
                    "win_set_user_system"),
        switches_by("win_set_user_time", plus(k_to_system, {user_tab("btn_time")}), user_tab("btn_sys"),
                    "win_set_user_system"),
        switches_by("win_set_user_wirednet", plus(k_to_system, {user_tab("btn_wired_net")}),
                    user_tab("btn_sys"), "win_set_user_system"),
        switches_by("win_set_statistic", plus(k_to_settings, {{"win_set", "btn_enter_statistic"}}),
                    {"win_set_statistic", "btn_return"}, "win_set"),
        switches_by("win_set_test_input", k_to_tests, {"win_set_test_input", "btn_return"}, "win_set"),
        switches_by("win_set_test_output", plus(k_to_tests, {{"win_set_test_input", "btn_output"}}),
                    {"win_set_test_input", "btn_input"}, "win_set_test_input"),
        switches_by("win_set_test_axis", plus(k_to_tests, {{"win_set_test_input", "btn_axis"}}),
                    {"win_set_test_input", "btn_input"}, "win_set_test_input"),
        switches_by("win_set_test_nose", plus(k_to_tests, {{"win_set_test_input", "btn_nose"}}),
                    {"win_set_test_input", "btn_input"}, "win_set_test_input"),
        switches_by("win_set_param_emb", k_to_params, {"win_set_param_emb", "btn_return"}, "win_set"),
        switches_by("win_set_special_emb_param", k_to_special, {"win_set_special_emb_param", "btn_return"},
                    "win_set"),
        switches_by("win_set_engineer_machine", plus(k_to_settings, {{"win_set", "btn_enter_engineer"}}),
                    {"win_set_engineer_machine", "btn_return"}, "win_set"),
    };
    // the hoop parameters come from the hoop page's edit key; their return shows the main window on
    // the page it was left on, the hoop page
    rows.push_back(switches_by("win_set_param_frame", {hoop, {"win_main", "btn_emb_frame_edit"}},
                               {"win_set_param_frame", "btn_return"}, "win_main"));
    return rows;
}

// The popups' close keys (doing nothing) and the keys left untapped: the
// confirming keys (a question's yes, a keyboard's OK) and the keyboards'
// language key (another keyboard comes).
std::vector<taps::popup_row> popup_rows()
{
    const std::vector<std::string> keyboard = {"btn_ok", "btn_enter", "btn_lang", "btn_abc_lang"};
    return {
        {"pop_msgbox", "btn_no_tip", {"btn_yes_tip", "btn_yes_msg", "btn_yes_err"}},
        {"pop_number", "btn_no", {"btn_yes"}},
        {"pop_kb", "btn_cancel", keyboard},
        {"pop_kb_chi", "btn_cancel", keyboard},
        {"pop_kb_rus", "btn_cancel", keyboard},
        {"pop_kb_ara", "btn_cancel", keyboard},
        {"pop_break", "btn_esc", {}},
        {"pop_qr_code", "btn_yes", {}},
        {"pop_laser_param_setting", "btn_back", {"btn_save", "btn_delete"}},
        {"top_trace", "btn_trace_cancel", {"btn_outline_trace", "btn_fast_centering"}},
        {"pop_auto_hide", "", {}},
    };
}

// ---- options -------------------------------------------------------------------------------------

struct options {
    taps::walk_options walk;
    int load = 0;
};

bool parse(int argc, char** argv, options* o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--taps")
            o->walk.taps = std::max(1, atoi(v.c_str()));
        else if (a == "--switches")
            o->walk.switches = std::max(1, atoi(v.c_str()));
        else if (a == "--load")
            o->load = std::max(0, atoi(v.c_str()));
        else if (a == "--only")
            o->walk.only = v;
        else if (a == "--quiet")
            o->walk.quiet_ms = std::max(50, atoi(v.c_str()));
        else if (a == "--shots")
            o->walk.shots = v;
        else
            return false;
    }
    return argc % 2 == 1;
}

bool wanted(const options& o, const std::string& name)
{
    return o.walk.only.empty() || name.find(o.walk.only) != std::string::npos;
}

// ---- the report ----------------------------------------------------------------------------------

double at(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
    return v[std::min(v.size() - 1, i > 0 ? i - 1 : 0)];
}

const char* judged(bool met)
{
    return met ? "met" : "missed";
}

void print_notes(const taps::figures& f)
{
    if (f.left)
        printf(" (leaves its view: tapped once)");
    if (f.unsettled)
        printf(" (%d not at rest within the limit)", f.unsettled);
    if (f.silent)
        printf(" (%d with nothing changed after the release)", f.silent);
}

// Counts of the keys that met and missed the target.
struct tally {
    int met = 0, missed = 0;
};

tally report_keys(const taps::walker& w)
{
    tally t;
    printf(
        "\nkeys: release to the action on screen, the first picture showing what the key did (target: 95th "
        "percentile <= %.0f ms, one refresh period + 2 ms); beside it the last change before the screen is "
        "at "
        "rest:\n",
        k_target_key_ms);
    for (const auto& v : w.keys()) {
        printf("  %s\n", v.first.c_str());
        for (const auto& k : v.second) {
            const taps::figures& f = k.second;
            if (f.ms.empty()) {
                printf("    %-32s no figure", k.first.c_str());
                print_notes(f);
                printf("\n");
                continue;
            }
            const bool met = at(f.ms, 0.95) <= k_target_key_ms && f.unsettled == 0;
            (met ? t.met : t.missed)++;
            printf("    %-30s %2zu tap%s: median %6.1f ms, 95th %6.1f ms, longest %6.1f ms: %-6s (at rest "
                   "after: "
                   "median %5.1f ms, longest %6.1f ms)",
                   k.first.c_str(), f.ms.size(), f.ms.size() == 1 ? " " : "s", at(f.ms, 0.5), at(f.ms, 0.95),
                   at(f.ms, 1.0), judged(met), at(f.rest, 0.5), at(f.rest, 1.0));
            print_notes(f);
            printf("\n");
        }
    }
    return t;
}

tally report_windows(const taps::walker& w)
{
    tally t;
    printf("\nwindow switches: release of the key to the new window shown (target for every window: median "
           "<= %.0f ms and longest <= %.0f ms):\n",
           k_target_switch_median_ms, k_target_switch_longest_ms);
    for (const auto& e : w.windows()) {
        const taps::figures& f = e.second;
        if (f.ms.empty())
            continue;
        const bool met = at(f.ms, 0.5) <= k_target_switch_median_ms &&
                         at(f.ms, 1.0) <= k_target_switch_longest_ms && f.unsettled == 0;
        (met ? t.met : t.missed)++;
        printf("  %-28s %3zu switches: median %6.1f ms, longest %6.1f ms: %s", e.first.c_str(), f.ms.size(),
               at(f.ms, 0.5), at(f.ms, 1.0), judged(met));
        print_notes(f);
        printf("\n");
    }
    return t;
}

void on_signal(int)
{
    taps::request_stop();
}

}  // namespace

int main(int argc, char** argv)
{
    options opt;
    if (!parse(argc, argv, &opt)) {
        fprintf(stderr,
                "usage: bench_panel_taps [--taps N] [--switches N] [--load N] [--only TEXT] [--quiet MS]\n");
        return 2;
    }
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        signal(s, on_signal);
    const std::string root = bench_root();
    if (root.empty())
        return 2;
    taps::panel panel;
    taps::screen screen;
    taps::layouts layouts;
    if (!panel.start(root, k_stage, k_program, k_board, k_start_wait_s) || !screen.open() ||
        !layouts.load("/opt/QV3KA90N/")) {
        fprintf(stderr, "bench_panel_taps: the panel program did not come up beside the board\n");
        return 1;
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const taps::background_load load(opt.load);
    printf(
        "the panel program beside the simulated board, from outside: touch records in, the framebuffer "
        "polled every millisecond; at rest after %d ms without a change; background load: %d busy processes "
        "on %ld cores\n",
        opt.walk.quiet_ms, load.cores(), cores);
    taps::walker w(panel, screen, layouts, popup_rows(), opt.walk);
    if (!w.begin()) {
        fprintf(stderr, "bench_panel_taps: the main window was not shown\n");
        return 1;
    }
    // the engineer window asks for its code once a run
    const std::vector<step> unlock = {{"win_main", "btn_menu"}, {"win_set", "btn_enter_engineer"}};
    std::vector<std::string> unreached;
    if (w.follow(unlock)) {
        std::vector<step> code;
        for (const char* c = taps::ENGINEER_CODE; *c; c++)
            code.push_back({"pop_number", std::string("btn_") + *c});
        code.push_back({"pop_number", "btn_yes"});
        if (!w.follow(code))
            unreached.push_back("the engineer code was not taken");
    }
    bool ready = false;
    for (const taps::view& v : views()) {
        if (!wanted(opt, v.name) || !panel.running() || taps::stop_requested())
            continue;
        if ((v.home == home_kind::ready) != ready) {
            if (!w.set_ready(v.home == home_kind::ready)) {
                unreached.push_back(v.name + " (the machine did not get " +
                                    (v.home == home_kind::ready ? "ready)" : "back to preparation)"));
                continue;
            }
            ready = v.home == home_kind::ready;
        }
        if (!w.walk(v))
            unreached.push_back(v.name);
    }
    if (ready)
        w.set_ready(false);
    for (const taps::switch_row& r : switch_rows())
        if (wanted(opt, r.window) && panel.running() && !taps::stop_requested() && !w.switches(r))
            unreached.push_back("switches to " + r.window + " and back");
    const tally keys = report_keys(w);
    const tally windows = report_windows(w);
    printf("\nkeys: %d met, %d missed; windows: %d met, %d missed\n", keys.met, keys.missed, windows.met,
           windows.missed);
    if (!w.not_reached().empty())
        printf("keys that showed nothing when tapped (hidden, off or covered in that view; no figure):\n");
    for (const auto& v : w.not_reached()) {
        printf("  %s:", v.first.c_str());
        for (const std::string& k : v.second)
            printf(" %s", k.c_str());
        printf("\n");
    }
    for (const std::string& u : unreached)
        printf("not reached: %s\n", u.c_str());
    const bool ran = panel.running();
    if (!ran)
        printf("the panel program ended during the run\n");
    if (taps::stop_requested())
        printf("stopped before the end: the figures so far\n");
    panel.stop();
    return ran && !taps::stop_requested() ? 0 : 1;
}
