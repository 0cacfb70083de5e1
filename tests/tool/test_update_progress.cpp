// The updater's progress line: the percentages a step shows while the
// progress thread runs, and its end at 100 % only after the step.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/test_root.h"
#include "tool/qv_bsp/qv_lcd.h"
#include "tool/qv_update2/qv_progress.h"

using namespace tool;

namespace
{

// Set while the program's globals are initialised, before a test runs. A value already in the
// environment is kept, and setenv still returns 0 then.
const bool s_fast = setenv("QV_TOOL_SLEEP_PERCENT", "20", 0) == 0;

// Guards s_drawn, which is filled from the test's thread and from the progress thread.
std::mutex s_lock;
std::vector<std::string> s_drawn;

// The text is copied into a string, so the caller's buffer may be reused after the call.
void record(int, int, const char* text)
{
    std::lock_guard<std::mutex> lk(s_lock);
    s_drawn.push_back(text);
}

bool drawn(const std::string& text)
{
    std::lock_guard<std::mutex> lk(s_lock);
    for (const std::string& t : s_drawn)
        if (t == text)
            return true;
    return false;
}

// The lines drawn for one step, until its 99 % and then after finish_step.
std::vector<std::string> step_lines(float seconds)
{
    {
        std::lock_guard<std::mutex> lk(s_lock);
        // Without this, the 99 % line of an earlier step would end the first wait at once.
        s_drawn.clear();
    }
    progress_reset();
    // The hook is in place before the thread starts, so that its first pass is recorded too.
    lcd_set_text_hook(record);
    pthread_t tid;
    EXPECT_EQ(pthread_create(&tid, nullptr, thread_ui_update, nullptr), 0);
    start_step("Step", seconds, 100, 160);
    EXPECT_TRUE(qv_test::eventually([] { return drawn("Step... 99%     "); }));
    finish_step();
    EXPECT_TRUE(qv_test::eventually([] { return drawn("Step... 100%     "); }))  // the thread's own last draw
        << "the thread drew the end";
    // The thread is joined before the hook is removed, so no draw can be under way when the
    // recording ends.
    g_ui_running = false;
    pthread_join(tid, nullptr);
    lcd_set_text_hook(nullptr);
    std::lock_guard<std::mutex> lk(s_lock);
    return s_drawn;
}

}  // namespace

// The line shows 0 % first, then ten passes take it from 9 to 99, which makes eleven lines. The
// two 100 % lines bring the least count to 13, and checking that first keeps the ranges below
// within the vector.
TEST(UpdateProgress, AOneSecondStepClimbsByTenPassesAndEndsOnlyWhenFinished)
{
    ASSERT_TRUE(s_fast);
    std::vector<std::string> lines = step_lines(1.0f);
    const std::vector<std::string> climb = {"0", "9", "19", "29", "39", "49", "59", "69", "79", "89", "99"};
    ASSERT_GE(lines.size(), climb.size() + 2);
    // start_step's 0 % and the thread's first pass may reach the screen in either order
    std::vector<std::string> want, got(lines.begin(), lines.begin() + static_cast<long>(climb.size()));
    for (const std::string& c : climb)
        want.push_back("Step... " + c + "%     ");
    if (got[0] == want[1])
        std::swap(got[0], got[1]);
    EXPECT_EQ(got, want);
    std::vector<std::string> tail(lines.begin() + static_cast<long>(climb.size()), lines.end());
    EXPECT_EQ(tail.size(), 2u) << "100 % twice: finish_step's line and the thread's, nothing else";
    // Only the first 12 characters are compared, which leaves out the padding after the percent
    // sign.
    for (const std::string& t : tail)
        EXPECT_EQ(t.substr(0, 12), "Step... 100%");
}

TEST(UpdateProgress, AStepShorterThanAPassGoesStraightTo99)
{
    std::vector<std::string> lines = step_lines(0.0f);
    ASSERT_GE(lines.size(), 2u);
    std::vector<std::string> first(lines.begin(), lines.begin() + 2);
    // The same race as in the longer step. A wrong pair still fails after the swap, since both
    // lines are compared.
    if (first[0] != "Step... 0%     ")
        std::swap(first[0], first[1]);
    EXPECT_EQ(first, (std::vector<std::string>{"Step... 0%     ", "Step... 99%     "}));
}
