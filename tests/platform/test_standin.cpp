// The panel-only tools resolve to stand-ins that log their argument vector
// under the root and change nothing outside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/qv_root.h"
#include "platform/qv_standin.h"
#include "tests/common/test_root.h"
#include "uilt/shell.h"

TEST(Standin, EveryPanelOnlyToolResolvesToItsStandin)
{
    const char* const tools[] = {
        "mount", "umount", "ubiattach",   "ubimkvol",       "insmod",         "rmmod",     "hwclock",
        "date",  "reboot", "udhcpc",      "wpa_supplicant", "wpa_passphrase", "iwconfig",  "ifconfig",
        "route", "ip",     "fw_printenv", "fw_setenv",      "flash_erase",    "nandwrite", "killall",
    };
    for (const char* t : tools) {
        char where[512] = {0};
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
    EXPECT_EQ(calls[0], "mount -t ubifs ubi0:emb /mnt/my\\ emb");
    EXPECT_EQ(calls[1], "insmod /opt/QV3KA90N/resources/other/gpiortc.ko");
    EXPECT_EQ(qv_test::read_file("/.standin/modules"), "gpiortc\n");
}

TEST(Standin, ExitStatusChosenByTheTest)
{
    qv_test::standin_set_rc("ubiattach", 3);
    EXPECT_FALSE(shell::cmd("ubiattach /dev/ubi_ctrl -m 14"));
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
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "date -s 2030-01-02\\ 03:04:05");
    EXPECT_EQ(calls[1], "hwclock -w");
    EXPECT_EQ(calls[2], "reboot");
    struct stat st;
    EXPECT_EQ(stat(qv_path("/.standin/rebooted").c_str(), &st), 0);
}

TEST(Standin, EveryWayOfSettingTheClockIsStoodIn)
{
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
    char year[16] = {0};
    ASSERT_TRUE(shell::cmd_ex("date -d 20300101 +%Y", year, sizeof(year)));
    EXPECT_STREQ(year, "2030");
}

TEST(Standin, BootLoaderEnvironmentKeptUnderTheRoot)
{
    ASSERT_TRUE(shell::cmd("fw_setenv rotate 90"));
    char out[100] = {0};
    ASSERT_TRUE(shell::cmd_ex("fw_printenv rotate", out, sizeof(out)));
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
    EXPECT_EQ(qv_standin_program("/sbin/ifconfig"), "ifconfig");
    EXPECT_EQ(qv_standin_program("/bin/cp"), "/bin/cp");

    ASSERT_TRUE(shell::cmd("/sbin/reboot -f"));
    EXPECT_EQ(shell::run({"/usr/sbin/rmmod", "gpiortc"}), 0);
    auto calls = qv_test::standin_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "reboot -f");
    EXPECT_EQ(calls[1], "rmmod gpiortc");
}
