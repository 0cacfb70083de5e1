// The panel-only tools resolve to stand-ins that log their argument vector
// under the root and change nothing outside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "platform/qv_standin.h"
#include "tests/common/test_root.h"
#include "uilt/shell.h"

TEST(Standin, EveryPanelOnlyToolResolvesToItsStandin)
{
    const char* const tools[] = {
        "mount",       "umount",    "ubiattach", "ubimkvol", "insmod",         "rmmod",
        "hwclock",     "date",      "reboot",    "udhcpc",   "wpa_supplicant", "wpa_passphrase",
        "iwconfig",    "ifconfig",  "route",     "ip",       "fw_printenv",    "fw_setenv",
        "flash_erase", "nandwrite", "killall",   "pidof",    "sync",
    };
    for (const char* t : tools) {
        char where[512] = {0};
        // The shell itself is asked which program it would run, so the test covers the search path
        // the panel code's commands get.
        ASSERT_TRUE(shell::cmd_ex((std::string("command -v ") + t).c_str(), where, sizeof(where))) << t;
        EXPECT_EQ(std::string(where), qv_standin_dir() + "/" + t);
    }
}

TEST(Standin, LogsExactArgumentVector)
{
    ASSERT_TRUE(shell::cmd("mount -t ubifs ubi0:emb '/mnt/my emb'"));
    ASSERT_TRUE(shell::cmd("insmod /opt/QV3KA90N/resources/other/gpiortc.ko"));
    auto calls = qv_test::standin_calls();
    ASSERT_EQ(calls.size(), 2u);
    // A space inside an argument is logged with a backslash, which tells one argument with a space
    // from two arguments.
    EXPECT_EQ(calls[0], "mount -t ubifs ubi0:emb /mnt/my\\ emb");
    EXPECT_EQ(calls[1], "insmod /opt/QV3KA90N/resources/other/gpiortc.ko");
    EXPECT_EQ(qv_test::read_file("/.standin/modules"), "gpiortc\n");
}

TEST(Standin, ExitStatusChosenByTheTest)
{
    qv_test::standin_set_rc("ubiattach", 3);
    EXPECT_FALSE(shell::cmd("ubiattach /dev/ubi_ctrl -m 14"));
    // The same failure seen two ways: cmd reduces a non-zero status to false, while run hands back
    // the number.
    EXPECT_EQ(shell::run({"ubiattach", "/dev/ubi_ctrl", "-m", "14"}), 3);
    qv_test::standin_set_rc("ubiattach", 0);
    EXPECT_TRUE(shell::cmd("ubiattach /dev/ubi_ctrl -m 14"));
}

TEST(Standin, ClockSettingStaysInsideTheRoot)
{
    char before[64] = {0};
    ASSERT_TRUE(shell::cmd_ex("date +%Y", before, sizeof(before)));  // reading runs the real date
    EXPECT_EQ(strlen(before), 4u);
    ASSERT_TRUE(shell::cmd("date -s '2030-01-02 03:04:05'"));
    ASSERT_TRUE(shell::cmd("hwclock -w"));
    ASSERT_TRUE(shell::cmd("reboot"));
    char after[64] = {0};
    ASSERT_TRUE(shell::cmd_ex("date +%Y", after, sizeof(after)));
    EXPECT_STREQ(before, after);
    auto calls = qv_test::standin_calls();
    // Reading the year twice left no entry, so the log holds just the three commands that would
    // have changed the machine.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "date -s 2030-01-02\\ 03:04:05");
    EXPECT_EQ(calls[1], "hwclock -w");
    EXPECT_EQ(calls[2], "reboot");
    struct stat st;
    EXPECT_EQ(stat(qv_path("/.standin/rebooted").c_str(), &st), 0);
}

TEST(Standin, EveryWayOfSettingTheClockIsStoodIn)
{
    // Setting is recognised in a joined short option, in a shortened long one and in a bare
    // operand without a plus sign. The value after -d is no such operand: it names the date to
    // print, so that command goes to the real date.
    struct {
        std::vector<std::string> argv;
        const char* logged;  // null: the real date runs and reads the clock
    } cases[] = {
        {{"date", "-s", "2030-01-02 03:04:05"}, "date -s 2030-01-02\\ 03:04:05"},
        {{"date", "-us", "2030-01-02 03:04:05"}, "date -us 2030-01-02\\ 03:04:05"},
        {{"date", "--se=2030-01-02 03:04:05"}, "date --se=2030-01-02\\ 03:04:05"},
        {{"date", "--set", "2030-01-02"}, "date --set 2030-01-02"},
        {{"date", "-u", "2030-01-02 03:04:05"}, "date -u 2030-01-02\\ 03:04:05"},
        {{"date", "0102030430"}, "date 0102030430"},
        {{"date", "--", "0102030430"}, "date -- 0102030430"},
        {{"date", "+%Y"}, nullptr},
        {{"date", "-u", "+%s"}, nullptr},
        {{"date", "-d", "20300101", "+%Y"}, nullptr},
        {{"date", "--date=20300101", "+%Y"}, nullptr},
        {{"date", "-Iseconds"}, nullptr},
        {{"date", "-R"}, nullptr},
    };
    // The log grows over the cases, so this counts the entries expected so far; a case that reads
    // the clock must leave the number as it is.
    size_t calls = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(shell::run(c.argv), 0) << c.argv[1];
        auto got = qv_test::standin_calls();
        if (c.logged) {
            ASSERT_EQ(got.size(), ++calls) << c.argv[1];
            EXPECT_EQ(got.back(), c.logged);
        } else {
            EXPECT_EQ(got.size(), calls) << c.argv[1];
        }
    }
    // A real answer for a given day shows that the reading commands reach the real date and are
    // not merely left out of the log.
    char year[16] = {0};
    ASSERT_TRUE(shell::cmd_ex("date -d 20300101 +%Y", year, sizeof(year)));
    EXPECT_STREQ(year, "2030");
}

