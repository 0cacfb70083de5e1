// The shell runner: results, failure logging, output capture bounds, the
// one lock, and the argument-vector runner.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/shell.h"

// cmd() takes a C string or a std::string and is true for exit status 0; a command that cannot be
// found counts as failed like one that exits with 1.
TEST(ShellCmd, ExitStatusDecidesAndFailuresAreLoggedWhole)
{
    EXPECT_TRUE(shell::cmd("true"));
    EXPECT_TRUE(shell::cmd(std::string("exit 0")));
    EXPECT_FALSE(shell::cmd("exit 1"));
    EXPECT_FALSE(shell::cmd("/no/such/program --flag"));
    std::string text = qv_test::log_text();
    EXPECT_NE(text.find(" pmas() -> system() fail: exit 1\n"), std::string::npos);
    EXPECT_NE(text.find(" pmas() -> system() fail: /no/such/program --flag\n"), std::string::npos);
    // A successful command leaves no failure line.
    EXPECT_EQ(text.find("fail: true"), std::string::npos);
}

TEST(ShellPopen, RowsAreBoundedInCountAndLength)
{
    // Sixty rows are provided but 50 allowed, so rows[50] shows a write past the limit.
    static char rows[60][100];
    memset(rows, 0, sizeof(rows));
    EXPECT_EQ(shell::my_popen("seq 1 60", rows, 50), 50);
    EXPECT_STREQ(rows[0], "1");
    EXPECT_STREQ(rows[49], "50");
    EXPECT_STREQ(rows[50], "");

    memset(rows, 0, sizeof(rows));
    // printf pads x to 150 characters and tr turns the blanks into y. A 100-byte row keeps 99 of
    // them and the terminator; the rest of the line is dropped and does not become another row.
    ASSERT_EQ(shell::my_popen("printf '%150s\\n' x | tr ' ' y", rows, 50), 1);
    EXPECT_EQ(strlen(rows[0]), 99u);
    EXPECT_EQ(std::string(rows[0]), std::string(99, 'y'));
}

TEST(ShellPopen, LongLineContinuesInTheNextPiece)
{
    static char rows[10][100];
    memset(rows, 0, sizeof(rows));
    // 1,500 characters: a piece of 999, then the remaining 501
    ASSERT_EQ(shell::my_popen("printf '%1500s\\n' x | tr ' ' z", rows, 10), 2);
    // Each piece is cut again to fit its row, so 198 of the 1,500 characters are kept.
    EXPECT_EQ(strlen(rows[0]), 99u);
    EXPECT_EQ(strlen(rows[1]), 99u);
}

TEST(ShellCmdEx, JoinsRowsWithoutNewlines)
{
    char out[20] = {0};
    ASSERT_TRUE(shell::cmd_ex("echo 12", out, sizeof(out)));
    EXPECT_STREQ(out, "12");
    char joined[64] = {0};
    ASSERT_TRUE(shell::cmd_ex("printf 'ab\\ncd\\nef\\n'", joined, sizeof(joined)));
    EXPECT_STREQ(joined, "abcdef");
}

TEST(ShellCmdEx, NeverWritesPastTheBufferAndAlwaysTerminates)
{
    struct {
        char out[16];
        char guard[16];
    } area;
    // guard follows out directly and both are filled with a known byte, so a write past the end of
    // out shows up there.
    memset(&area, 0x5A, sizeof(area));
    ASSERT_TRUE(shell::cmd_ex("seq 1000 1100", area.out, sizeof(area.out)));
    EXPECT_EQ(strlen(area.out), 15u);
    // 1000, 1001 and 1002 take 12 characters, the first three of 1003 take the rest, and the
    // sixteenth byte is the terminator.
    EXPECT_STREQ(area.out, "100010011002100");
    for (char c : area.guard)
        EXPECT_EQ(c, 0x5A);

    char one[1] = {'Q'};
    // One byte holds the terminator alone, yet the call succeeds because there was output.
    EXPECT_TRUE(shell::cmd_ex("echo x", one, 1));
    EXPECT_EQ(one[0], '\0');
}

// With no output the call returns false and writes not even a terminator, so a caller has to check
// the result or clear the buffer beforehand.
TEST(ShellCmdEx, NoOutputLeavesTheBufferUntouched)
{
    char out[8];
    memset(out, 'k', sizeof(out));
    EXPECT_FALSE(shell::cmd_ex("true", out, sizeof(out)));
    for (char c : out)
        EXPECT_EQ(c, 'k');
}

TEST(ShellLock, CommandsNeverRunAtTheSameTime)
{
    const std::string trace = qv_path("/tmp/trace");
    // The pause between s and e gives an overlapping command time to put its own s in between.
    const std::string line = "echo s >> " + trace + "; sleep 0.02; echo e >> " + trace;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++)
        threads.emplace_back([&] {
            for (int k = 0; k < 3; k++)
                shell::cmd(line);
        });
    for (auto& t : threads)
        t.join();
    std::string got = qv_test::read_file("/tmp/trace");
    std::string want;
    // Four threads times three commands make 12 unbroken pairs.
    for (int i = 0; i < 12; i++)
        want += "s\ne\n";
    EXPECT_EQ(got, want);
}

