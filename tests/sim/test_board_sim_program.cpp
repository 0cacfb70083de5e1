// The program qv_board_sim: started with a root, fed a scenario on its
// standard input, answering on the published line and printing what it
// received.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/qv_root.h"
#include "sim/qv_sim_wire.h"
#include "tests/machine/dsp_fixture.h"

// posix_spawn takes the environment explicitly; passing this one lets the child inherit the test's
// own variables.
extern char** environ;

namespace
{

// Owns the child process and the test's ends of its two pipes. say feeds its input, output_has
// collects its output, and wait_exit or the destructor reaps it. A failed spawn leaves m_pid at
// -1, so tests check running() first.
class sim_program
{
public:
    explicit sim_program(const std::vector<std::string>& extra)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        // The extra arguments follow the usual root, so a row with an empty --root gives that
        // option twice, the empty one last.
        std::vector<std::string> args = {QV_BOARD_SIM_PATH, "--root", qv_root()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change until the spawn is done.
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        // While this copy of the write end stayed open, read in output_has could not report end of
        // file after the child exits.
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~sim_program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_in);
        close(m_out);
    }
    bool running() const { return m_pid > 0; }
    void say(const std::string& line)
    {
        std::string l = line + "\n";
        ASSERT_EQ(write(m_in, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    // Reads standard output until it holds text (30 s at most).
    bool output_has(const std::string& text)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // m_text keeps everything read so far. Text split over two reads is still found, and text
        // that came earlier matches at once.
        while (m_text.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The short poll lets the loop look at the deadline again even when the child prints
            // nothing.
            pollfd p = {m_out, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buf[256];
                ssize_t n = read(m_out, buf, sizeof(buf));
                if (n <= 0)
                    return false;
                m_text.append(buf, static_cast<size_t>(n));
            }
        }
        return true;
    }
    int wait_exit()
    {
        int st = 0;
        waitpid(m_pid, &st, 0);
        // The process is reaped, so its pid is forgotten; the destructor would otherwise signal
        // and wait for a number that may belong to another process.
        m_pid = -1;
        return st;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_text;
};

// Sends one frame on the line and returns the first frame that comes back.
qv_sim::sim_frame line_exchange(int fd, const std::vector<uint8_t>& frame)
{
    EXPECT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    qv_sim::frame_reader r;
    qv_sim::sim_frame f;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        uint8_t buf[256];
        ssize_t n = read(fd, buf, sizeof(buf));
        // Bytes after the first complete frame are dropped with the reader, so send one frame and
        // take its answer before the next.
        for (ssize_t i = 0; i < n; i++)
            if (r.feed(buf[i], &f))
                return f;
    }
    // A timeout gives a default frame rather than a failure here; the caller's checks on the reply
    // have to catch it.
    return qv_sim::sim_frame();
}

}  // namespace

TEST(BoardSimProgram, ScenarioLinesShapeTheReplies)
{
    sim_program sim({"--version", "612345"});
    ASSERT_TRUE(sim.running());
    ASSERT_TRUE(sim.output_has("board at "));
    sim.say("state 5");
    sim.say("stitch 777");
    sim.say("refuse 1");
    sim.say("no such command");
    int fd = open(qv_path("/dev/ttyO1").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t;
    tcgetattr(fd, &t);
    // Without raw mode the terminal layer could echo, translate or hold back bytes, and binary
    // frames would not pass unchanged.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    // Scenario lines and frames travel by separate channels. Waiting for this answer makes sure
    // the settings are in force before the first frame is sent.
    ASSERT_TRUE(sim.output_has("ok: refuse 1\n"));
    qv_sim::sim_frame st = line_exchange(fd, qv_sim::wire_encode(1, 63, 0, {}));
    ASSERT_EQ(st.data.size(), 76u);
    EXPECT_EQ(std::string(st.data.begin(), st.data.begin() + 6), "612345");
    EXPECT_EQ(st.data[10], 5);
    // The low byte comes first: 777 is 9 + 3 * 256, so byte 29 holds 9 and byte 30 holds 3.
    EXPECT_EQ(st.data[29] | (st.data[30] << 8), 777);
    // The refusal is used up by this frame; the same command sent next as number 4 is answered
    // with 2.
    EXPECT_EQ(line_exchange(fd, qv_sim::wire_encode(4, 7, 3, {0x64, 0})).cmd2, 3);  // refused
    EXPECT_EQ(line_exchange(fd, qv_sim::wire_encode(4, 7, 4, {0x64, 0})).cmd2, 2);
    // The refused frame is printed as received too, and the two lines must follow each other
    // directly.
    EXPECT_TRUE(sim.output_has("rx cmd1=4 cmd2=7 no=3 len=2\nrx cmd1=4 cmd2=7 no=4 len=2\n"));
    close(fd);
    sim.say("quit");
    int st_exit = sim.wait_exit();
    EXPECT_TRUE(WIFEXITED(st_exit) && WEXITSTATUS(st_exit) == 0);
    struct stat sb;
    // lstat does not follow links, so even a dangling link left at this path would fail the check.
    EXPECT_NE(lstat(qv_path("/dev/ttyO1").c_str(), &sb), 0);
}

TEST(BoardSimProgram, RefusesBadArgumentsAndAnEmptyRoot)
{
    const struct {
        std::vector<std::string> args;
        int rc;
    } rows[] = {
        {{"--version", "12"}, 2},
        {{"--bogus"}, 2},
        {{"--root", ""}, 2},  // would replace the panel's own line
    };
    for (const auto& r : rows) {
        sim_program sim(r.args);
        // This shows only that the process was started; the refusal itself appears as exit status
        // 2 below.
        ASSERT_TRUE(sim.running());
        int st = sim.wait_exit();
        EXPECT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), r.rc);
    }
}

// A firmware transfer told to refuse its first chunk once: the program
// prints the bytes taken and the new version.
TEST(BoardSimProgram, FirmwareTransferAndItsProgress)
{
    sim_program sim({});
    ASSERT_TRUE(sim.running());
    ASSERT_TRUE(sim.output_has("board at "));
    sim.say("restart 0");
    sim.say("fwrefuse 1 1");
    ASSERT_TRUE(sim.output_has("ok: fwrefuse 1 1\n"));
    int fd = open(qv_path("/dev/ttyO1").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t;
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    dsp_test::firmware_spec s;
    s.payload = 100;
    s.version = "0421";
    const std::vector<uint8_t> file = dsp_test::firmware_file(s);
    // The 156 announced here is the total the progress line at the end must reach.
    EXPECT_EQ(line_exchange(fd, qv_sim::wire_encode(6, 0, 1, {0x4C, 0, 156, 0, 0, 0})).cmd2, 2);
    // The same file goes out twice: number 2 meets the one refusal, and number 3 is accepted.
    EXPECT_EQ(line_exchange(fd, qv_sim::wire_encode(6, 1, 2, file)).cmd2, 3) << "refused once";
    const qv_sim::sim_frame done = line_exchange(fd, qv_sim::wire_encode(6, 1, 3, file));
    EXPECT_EQ(done.cmd2, 2);
    ASSERT_EQ(done.data.size(), 76u);
    // The last four characters are s.version, so a changed version in the spec changes this text
    // and the final progress line.
    EXPECT_EQ(std::string(done.data.begin(), done.data.begin() + 6), "610421") << "the new version";
    EXPECT_TRUE(sim.output_has("firmware: 156 of 156 bytes\nfirmware: done, version 0421\n"));
    close(fd);
}