TEST(Standin, BootLoaderEnvironmentKeptUnderTheRoot)
{
    ASSERT_TRUE(shell::cmd("fw_setenv rotate 90"));
    char out[100] = {0};
    ASSERT_TRUE(shell::cmd_ex("fw_printenv rotate", out, sizeof(out)));
    // The value comes back with its name in front, as name=value.
    EXPECT_STREQ(out, "rotate=90");
}

TEST(Standin, AbsolutePathsOfPanelToolsAreStoodInToo)
{
    struct {
        const char* line;
        const char* run;
    } cases[] = {
        {"/sbin/reboot", "reboot"},
        {"/bin/mount -t ubifs ubi0:emb /mnt/emb", "mount -t ubifs ubi0:emb /mnt/emb"},
        {"sync; /usr/sbin/hwclock -w && /sbin/insmod x.ko", "sync; hwclock -w && insmod x.ko"},
        {"/bin/cp /opt/a /opt/b -f", "/bin/cp /opt/a /opt/b -f"},
        {"/bin/mountpoint -q /mnt", "/bin/mountpoint -q /mnt"},
        {"/opt/sbin/reboot", "/opt/sbin/reboot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv_standin_line(c.line), c.run) << c.line;
    // the shell's own kill would act on the machine: the stand-in's path is given
    EXPECT_EQ(qv_standin_line("/bin/kill  $(pidof QV3KA90N)"), qv_standin_dir() + "/kill  $(pidof QV3KA90N)");
    // The same rule for a single program name, as needed when a command is given as an argument
    // vector and no shell line.
    EXPECT_EQ(qv_standin_program("/sbin/ifconfig"), "ifconfig");
    EXPECT_EQ(qv_standin_program("/bin/cp"), "/bin/cp");

    // Both ways of running a command are tried, the shell line and the argument vector; the log
    // shows the tools without their folders.
    ASSERT_TRUE(shell::cmd("/sbin/reboot -f"));
    EXPECT_EQ(shell::run({"/usr/sbin/rmmod", "gpiortc"}), 0);
    auto calls = qv_test::standin_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "reboot -f");
    EXPECT_EQ(calls[1], "rmmod gpiortc");
}

namespace
{

// A process named name (argv[0]) that sleeps, started with root as its QV_ROOT.
pid_t start_named(const std::string& name, const std::string& root)
{
    // The caller gets the process number and has to end and reap the process itself.
    pid_t pid = fork();
    if (pid == 0) {
        setenv("QV_ROOT", root.c_str(), 1);
        // exec replaces the shell by sleep under the new name, so the number returned by fork
        // stays that of the sleeping process.
        execl("/bin/bash", "bash", "-c", ("exec -a " + name + " sleep 600").c_str(),
              static_cast<char*>(nullptr));
        // Reached only if bash could not be started. _exit leaves at once, without running the
        // exit handlers inherited from the test program.
        _exit(127);
    }
    return pid;
}

// Waits until the child's image is the sleeping one under its name.
bool named(pid_t pid, const std::string& name)
{
    // Until both exec calls are done, the process still shows the command line of the test program
    // or of bash.
    return qv_test::eventually([&] {
        char arg0[64] = {0};
        FILE* f = fopen(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), "r");
        if (!f)
            return false;
        size_t n = fread(arg0, 1, sizeof(arg0) - 1, f);
        fclose(f);
        // The arguments in this file are separated by null bytes, so the comparison as a C string
        // ends after the first one, the name.
        return n > 0 && name == arg0;
    });
}

}  // namespace

