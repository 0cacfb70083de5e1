// qv_panel_viewer: looks at and presses the panel program's screen off the
// panel. It maps the framebuffer file under the root and shows the page the
// program panned to, turned to portrait; the mouse is the finger, keys are
// the machine's keys (passed to the simulated board), F12 a screenshot.
// Headless, it runs a panel script and writes PNG screenshots instead.
//
//   qv_panel_viewer [--root DIR] [--headless] [--script FILE] [--shot FILE.png]
//                   [--scale S] [--rotation 90|270] [--board PATH]
//
// The root defaults to $QV_ROOT; the board's input (the simulated board's
// scenario lines, a FIFO or file) to "$QV_ROOT/.standin/board.in". With
// --headless the script runs, then --shot is written, and the program ends;
// in a window the script runs beside it and F12 writes --shot.
//
// Threads: the main thread runs the window (or the headless script); a
// script beside a window runs on a thread of its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/qv_root.h"
#include "sim/qv_panel_io.h"
#include "sim/qv_panel_script.h"
#include "sim/qv_panel_window.h"

namespace
{

struct options {
    std::string root;
    bool headless = false;
    std::string script;
    std::string shot;
    double scale = 0.5;
    int rotation = 90;
    std::string board;
};

void usage()
{
    fprintf(stderr, "usage: qv_panel_viewer [--root DIR] [--headless] [--script FILE] [--shot FILE.png]\n"
                    "                       [--scale S] [--rotation 90|270] [--board PATH]\n");
}

bool parse_args(int argc, char** argv, options& o)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (a == "--root")
            o.root = v;
        else if (a == "--script")
            o.script = v;
        else if (a == "--shot")
            o.shot = v;
        else if (a == "--scale")
            o.scale = atof(v.c_str());
        else if (a == "--rotation")
            o.rotation = atoi(v.c_str());
        else if (a == "--board")
            o.board = v;
        else
            return false;
    }
    return (o.rotation == 90 || o.rotation == 270) && o.scale > 0.05 && o.scale <= 4;
}

bool load_script(const std::string& path, std::vector<qv_sim::script_cmd>* cmds)
{
    if (path.empty())
        return true;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string err;
    if (!in || !qv_sim::parse_script(text.str(), cmds, &err)) {
        fprintf(stderr, "qv_panel_viewer: %s: %s\n", path.c_str(), in ? err.c_str() : "cannot be read");
        return false;
    }
    return true;
}

bool run_commands(qv_sim::panel_io& io, const std::vector<qv_sim::script_cmd>& cmds)
{
    std::string err;
    if (qv_sim::run_script(cmds, io, &err))
        return true;
    fprintf(stderr, "qv_panel_viewer: script %s\n", err.c_str());
    return false;
}

int run_headless(qv_sim::panel_io& io, const std::vector<qv_sim::script_cmd>& cmds, const options& o)
{
    bool ok = run_commands(io, cmds);
    if (!o.shot.empty() && !io.shot(o.shot)) {
        fprintf(stderr, "qv_panel_viewer: cannot write %s\n", o.shot.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}

int run_windowed(qv_sim::panel_io& io, const std::vector<qv_sim::script_cmd>& cmds, const options& o)
{
    std::thread script([&] { run_commands(io, cmds); });
    qv_sim::window_options w;
    w.scale = o.scale;
    if (!o.shot.empty())
        w.shot = o.shot;
    bool shown = qv_sim::run_window(io, w);
    io.stop();
    script.join();
    return shown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    options o;
    const char* env = getenv("QV_ROOT");
    o.root = env ? env : "";
    if (!parse_args(argc, argv, o)) {
        usage();
        return 2;
    }
    if (o.root.empty()) {
        fprintf(stderr,
                "qv_panel_viewer: no path root (--root or QV_ROOT); it looks only at a simulated panel\n");
        return 2;
    }
    qv_set_root(o.root);
    if (o.board.empty())
        o.board = qv_root() + "/.standin/board.in";
    std::vector<qv_sim::script_cmd> cmds;
    if (!load_script(o.script, &cmds))
        return 2;
    qv_sim::panel_io io(o.rotation, o.board);
    if (!io.ready()) {
        fprintf(stderr, "qv_panel_viewer: the panel's devices under %s cannot be opened\n",
                qv_root().c_str());
        return 1;
    }
    return o.headless ? run_headless(io, cmds, o) : run_windowed(io, cmds, o);
}
