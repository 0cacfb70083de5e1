/*
 * Sets up a root folder as the panel's own, runs the board program and the panel program on it as
 * child processes, and talks to the panel program through a touch node and its log file. start()
 * must come first: it fills the root, starts the board before the program and waits for two log
 * lines; touch() and new_log() then work on what it opened. A process-wide list of the two
 * children, cleared by stop() or at exit, lets them be ended with the benchmark.
 */
#include "taps_panel.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/qv_evdev_seam.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_touch_standin.h"
#include "sim/qv_panel_run.h"

namespace taps
{

const char* const ENGINEER_CODE = "24681357";

namespace
{

const char* const k_language = "<当前语言id default=\"0\" val=\"0\"/>";
const char* const k_english = "<当前语言id default=\"0\" val=\"1\"/>";
const int k_flush_wait_ms = 1150;  // the logger's flush period and a margin

// The children still running, ended at exit whichever way the benchmark ends.
std::vector<pid_t> s_children;

void end_child(pid_t pid)
{
    // A pid of 0 or below is refused because kill() would take it as a process group, and -1, the
    // value of a child not started, as every process it may signal.
    if (pid <= 0 || kill(pid, SIGTERM) != 0)
        return;
    if (qv_sim::wait_process(pid, 5) < 0)
        waitpid(pid, nullptr, WNOHANG);
}

void end_children()
{
    for (pid_t p : s_children)
        end_child(p);
    s_children.clear();
}

void keep_child(pid_t pid)
{
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        atexit(end_children);
    }
    s_children.push_back(pid);
}

// Takes an ended child off the list, so that the exit handler cannot signal a later process that
// was given the same pid.
void forget_child(pid_t pid)
{
    for (auto it = s_children.begin(); it != s_children.end(); ++it)
        if (*it == pid) {
            s_children.erase(it);
            return;
        }
}

bool replace_in_file(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = qv_sim::read_host_file(path);
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return qv_sim::write_host_file(path, text);
}

}  // namespace

panel::~panel()
{
    stop();
}

bool panel::lay_out(const std::string& stage, const std::string& program)
{
    if (!qv_sim::lay_out_panel_root(m_root, stage, program, 15, true))
        return false;
    const std::string dir = m_root + "/opt/QV3KA90N/";
    for (const char* f : {"param_config.xml", "param_config.xml.bak"})
        if (!replace_in_file(dir + f, k_language, k_english))
            return false;
    const std::string settings = m_root + "/opt/qv_settings.conf";
    if (!qv_sim::write_host_file(settings, std::string("engineer_access_code=") + ENGINEER_CODE + "\n") ||
        chmod(settings.c_str(), 0600) != 0)
        return false;
    for (const char* what : {"--sample-design", "--sample-designs"})
        if (qv_sim::wait_process(qv_sim::start_process({dir + "QV3KA90N", what}, {"QV_ROOT=" + m_root}),
                                 60) != 0)
            return false;
    return qv_panel_standin_setup();
}

bool panel::start(const std::string& root, const std::string& stage, const std::string& program,
                  const std::string& board, int wait_s)
{
    m_root = root;
    m_log_path = root + "/opt/ABjy01P9N007.log";
    if (!lay_out(stage, program))
        return false;
    m_board = qv_sim::start_board_program(board, root);
    if (m_board <= 0)
        return false;
    keep_child(m_board);
    m_program = qv_sim::start_process({root + "/opt/QV3KA90N/QV3KA90N"},
                                      {"QV_ROOT=" + root, "QV_RUN_SECONDS=0", "QV_STARTUP_SLEEP_PERCENT=0"});
    if (m_program <= 0)
        return false;
    keep_child(m_program);
    m_touch = qv_evdev_open_writer("/dev/input/event1");
    // the hand-over done, and the passes a start without a board counts (each
    // shows the main window once more) counted out
    return m_touch >= 0 && wait_log("[HANDOVER] done, link phase 3", wait_s) &&
           wait_log("[HANDOVER] no-board passes counted out", wait_s);
}

void panel::stop()
{
    if (m_touch >= 0)
        close(m_touch);
    m_touch = -1;
    for (pid_t* p : {&m_program, &m_board}) {
        end_child(*p);
        forget_child(*p);
        *p = -1;
    }
}

// kill() alone also succeeds on a child that has ended but is not yet reaped, so waitpid() must
// return 0 as well, which it does while the child runs. The call that finds it ended reaps it;
// later calls get an error and stay false.
bool panel::running() const
{
    return m_program > 0 && kill(m_program, 0) == 0 && waitpid(m_program, nullptr, WNOHANG) == 0;
}

bool panel::touch(int x, int y, bool pressed)
{
    return m_touch >= 0 && qv_touch_standin_send(m_touch, x, y, pressed);
}

std::string panel::log_text() const
{
    return qv_sim::read_host_file(m_log_path);
}

std::string panel::new_log()
{
    const std::string all = log_text();
    if (all.size() < m_log_at)
        m_log_at = 0;  // the logger emptied its file at its size limit
    // The tail held back by the last call goes in front. After "a", a newline and "b", the caller
    // gets the line "a" and "b" is kept; when " c" and a newline follow, it gets the line "b c".
    std::string text = m_partial + all.substr(m_log_at);
    m_log_at = all.size();
    const size_t end = text.rfind('\n');
    m_partial = end == std::string::npos ? text : text.substr(end + 1);
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string panel::log_after_flush()
{
    usleep(k_flush_wait_ms * 1000);
    return new_log();
}

// Reads the file whole each time and leaves new_log()'s position alone, so the start-up lines are
// still returned there later. The text is looked for before the program's state, so a line written
// just before it ended counts.
bool panel::wait_log(const std::string& text, int wait_s)
{
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(wait_s)) {
        if (log_text().find(text) != std::string::npos)
            return true;
        if (!running())
            return false;
        usleep(50000);
    }
    return false;
}

}  // namespace taps
