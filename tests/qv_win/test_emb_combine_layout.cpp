// The combine page's placement rules: selection, quarter turns, the held
// arrow's accelerating steps against the area's edges, lining up, taking a
// design out, and the fields' texts. Designs are given by their extents.
#include <gtest/gtest.h>

#include <cstring>

#include "qv_win/emb_combine_layout.h"

namespace
{

class CombineLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        memset(&m_combine_info, 0, sizeof(m_combine_info));
        page.main_init_combine_emb_param();
    }
    // A design of width w and height h whose start point is its middle.
    void design(int w, int h)
    {
        const int i = m_combine_info.file_totle++;
        combine_edit_name((uint8_t)i, "/mnt/emb/", ("D" + std::to_string(i) + ".DST").c_str(), 100);
        _FLOWER_INFO& f = m_combine_info.combine_base[i].flw_info;
        f.xn = f.xp = w / 2;
        f.yn = f.yp = h / 2;
    }

    emb_combine_layout page;
};

TEST_F(CombineLayout, HoldingTheRightArrowSpeedsUpUntilTheDesignMeetsTheEdge)
{
    design(1000, 1000);
    design(1000, 1000);
    page.emb_multi_sel = 1;
    page.pick_first_selected();
    page.combine_emb_gap_x[0] = 4300;
    uint32_t t = 1000;
    page.arrow_pressed(COMB_FACT_KEY_RIGHT, t);
    std::vector<int> steps{1};
    int last = 4301;
    ASSERT_EQ(page.combine_emb_gap_x[0], last);
    std::vector<uint32_t> when;
    for (int pass = 0; pass < 200; pass++) {
        t += 10;  // a paint pass every 10 ms
        if (page.arrow_hold(true, t)) {
            steps.push_back(page.combine_emb_gap_x[0] - last);
            when.push_back(t - 1000);
            last = page.combine_emb_gap_x[0];
        }
    }
    // 1, then 5 after 200 ms, 10 after another 100 ms, then 20 every 50 ms,
    // until the right edge reaches the area's (gap + W / 2 = 5000)
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 5), (std::vector<int>{1, 5, 10, 20, 20}));
    EXPECT_EQ(std::vector<uint32_t>(when.begin(), when.begin() + 4),
              (std::vector<uint32_t>{200, 300, 350, 400}));
    EXPECT_EQ(page.combine_emb_gap_x[0], 4500);
    EXPECT_EQ(page.combine_emb_gap_x[1], 0);  // the other design stays
    EXPECT_EQ(steps.back(), 0);
    // released: the repeat ends, another arrow may start
    EXPECT_FALSE(page.arrow_hold(false, t + 50));
    EXPECT_EQ(page.combine_dir_factkey, COMB_FACT_KEY_NULL);
    page.arrow_pressed(COMB_FACT_KEY_UP, t + 60);
    EXPECT_EQ(page.combine_emb_gap_y[0], 1);
}

TEST_F(CombineLayout, AllSelectedStopTogetherWhenTheFirstMeetsTheEdge)
{
    design(1000, 1000);
    design(2000, 1000);
    page.combine_emb_gap_x[0] = -4480;  // its left edge 20 from the area's
    page.combine_emb_gap_x[1] = 0;
    page.arrow_pressed(COMB_FACT_KEY_LEFT, 0);
    for (uint32_t t = 10; t < 2000; t += 10)
        page.arrow_hold(true, t);
    EXPECT_EQ(page.combine_emb_gap_x[0], -4500);
    EXPECT_EQ(page.combine_emb_gap_x[1], -20);  // the distance between them kept
    // a second arrow while one is held is ignored
    page.arrow_pressed(COMB_FACT_KEY_BOTTOM, 2000);
    EXPECT_EQ(page.combine_emb_gap_y[0], 0);
}

