#include "tests/common/test_root.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/qv_root.h"
#include "uilt/log.h"

namespace qv_test
{

bool eventually(const std::function<bool()>& state, const std::function<void()>& between, int limit_ms)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    // The state is checked before the clock, so it gets one look even with a limit of 0, and
    // another after the last run of between.
    while (!state()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        if (between)
            between();
        else
            usleep(1000);
    }
    return true;
}

const std::string& root()
{
    return qv_root();
}

std::string read_file(const std::string& sys_path)
{
    std::ifstream f(qv_path(sys_path), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void make_dirs(const std::string& sys_path)
{
    std::string p = qv_path(sys_path);
    // Makes each prefix that ends before a slash, then the whole path: "/a/b" gives "/a", then
    // "/a/b". Results are ignored because mkdir fails with EEXIST on folders already there.
    for (size_t i = 1; i <= p.size(); i++)
        if (i == p.size() || p[i] == '/')
            mkdir(p.substr(0, i).c_str(), 0777);
}

void write_file(const std::string& sys_path, const std::string& data)
{
    size_t slash = sys_path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        make_dirs(sys_path.substr(0, slash));
    std::ofstream f(qv_path(sys_path), std::ios::binary | std::ios::trunc);
    f << data;
}

std::string log_text()
{
    log::flush();
    std::ifstream f(log::file_name(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool log_has(const std::string& text)
{
    return log_text().find(text) != std::string::npos;
}

size_t log_count(const std::string& text)
{
    const std::string all = log_text();
    size_t n = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa". An empty text counts 0, since
    // stepping on by its length would never end.
    for (size_t at = all.find(text); !text.empty() && at != std::string::npos;
         at = all.find(text, at + text.size()))
        n++;
    return n;
}

std::vector<std::string> standin_calls()
{
    std::vector<std::string> out;
    std::ifstream f(root() + "/.standin/calls.log");
    for (std::string line; std::getline(f, line);)
        out.push_back(line);
    return out;
}

void standin_set_rc(const std::string& tool, int rc)
{
    write_file("/.standin/" + tool + ".rc", std::to_string(rc));
}

// Returns the raw wait status: exit status 1 reads as 256 until WEXITSTATUS takes it apart. -1
// means the fork failed, exit status 127 that the program could not be started.
int run_self(const std::string& gtest_filter, const std::vector<std::string>& env,
             const std::string& stderr_sys_path)
{
    std::string filter = "--gtest_filter=" + gtest_filter;
    std::string err = qv_path(stderr_sys_path);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, STDERR_FILENO);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, STDOUT_FILENO);
        // With this set, main() uses the given root and does not remove it when the child ends.
        setenv("QV_TEST_ROOT", root().c_str(), 1);
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        execl("/proc/self/exe", "test-child", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return status;
}

bool kill_while_running(const std::function<bool(int)>& step, long delay_us, bool whole_group)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // the programs the child runs come to this process when it dies, so
    // that they can be waited for too
    int was_reaper = 0;
    if (whole_group) {
        prctl(PR_GET_CHILD_SUBREAPER, &was_reaper);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (whole_group)
            setpgid(0, 0);
        close(fds[0]);
        // The child leaves by _exit, so exit handlers and buffered output inherited from this
        // process are not run or written a second time.
        for (int i = 0;; i++) {
            if (write(fds[1], "s", 1) != 1 || !step(i))
                _exit(3);
        }
    }
    close(fds[1]);
    char c;
    // Waits for the byte sent before step(0), so the delay starts once that step is due. With the
    // write end closed here, the read returns 0 if the child dies before sending.
    bool started = pid > 0 && read(fds[0], &c, 1) == 1;
    if (pid < 0) {
        close(fds[0]);
        if (whole_group)
            prctl(PR_SET_CHILD_SUBREAPER, was_reaper);
        return false;
    }
    // a busy wait: the moment of the kill is what varies between rounds
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delay_us);
    while (std::chrono::steady_clock::now() < until) {
    }
    if (whole_group)
        setpgid(pid, pid);  // whichever of the two runs first
    // The child has not been waited for yet, so its pid cannot have been reused even if it has
    // already ended.
    kill(whole_group ? -pid : pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (whole_group) {
        // a program killed inside a call may still finish that call: the
        // cut is over when the last of the group is gone
        int other = 0;
        // Ends with ECHILD once the group holds no more children of this process; orphaned
        // programs count among them because of the subreaper setting.
        while (waitpid(-pid, &other, 0) > 0 || errno == EINTR) {
        }
        prctl(PR_SET_CHILD_SUBREAPER, was_reaper);
    }
    close(fds[0]);  // only now: a closed pipe would end the child by SIGPIPE
    return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The limit covers the whole process while fn runs, so writes to the log file and by other threads
// are held to it too. On false, fn was not run and result is untouched.
bool with_file_size_limit(size_t limit, const std::function<bool()>& fn, bool* result)
{
    struct rlimit old;
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return false;
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old value can be restored without privileges.
    small.rlim_cur = limit;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        signal(SIGXFSZ, old_handler);
        return false;
    }
    *result = fn();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    return true;
}

}  // namespace qv_test
