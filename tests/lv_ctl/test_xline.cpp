// Lines from their point texts, each with a style of its own, and arcs.
#include "lv_ctl/xline.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

// Takes the layout environment unchanged, so the tests build their widgets from layout text and
// then check the toolkit's own properties, the pixels after refresh, or the log. The root is
// asserted before a widget is looked up in it, since a failed load gives null.
class Lines : public layout_env
{
};

TEST_F(Lines, PointTexts)
{
    xwin* root = load_body(R"L(<xline name="l" rect="100,100,200,100" line_width="4"/>)L");
    ASSERT_TRUE(root);
    xline* l = (xline*)root->ByName("l");
    EXPECT_EQ(l->cnt(), 2u);  // the default (0,0)to(1,1)
    // The rows run in order on one widget, so a text that yields no new points expects those of
    // the row before it. A piece without a comma becomes (0,0) and logs a format error:
    // "(1,2)to,5)to(4;4)" keeps (1,2), reads ",5)" as (0,5) and turns "(4;4)" into (0,0).
    struct {
        const char* text;
        std::vector<lv_point_t> want;
        int format_errors;
    } cases[] = {
        {"(0,0)to(100,50)", {{0, 0}, {100, 50}}, 0}, {"(5,6)to(7,8)to(9,10)", {{5, 6}, {7, 8}, {9, 10}}, 0},
        {"(1,2)to(3)", {{1, 2}, {0, 0}}, 1},         {"(1,2)to,5)to(4;4)", {{1, 2}, {0, 5}, {0, 0}}, 1},
        {"(10,10)", {{1, 2}, {0, 5}, {0, 0}}, 0},  // one point: the earlier points stay
        {"", {{1, 2}, {0, 5}, {0, 0}}, 0},
    };
    for (const auto& c : cases) {
        int before = log_count("格式错误");
        l->set_points(std::string(c.text));
        EXPECT_EQ(log_count("格式错误") - before, c.format_errors) << c.text;
        ASSERT_EQ(l->cnt(), c.want.size()) << c.text;
        const lv_line_t* lv = (const lv_line_t*)l->lv_obj();
        ASSERT_EQ(lv->point_num, c.want.size()) << c.text;
        // The toolkit's line keeps the pointer it is given and copies nothing, so it has to be
        // handed the array again whenever set_points moves it.
        EXPECT_EQ(lv->point_array, l->points());
        for (size_t i = 0; i < c.want.size(); i++) {
            EXPECT_EQ(l->points()[i].x, c.want[i].x) << c.text << " point " << i;
            EXPECT_EQ(l->points()[i].y, c.want[i].y) << c.text << " point " << i;
        }
    }
}

TEST_F(Lines, ASegmentIsDrawnInTheLinesRectangle)
{
    xwin* root = load_body(R"L(<xline name="l" rect="100,100,200,100" points="(0,0)to(100,50)"
        line_color="0000FF" line_width="6" line_rounded="false"/>)L");
    ASSERT_TRUE(root);
    refresh();
    // Points count from the rectangle's corner: the segment runs from (100,100) to (200,150), with
    // its middle at (150,125). The next probe lies 15 pixels below that, well past half the width
    // of 6.
    EXPECT_EQ(px(150, 125).full, 0xFF0000FFu);
    EXPECT_EQ(px(150, 140).full, 0xFFFFFFFFu);
    EXPECT_EQ(px(50, 50).full, 0xFFFFFFFFu);
}

TEST_F(Lines, EveryLineOwnsItsStyle)
{
    xwin* first = load_body(R"L(<xline name="a" points="(0,0)to(9,9)"/>)L");
    xwin* second = load_body(R"L(<xline name="b" points="(0,0)to(9,9)"/>)L");
    ASSERT_TRUE(first && second);
    lv_obj_t* a = first->ByName("a")->lv_obj();
    lv_obj_t* b = second->ByName("b")->lv_obj();
    ASSERT_EQ(a->styles.size(), 1u);
    ASSERT_EQ(b->styles.size(), 1u);
    EXPECT_NE(a->styles[0].style, b->styles[0].style);  // equal keys, two styles
    drop_window(first);                                 // one line goes; the other keeps its style
    EXPECT_EQ(lv_obj_get_style_line_color(b, LV_PART_MAIN).full, 0xFFFF0000u);
    EXPECT_EQ(lv_obj_get_style_line_width(b, LV_PART_MAIN), 2);
    EXPECT_TRUE(lv_obj_get_style_line_rounded(b, LV_PART_MAIN));
    // Drawing reads the styles again, so the second line must not depend on anything that went
    // with the first.
    refresh();
}

TEST_F(Lines, ABackgroundColourIsSetOnlyWhenItChanges)
{
    xwin* root = load_body(R"L(<xline name="l" rect="0,0,20,20"/>)L");
    ASSERT_TRUE(root);
    xline* l = (xline*)root->ByName("l");
    l->set_bg_color(lv_color_hex(0x123456));
    EXPECT_EQ(lv_obj_get_style_bg_grad_color(l->lv_obj(), LV_PART_MAIN).full, 0xFF123456u);
    // This write bypasses the widget, so a second write by set_bg_color would show up as 123456
    // again.
    lv_obj_set_style_bg_color(l->lv_obj(), lv_color_hex(0xABCDEF), 0);
    l->set_bg_color(lv_color_hex(0x123456));  // the same colour: untouched
    EXPECT_EQ(lv_obj_get_style_bg_color(l->lv_obj(), LV_PART_MAIN).full, 0xFFABCDEFu);
}

TEST_F(Lines, AnArcIsAFullRing)
{
    xwin* root =
        load_body(R"L(<xarc name="a" rect="100,100,200,200" wide="12" color="FF0000" rotation="90"/>)L");
    ASSERT_TRUE(root);
    lv_obj_t* a = root->ByName("a")->lv_obj();
    EXPECT_EQ(lv_arc_get_bg_angle_start(a), 0);
    EXPECT_EQ(lv_arc_get_bg_angle_end(a), 360);
    EXPECT_EQ(lv_arc_get_rotation(a), 90);
    refresh();
    // The centre is (200,200) and the outer radius 100, so a width of 12 covers the distances 88
    // to 100; both red probes are 96 out.
    EXPECT_EQ(px(200, 104).full, 0xFFFF0000u);  // the top of the ring
    EXPECT_EQ(px(104, 200).full, 0xFFFF0000u);
    EXPECT_EQ(px(200, 200).full, 0xFFFFFFFFu);
}

}  // namespace