TEST_F(CombineLayout, LiningUpPlacesTheDesignsTouchingAndCentred)
{
    for (int i = 0; i < 3; i++)
        design(1000, 600);
    page.emb_multi_sel = 2;
    ASSERT_TRUE(page.line_up(true));
    EXPECT_EQ(page.emb_multi_sel, COMBINE_SELECT_ALL);
    const int* gx = page.combine_emb_gap_x;
    EXPECT_EQ(std::vector<int>(gx, gx + 3), (std::vector<int>{-1000, 0, 1000}));
    EXPECT_EQ(m_combine_info.combine_base[2].draw_pos.x, 1000);
    ASSERT_TRUE(page.line_up(false));
    const int* gy = page.combine_emb_gap_y;
    EXPECT_EQ(std::vector<int>(gy, gy + 3), (std::vector<int>{600, 0, -600}));
    EXPECT_EQ(std::vector<int>(gx, gx + 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(CombineLayout, LiningUpRefusesWhatDoesNotFitAcross)
{
    struct {
        int w, h;
        bool row_fits, column_fits;
    } cases[] = {
        {4000, 3000, false, false},  // too wide and too high
        {4000, 1000, false, true},   // a column of narrow-enough designs
        {2000, 3000, true, false},   // a row of low-enough designs
        {3333, 2240, true, true},
    };
    for (const auto& c : cases) {
        SetUp();
        for (int i = 0; i < 3; i++)
            design(c.w, c.h);
        page.combine_emb_gap_x[1] = 77;
        EXPECT_EQ(page.line_up(true), c.row_fits) << c.w << " x " << c.h;
        if (!c.row_fits) {
            EXPECT_EQ(page.combine_emb_gap_x[1], 77) << "nothing moved";
        }
        EXPECT_EQ(page.line_up(false), c.column_fits) << c.w << " x " << c.h;
    }
}

TEST_F(CombineLayout, SelectionCyclesThroughTheDesignsAndTurnsWalkTheEightOrientations)
{
    for (int i = 0; i < 3; i++)
        design(100, 100);
    std::vector<int> seen;
    for (int k = 0; k < 5; k++) {
        seen.push_back(page.emb_multi_sel);
        page.cycle_selection();
    }
    EXPECT_EQ(seen, (std::vector<int>{15, 1, 2, 4, 15}));
    page.emb_multi_sel = 4;
    page.pick_first_selected();
    EXPECT_EQ(page.emb_No, 2);
    struct {
        uint16_t angle, mir;
        bool right;
        uint16_t to_angle, to_mir;
    } turns[] = {
        {300, 0, true, 0, 1}, {45, 0, false, 270, 1}, {0, 1, true, 90, 1},
        {270, 1, true, 0, 0}, {180, 0, false, 90, 0}, {95, 1, false, 0, 1},
    };
    for (const auto& c : turns) {
        page.combine_emb_angle[2] = c.angle, page.combine_emb_mir[2] = c.mir;
        page.combine_emb_angle[0] = 7;
        c.right ? page.rotate_right() : page.rotate_left();
        EXPECT_EQ(page.combine_emb_angle[2], c.to_angle) << c.angle;
        EXPECT_EQ(page.combine_emb_mir[2], c.to_mir) << c.angle;
        EXPECT_EQ(page.combine_emb_angle[0], 7) << "not selected";
    }
}

TEST_F(CombineLayout, TakingADesignOutKeepsEveryOtherDesign)
{
    for (int i = 0; i < 3; i++)
        design(100 * (i + 1), 100);
    page.combine_emb_gap_x[2] = 900;
    page.combine_emb_angle[2] = 180;
    page.emb_multi_sel = 2;
    page.pick_first_selected();
    ASSERT_TRUE(page.remove_selected());
    EXPECT_EQ(page.designs(), 2);
    EXPECT_STREQ(m_combine_info.combine_base[1].name, "D2.DST");
    EXPECT_EQ(m_combine_info.combine_base[1].flw_info.xp, 150);
    EXPECT_EQ(page.combine_emb_gap_x[1], 900);
    EXPECT_EQ(page.combine_emb_angle[1], 180);
    EXPECT_EQ(page.emb_multi_sel, 1);
    ASSERT_TRUE(page.remove_selected());  // the first design too
    EXPECT_STREQ(m_combine_info.combine_base[0].name, "D2.DST");
    EXPECT_FALSE(page.remove_selected());  // none left
    page.emb_multi_sel = COMBINE_SELECT_ALL;
    EXPECT_FALSE(page.remove_selected());
}

TEST_F(CombineLayout, FieldTextsAndScreenPosition)
{
    EXPECT_EQ(emb_combine_layout::rate_text(150), "150%");
    EXPECT_EQ(emb_combine_layout::distance_text(-1234), "-123.4mm");
    EXPECT_EQ(emb_combine_layout::angle_text(90, false), "90\xC2\xB0");
    EXPECT_EQ(emb_combine_layout::angle_text(0, true), "M0\xC2\xB0");
    design(1000, 1000);
    _COMBINE_FILE_BASE& b = m_combine_info.combine_base[0];
    b.draw_pos = POINT{0, 0};
    int x = 0, y = 0;
    page.get_combine_image_screen_coor(&b, &x, &y);
    // the area's middle less half the design at the area's scale (396 / 6720)
    EXPECT_EQ(x, 3 + 589 / 2 - 29 + 1);
    EXPECT_EQ(y, 0 + 198 - 29 + 1);
    EXPECT_TRUE(page.gap_x_shown(0));
    page.combine_emb_gap_x[0] = 500;
    EXPECT_FALSE(page.gap_x_shown(0));
    EXPECT_TRUE(page.sync_draw_pos_x(0));
    EXPECT_EQ(b.draw_pos.x, 500);
    EXPECT_FALSE(page.sync_draw_pos_x(0));
}

}  // namespace
