// Arc gauges and progress circles.
#include "qv_ctl/qvarc.h"
#include "qv_ctl/qvcircle.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

class Gauges : public layout_env
{
};

TEST_F(Gauges, ArcValuesMapOntoTheFull16BitRange)
{
    xwin* root = load_body(R"(<qvarc name="a" rect="100,100,200,200" arc_width="10" arc_color="FF0000"
        range_min="0" range_max="100" range_value="0"/>)");
    ASSERT_TRUE(root);
    qvarc* a = (qvarc*)root->ByName("a");
    lv_obj_t* o = a->lv_obj();
    EXPECT_EQ(lv_arc_get_min_value(o), -32768);
    EXPECT_EQ(lv_arc_get_max_value(o), 32767);
    // The raw value is -32768 plus the value's share of 65535, cut to a whole number: 25 of 100
    // gives 16383, hence -16385, and 50 gives 32767, hence -1. The rows depend on their order: 101
    // and -1 lie outside the range and are ignored, so both still read the -16385 left by 25.
    struct {
        int32_t value;
        int16_t raw;
    } cases[] = {
        {0, -32768}, {50, -1}, {100, 32767}, {25, -16385}, {101, -16385}, {-1, -16385},
    };
    for (const auto& c : cases) {
        a->set_value(c.value);
        EXPECT_EQ(lv_arc_get_value(o), c.raw) << c.value;
    }
    a->set_range(10, 10);  // ignored: the old range stays
    a->set_value(100);
    // The arc stood at -16385 before this, so reaching the top shows that 100 was accepted against
    // 0..100. In a range of 10..10 it would have been out of range.
    EXPECT_EQ(lv_arc_get_value(o), 32767);
    // With a negative lower end the offset counts from that end: 0 is 50 steps into a span of 100,
    // which gives the same -1 as 50 of 0..100.
    a->set_range(-50, 50);
    a->set_value(0);
    EXPECT_EQ(lv_arc_get_value(o), -1);
    refresh();
    EXPECT_EQ(px(200, 295).full, 0xFFFF0000u);  // half way, clockwise from the right: the lower half
    EXPECT_EQ(px(200, 104).full, 0xFFDBDBDBu);
}

TEST_F(Gauges, ArcDefaultsAndRotation)
{
    // Neither a range nor a value is given, so the readings below are the widget's own defaults.
    xwin* root = load_body(R"(<qvarc name="a" rect="0,0,100,100" rotation="270"/>)");
    ASSERT_TRUE(root);
    lv_obj_t* o = root->ByName("a")->lv_obj();
    EXPECT_EQ(lv_arc_get_value(o), -1);  // 50 of 0..100
    EXPECT_EQ(lv_arc_get_rotation(o), 270);
    EXPECT_EQ(lv_obj_get_style_arc_color(o, LV_PART_MAIN).full, 0xFFDBDBDBu);
    EXPECT_EQ(lv_obj_get_style_arc_color(o, LV_PART_INDICATOR).full, 0xFFF0F0F0u);
    EXPECT_EQ(lv_obj_get_style_arc_width(o, LV_PART_INDICATOR), 1);
}

TEST_F(Gauges, CirclePicturesAndPercentage)
{
    for (int i = 0; i < 3; i++)
        write_picture("res/c" + std::to_string(i) + ".png", 50, 50, 0xFF000000u | (uint32_t)(0x40 * (i + 1)));
    // share_png2 is left out on purpose. png_tol counts picture slots, so the gap still takes
    // number 2 and c2.png is reached as number 3.
    xwin* root = load_body(R"(<qvcircle name="c" rect="100,100,50,50" png_tol="4"
        share_png0="res/c0.png" share_png1="res/c1.png" share_png3="res/c2.png">
    <xlab txt="" rect="100,160,100,30"/>
  </qvcircle>)");
    ASSERT_TRUE(root);
    qvcircle* c = (qvcircle*)root->ByName("c");
    EXPECT_EQ(c->png_tol(), 4u);
    c->set_img(1);
    refresh();
    EXPECT_EQ(px(125, 125).full, 0xFF000080u);
    c->set_img(2);  // the gap: nothing shows
    refresh();
    EXPECT_EQ(px(125, 125).full, 0xFFFFFFFFu);
    c->set_img(3);
    refresh();
    EXPECT_EQ(px(125, 125).full, 0xFF0000C0u);
    // Slots run from 0 to 3, so 4 is the first number past the end. It hides the picture that was
    // showing instead of keeping it.
    c->set_img(4);
    refresh();
    EXPECT_EQ(px(125, 125).full, 0xFFFFFFFFu);
    // Index -1 asks LVGL for the last child, here the label made from the nested xlab.
    lv_obj_t* label = lv_obj_get_child(c->lv_obj(), -1);
    c->set_range(20);
    c->set_pos(5);
    EXPECT_STREQ(lv_label_get_text(label), "25%");
    // A range of 0 must not end in a division by zero. The result equals that of a range of 1: 3 *
    // 100 / 1 is 300.
    c->set_range(0);
    c->set_pos(3);
    EXPECT_STREQ(lv_label_get_text(label), "300%");
}

TEST_F(Gauges, CirclePictureCountStaysWithin0To127)
{
    write_picture("res/c0.png", 8, 8, 0xFF123456u);
    // Numbers are limited at both ends, 200 to 127 and -3 to 0, and text that is no number counts
    // as 0.
    struct {
        const char* tol;
        uint32_t want;
    } cases[] = {{"200", 127}, {"127", 127}, {"-3", 0}, {"x", 0}, {"2", 2}};
    for (const auto& c : cases) {
        xwin* root = load_body(
            std::string("<qvcircle name=\"c\" rect=\"0,0,8,8\" share_png0=\"res/c0.png\" png_tol=\"") +
            c.tol + "\"/>");
        ASSERT_TRUE(root) << c.tol;
        EXPECT_EQ(((qvcircle*)root->ByName("c"))->png_tol(), c.want) << c.tol;
        drop_window(root);
    }
}

}  // namespace