TEST(Standin, PidofAndKillSeeOnlyTheProcessesOfTheRoot)
{
    const std::string other = qv_test::root() + "/other_root";
    mkdir(other.c_str(), 0777);
    pid_t mine = start_named("qv_named_one", qv_test::root());
    pid_t theirs = start_named("qv_named_one", other);
    // Without these waits pidof could run before the processes carry their name and miss them.
    ASSERT_TRUE(named(mine, "qv_named_one"));
    ASSERT_TRUE(named(theirs, "qv_named_one"));

    char out[256] = {0};
    ASSERT_TRUE(shell::cmd_ex("pidof qv_named_one", out, sizeof(out)));
    EXPECT_EQ(std::string(out), std::to_string(mine)) << "only the process of this root";
    EXPECT_FALSE(shell::cmd("pidof qv_no_such_name"));

    EXPECT_FALSE(shell::cmd("/bin/kill " + std::to_string(theirs))) << "not a process of this root";
    EXPECT_TRUE(shell::cmd("/bin/kill  $(pidof qv_named_one)"));
    int status = 0;
    // A killed process stays in the process table until its parent reaps it; the status also
    // proves that it was SIGTERM that ended it.
    ASSERT_EQ(waitpid(mine, &status, 0), mine);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // Signal 0 sends nothing and only tells whether the process exists.
    EXPECT_EQ(kill(theirs, 0), 0) << "the other root's process lives on";
    // pidof now prints nothing, so kill is run without a number and fails.
    EXPECT_FALSE(shell::cmd("/bin/kill  $(pidof qv_named_one)")) << "nothing left to name";
    // The process of the other root would sleep on for ten minutes, so the test ends and reaps it
    // directly.
    kill(theirs, SIGKILL);
    waitpid(theirs, nullptr, 0);
}

TEST(Standin, AMountIsListedInTheRootsMountTableAndANodeWithoutFileSystemFails)
{
    qv_test::write_file("/proc/mounts", "");
    qv_test::write_file("/dev/sdq1", "");
    qv_test::write_file("/dev/sdq", "");
    // The folder named after the node is the content of its file system. sdq has a node but no
    // such folder, and so its mount fails.
    qv_test::write_file("/.standin/disk/sdq1/file", "x");
    qv_test::make_dirs("/mnt/q");
    const std::string target = qv_path("/mnt/q");
    EXPECT_FALSE(shell::cmd("mount " + qv_path("/dev/sdq") + " " + target)) << "a disk without a file system";
    EXPECT_EQ(qv_test::read_file("/proc/mounts"), "");
    ASSERT_TRUE(shell::cmd("mount " + qv_path("/dev/sdq1") + " " + target));
    // One line in the form of the system's mount table: device, target, type, options and two
    // zeros, with both paths as mapped into the root.
    EXPECT_EQ(qv_test::read_file("/proc/mounts"), qv_path("/dev/sdq1") + " " + target + " auto rw 0 0\n");
    EXPECT_EQ(qv_test::read_file("/mnt/q/file"), "x");
    ASSERT_TRUE(shell::cmd("umount " + target));
    EXPECT_EQ(qv_test::read_file("/proc/mounts"), "");
    // The content is visible at the target only while it is mounted.
    EXPECT_EQ(qv_test::read_file("/mnt/q/file"), "");
}

TEST(Standin, FlashToolsEraseAndWriteAPartitionFileOfTheRoot)
{
    const std::string dev = qv_path("/dev/mtd3"), image = qv_path("/tmp/logo.z");
    qv_test::write_file("/dev/mtd3", std::string(4096, 'x'));
    qv_test::write_file("/tmp/logo.z", std::string(100, 'a'));
    qv_test::write_file("/tmp/big.z", std::string(5000, 'b'));

    ASSERT_EQ(shell::run({"flash_erase", dev, "0", "0"}), 0);
    // Erased flash reads as 0xFF in all its bytes, and the size of the partition stays the same.
    EXPECT_TRUE(qv_test::read_file("/dev/mtd3") == std::string(4096, '\xff')) << "erased";
    ASSERT_EQ(shell::run({"nandwrite", "-p", dev, image}), 0);
    // 100 bytes of the image and 3,996 of 0xFF make up the 4,096 of the partition.
    const std::string written = std::string(100, 'a') + std::string(3996, '\xff');
    EXPECT_TRUE(qv_test::read_file("/dev/mtd3") == written) << "the image, then the erased rest";

    // The large image has 5,000 bytes for 4,096, and the small one is refused without -p. The last
    // case names the partition by its unmapped path, which would be the machine's own.
    const struct {
        const char* what;
        std::vector<std::string> argv;
    } refused[] = {
        {"an image larger than the partition", {"nandwrite", "-p", dev, qv_path("/tmp/big.z")}},
        {"an image not a whole page long, unpadded", {"nandwrite", dev, image}},
        {"a partition missing", {"flash_erase", qv_path("/dev/mtd4"), "0", "0"}},
        {"a partition outside the root", {"flash_erase", "/dev/mtd3", "0", "0"}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_NE(shell::run(r.argv), 0);
        // Checked after each refusal, so a tool that wrote something before it failed would be
        // found out.
        EXPECT_TRUE(qv_test::read_file("/dev/mtd3") == written) << "unchanged";
    }
    // Clears the partition and the images away, so that they are not left in the root for other
    // tests.
    for (const char* f : {"/dev/mtd3", "/tmp/logo.z", "/tmp/big.z"})
        unlink(qv_path(f).c_str());
}
