// The kernel-log mirror: priorities, the "[KERN] " prefix, the filter, and
// the mirror thread fed by a scripted reader.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/klog.h"
#include "uilt/log.h"

namespace
{

// Feeds kernel-log text to the mirror and checks the log lines that come out. Single lines and
// buffers are passed in directly, and an observer on the log collects the results in s_seen. For
// the mirror thread a scripted reader takes the place of the kernel's buffer and the tests poll
// the log file, since the thread works at its own pace. What happens once at start-up is tested in
// a child process, where the reader can be set before log::init runs.
struct seen_line {
    log::level lv;
    std::string text;
};

// The observer can be called from the mirror thread while a test reads the list, so both sides
// take this lock.
std::mutex s_seen_lock;
std::vector<seen_line> s_seen;

// Keeps just the lines that begin with the prefix, so that the program's other log lines do not
// upset the counts. rfind with position 0 looks at the very start and nowhere else.
void observe(log::level lv, const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_seen_lock);
    if (text.rfind("[KERN]", 0) == 0)
        s_seen.push_back({lv, text});
}

class Klog : public testing::Test
{
protected:
    void SetUp() override
    {
        // Emptied before the observer goes in, so a line that arrives at once is not lost again.
        s_seen.clear();
        log::set_observer(observe);
    }
    void TearDown() override { log::set_observer(nullptr); }
    // Returns a copy made under the lock, so a test can go through it while further lines arrive.
    std::vector<seen_line> seen()
    {
        std::lock_guard<std::mutex> lock(s_seen_lock);
        return s_seen;
    }
};

// When written is false, the level and the text are not looked at.
struct line_case {
    const char* input;
    bool written;
    log::level lv;
    const char* text;
};

// The number in brackets holds more than the level: its lowest three bits are the level, so 12 = 8
// + 4 is a warning just as 4 is. Levels 0 and 1 become fatal, 2 and 3 error. Without a closing
// bracket the text is kept whole at info. A line with RTL871X in it is dropped wherever the word
// stands.
const line_case k_lines[] = {
    {"<3>[   12.345678] usb 1-1: device not accepting address", true, log::level::error,
     "[KERN] [   12.345678] usb 1-1: device not accepting address"},
    {"<12>low memory", true, log::level::warning, "[KERN] low memory"},
    {"<6>eth0: link up", true, log::level::info, "[KERN] eth0: link up"},
    {"<7>debug note", true, log::level::debug, "[KERN] debug note"},
    {"<2>critical", true, log::level::error, "[KERN] critical"},
    {"<0>Kernel panic - not syncing", true, log::level::fatal, "[KERN] Kernel panic - not syncing"},
    {"<1>alert", true, log::level::fatal, "[KERN] alert"},
    {"<4 no closing bracket", true, log::level::info, "[KERN] <4 no closing bracket"},
    {"plain line", true, log::level::info, "[KERN] plain line"},
    {"<4>RTL871X: rtw_ndev_init(wlan0)", false, log::level::info, ""},
    {"<6>wlan0: RTL871X assoc", false, log::level::info, ""},
    {"", false, log::level::info, ""},
};

}  // namespace

TEST_F(Klog, LinePrioritiesPrefixAndFilter)
{
    for (const line_case& c : k_lines) {
        s_seen.clear();
        klog_output_line(c.input);
        auto got = seen();
        if (!c.written) {
            EXPECT_TRUE(got.empty()) << c.input;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.input;
        EXPECT_EQ(got[0].lv, c.lv) << c.input;
        EXPECT_EQ(got[0].text, c.text) << c.input;
    }
    // The last case in the table writes nothing, so the list is already empty here and stays so
    // after a null line.
    klog_output_line(nullptr);
    EXPECT_TRUE(seen().empty());
    // the fatal lines above did not end the program, and the file has them
    EXPECT_NE(qv_test::log_text().find("[KERN] Kernel panic - not syncing\n"), std::string::npos);
}

TEST_F(Klog, BufferSplitsAtNewlinesKeepingALastPieceWithout)
{
    const char buf[] = "<6>one\n<6>two\n\n<4>three";
    // The size leaves out the closing zero byte. The text has two newlines in a row, and the empty
    // line between them gives no log line, so three remain. The last one carries its own priority,
    // 4, and comes out as a warning.
    klog_output_buffer(buf, static_cast<int>(sizeof(buf) - 1));
    auto got = seen();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, "[KERN] one");
    EXPECT_EQ(got[1].text, "[KERN] two");
    EXPECT_EQ(got[2].text, "[KERN] three");
    EXPECT_EQ(got[2].lv, log::level::warning);
}

