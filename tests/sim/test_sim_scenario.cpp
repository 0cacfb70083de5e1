// Scenario lines read by the board program: each command with the right
// number of integer arguments changes what the board reports; anything else
// is refused and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "sim/qv_sim_board.h"
#include "sim/qv_sim_scenario.h"

using qv_sim::scenario_result;
using qv_sim::sim_status;

// Each row gives a line, the result it must return and a check of the status afterwards. Numbers
// may be negative, and -1 as a request is stored as 0xFFFFFFFF. The named keys land in two fields:
// start and stop in test_input, right and shaft in mac_head_key.
TEST(SimScenario, LinesSetTheStatusOrAreRefused)
{
    const struct {
        const char* line;
        scenario_result result;
        // Null means the line must leave the status as it was, which holds for the refused lines
        // and also for a remark, an empty line and quit.
        bool (*holds)(const sim_status& s);
    } rows[] = {
        {"state 5", scenario_result::ok, [](const sim_status& s) { return s.mac_state == 5; }},
        {"  stitch   777  ", scenario_result::ok, [](const sim_status& s) { return s.cur_stitch == 777; }},
        {"request -1", scenario_result::ok, [](const sim_status& s) { return s.ifsenddata == 0xFFFFFFFFu; }},
        {"frame 100 -20", scenario_result::ok,
         [](const sim_status& s) { return s.abs_frame_x == 100 && s.abs_frame_y == -20; }},
        {"counters 1 2 3", scenario_result::ok,
         [](const sim_status& s) { return s.stitch_count == 1 && s.cut_count == 2 && s.power_time == 3; }},
        {"version 612345", scenario_result::ok,
         [](const sim_status& s) { return std::string(s.version, 6) == "612345"; }},
        {"keys 4", scenario_result::ok, [](const sim_status& s) { return s.mac_head_key == 4; }},
        {"key start 1", scenario_result::ok, [](const sim_status& s) { return s.test_input == 0x100; }},
        {"key stop 1", scenario_result::ok, [](const sim_status& s) { return s.test_input == 0x200; }},
        {"key right 1", scenario_result::ok, [](const sim_status& s) { return s.mac_head_key == 0x80; }},
        {"key shaft 1", scenario_result::ok, [](const sim_status& s) { return s.mac_head_key == 0x01; }},
        {"# state 9", scenario_result::ok, nullptr},
        {"", scenario_result::ok, nullptr},
        {"quit", scenario_result::quit, nullptr},
        {"state", scenario_result::bad, nullptr},
        {"state 5 6", scenario_result::bad, nullptr},
        {"state five", scenario_result::bad, nullptr},
        {"state 5x", scenario_result::bad, nullptr},
        {"frame 100", scenario_result::bad, nullptr},
        {"version 12", scenario_result::bad, nullptr},
        {"quit now", scenario_result::bad, nullptr},
        {"sleep -1", scenario_result::bad, nullptr},
        {"no such command", scenario_result::bad, nullptr},
        {"key start", scenario_result::bad, nullptr},
        {"key start 2", scenario_result::bad, nullptr},
        {"key start on", scenario_result::bad, nullptr},
        {"key 5 1", scenario_result::bad, nullptr},
    };
    for (const auto& r : rows) {
        // A board for each row keeps one line's changes from satisfying or upsetting the check of
        // the next.
        qv_sim::board b;
        sim_status before = b.status();
        EXPECT_EQ(qv_sim::scenario_run(b, r.line), r.result) << r.line;
        sim_status after = b.status();
        // Without a check of its own, a row compares the whole encoded status, so a refused line
        // that had already set one of its values would show up here.
        if (r.holds)
            EXPECT_TRUE(r.holds(after)) << r.line;
        else
            EXPECT_EQ(after.encode(), before.encode()) << r.line;
    }
}

TEST(SimScenario, MachineKeysArePressedAndReleasedOneByOne)
{
    qv_sim::board b;
    // Three keys go down on top of a raw input value of 64, then trim alone is released. Trim and
    // up share mac_head_key, where 0x10 must remain; start adds 0x100 to test_input, giving 0x140.
    for (const char* line : {"input 64", "key trim 1", "key up 1", "key start 1", "key trim 0"})
        ASSERT_EQ(qv_sim::scenario_run(b, line), scenario_result::ok) << line;
    EXPECT_EQ(b.status().mac_head_key, 0x10) << "up still held";
    EXPECT_EQ(b.status().test_input, 0x100 | 64) << "other input bits kept";
    // Releasing start must clear only its own bit: 0x140 goes back to 64.
    ASSERT_EQ(qv_sim::scenario_run(b, "key start 0"), scenario_result::ok);
    EXPECT_EQ(b.status().test_input, 64);
    EXPECT_NE(qv_sim::scenario_help().find("key NAME 0|1"), std::string::npos);
}
