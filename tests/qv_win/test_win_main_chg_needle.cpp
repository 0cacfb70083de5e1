// The needle change page beside the simulated board: the keys of the
// machine's needles, the needle command, and the marker that follows the
// needle the board reports.
#include <gtest/gtest.h>

#include "lv_ctl/ximg_mult.h"
#include "machine/qv_embparam.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/qv_win/panel_fixture.h"

namespace
{

// Tests set the simulated board's state through report_needle, show the page with open, and read
// the result back from the widgets with markers.
class NeedlePage : public PanelEnv
{
protected:
    win_main_chg_needle& page() { return main()->m_sub_chg_needle; }
    // A failed ASSERT here ends only this helper, so the calling test still runs on.
    void open()
    {
        win_main_base::sub_view = VIEW_CHG_NEEDLE;
        pass(3);
        ASSERT_EQ(win_main_base::old_sub_view, VIEW_CHG_NEEDLE);
    }
    // The needles whose marker shows.
    std::vector<int> markers()
    {
        // Holds needle numbers counted from 1, while the image array counts from 0: image 4
        // showing gives 5.
        std::vector<int> shown;
        for (int i = 0; i < NEEDLES_MAX; i++)
            if (page().img_cur_needle[i]->b_show())
                shown.push_back(i + 1);
        return shown;
    }
    void report_needle(uint8_t n)
    {
        report([n](qv_sim::sim_status& s) { s.cur_needle = n; },
               [n](const _MAC_STATE& st) { return st.cur_needle == n; });
    }
};

}  // namespace

TEST_F(NeedlePage, TwelveNeedlesShowTwelveKeys)
{
    // stitchnumber is the highest needle index, so the keys shown are one more: 11 gives 12, and 0
    // still gives 1.
    struct {
        uint16_t stitchnumber;
        int keys;
    } const rows[] = {{11, 12}, {0, 1}, {14, 15}};
    for (const auto& r : rows) {
        g_emb_param.stitchnumber = r.stitchnumber;
        // Goes back to the main view between rows; otherwise sub_view would already be
        // VIEW_CHG_NEEDLE from the second row on, and open would change nothing.
        win_main_base::sub_view = VIEW_EMB_MAIN;
        pass(3);
        open();
        for (int i = 0; i < NEEDLES_MAX; i++)
            EXPECT_EQ(page().btn_needle[i]->b_show(), i < r.keys) << "needle " << i + 1 << " of " << r.keys;
    }
}

TEST_F(NeedlePage, TheMarkerFollowsTheBoardNotTheKey)
{
    g_emb_param.stitchnumber = 11;
    report_needle(1);
    open();
    EXPECT_EQ(markers(), std::vector<int>{1});

    const size_t mark = board_mark();
    tap(page().btn_needle[4]);
    // Key index 4 goes out as needle 5, while g_stitch_val keeps the index counted from 0.
    EXPECT_EQ(commands_since(mark), std::vector<std::string>{"4/8 5"});
    EXPECT_EQ(g_stitch_val, 4);
    EXPECT_EQ(page().btn_needle[4]->get_state(), QV_STATE_DEFAULT) << "the key comes back after the command";
    EXPECT_TRUE(until([&] { return markers() == std::vector<int>{5}; })) << "the board changed to needle 5";
    EXPECT_EQ(board.status().cur_needle, 5);

    report_needle(2);
    EXPECT_EQ(markers(), std::vector<int>{2}) << "the marker shows the board's needle, not the key's";
    report_needle(0);
    EXPECT_TRUE(markers().empty()) << "no needle reported, no marker";
    EXPECT_EQ(page().m_cur_needle, 0);

    const size_t none = board_mark();
    // Index 13 is needle 14; with stitchnumber 11 the last key shown is index 11.
    tap(page().btn_needle[13]);
    EXPECT_TRUE(commands_since(none).empty()) << "a hidden key beyond the needles sends nothing";

    tap(page().btn_chg_needle_back);
    pass(3);
    EXPECT_EQ(win_main_base::old_sub_view, VIEW_EMB_MAIN);
}