namespace
{

// Scripted kernel buffer: each read hands out the next piece, then nothing.
std::mutex s_script_lock;
// Used by the mirror thread and the test together, under s_script_lock.
std::vector<std::string> s_script;

// Returns the number of bytes copied and adds no closing zero. An empty script gives 0, as when
// the kernel has nothing new. The piece leaves the script before it is copied, so whatever exceeds
// n is lost; the pieces must fit the caller's buffer.
int scripted_read(char* buf, int n)
{
    std::lock_guard<std::mutex> lock(s_script_lock);
    if (s_script.empty())
        return 0;
    std::string piece = s_script.front();
    s_script.erase(s_script.begin());
    int len = std::min(n, static_cast<int>(piece.size()));
    memcpy(buf, piece.data(), static_cast<size_t>(len));
    return len;
}

// Polls the log file every 10 ms; false means that the text did not appear before eventually gave
// up.
bool wait_for(const std::string& text)
{
    return qv_test::eventually([&text] { return qv_test::log_has(text); }, [] { usleep(10 * 1000); });
}

}  // namespace

TEST_F(Klog, MirrorThreadReadsThroughTheInjectedReader)
{
    ASSERT_EQ(g_klog_running, 1);  // started by log::init
    klog_reader_start(0);          // a second start does nothing
    {
        // The script is filled before the reader is installed, so the thread's first scripted read
        // already finds text.
        std::lock_guard<std::mutex> lock(s_script_lock);
        s_script = {"<6>first read\n<3>second line\n", "<4>later read\n"};
    }
    klog_set_reader(scripted_read);
    // The pieces are handed out in order, so once the last line is in the file the earlier ones
    // can be checked without waiting.
    EXPECT_TRUE(wait_for("[KERN] later read\n"));
    klog_set_reader(nullptr);
    std::string text = qv_test::log_text();
    EXPECT_NE(text.find("[KERN] first read\n"), std::string::npos);
    EXPECT_NE(text.find("[KERN] second line\n"), std::string::npos);
    // The first and the last place of the start message are the same, so the second start has not
    // written it again.
    EXPECT_EQ(text.find("[KLogReader] Started (klogctl mode).\n"),
              text.rfind("[KLogReader] Started (klogctl mode).\n"));
}

TEST(KlogBootChild, ReadsTheBootBufferFirst)
{
    // In a normal run the log is already up and the boot buffer has been read, so the test has
    // meaning only in the child process.
    if (!getenv("QV_KLOG_CHILD"))
        GTEST_SKIP() << "runs only as the child of KlogBoot";
    {
        std::lock_guard<std::mutex> lock(s_script_lock);
        s_script = {"<6>boot one\n<6>boot two", "<6>running\n"};
    }
    // Must come before log::init, which starts the mirror: the first piece is then taken as the
    // boot buffer and the second as a later read.
    klog_set_reader(scripted_read);
    log::init();
    ASSERT_TRUE(wait_for("[KERN] running\n"));
}

TEST(KlogBoot, BootBufferIsFramedByStartAndEndLines)
{
    int status =
        qv_test::run_self("KlogBootChild.*", {"QV_KLOG_CHILD=1", "QV_NO_LOG_INIT=1"}, "/tmp/klog.err");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string text = qv_test::read_file("/opt/000000000000.log");
    // 23 bytes is the first piece of the script: 12 for "<6>boot one" with its newline and 11 for
    // "<6>boot two" without one.
    size_t start = text.find("[KLogReader] --- Boot kernel log start (23 bytes) ---\n");
    size_t one = text.find("[KERN] boot one\n");
    size_t two = text.find("[KERN] boot two\n");
    size_t end = text.find("[KLogReader] --- Boot kernel log end ---\n");
    // Searched from the start line on, so that the same message from an earlier run in this file
    // is passed over.
    size_t started = text.find("[KLogReader] thread started\n", start);
    size_t running = text.find("[KERN] running\n", start);
    ASSERT_NE(start, std::string::npos) << text;
    EXPECT_LT(start, one);
    EXPECT_LT(one, two);
    EXPECT_LT(two, end);
    EXPECT_LT(end, started);
    EXPECT_LT(started, running);
    // A text that is not found has the largest possible position. The chain of comparisons
    // therefore fails for any earlier one, but not for the last, which needs its own check.
    EXPECT_NE(running, std::string::npos);
}

// Off the panel the mirror never reads the kernel's buffer, even while a test
// clears the path root for a moment. The child starts no mirror thread, so
// nothing reads while the root is empty.
TEST(KlogReaderChild, ChoiceIgnoresALaterRoot)
{
    if (!getenv("QV_KLOG_READER_CHILD"))
        GTEST_SKIP() << "runs only as the child of KlogReader";
    // Saved because the root is emptied for a moment and must be back before anything else uses a
    // path.
    const std::string root = qv_root();
    klog_read_fn before = klog_get_reader();
    qv_set_root("");
    klog_read_fn after = klog_get_reader();
    qv_set_root(root);
    // The same function before and after shows that the choice of reader does not follow the root
    // as it stands at the time of the call.
    EXPECT_EQ(after, before);
}

TEST(KlogReader, KernelReadNeverChosenOffThePanel)
{
    int status = qv_test::run_self("KlogReaderChild.*", {"QV_KLOG_READER_CHILD=1", "QV_NO_LOG_INIT=1"},
                                   "/tmp/klog_reader.err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
