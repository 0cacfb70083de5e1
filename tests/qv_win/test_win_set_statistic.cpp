// The statistics window over a real statistics file and the simulated
// board: the pages of five records numbered from the oldest, the page bar,
// the keys and swipes that turn the pages, the totals, and clearing with
// its board commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lv_ctl/xbtn.h"
#include "lv_ctl/xtxt.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "machine/qv_statistic.h"
#include "machine/qv_syserror.h"
#include "platform/qv_root.h"
#include "qv_win/win_set_statistic.h"
#include "tests/common/test_root.h"
#include "tests/machine/link_fixture.h"
#include "tests/qv_win/param_env.h"

namespace
{

typedef std::vector<std::string> texts;

// A test starts from records() builds written to the statistics file and read back, so the window
// shows what has passed through the file. Tests act on the window and then call run() before they
// read its widgets.
class Statistics : public param_test::param_env
{
protected:
    void SetUp() override
    {
        // g_stati outlives the fixture, so its whole content is copied before anything here
        // changes it; TearDown puts it back for the tests that follow.
        memcpy(m_kept, g_stati, sizeof(g_stati));
        param_env::SetUp();
        qv_test::make_dirs("/mnt/factory");
        Statistic_Init();
        // Build i gets day i % 28 + 1, which stays within 1..28 and is a valid day of March: i = 7
        // gives the 8th, i = 73 the 18th and i = 200 the 5th.
        for (int i = 1; i <= records(); i++)
            Statistic_NewBuild(
                reinterpret_cast<const uint8_t*>(("/mnt/emb/design" + std::to_string(i) + ".DST").c_str()),
                2025, 3, static_cast<uint8_t>(i % 28 + 1), 9, 5);
        for (int i = 1; i <= records(); i++) {
            // The records form a ring and build i sits in slot (i - 1) % k_statistic_records. With
            // 200 builds in 128 slots, build 129 takes slot 0 over from build 1 and build 200 ends
            // in slot 71. The loop runs upwards, so each slot keeps the counters of the latest
            // build it holds.
            _STATISTIC* s = Statistic_GetHandle(static_cast<uint32_t>((i - 1) % k_statistic_records));
            s->stitches = 1000u * i;
            s->completes = static_cast<uint32_t>(i);
            s->breaklines = static_cast<uint32_t>(i % 3);
        }
        // Without records the file must not exist at all, or the Statistic_Init below would read
        // back an earlier one.
        if (records() > 0)
            ASSERT_TRUE(write_statistic_to_flash());
        else
            std::remove(qv_path(path_statistic_name).c_str());
        Statistic_Init();  // the window reads them from the file
        load_windows({"win_set_statistic"}, capacitive());
        w = static_cast<win_set_statistic*>(m_app->get_win("win_set_statistic"));
        ASSERT_NE(w, nullptr);
        run();  // the records are loaded from the main loop
        EXPECT_EQ(log_count("settings window: no widget"), 0);
    }
    void TearDown() override
    {
        // The base is torn down first and the old records are copied back last, the reverse of the
        // order in SetUp.
        param_env::TearDown();
        memcpy(g_stati, m_kept, sizeof(g_stati));
    }
    // Called from SetUp, when the object is fully built, so the overrides of the derived fixtures
    // take effect.
    virtual int records() const { return 7; }
    virtual bool capacitive() const { return true; }
    void open()
    {
        m_app->show_win("win_set_statistic");
        run();
    }
    std::string page() const
    {
        return w->txt_statistic_list_cur_page->txt() + "/" + w->txt_statistic_list_all_page->txt();
    }
    int bar() const { return lv_bar_get_value(w->page_bar); }
    // Row r as "number path time stitches completes breaks", and whether
    // its counters' captions show.
    std::string row(int r) const
    {
        // Six fields are joined by five spaces, so a row whose texts are all empty reads as
        // exactly five spaces.
        return w->txt_emb_No[r]->txt() + " " + w->txt_emb_name[r]->txt() + " " + w->txt_emb_time[r]->txt() +
               " " + w->txt_emb_stitches[r]->txt() + " " + w->txt_emb_completes[r]->txt() + " " +
               w->txt_emb_break[r]->txt();
    }
    // True only when all three show; a false result tells no more than that at least one is
    // hidden.
    bool captions(int r) const
    {
        return w->title_emb_stitches[r]->b_show() && w->title_emb_completes[r]->b_show() &&
               w->title_emb_break[r]->b_show();
    }
    void swipe(int x, int dx) { swipe_at(x, 600, dx); }

