// Fixtures of the updater and launcher tests: standard error captured,
// the screen read back and compared with the fonts glyph by glyph, roots of
// their own laid out as on the panel (program folder, parameter folders,
// framebuffer, U-disk with a package folder and its manifest), and the
// programs run as child processes there.
//
// Paths here are host paths unless a name says "sys".
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tool_test
{

// Standard error of this process into a file while it lives.
class stderr_capture
{
public:
    stderr_capture();
    ~stderr_capture();
    std::string text() const;  // what was written so far

private:
    int m_saved = -1;
    std::string m_path;
};

std::string read(const std::string& path);
bool write(const std::string& path, const std::string& data, unsigned mode = 0644);
bool exists(const std::string& path);
void make_dirs(const std::string& path);
int count(const std::string& text, const std::string& what);
// KB (rounded up) of the regular files below a folder, links not followed.
uint64_t held_kb(const std::string& dir);

// ---- the screen -------------------------------------------------------------------
// Page n of a framebuffer file.
std::vector<uint32_t> read_page(const std::string& fb_path, int page);
// True when the page shows text drawn at (x, y) in size 24 with the rotation,
// every pixel of every character cell as the font has it (black on white).
bool screen_shows(const std::vector<uint32_t>& page, int x, int y, const std::string& text, int rotate);

// ---- roots as on the panel -----------------------------------------------------------
const int k_fb_pages = 2;

// The 13 parameter files and their twins as the program folder ships them.
void ship_param_files(const std::string& dir);
// A program folder: the program file (the script given), the 13 folders and
// the parameter files; with a manifest when asked.
void make_program_folder(const std::string& dir, const std::string& name, const std::string& program,
                         bool manifest);
// The manifest of a package folder, computed with the system's sha256sum.
void write_manifest(const std::string& dir);
// Sets the "val" of the first element named tag in a parameter file (and
// its twin when there is one); false when the file has no such element.
bool set_param(const std::string& file, const std::string& tag, const std::string& val);
// The "val" of the first element named tag ("" when missing).
std::string param_val(const std::string& file, const std::string& tag);

struct panel_root {
    std::string root;  // host path
    std::string host(const std::string& sys_path) const { return root + sys_path; }
    std::vector<std::string> calls() const;  // the stand-ins' call log
};

// A fresh root under the test program's own: the usual folders, an empty
// mount table, the framebuffer, the configuration file left out.
panel_root make_root(const std::string& name);
// The U-disk "sda" with its partition and contents folder (mounted on use).
void plug_udisk(const panel_root& r);
// A reboot as far as the root can tell: the mount gone, "/tmp" emptied.
void power_cycle(const panel_root& r);

// ---- programs run in a root -----------------------------------------------------------
struct run_result {
    int status = -1;  // exit status, 128 + signal when killed
    std::string err;  // its standard error
};
// Runs argv in the root (QV_ROOT, stand-ins first on PATH, extra "NAME=value"
// settings), in a process group of its own, standard error to a file;
// waits for it, at most limit_s seconds (then the group is killed).
run_result run_in_root(const panel_root& r, const std::vector<std::string>& argv,
                       const std::vector<std::string>& env, int limit_s = 120);
// The same, with a power cut: the program kills itself and its group
// (SIGKILL) delay_us after its line-th log line; status is 128 + 9 when
// the cut came before its end. Waits until nothing of the group is left.
run_result run_cut_after_line(const panel_root& r, const std::vector<std::string>& argv,
                              std::vector<std::string> env, int line, long delay_us);
// The same, cut from outside: the program and its group are killed
// (SIGKILL) delay_us after its start unless it ended before (at most 120 s).
// A cut is waited for until nothing of the group is left (30 s more at most).
run_result run_cut_at(const panel_root& r, const std::vector<std::string>& argv,
                      const std::vector<std::string>& env, long delay_us);
// The log lines the programs wrote themselves.
int logged_lines(const std::string& err);

}  // namespace tool_test
