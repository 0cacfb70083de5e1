/*
 * Runs external programs in two ways: cmd, my_popen and cmd_ex pass a line to the shell, while
 * run, start and start_detached exec an argument vector that no shell parses. The one mutex
 * s_lock_cmd is held while cmd, my_popen, run or start_detached works, so a long command delays
 * the others. start takes no lock and returns a pid that the caller has to reap, for example with
 * wait_child.
 */
#include "uilt/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qv_standin.h"
#include "uilt/log.h"

pthread_mutex_t shell::s_lock_cmd = PTHREAD_MUTEX_INITIALIZER;

namespace
{

const int k_piece = 1000;  // pieces of at most 999 characters
const int k_row = 100;     // rows of at most 99 characters
const int k_rows_ex = 50;

class lock_guard
{
public:
    lock_guard() { pthread_mutex_lock(&shell::s_lock_cmd); }
    ~lock_guard() { pthread_mutex_unlock(&shell::s_lock_cmd); }
    lock_guard(const lock_guard&) = delete;
    lock_guard& operator=(const lock_guard&) = delete;
};

void chomp(char* s)
{
    size_t n = strlen(s);
    if (n > 0 && s[n - 1] == '\n')
        s[n - 1] = '\0';
}

bool write_all(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // A pipe may accept fewer bytes than offered, so each round continues from done.
        ssize_t w = write(fd, data.data() + done, data.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

bool shell::cmd(const char* line)
{
    lock_guard lock;
    int status = system(qv_standin_line(line ? line : "").c_str());
    if (status != 0) {
        log::d(std::string("pmas() -> system() fail: ") + (line ? line : ""));
        return false;
    }
    return true;
}

int shell::my_popen(const char* line, char rows[][100], int max_rows)
{
    lock_guard lock;
    FILE* fp = popen(qv_standin_line(line ? line : "").c_str(), "r");
    if (!fp) {
        fprintf(stderr, "popen failed: %s\n", strerror(errno));
        log::d("error, cannot popen cmd: %s\n", line ? line : "");
        return -1;
    }
    int n = 0;
    char piece[k_piece];
    // The row count is tested first, so nothing is read once the rows are full. fgets returns at
    // most 999 characters, so a line of 1,500 fills two rows, each cut to 99.
    while (n < max_rows && fgets(piece, sizeof(piece), fp)) {
        chomp(piece);
        size_t len = strnlen(piece, k_row - 1);  // a longer line is cut
        memcpy(rows[n], piece, len);
        rows[n][len] = '\0';
        n++;
    }
    // This waits for the command to end. Its exit status is not passed on: 0 rows can mean silent
    // success or failure.
    pclose(fp);
    return n;
}

bool shell::cmd_ex(const char* line, char* out, int out_size)
{
    static char rows[k_rows_ex][k_row];
    // one caller at a time uses the static rows (my_popen holds the lock only while it runs)
    static pthread_mutex_t rows_lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&rows_lock);
    memset(rows, 0, sizeof(rows));
    int n = my_popen(line, rows, k_rows_ex);
    if (n < 1 || !out || out_size < 1) {
        pthread_mutex_unlock(&rows_lock);
        return n >= 1;
    }
    // One byte is kept for the terminator. Rows are joined without a separator: "ab" and "cd" give
    // "abcd", or "abc" when out_size is 4.
    size_t room = static_cast<size_t>(out_size) - 1;
    size_t used = 0;
    for (int i = 0; i < n && used < room; i++) {
        size_t len = strnlen(rows[i], k_row - 1);
        size_t take = len < room - used ? len : room - used;
        memcpy(out + used, rows[i], take);
        used += take;
    }
    out[used] = '\0';
    pthread_mutex_unlock(&rows_lock);
    return true;
}

namespace
{

// fork and exec of argv[0] (a stand-in off the panel) with its arguments;
// in_fd, when not -1, becomes the child's standard input.
pid_t spawn(const std::vector<std::string>& argv, int in_fd)
{
    // The vector is completed before the fork, since the child of a multi-threaded process must
    // not allocate: another thread may have held the heap lock. argv must not be empty.
    std::vector<char*> args;
    const std::string program = qv_standin_program(argv[0]);
    args.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 1; i < argv.size(); i++)
        args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The duplicate does not inherit close-on-exec, so it survives the exec while the original
        // pipe ends close.
        if (in_fd >= 0)
            dup2(in_fd, STDIN_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

int shell::run(const std::vector<std::string>& argv, const std::string* input)
{
    if (argv.empty())
        return -1;
    lock_guard lock;
    int in_pipe[2] = {-1, -1};
    // Without close-on-exec the child would keep its own copy of the write end and never see the
    // end of its input.
    if (input && pipe2(in_pipe, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = spawn(argv, in_pipe[0]);
    if (input) {
        close(in_pipe[0]);
        if (pid > 0) {
            // A child that ends before reading everything would otherwise kill this process with
            // SIGPIPE; now the write just fails. The setting is process-wide and stays.
            signal(SIGPIPE, SIG_IGN);
            write_all(in_pipe[1], *input);
        }
        // This must precede waitpid: a child that reads to the end of its input would otherwise
        // never finish.
        close(in_pipe[1]);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) {
        log::d("shell::run: cannot start %s", argv[0].c_str());
        return -1;
    }
    // A failed exec arrives here as 127 from spawn; death by a signal gives -1.
    int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (rc != 0)
        log::d("shell::run: %s ended with %d", argv[0].c_str(), rc);
    return rc;
}

pid_t shell::start(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return -1;
    pid_t pid = spawn(argv, -1);
    if (pid < 0)
        log::d("shell::start: cannot start %s", argv[0].c_str());
    return pid;
}

int shell::wait_child(pid_t pid, int timeout_ms)
{
    if (pid <= 0)
        return -1;
    const int step_us = 5000;
    // The child is polled before the time is checked, so a timeout of 0 still polls once. With 12
    // ms the polls fall at about 0, 5, 10 and 15 ms.
    for (int waited_us = 0;; waited_us += step_us) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        if (waited_us >= timeout_ms * 1000)
            break;
        usleep(step_us);
    }
    log::d("shell::wait_child: %d did not end in %d ms; stopped", static_cast<int>(pid), timeout_ms);
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block; it reaps the child, which would otherwise
    // remain a zombie.
    waitpid(pid, nullptr, 0);
    return -1;
}

// Two forks: the middle child ends at once, so the program is nobody's
// child to reap. A close-on-exec pipe tells whether the exec happened.
bool shell::start_detached(const std::vector<std::string>& argv, const std::string& out_path)
{
    if (argv.empty())
        return false;
    lock_guard lock;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return false;
    const std::string program = qv_standin_program(argv[0]);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 1; i < argv.size(); i++)
        args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    const long limit = sysconf(_SC_OPEN_MAX);
    // Bounds the closing loop in the child: a limit of 1024 is used as it is, while -1 (no limit)
    // or 1048576 becomes 4096.
    const int open_max = limit > 0 && limit < 4096 ? static_cast<int>(limit) : 4096;
    pid_t middle = fork();
    if (middle == 0) {
        const pid_t program_pid = fork();
        if (program_pid < 0) {
            const int err = errno;
            ssize_t w = write(ready[1], &err, sizeof(err));
            (void)w;
            _exit(127);
        }
        if (program_pid > 0)
            _exit(0);
        close(ready[0]);
        signal(SIGHUP, SIG_IGN);
        setsid();
        int out = open(out_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // the program outlives this one: it keeps none of its descriptors
        // (the board's line, the framebuffer, the log)
        for (int fd = 3; fd < open_max; fd++)
            if (fd != ready[1] && fd != out)
                close(fd);
        // A successful exec closes the ready[1] kept open above, and that is how the waiting
        // parent learns of it.
        execvp(args[0], args.data());
        const int err = errno;
        ssize_t w = write(ready[1], &err, sizeof(err));
        (void)w;
        _exit(127);
    }
    // The parent's own write end has to go first, or the read below would never reach end of file.
    close(ready[1]);
    if (middle > 0)
        waitpid(middle, nullptr, 0);
    int err = 0;
    ssize_t n;
    do
        n = read(ready[0], &err, sizeof(err));
    while (n < 0 && errno == EINTR);
    close(ready[0]);
    // Zero bytes mean the write ends closed without a message, so the exec happened. A failed
    // second fork or exec sends its errno instead, which makes n positive.
    if (middle < 0 || n != 0) {
        log::d("shell::start_detached: cannot start %s", argv[0].c_str());
        return false;
    }
    return true;
}