TEST(ShellRun, ArgumentsAndInputReachTheProgramUnread)
{
    const std::string target = qv_path("/tmp/with space; rm -rf x");
    const std::string key = "p@ss'word\"$(reboot)";
    // The second argument is fed to the program's standard input, which tee copies to the file.
    // The target stays one argument despite its blanks and semicolon.
    EXPECT_EQ(shell::run({"tee", target}, &key), 0);
    EXPECT_EQ(qv_test::read_file("/tmp/with space; rm -rf x"), key);
    EXPECT_EQ(shell::run({"false", "secret-value"}), 1);
    std::string text = qv_test::log_text();
    // The program name and status are logged, but not the arguments or the input, which may hold
    // keys.
    EXPECT_NE(text.find("shell::run: false ended with 1"), std::string::npos);
    EXPECT_EQ(text.find("secret-value"), std::string::npos);
    EXPECT_EQ(text.find("p@ss"), std::string::npos);
    EXPECT_EQ(shell::run({}), -1);
    // 127 is the customary status for a program that is not found; an empty list gives -1 instead.
    EXPECT_EQ(shell::run({"/no/such/tool"}), 127);
}

TEST(ShellStart, ChildrenRunBesideTheLockAndAreStoppedWhenLate)
{
    // the command lock is held by a command that runs until it is let go:
    // start() does not wait for it
    const std::string started = qv_path("/tmp/busy_started"), go = qv_path("/tmp/busy_go");
    std::thread busy(
        [&] { shell::cmd("touch '" + started + "'; while [ ! -e '" + go + "' ]; do sleep 0.01; done"); });
    // Waiting for the file makes sure the lock is taken before start() is tried. EXPECT and not
    // ASSERT: leaving early would destroy a joinable thread, which ends the whole program.
    EXPECT_TRUE(qv_test::eventually([&] { return access(started.c_str(), F_OK) == 0; }))
        << "the busy command runs";
    pid_t quick = shell::start({"sh", "-c", "exit 3"});
    const int quick_status = quick > 0 ? shell::wait_child(quick, 30000) : -1;
    // Lets the busy command end, so that the join below returns, before the first fatal check.
    qv_test::write_file("/tmp/busy_go", "");
    busy.join();
    unlink(started.c_str());
    unlink(go.c_str());
    EXPECT_EQ(quick_status, 3) << "ended while the lock was held";

    pid_t late = shell::start({"sleep", "30"});
    ASSERT_GT(late, 0);
    EXPECT_EQ(shell::wait_child(late, 50), -1);
    // Signal 0 only probes. An unreaped child would still count as existing, so the failure shows
    // that it was collected too.
    EXPECT_NE(kill(late, 0), 0) << "stopped and reaped";
    EXPECT_TRUE(qv_test::log_has("did not end in 50 ms; stopped"));
    EXPECT_EQ(shell::start({}), -1);
    EXPECT_EQ(shell::wait_child(-1, 10), -1);
}

// A program started on its own: its arguments as given, its output and
// errors appended to the file, nothing left for the caller to reap, and
// none of the caller's descriptors kept.
TEST(ShellStartDetached, TheProgramRunsOnItsOwn)
{
    const std::string out = qv_path("/tmp/detached.txt");
    qv_test::write_file("/tmp/detached.txt", "before\n");
    int held[2];
    ASSERT_EQ(pipe(held), 0);  // a descriptor of ours, not close-on-exec
    // sh takes the argument after the script as $0, so "a b" is $1 and "$(reboot)" is $2.
    const std::string script = "echo \"args: $1|$2\"; echo oops >&2; ls /proc/self/fd | wc -l; grep SigIgn "
                               "/proc/$$/status; echo end";
    ASSERT_TRUE(shell::start_detached({"sh", "-c", script, "sh", "a b", "$(reboot)"}, out));
    close(held[0]);
    close(held[1]);
    // The program cannot be waited for as a child, so its last output line marks the end.
    EXPECT_TRUE(qv_test::eventually([] {
        return qv_test::read_file("/tmp/detached.txt").find("end\n") != std::string::npos;
    })) << "the program ran to its end";
    const std::string text = qv_test::read_file("/tmp/detached.txt");
    EXPECT_EQ(text.substr(0, 7), "before\n") << "appended";
    EXPECT_NE(text.find("args: a b|$(reboot)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("oops\n"), std::string::npos) << "errors too";
    const size_t ign = text.find("SigIgn:");
    ASSERT_NE(ign, std::string::npos) << text;
    // SigIgn is a hexadecimal mask with signal n at bit n - 1, so SIGHUP, number 1, is the lowest
    // bit. The 7 skips the label itself.
    EXPECT_EQ(strtoull(text.c_str() + ign + 7, nullptr, 16) & (1ull << (SIGHUP - 1)), 1ull << (SIGHUP - 1))
        << "the hang-up signal ignored";
    // standard input, output, error and the listing's own descriptor
    EXPECT_NE(text.find("\n4\n"), std::string::npos) << text;
    // With a child still running this would be 0; -1 means there is none.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child of ours";
    // A program that cannot be executed is reported to the caller, although nobody waits for a
    // started one.
    EXPECT_FALSE(shell::start_detached({"/no/such/program"}, out));
    EXPECT_FALSE(shell::start_detached({}, out));
}
