// The log file: name, line format, size limit, hex dumps, console switch,
// the crash handler and export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/log.h"

namespace
{

// Writes through the log and reads the file back to check names, line format, flushing and the
// size limit, which is 2 * 1024 * 1024 bytes. Small helpers split the text into lines and take the
// time stamp off, so the tests can compare bare messages. The tests share one log file that goes
// on growing, so they look at the last line, fill up from the present size or compare counts
// before and after. A full file at start-up and a crash are tried in child processes, which write
// to the same file.
const size_t k_limit = 2097152;
// 10 characters of date, a blank, 12 of time with milliseconds and a blank make 24.
const size_t k_stamp = 24;  // "YYYY-MM-DD HH:MM:SS,mmm "

// A file that cannot be read counts as 0 bytes, the same as an empty one.
size_t file_size(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// Text after the last newline is left out, so a half-written line is not counted.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

std::string last_line()
{
    auto lines = lines_of(qv_test::log_text());
    return lines.empty() ? "" : lines.back();
}

// The length is tested first because substr throws when it starts beyond the end; a line too short
// to hold a stamp gives an empty message.
std::string message_of(const std::string& line)
{
    return line.size() >= k_stamp ? line.substr(k_stamp) : "";
}

}  // namespace

TEST(Log, FileNamedAfterDeviceCodeWithTheLineFormat)
{
    EXPECT_EQ(log::file_name(), qv_path("/opt/000000000000.log"));
    log::d("hello panel");
    std::string line = last_line();
    // regex_match has to cover the whole line, so anything extra before or after the message fails
    // too.
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} hello panel)")))
        << line;
    EXPECT_NE(qv_test::log_text().find(" Log System Initialized. GCC Version: "), std::string::npos);
    EXPECT_NE(qv_test::log_text().find(" Crash Handler installed successfully.\n"), std::string::npos);
}

TEST(Log, FileFollowsTheIdentityFiles)
{
    // Three numbers packed into two bytes: 25 in the lowest seven bits, 9 in the next four and 23
    // in the top five. 9 << 7 is 1152, which crosses the byte border: its lowest bit goes to the
    // top of the first byte, and 1152 >> 8 = 4 goes to the bottom of the second. The bytes are
    // 0x99 and 0xBC. The third byte, 7, shows up as 007 in the file name.
    const unsigned char id[4] = {static_cast<unsigned char>(25 | (9 << 7)),
                                 static_cast<unsigned char>(((9 << 7) >> 8) | (23 << 3)), 7, 0};
    qv_test::write_file("/mnt/factory/qv_factory_id.dat", std::string(reinterpret_cast<const char*>(id), 4));
    qv_test::write_file("/mnt/factory/qv_factory.dat", "ABjy01");
    // A second init reads the identity files again and moves the log to the new name.
    log::init();
    log::setConsoleOutput(false);
    EXPECT_EQ(log::file_name(), qv_path("/opt/ABjy01P9N007.log"));
    log::d("in the new file");
    EXPECT_EQ(message_of(last_line()), "in the new file");

    // Both files must go before the next init, because later tests expect the log under the name
    // with the zeros.
    unlink(qv_path("/mnt/factory/qv_factory_id.dat").c_str());
    unlink(qv_path("/mnt/factory/qv_factory.dat").c_str());
    log::init();
    log::setConsoleOutput(false);
    EXPECT_EQ(log::file_name(), qv_path("/opt/000000000000.log"));
}

// The limit applies to the message without its stamp: of 6000 characters, 4999 arrive. A call with
// one argument is written as it is, so a percent sign in it does no harm.
TEST(Log, FormattedTextIsCutAt4999Characters)
{
    std::string big(6000, 'x');
    log::d("%s", big.c_str());
    EXPECT_EQ(message_of(last_line()), std::string(4999, 'x'));
    log::d("100% literal text");  // a plain text is not a format
    EXPECT_EQ(message_of(last_line()), "100% literal text");
}

TEST(Log, HexDump)
{
    const unsigned char bytes[] = {0x01, 0xAB};
    log::dx("rbuf=", bytes, 2);
    EXPECT_EQ(message_of(last_line()), "rbuf= 01 ab");
    // A null label counts as empty, but the blank before each byte stays.
    log::dx(nullptr, bytes, 1);
    EXPECT_EQ(message_of(last_line()), " 01");

    // Null data, a length of 0 and a negative length write no line at all, not even the label, so
    // the marker is still the last line.
    log::d("marker");
    log::dx("null=", nullptr, 2);
    log::dx("zero=", bytes, 0);
    log::dx("negative=", bytes, -1);
    EXPECT_EQ(message_of(last_line()), "marker");
}

