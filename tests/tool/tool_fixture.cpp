/*
 * Builds a simulated panel in a folder, with its program, parameters, device files and U-disk,
 * runs programs in it and reads back what they left. A root comes from make_root, is filled by the
 * other helpers and then goes to run_in_root or a cutting variant; these share one function that
 * starts the child in its own process group, waits, and returns status and stderr. The screen is
 * checked by comparing the framebuffer file with the font table. The folder carries the state from
 * one call to the next.
 */
#include "tests/tool/tool_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tool/qv_bsp/qv_lcd.h"

namespace tool_test
{

// ---- files --------------------------------------------------------------------------

std::string read(const std::string& path)
{
    // A missing file reads as an empty text, the same as an empty one.
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void make_dirs(const std::string& path)
{
    // Makes each prefix in turn: for /a/b first /a, then /a/b. Errors are ignored, so folders that
    // exist are fine and a real failure shows only when something is written there.
    for (size_t i = 1; i <= path.size(); i++)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0777);
}

bool write(const std::string& path, const std::string& data, unsigned mode)
{
    // The path must contain a slash. Closing before good() brings write errors to light, and chmod
    // sets the mode whatever the umask is.
    make_dirs(path.substr(0, path.rfind('/')));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
    f.close();
    return f.good() && chmod(path.c_str(), mode) == 0;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

int count(const std::string& text, const std::string& what)
{
    // The text searched for must not be empty: the search would then find the same place for ever.
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        n++;
    return n;
}

uint64_t held_kb(const std::string& dir)
{
    uint64_t bytes = 0;
    std::error_code ec;
    // Links are neither followed nor counted. The bytes are rounded up once, over the sum: files
    // of 1 and 1023 bytes are 1 KB together. A missing folder gives 0.
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (std::filesystem::is_regular_file(it->symlink_status()))
            bytes += it->file_size();
    return (bytes + 1023) / 1024;
}

// Redirects the descriptor and not just the stream, so that output of child processes is caught
// too. The flush comes before the switch, or text buffered earlier would land in the file.
stderr_capture::stderr_capture()
{
    static int s_n = 0;
    m_path = qv_test::root() + "/stderr_" + std::to_string(getpid()) + "_" + std::to_string(s_n++);
    fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

// Flushes before the descriptor is switched back, so nothing caught spills out. The file is
// deleted as well: text() has to be called before.
stderr_capture::~stderr_capture()
{
    fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    unlink(m_path.c_str());
}

std::string stderr_capture::text() const
{
    fflush(stderr);
    return read(m_path);
}

// ---- the screen -----------------------------------------------------------------------

std::vector<uint32_t> read_page(const std::string& fb_path, int page)
{
    const size_t n = static_cast<size_t>(tool::LCD_COLS) * tool::LCD_ROWS;
    std::vector<uint32_t> px(n, 0);
    FILE* f = fopen(fb_path.c_str(), "rb");
    if (!f)
        return {};
    bool ok = fseek(f, static_cast<long>(n * 4 * static_cast<size_t>(page)), SEEK_SET) == 0 &&
              fread(px.data(), 4, n, f) == n;
    fclose(f);
    return ok ? px : std::vector<uint32_t>();
}

namespace
{

// Maps a point of the text to the framebuffer. At 90 degrees x = 100, y = 160 becomes column 160
// and row LCD_ROWS - 100. x = 0 would be row LCD_ROWS, which lies outside, so the result is false
// and the caller skips that pixel.
bool physical(int x, int y, int rotate, int* col, int* row)
{
    switch (rotate) {
    case 0: *col = x, *row = y; break;
    case 90: *col = y, *row = tool::LCD_ROWS - x; break;
    case 270: *col = tool::LCD_COLS - y, *row = x; break;
    default: return false;
    }
    return *col >= 0 && *col < tool::LCD_COLS && *row >= 0 && *row < tool::LCD_ROWS;
}

}  // namespace

bool screen_shows(const std::vector<uint32_t>& page, int x, int y, const std::string& text, int rotate)
{
    if (page.empty())
        return false;
    for (size_t i = 0; i < text.size(); i++) {
        // The font begins at the space, so A (0x41) is entry 33, and characters below the space
        // must not occur. A glyph has 12 columns of 3 bytes with the top pixel in the highest bit:
        // cy = 10 is byte 1, mask 0x20.
        const uint8_t* g = tool::asc2_2412[static_cast<unsigned char>(text[i]) - 0x20];
        for (int cx = 0; cx < 12; cx++) {
            for (int cy = 0; cy < 24; cy++) {
                int col, row;
                if (!physical(x + static_cast<int>(i) * 12 + cx, y + cy, rotate, &col, &row))
                    continue;
                const bool set = g[cx * 3 + cy / 8] & (0x80 >> (cy % 8));
                // Background pixels are compared too, so other text in the same cells does not
                // match; what follows the last character is not looked at.
                const uint32_t want = set ? tool::POINT_COLOR : tool::BACK_COLOR;
                if (page[static_cast<size_t>(row) * tool::LCD_COLS + col] != want)
                    return false;
            }
        }
    }
    return true;
}

// ---- roots ------------------------------------------------------------------------------

void ship_param_files(const std::string& dir)
{
    const std::string shipped = std::string(QV_STAGE_ROOT) + "/opt/QV3KA90N/";
    const char* const names[] = {"param_emb.xml",  "param_mac.xml",  "param_foot.xml",   "param_gold.xml",
                                 "param_axis.xml", "param_bead.xml", "param_cord.xml",   "param_laser.xml",
                                 "param_x.xml",    "param_y.xml",    "param_config.xml", "param_curve.xml",
                                 "param_frame.xml"};
    for (const char* n : names) {
        const std::string text = read(shipped + n);
        write(dir + "/" + n, text);
        write(dir + "/" + n + ".bak", text);
    }
}

void make_program_folder(const std::string& dir, const std::string& name, const std::string& program,
                         bool manifest)
{
    const char* const dirs[] = {"resources",
                                "share",
                                "top_trace",
                                "win_factory",
                                "win_main",
                                "win_pattern",
                                "win_set/win_set_engineer",
                                "win_set/win_set_frame",
                                "win_set/win_set_param",
                                "win_set/win_set_special_emb",
                                "win_set/win_set_statistic",
                                "win_set/win_set_user"};
    for (const char* d : dirs)
        make_dirs(dir + "/" + d);
    write(dir + "/resources/version.txt", "a file below a folder\n");
    write(dir + "/" + name, program, 0755);
    ship_param_files(dir);
    if (manifest)
        write_manifest(dir);
}

void write_manifest(const std::string& dir)
{
    // Each line is hash, size and path, sorted bytewise, and the last one is the count, "end 3"
    // for three files. Empty folders are not listed. The list is renamed into place only when
    // complete.
    const std::string cmd =
        "cd '" + dir +
        "' && find . -type f ! -path ./qv_manifest.txt ! -path ./qv_manifest.tmp | sed 's|^\\./||' | "
        "LC_ALL=C sort | "
        "while IFS= read -r f; do printf '%s %s %s\\n' \"$(sha256sum \"$f\" | cut -c1-64)\" "
        "\"$(stat -c %s \"$f\")\" \"$f\"; done > qv_manifest.tmp && "
        "echo \"end $(wc -l < qv_manifest.tmp)\" >> qv_manifest.tmp && "
        "mv qv_manifest.tmp qv_manifest.txt";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "manifest of %s not written\n", dir.c_str());
}

bool set_param(const std::string& file, const std::string& tag, const std::string& val)
{
    bool any = false;
    for (const std::string& path : {file, file + ".bak"}) {
        std::string text = read(path);
        // The space after the name keeps a tag from matching a longer one that starts the same.
        // The value begins 6 characters after the place where the val attribute is found, and the
        // element must have that attribute.
        const size_t at = text.find("<" + tag + " ");
        if (at == std::string::npos)
            continue;
        const size_t v = text.find(" val=\"", at);
        const size_t end = text.find('"', v + 6);
        text.replace(v + 6, end - v - 6, val);
        any = write(path, text) || any;
    }
    return any;
}

std::string param_val(const std::string& file, const std::string& tag)
{
    const std::string text = read(file);
    const size_t at = text.find("<" + tag + " ");
    if (at == std::string::npos)
        return "";
    const size_t v = text.find(" val=\"", at);
    return text.substr(v + 6, text.find('"', v + 6) - v - 6);
}

std::vector<std::string> panel_root::calls() const
{
    std::vector<std::string> out;
    std::istringstream in(read(root + "/.standin/calls.log"));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

panel_root make_root(const std::string& name)
{
    panel_root r;
    r.root = qv_test::root() + "/" + name;
    for (const char* d : {"/opt", "/mnt/udisk", "/tmp", "/dev", "/proc", "/etc", "/.standin"})
        make_dirs(r.root + d);
    write(r.root + "/proc/mounts", "");
    // the framebuffer: two white pages, the first on display
    const std::string fb = r.root + "/dev/fb0";
    int fd = open(fb.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (ftruncate(fd, static_cast<off_t>(k_fb_pages) * tool::LCD_COLS * tool::LCD_ROWS * 4) != 0)
            fprintf(stderr, "framebuffer of %s not made\n", name.c_str());
        close(fd);
    }
    write(r.root + "/sys/class/graphics/fb0/pan", "0,0\n");
    return r;
}

void plug_udisk(const panel_root& r)
{
    write(r.root + "/dev/sda", "");
    write(r.root + "/dev/sda1", "");
    make_dirs(r.root + "/.standin/disk/sda1");
}

void power_cycle(const panel_root& r)
{
    const std::string mnt = r.root + "/mnt/udisk";
    struct stat st;
    // A mounted disk is a link here. lstat looks at the link itself, and unlinking it leaves the
    // disk's content alone. Mounts and /tmp are lost as in a power cut, while /opt is kept.
    if (lstat(mnt.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        unlink(mnt.c_str());
        mkdir(mnt.c_str(), 0777);
    }
    write(r.root + "/proc/mounts", "");
    if (system(("rm -rf '" + r.root + "/tmp' && mkdir '" + r.root + "/tmp'").c_str()) != 0)
        fprintf(stderr, "tmp of %s not emptied\n", r.root.c_str());
}

// ---- programs -----------------------------------------------------------------------------

namespace
{

pid_t spawn(const panel_root& r, const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int err_fd)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // A group of its own lets a kill reach the helpers the program starts as well.
    setpgid(0, 0);
    dup2(err_fd, STDERR_FILENO);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    setenv("QV_ROOT", r.root.c_str(), 1);
    // putenv keeps the pointer it is given, hence the copy.
    for (const std::string& e : env)
        putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv failed; _exit keeps the forked child from running the test program's
    // exit handlers.
    _exit(127);
}

// A signal becomes 128 plus its number, so SIGKILL gives 137.
int status_of(int st)
{
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// A cut group's last processes gone (at most 30 s).
void wait_group_gone(pid_t pgid)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kill(-pgid, 0) == 0 && std::chrono::steady_clock::now() < until)
        usleep(1000);
}

}  // namespace

namespace
{

// Starts argv in the root and waits for it, at most limit_s seconds (then
// the group is killed); with cut_us >= 0 the group is killed that long
// after the start unless the program ended before. A cut group is waited
// for until nothing of it is left.
run_result run_and_wait(const panel_root& r, const std::vector<std::string>& argv,
                        const std::vector<std::string>& env, int limit_s, long cut_us)
{
    run_result out;
    // Atomic, since a test may run a program from a second thread.
    static std::atomic<int> s_n{0};
    const std::string err = r.root + "/.stderr_" + std::to_string(s_n++);
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = spawn(r, argv, env, fd);
    close(fd);
    if (pid < 0)
        return out;
    // Set by parent and child alike: whichever comes first, the group exists before the loop can
    // kill it.
    setpgid(pid, pid);
    const auto until = start + std::chrono::seconds(limit_s);
    const auto cut = start + std::chrono::microseconds(cut_us);
    int st = 0;
    for (;;) {
        if (waitpid(pid, &st, WNOHANG) == pid)
            break;
        const auto now = std::chrono::steady_clock::now();
        // With cut_us = -1 the cut time would lie before the start, hence the separate test for a
        // cut.
        if (now > until || (cut_us >= 0 && now >= cut)) {
            kill(-pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        usleep(cut_us >= 0 ? 100 : 2000);
    }
    out.status = status_of(st);
    // Other members of the group may outlive the leader for a moment, and until they are gone they
    // could still write in the root.
    if (out.status == 128 + SIGKILL)
        wait_group_gone(pid);
    out.err = read(err);
    return out;
}

}  // namespace

run_result run_in_root(const panel_root& r, const std::vector<std::string>& argv,
                       const std::vector<std::string>& env, int limit_s)
{
    return run_and_wait(r, argv, env, limit_s, -1);
}

run_result run_cut_after_line(const panel_root& r, const std::vector<std::string>& argv,
                              std::vector<std::string> env, int line, long delay_us)
{
    // Here the program gets the cut as environment entries, and run_and_wait itself only keeps the
    // limit of 120 s.
    env.push_back("QV_TOOL_CUT_AFTER_LINE=" + std::to_string(line));
    env.push_back("QV_TOOL_CUT_DELAY_US=" + std::to_string(delay_us));
    return run_and_wait(r, argv, env, 120, -1);
}

run_result run_cut_at(const panel_root& r, const std::vector<std::string>& argv,
                      const std::vector<std::string>& env, long delay_us)
{
    return run_and_wait(r, argv, env, 120, delay_us);
}

int logged_lines(const std::string& err)
{
    return count(err, " --> \t");
}

}  // namespace tool_test
