/*
 * Turns script text into a list of commands, then plays that list on a panel_actions object.
 * Parsing follows one table: parse_line() looks up the command's form, take() checks each argument
 * and stores it in the script_cmd, and an empty string means no error. Running is a separate pass
 * in which act() picks the action by name, so a caller can turn down a bad script before anything
 * has touched the panel. Both passes stop at the first failure and name its line.
 */
#include "sim/qv_panel_script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "sim/qv_panel_frame.h"
#include "sim/qv_sim_keys.h"

namespace qv_sim
{

namespace
{

const int k_tap_ms = 100;
const int k_key_ms = 200;
const int k_wait_max = 3600 * 1000;

enum e_arg { a_point, a_ms, a_key, a_device, a_file };

// The shape of each command: its arguments in order, how many of the
// trailing ones may be left out.
struct command_form {
    const char* name;
    std::vector<e_arg> args;
    // Counted from the end of args, so only the last arguments can be left out.
    size_t optional;
    // Put into the command before its arguments are read; it stays when the milliseconds are left
    // out.
    int default_ms;
};

// clang-format off
const command_form k_forms[] = {
    // name      arguments              optional  default ms
    {"tap",      {a_point, a_ms},       1,        k_tap_ms},
    {"press",    {a_point},             0,        0},
    {"move",     {a_point},             0,        0},
    {"release",  {},                    0,        0},
    {"wait",     {a_ms},                0,        0},
    {"key",      {a_key, a_ms},         1,        k_key_ms},
    {"plug",     {a_device},            0,        0},
    {"unplug",   {a_device},            0,        0},
    {"shot",     {a_file},              0,        0},
};
// clang-format on

const command_form* find_form(const std::string& name)
{
    for (const command_form& f : k_forms)
        if (name == f.name)
            return &f;
    return nullptr;
}

bool integer(const std::string& w, int lo, int hi, int* out)
{
    // strtol reports overflow only through errno, so it is cleared first. An empty word leaves end
    // at the start, and "12px" leaves it on the "p"; both are refused. The range is checked while
    // the value is still a long, so the cast to int loses nothing, and *out changes only on
    // success.
    errno = 0;
    char* end = nullptr;
    long v = strtol(w.c_str(), &end, 10);
    if (errno || end == w.c_str() || *end || v < lo || v > hi)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// One argument from the words at *i; an error text when it does not fit.
std::string take(e_arg kind, const std::vector<std::string>& w, size_t* i, script_cmd* c)
{
    // The caller makes sure that *i is a valid index. It moves on at once, so for a point it now
    // stands on the Y word.
    const std::string& a = w[(*i)++];
    switch (kind) {
    case a_point:
        if (*i >= w.size())
            return "a point needs X and Y";
        if (!integer(a, 0, PANEL_W - 1, &c->x) || !integer(w[(*i)++], 0, PANEL_H - 1, &c->y))
            return "a point lies within 0..799, 0..1279";
        return "";
    case a_ms:
        return integer(a, 0, k_wait_max, &c->ms) ? "" : "milliseconds 0.." + std::to_string(k_wait_max);
    case a_key: c->word = a; return find_machine_key(a.c_str()) ? "" : "no machine key \"" + a + "\"";
    case a_device: c->word = a; return a == "udisk" || a == "mouse" ? "" : "plug udisk or mouse";
    case a_file: c->word = a; return "";
    }
    return "";
}

std::string parse_line(const std::vector<std::string>& w, script_cmd* c)
{
    // Needs at least one word; parse_script() skips blank lines before it gets here.
    const command_form* f = find_form(w[0]);
    if (!f)
        return "no command \"" + w[0] + "\"";
    c->name = w[0];
    c->ms = f->default_ms;
    size_t i = 1;
    for (size_t n = 0; n < f->args.size(); n++) {
        if (i >= w.size()) {
            // "tap 10 20" runs out of words at n = 1, and 1 + 1 >= 2 accepts it with the default
            // time. A bare "tap" runs out at n = 0, and 0 + 1 < 2 makes it an error.
            if (n + f->optional >= f->args.size())
                return "";
            return "too few arguments";
        }
        std::string err = take(f->args[n], w, &i, c);
        if (!err.empty())
            return err;
    }
    return i == w.size() ? "" : "too many arguments";
}

bool act(const script_cmd& c, panel_actions& a)
{
    if (c.name == "tap") {
        // The release is sent even when the press failed, so the finger is not left down; the
        // result is true only when both worked. The key command below does the same.
        bool ok = a.press(c.x, c.y);
        a.wait(c.ms);
        return a.release() && ok;
    }
    if (c.name == "key") {
        bool ok = a.key(c.word, true);
        a.wait(c.ms);
        return a.key(c.word, false) && ok;
    }
    if (c.name == "wait") {
        a.wait(c.ms);
        return true;
    }
    if (c.name == "press")
        return a.press(c.x, c.y);
    if (c.name == "move")
        return a.move(c.x, c.y);
    if (c.name == "release")
        return a.release();
    if (c.name == "plug" || c.name == "unplug")
        return a.plug(c.word, c.name == "plug");
    // Whatever name is left is taken as "shot", so a new command in the table needs its own branch
    // above.
    return a.shot(c.word);
}

}  // namespace

bool parse_script(const std::string& text, std::vector<script_cmd>* out, std::string* error)
{
    out->clear();
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in an error matches the line in an
        // editor.
        n++;
        std::istringstream words(line);
        std::vector<std::string> w;
        // Words are split at white space with no quoting, so a file name cannot contain a blank.
        for (std::string x; words >> x;)
            w.push_back(x);
        // Only a '#' that starts the first word makes a comment; later in a line it is an ordinary
        // argument.
        if (w.empty() || w[0][0] == '#')
            continue;
        script_cmd c;
        c.line = n;
        std::string err = parse_line(w, &c);
        if (!err.empty()) {
            *error = "line " + std::to_string(n) + ": " + err;
            // The commands before the bad line stay in *out, so the result has to be checked
            // before the list is used.
            return false;
        }
        out->push_back(c);
    }
    return true;
}

bool run_script(const std::vector<script_cmd>& cmds, panel_actions& a, std::string* error)
{
    for (const script_cmd& c : cmds) {
        if (!act(c, a)) {
            *error = "line " + std::to_string(c.line) + ": " + c.name + " failed";
            return false;
        }
    }
    return true;
}

}  // namespace qv_sim