TEST(Log, EmptiedAtTheSizeLimitAndWritingGoesOn)
{
    const std::string path = log::file_name();
    const std::string chunk(1000, 'a');
    // fill to one byte below the limit: the check is made before each line
    while (file_size(path) + k_stamp + chunk.size() + 1 < k_limit - 1) {
        log::d(chunk);
        // The size is taken from the file on disk, so lines still held in the buffer would not be
        // counted by the loop.
        log::flush();
    }
    // What is missing up to one byte below the limit, less the stamp and the newline that the last
    // line brings along.
    size_t rest = k_limit - 1 - file_size(path) - k_stamp - 1;
    log::d(std::string(rest, 'b'));
    log::flush();
    ASSERT_EQ(file_size(path), k_limit - 1);

    // The size is checked before the line is added, so this line still goes in and takes the file
    // past the limit, from 2,097,151 to 2,097,187 bytes.
    log::d("still below");  // 2,097,151 bytes: no truncation yet
    log::flush();
    ASSERT_GT(file_size(path), k_limit);

    // Now the check finds the file over the limit: it is emptied first and this line becomes its
    // only one.
    log::d("first after the limit");
    auto lines = lines_of(qv_test::log_text());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(message_of(lines[0]), "first after the limit");
    log::d("second");
    // The file is emptied once and then grows again; the second line must not clear the first.
    EXPECT_EQ(lines_of(qv_test::log_text()).size(), 2u);
}

TEST(Log, EmptiedWhenTheFileHoldsExactlyTheLimit)
{
    const std::string path = log::file_name();
    const std::string chunk(1000, 'a');
    const size_t line_extra = k_stamp + 1;  // stamp and newline
    // Counts a second stamp and newline, so that at least 25 bytes are left after the loop. The
    // closing line needs that much even with no text, and the subtraction below cannot fall under
    // zero.
    while (file_size(path) + chunk.size() + 2 * line_extra <= k_limit) {
        log::d(chunk);
        log::flush();
    }
    log::d(std::string(k_limit - file_size(path) - line_extra, 'b'));
    log::flush();
    ASSERT_EQ(file_size(path), k_limit);

    // A file of exactly 2,097,152 bytes is already full, so the check must include the limit
    // itself.
    log::d("first at the limit");
    auto lines = lines_of(qv_test::log_text());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(message_of(lines[0]), "first at the limit");
}

// A program started over a full log file: the first line of the run already
// goes into the emptied file.
TEST(LogRestartChild, StartsOverAFullFile)
{
    if (!getenv("QV_RESTART_CHILD"))
        GTEST_SKIP() << "runs only as the child of LogRestart";
    // The file has to be full before init runs, because the first line of the run is the one under
    // test.
    qv_test::write_file("/opt/000000000000.log", std::string(k_limit, '#'));
    log::init();
    log::setConsoleOutput(false);
    log::flush();
}