    win_set_statistic* w = nullptr;

private:
    _STATISTIC m_kept[k_statistic_records];
};

// 200 builds are 72 more than the 128 slots, so builds 1 to 72 are gone and build 73 is the oldest
// left.
class StatisticsFull : public Statistics
{
protected:
    int records() const override { return 200; }
};

class StatisticsNone : public Statistics
{
protected:
    int records() const override { return 0; }
    bool capacitive() const override { return false; }
};

TEST_F(Statistics, SevenRecordsMakeTwoPagesThatTheKeysTurnRound)
{
    open();
    EXPECT_EQ(page(), "1/2");
    EXPECT_EQ(bar(), 50);
    EXPECT_EQ(row(0), "1 /mnt/emb/design1.DST 2025-03-02 09:05 1000 1 1");
    EXPECT_EQ(row(4), "5 /mnt/emb/design5.DST 2025-03-06 09:05 5000 5 2");
    for (int r = 0; r < 5; r++)
        EXPECT_TRUE(captions(r)) << r;
    // Seven records at five a page give two pages. The order of the steps matters, as each one
    // starts from the page that the step before it left.
    const struct {
        xbtn* win_set_statistic::*key;
        const char* page;
        int bar;
    } steps[] = {
        {&win_set_statistic::btn_statistic_list_bck, "2/2", 100},
        {&win_set_statistic::btn_statistic_list_bck, "1/2", 50},   // next on the last page: the first
        {&win_set_statistic::btn_statistic_list_pre, "2/2", 100},  // previous on the first: the last
        {&win_set_statistic::btn_statistic_list_pre, "1/2", 50},
    };
    for (const auto& s : steps) {
        tap(w->*s.key);
        run();
        EXPECT_EQ(page(), s.page);
        EXPECT_EQ(bar(), s.bar) << s.page;
    }
    tap(w->btn_statistic_list_bck);
    run();
    // Page two starts at record (2 - 1) * 5 + 1 = 6. Its last counter is 6 % 3 = 0 and shows as a
    // digit, unlike the empty texts of the blank rows.
    EXPECT_EQ(row(0), "6 /mnt/emb/design6.DST 2025-03-07 09:05 6000 6 0");
    EXPECT_EQ(row(1), "7 /mnt/emb/design7.DST 2025-03-08 09:05 7000 7 1");
    for (int r = 2; r < 5; r++) {
        EXPECT_EQ(row(r), "     ") << "blank row " << r;
        EXPECT_FALSE(w->title_emb_stitches[r]->b_show());
        EXPECT_FALSE(w->title_emb_break[r]->b_show());
    }
    // swipes turn the pages too
    swipe(600, -300);
    run();
    EXPECT_EQ(page(), "1/2");
    swipe(200, 300);
    run();
    EXPECT_EQ(page(), "2/2");
    tap(w->btn_return);
    run();
    EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_set");
}

TEST_F(StatisticsFull, ThePagesHoldTheLatest128FromTheOldest)
{
    open();
    // 128 records fill 25 pages and leave 3 for the 26th. A page is worth 100 / 26 = 3 on the bar
    // in whole numbers, so page 26 would reach just 78; the last page is expected at 100 instead.
    EXPECT_EQ(page(), "1/26");
    EXPECT_EQ(bar(), 3);
    EXPECT_EQ(row(0), "1 /mnt/emb/design73.DST 2025-03-18 09:05 73000 73 1") << "the oldest record kept";
    tap(w->btn_statistic_list_pre);  // to the last page
    run();
    EXPECT_EQ(page(), "26/26");
    EXPECT_EQ(bar(), 100);
    EXPECT_EQ(row(2), "128 /mnt/emb/design200.DST 2025-03-05 09:05 200000 200 2");
    EXPECT_EQ(row(3), "     ");
    tap(w->btn_statistic_list_pre);
    run();
    EXPECT_EQ(page(), "25/26");
    EXPECT_EQ(bar(), 3 * 25) << "100 / 26 pages, times the page";
}

TEST_F(Statistics, TheTotalsFollowTheBoardAndTheHoursAreNotWrapped)
{
    ASSERT_TRUE(board_sets(
        [](qv_sim::sim_status& s) {
            // 360000 seconds are exactly 100 hours, which takes the hours past a full day and past
            // two digits.
            s.power_time = 360000;
            s.stitch_count = 123456;
            s.cut_count = 77;
        },
        [](const _MAC_STATE& st) { return st.power_time == 360000; }));
    open();
    EXPECT_EQ(w->txt_time_totle->txt(), "100:00:00");
    EXPECT_EQ(w->txt_stitch_totle->txt(), "123456");
    EXPECT_EQ(w->txt_trim_totle->txt(), "77");
    ASSERT_TRUE(board_sets([](qv_sim::sim_status& s) { s.power_time = 3725; },
                           [](const _MAC_STATE& st) { return st.power_time == 3725; }));
    run();
    EXPECT_EQ(w->txt_time_totle->txt(), "01:02:05");
    EXPECT_EQ(win_set_statistic::format_power_time(0), "00:00:00");
    // This is the largest 32-bit value: 1193046 hours are 4294965600 seconds, and the 1695 left
    // over are 28 minutes and 15 seconds.
    EXPECT_EQ(win_set_statistic::format_power_time(4294967295u), "1193046:28:15");
}

TEST_F(Statistics, ClearAsksThenEmptiesTheFileAndResetsTheBoardsCounters)
{
    ASSERT_TRUE(board_sets(
        [](qv_sim::sim_status& s) {
            s.power_time = 99;
            s.stitch_count = 5;
            s.cut_count = 6;
        },
        [](const _MAC_STATE& st) { return st.cut_count == 6; }));
    open();
    // The mark is not renewed after the refusal, so the three frames checked later are all that
    // both clicks sent together.
    size_t m = mark();
    tap(w->btn_delete);
    reply(false);
    run();
    EXPECT_EQ(popups(), texts{"3 60042"});
    EXPECT_TRUE(frames_since(m).empty());
    EXPECT_EQ(page(), "1/2") << "no: nothing cleared";
    tap(w->btn_delete);
    reply(true);
    run();
    EXPECT_EQ(frames_since(m), (texts{"4/100 0", "4/101 0", "4/102 0"}));
    EXPECT_EQ(page(), "1/1");
    EXPECT_EQ(bar(), 100);
    EXPECT_EQ(row(0), "     ");
    EXPECT_EQ(w->txt_time_totle->txt(), "00:00:00");
    EXPECT_EQ(w->txt_stitch_totle->txt(), "0");
    EXPECT_EQ(w->txt_trim_totle->txt(), "0");
    const std::string file = qv_test::read_file(path_statistic_name);
    ASSERT_EQ(file.size(), k_statistic_file_size);
    EXPECT_EQ(file, std::string(k_statistic_file_size, '\0')) << "128 empty records";
    // the board's counters stay reset, so the totals do too
    ASSERT_TRUE(
        board_sets([](qv_sim::sim_status&) {}, [](const _MAC_STATE& st) { return st.power_time == 0; }));
    // The wait above changed nothing on the board and passed once the board itself reported zero
    // power time, so the totals checked next no longer rest on the panel's own reset.
    run();
    EXPECT_EQ(w->txt_trim_totle->txt(), "0");
}

TEST_F(Statistics, ClearingWithTheLinkDownStillEmptiesThePanel)
{
    open();
    board.set_silent(true);
    ASSERT_TRUE(link_test::eventually([] { return g_output_sci.cmd_type == LINK_LOST; }, 60000));
    // Losing the link can raise an error and popups of its own; both are wiped so that the two
    // popups counted below belong to the clear.
    g_sys_error = 0;
    clear_popups();
    tap(w->btn_delete);
    reply(true);
    // the board's clears meet the lost link: the scheduler drops the last
    // one with the timeout error, whose notice the operator confirms
    reply(true);
    run();
    ASSERT_EQ(popups().size(), 2u);
    EXPECT_EQ(popups()[1].substr(popups()[1].size() - 6), " 60206");
    EXPECT_EQ(page(), "1/1");
    EXPECT_EQ(row(0), "     ");
    EXPECT_EQ(w->txt_stitch_totle->txt(), "0");
    EXPECT_EQ(qv_test::read_file(path_statistic_name), std::string(k_statistic_file_size, '\0'));
    board.set_silent(false);
    // The error is global and would otherwise be carried into the next test.
    g_sys_error = 0;
}

TEST_F(StatisticsNone, WithoutAFileOnePageOfBlankRowsAndNoSwipes)
{
    open();
    EXPECT_EQ(page(), "1/1");
    EXPECT_EQ(bar(), 100);
    for (int r = 0; r < 5; r++) {
        EXPECT_EQ(row(r), "     ");
        EXPECT_FALSE(captions(r));
    }
    // lv_obj_remove_event_cb returns true only if it found the callback, so false shows that
    // turn_page was not attached.
    EXPECT_FALSE(lv_obj_remove_event_cb(w->cont_statistic_info->lv_obj(), win_set_statistic::turn_page))
        << "a resistive panel pages with the keys only";
    // With a single page, next wraps round to the page already shown.
    tap(w->btn_statistic_list_bck);
    run();
    EXPECT_EQ(page(), "1/1");
}

}  // namespace
