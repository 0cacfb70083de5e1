// The updater's logger and command runner: the line format, the message
// limit, the exit status of commands and the capture of their output.
#include <gtest/gtest.h>

#include <string>

#include "tests/tool/tool_fixture.h"
#include "tool/uilt/log.h"
#include "tool/uilt/shell.h"

using tool::log;
using tool::shell;

// Feeds fixed times, texts and shell commands to the updater's logger and command runner and
// compares what comes out, down to the exact length where output is cut. The time prefix is
// checked through line_at with a given timeval, so no clock is involved. Tests of logged text open
// a stderr_capture before the calls and search it afterwards. Command output is checked in two
// forms: my_popen spreads it over fixed slots, and cmd_ex joins it in one buffer.
TEST(ToolLog, LineCarriesSecondsMillisecondsAndMicroseconds)
{
    // The prefix is the seconds modulo 1,000, then milliseconds, then the remaining microseconds,
    // each padded to three digits: 1700000123 s and 4056 us give 123, 004 and 056.
    struct {
        long sec, usec;
        const char* line;
    } cases[] = {
        {1700000123, 4056, "123:004:056 --> \tkill app start\n"},
        {1700000000, 1, "000:000:001 --> \tkill app start\n"},
        {1700000999, 999999, "999:999:999 --> \tkill app start\n"},
    };
    for (const auto& c : cases) {
        timeval tv;
        tv.tv_sec = c.sec;
        tv.tv_usec = c.usec;
        EXPECT_EQ(log::line_at(tv, "kill app start"), c.line);
    }
}

TEST(ToolLog, TextFormsWriteOneLineEachAndPrintfFormIsBounded)
{
    tool_test::stderr_capture err;
    log::d("rate %d%%");  // a text, not a format
    log::d(std::string("a string"));
    log::d("n=%d s=%s", 7, "x");
    log::d("%s", std::string(3000, 'y').c_str());
    const std::string out = err.text();
    EXPECT_NE(out.find(" --> \trate %d%%\n"), std::string::npos);
    EXPECT_NE(out.find(" --> \ta string\n"), std::string::npos);
    EXPECT_NE(out.find(" --> \tn=7 s=x\n"), std::string::npos);
    // Finding 2,047 letters followed by a line end, and no run of 2,048, fixes the limit from both
    // sides and shows that a cut line still gets its newline.
    EXPECT_NE(out.find(std::string(2047, 'y') + "\n"), std::string::npos) << "cut at 2,047 characters";
    EXPECT_EQ(out.find(std::string(2048, 'y')), std::string::npos);
    EXPECT_EQ(tool_test::count(out, "\n"), 4);
    // tprintf has a smaller limit: 199 characters pass whole, and 300 are cut to 199.
    EXPECT_EQ(tool::tprintf("%s", std::string(199, 'z').c_str()), std::string(199, 'z'));
    EXPECT_EQ(tool::tprintf("%s", std::string(300, 'z').c_str()).size(), 199u);
}

TEST(ToolShell, ExitStatusDecidesAndTheCommandIsNeverLogged)
{
    tool_test::stderr_capture err;
    EXPECT_TRUE(shell::cmd("exit 0"));
    EXPECT_FALSE(shell::cmd("exit 3"));
    const std::string out = err.text();
    EXPECT_NE(out.find(" --> \tpmas() -> system() ok\n"), std::string::npos);
    EXPECT_NE(out.find(" --> \tsystem error\n"), std::string::npos);
    EXPECT_EQ(out.find("exit 3"), std::string::npos);
}

TEST(ToolShell, OutputIsCapturedInPiecesOfAtMost999Characters)
{
    // Static, as 100 slots of 1,024 bytes are about 100 KB. The slots are shared by all rows, so
    // those past the returned count hold text of earlier rows.
    static char slots[100][1024];
    struct {
        const char* what;
        std::string cmd;
        int filled;
        std::vector<std::string> first;
    } cases[] = {
        {"two lines", "printf 'a\\nb\\n'", 2, {"a", "b"}},
        {"nothing", "true", 0, {}},
        {"150 lines", "seq 150", 100, {"1", "2"}},
        {"a long line",
         "head -c 2500 /dev/zero | tr '\\0' x; echo",
         3,
         {std::string(999, 'x'), std::string(999, 'x'), std::string(502, 'x')}},
        {"carriage return, empty line, no last newline", "printf 'r\\r\\n\\nlast'", 3, {"r\r", "", "last"}},
    };
    for (const auto& c : cases) {
        int n = shell::my_popen(c.cmd.c_str(), slots, 100);
        EXPECT_EQ(n, c.filled) << c.what;
        // first may list fewer pieces than were filled, as in the row of 150 lines, and slots from
        // n on are not looked at.
        for (size_t i = 0; i < c.first.size() && static_cast<int>(i) < n; i++)
            EXPECT_EQ(std::string(slots[i]), c.first[i]) << c.what << " slot " << i;
    }
    // Slot 99 was filled by the row of 150 lines and survives because the later rows fill three
    // slots each. A later row that fills all 100 would break this check.
    EXPECT_STREQ(slots[99], "100") << "the rest of the 150 lines is not read";
}

TEST(ToolShell, CaptureJoinsTheLinesAndLeavesTheBufferAloneWithoutOutput)
{
    char out[4096] = "untouched";
    // The command succeeds, yet the result is false: it tells whether there was output, not how
    // the command ended.
    EXPECT_FALSE(shell::cmd_ex("true", out, sizeof(out)));
    EXPECT_STREQ(out, "untouched");
    EXPECT_TRUE(shell::cmd_ex("printf 'a\\nb\\n'", out, sizeof(out)));
    EXPECT_STREQ(out, "ab");
    EXPECT_TRUE(shell::cmd_ex("head -c 2500 /dev/zero | tr '\\0' x; echo", out, sizeof(out)));
    EXPECT_EQ(std::string(out), std::string(2500, 'x')) << "the long line joined back";
    // Eight bytes hold seven characters and the terminator, so the joined "12345678..." stops
    // after the 7.
    char small[8] = {0};
    EXPECT_TRUE(shell::cmd_ex("seq 100", small, sizeof(small)));
    EXPECT_STREQ(small, "1234567") << "bounded by the buffer";
}