TEST(LogRestart, FirstLineOfTheRunGoesIntoTheEmptiedFile)
{
    int status = qv_test::run_self("LogRestartChild.*", {"QV_RESTART_CHILD=1", "QV_NO_LOG_INIT=1"},
                                   "/tmp/restart.err");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    auto lines = lines_of(qv_test::read_file("/opt/000000000000.log"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(message_of(lines[0]).rfind("Log System Initialized. GCC Version: ", 0), 0u)
        << lines[0].substr(0, 80);
    // Not one of the old characters may be left, which shows that the file was emptied and not
    // merely added to.
    EXPECT_EQ(qv_test::read_file("/opt/000000000000.log").find('#'), std::string::npos);
}

TEST(Log, FlushedAfterEvery100Lines)
{
    log::flush();
    // the count runs on from earlier lines: one of any 100 lines flushes
    for (int i = 1; i <= 100; i++)
        log::d("counted line %03d", i);
    // read the file as it is, without a flush of ours
    std::ifstream f(log::file_name(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Just the first line is certain to be on disk: if the running count stood at 99, the flush
    // came right after it and the other 99 lines may still be in the buffer.
    EXPECT_NE(text.find(" counted line 001\n"), std::string::npos);
}

TEST(Log, ConsoleSwitchKeepsFileAndFormat)
{
    const std::string path = log::file_name();
    log::setConsoleOutput(true);
    EXPECT_TRUE(log::getConsoleOutputState());
    log::setConsoleOutput(false);
    EXPECT_FALSE(log::getConsoleOutputState());
    EXPECT_EQ(log::file_name(), path);
    log::d("after switching");
    EXPECT_TRUE(
        std::regex_match(last_line(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} after switching)")));
}

TEST(Log, ExportCopiesTheFileUnderItsOwnName)
{
    log::d("line to export");
    // The folder has to exist beforehand, since the export does not make it.
    qv_test::make_dirs("/mnt/udisk");
    ASSERT_TRUE(log::exportTo("/mnt/udisk"));
    std::string copy = qv_test::read_file("/mnt/udisk/000000000000.log");
    EXPECT_NE(copy.find("line to export"), std::string::npos);
    EXPECT_NE(qv_test::log_text().find("Log exported successfully to /mnt/udisk\n"), std::string::npos);

    EXPECT_FALSE(log::exportTo("/mnt/no-such-disk/sub"));
    EXPECT_NE(qv_test::log_text().find("Log export command failed, ret=1\n"), std::string::npos);
    EXPECT_TRUE(qv_remove_tree(qv_path("/mnt/udisk"))) << "the next test finds no U-disk folder";
}

TEST(Log, ExportToAMissingFolderFailsAndLeavesNoFile)
{
    // The test before may already have written the same failure message, so the counts are
    // compared and not the mere presence of the text.
    const size_t failed = qv_test::log_count("Log export command failed, ret=1\n");
    const size_t exported = qv_test::log_count("Log exported successfully");
    EXPECT_FALSE(log::exportTo("/mnt/udisk"));  // no U-disk folder
    struct stat st;
    // Copying a file to a name that does not exist would create a plain file called udisk; the
    // export must fail without leaving one.
    EXPECT_NE(stat(qv_path("/mnt/udisk").c_str(), &st), 0);
    EXPECT_EQ(qv_test::log_count("Log export command failed, ret=1\n"), failed + 1);
    EXPECT_EQ(qv_test::log_count("Log exported successfully"), exported);
    EXPECT_FALSE(log::exportTo(""));
    EXPECT_FALSE(log::exportTo(nullptr));
}

TEST(Log, MillisecondClockWrapsEvery1000Seconds)
{
    EXPECT_LT(ms(), 1000000u);
    // The last three digits of the seconds and the whole milliseconds: 999 * 1000 + 999 = 999999.
    // One second later the 999 turns to 0, so the result starts again near zero.
    EXPECT_EQ(ms_at(1700000999, 999000), 999999u);
    EXPECT_EQ(ms_at(1700001000, 1000), 1u);  // 2 ms later, across the whole second: smaller
    // 123 * 1000 + 456 = 123456; the remaining 789 microseconds are dropped.
    EXPECT_EQ(ms_at(1700000123, 456789), 123456u);
}

TEST(Log, ElapsedMillisecondsAcrossTheWrap)
{
    struct {
        // When now is smaller than since, one round of 1,000,000 is added: 10 + 1000000 - 999990 =
        // 20. Full rounds leave no trace in the two readings, so a time of 1000 seconds or more
        // comes out too short.
        unsigned since, now, elapsed;
    } cases[] = {
        {1000, 1500, 500}, {999990, 10, 20},  // across the wrap: not a huge or negative time
        {999999, 0, 1},    {42, 42, 0},      {0, 999999, 999999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ms_elapsed_at(c.now, c.since), c.elapsed) << c.since << " -> " << c.now;
    // on the clock itself: never more than the time that really went by
    const auto before = std::chrono::steady_clock::now();
    const unsigned t0 = ms();
    const unsigned elapsed = ms_elapsed(t0);
    const auto went_by = std::chrono::steady_clock::now() - before;
    // The steady clock is read before and after, so it spans the measured time. One millisecond is
    // allowed on top because readings cut to whole milliseconds can step by one within a shorter
    // time.
    EXPECT_LE(elapsed, std::chrono::duration_cast<std::chrono::milliseconds>(went_by).count() + 1);
}

// ---- crash handler: a child of this program raises SIGSEGV -------------

TEST(LogCrashChild, RaisesSegv)
{
    if (!getenv("QV_CRASH_CHILD"))
        GTEST_SKIP() << "runs only as the child of LogCrash";
    log::d("child about to crash");
    // Goes through the handler that the log installed at start-up, so this process is expected to
    // end here.
    raise(SIGSEGV);
}

TEST(LogCrash, SignalAndBacktraceReachTheLogAndTheChildDiesByTheSignal)
{
    int status = qv_test::run_self("LogCrashChild.RaisesSegv", {"QV_CRASH_CHILD=1"}, "/tmp/crash.err");
    // The handler must let the signal end the process after it has saved the log; a normal exit
    // would hide the crash from the parent.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(qv_test::read_file("/tmp/crash.err"), "CRASH DETECTED! Attempting to save logs...\n");

    std::string text = qv_test::log_text();
    size_t at = text.find("child about to crash");
    ASSERT_NE(at, std::string::npos);
    // the child's own mirror thread may write its first lines in between
    std::vector<std::string> crash;
    // Leaves out the mirror thread's lines so that the indexes below hold: 0 is the child's own
    // line and the crash report starts at 1.
    for (const std::string& line : lines_of(text.substr(at)))
        if (message_of(line).rfind("[KLogReader]", 0) != 0)
            crash.push_back(message_of(line));
    // An assert and not an expect, because the lines below read up to index 4.
    ASSERT_GE(crash.size(), 5u);
    EXPECT_EQ(crash[1], "===== CRASH DETECTED ===== Signal: 11");
    EXPECT_EQ(crash[2], "CRASH SIGNAL: 11");
    EXPECT_EQ(crash[3], "Backtrace Addresses (Check these on PC with addr2line):");
    // The address differs from run to run, so its form alone is checked.
    EXPECT_TRUE(std::regex_match(crash[4], std::regex(R"(\[0\] 0x[0-9a-f]+)"))) << crash[4];
}
