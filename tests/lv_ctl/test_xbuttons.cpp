// Image buttons, picture buttons, text buttons, switches and sliders from
// their layout elements, driven through the pointer.
#include "lv_ctl/xbtn_txt.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/ximgbtn.h"
#include "lv_ctl/xswitch.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

// Opaque ARGB values, alpha 0xFF on top, so a pixel read back as px().full can be compared whole.
// Each picture has a colour of its own, which tells from one pixel which file was drawn.
const uint32_t k_up = 0xFF2E7D32;
const uint32_t k_down = 0xFFC62828;
const uint32_t k_dis = 0xFF9E9E9E;
const uint32_t k_shared = 0xFF1565C0;

// The fixture puts the same file name up.png in the shared folder res/ and in the window's folder
// w/, with different sizes and colours, so a test can tell which of the two a widget picked.
class Buttons : public layout_env
{
protected:
    void SetUp() override
    {
        layout_env::SetUp();
        write_picture("res/up.png", 40, 30, k_shared);
        write_picture("w/up.png", 60, 40, k_up);
        write_picture("w/down.png", 60, 40, k_down);
        // Four pixels larger each way than up.png and down.png, so a size taken from this picture
        // cannot be mistaken for one taken from the others.
        write_picture("w/dis.png", 64, 44, k_dis);
    }
};

// The element gives both a shared and a window picture for the released look, and a rect of 10 x
// 10 that no picture has. The size must come from dis.png, 64 x 44, and the colour from w/up.png.
TEST_F(Buttons, ImageButtonWindowPicturesWinAndTheLastOneSizesIt)
{
    xwin* root =
        load_body(R"(<ximgbtn name="ib" rect="100,100,10,10" up_share_png="res/up.png" up_png="up.png"
        down_png="down.png" dis_png="dis.png" txt="Go" up_txt_color="000000" down_txt_color="FFFFFF"/>)");
    ASSERT_TRUE(root);
    ximgbtn* ib = (ximgbtn*)root->ByName("ib");
    EXPECT_EQ(ib->w(), 64);
    EXPECT_EQ(ib->h(), 44);
    EXPECT_EQ(lv_obj_get_width(ib->lv_obj()), 64);
    refresh();
    EXPECT_EQ(px(102, 102).full, k_up);
    // Disabling swaps the picture, yet get_state() goes on answering QV_STATE_DEFAULT, so callers
    // cannot read the disabled look back from the state.
    ib->set_state(QV_STATE_DISABLE);
    refresh();
    EXPECT_EQ(px(102, 102).full, k_dis);
    EXPECT_EQ(ib->get_state(), QV_STATE_DEFAULT);  // the recorded state stays
    // Index -1 is the toolkit's way to ask for the last child, here the caption. Disabled, it
    // takes the down text colour FFFFFF; back in the default state it takes the up colour 000000.
    lv_obj_t* caption = lv_obj_get_child(ib->lv_obj(), -1);
    EXPECT_EQ(lv_obj_get_style_text_color(caption, LV_PART_MAIN).full, 0xFFFFFFFFu);
    ib->set_state(QV_STATE_DEFAULT);
    EXPECT_EQ(lv_obj_get_style_text_color(caption, LV_PART_MAIN).full, 0xFF000000u);
    ib->set_img(LV_IMGBTN_STATE_RELEASED, nullptr, nullptr, nullptr);  // ignored
    refresh();
    EXPECT_EQ(px(102, 102).full, k_up);
}

// Both buttons get the same tap and differ only in down_hold. After the release the first keeps
// its down picture and the second is back at its up picture.
TEST_F(Buttons, ImageButtonLatchesOnlyWithDownHold)
{
    xwin* root = load_body(
        R"(<ximgbtn name="hold" rect="100,100,0,0" up_png="up.png" down_png="down.png" down_hold="true"/>
  <ximgbtn name="free" rect="100,300,0,0" up_png="up.png" down_png="down.png"/>)");
    ASSERT_TRUE(root);
    tap(120, 120);
    tap(120, 320);
    refresh();
    EXPECT_EQ(px(120, 120).full, k_down);
    EXPECT_EQ(px(120, 320).full, k_up);
    m_win.dispatch();
    EXPECT_EQ(m_win.calls.back(), "touches dropped");
}

// The window picture is centred: (100 - 60) / 2 = 20 and (80 - 40) / 2 = 20, so it covers columns
// 20 to 79 and rows 20 to 59 of the button. The pixel at 79,59 is its last one, and its neighbours
// at column 80 and row 60 show the white background. The shared picture starts at 5,6 instead, and
// is probed outside the part where the two overlap.
TEST_F(Buttons, PictureButtonPlacesItsPicturesAndNeverChangesItsLook)
{
    xwin* root = load_body(R"(<xbtn_img name="pb" rect="200,300,100,80" up_png="up.png"
        up_share_png="res/up.png" ofs_x="5" ofs_y="6" bg_color="FFFFFF" opa="255"/>)");
    ASSERT_TRUE(root);
    xobj* pb = root->ByName("pb");
    EXPECT_EQ(pb->type(), "xbtn");
    refresh();
    EXPECT_EQ(px(200 + 79, 300 + 59).full, k_up);  // 60 x 40 centred in 100 x 80
    EXPECT_EQ(px(200 + 80, 300 + 59).full, 0xFFFFFFFFu);
    EXPECT_EQ(px(200 + 79, 300 + 60).full, 0xFFFFFFFFu);
    EXPECT_EQ(px(200 + 5, 300 + 6).full, k_shared);  // at the corner plus the offsets
    EXPECT_EQ(px(200 + 4, 300 + 6).full, 0xFFFFFFFFu);
    pb->set_state(QV_STATE_DISABLE);
    EXPECT_EQ(pb->get_state(), QV_STATE_DEFAULT);
    EXPECT_FALSE(pb->lv_state() & LV_STATE_DISABLED);
    // The log line is matched as it is written, with no separator between the name and the word
    // fail.
    load_body(R"(<xbtn_img name="missing" rect="0,0,10,10" up_png="gone.png"/>)");
    EXPECT_EQ(log_count("xbtn_img::load name=missingfail"), 1);
}

// Only a release on the button brings the up style back. The pixel at 102,102 lies near the corner
// and shows the background colour of the style in force.
TEST_F(Buttons, TextButtonLooksFollowPressAndReleaseButNotASlideOff)
{
    xwin* root = load_body(R"(<xbtn_txt name="t" rect="100,100,200,60" up_style_id="101" dn_style_id="109"
        txt="A long caption that has to wrap" align="left"/>)");
    ASSERT_TRUE(root);
    xobj* t = root->ByName("t");
    press(150, 130);
    EXPECT_EQ(t->get_state(), QV_STATE_PRESSED);
    refresh();
    EXPECT_EQ(px(102, 102).full, 0xFF405999u);
    release();
    EXPECT_EQ(t->get_state(), QV_STATE_DEFAULT);
    refresh();
    EXPECT_EQ(px(102, 102).full, 0xFF4D6AB2u);
    press(150, 130);
    // The button spans rows 100 to 159, so row 400 is well outside it and the release that follows
    // does not count as one on the button.
    move(150, 400);
    release();
    EXPECT_EQ(t->get_state(), QV_STATE_PRESSED);  // the press lost changes nothing
    // the caption wraps at the button's width and keeps its language
    lv_obj_t* caption = lv_obj_get_child(t->lv_obj(), 0);
    EXPECT_EQ(lv_obj_get_width(caption), 200);
    // Taller than one line of the font means the text was broken into lines rather than cut or
    // scrolled.
    EXPECT_GT(lv_obj_get_height(caption), lv_font_get_line_height(&lv_font_montserrat_22));
    t->update_language(1);
    EXPECT_STREQ(lv_label_get_text(caption), "A long caption that has to wrap");
    // the disabled look falls back to the up style
    t->set_state(QV_STATE_DISABLE);
    // The button was still in its pressed look here, so the up style's colour shows that disabling
    // really switched the style.
    EXPECT_EQ(lv_obj_get_style_bg_color(t->lv_obj(), LV_PART_MAIN).full, 0xFF4D6AB2u);
}

// A db_id without a text makes the whole window load return null, for both button classes, and
// each failure logs its own line.
TEST_F(Buttons, ButtonsWhoseTextCannotBeHadFailTheirWindow)
{
    for (const char* body : {R"(<xbtn_txt name="t" db_id="4242"/>)", R"(<ximgbtn name="i" db_id="4242"/>)"})
        EXPECT_EQ(load_body(body), nullptr) << body;
    EXPECT_EQ(log_count("db_id=4242,error"), 2);
}

// The tap at 160,130 hits the middle of the 120 x 60 switch. State and the toolkit's checked flag
// move together for pressed and default, whether a tap or set_state() causes the change.
TEST_F(Buttons, SwitchPositionIsItsState)
{
    xwin* root = load_body(R"(<xswitch name="sw" rect="100,100,120,60"/><xswitch name="plain"/>)");
    ASSERT_TRUE(root);
    xswitch* sw = (xswitch*)root->ByName("sw");
    xobj* plain = root->ByName("plain");
    EXPECT_EQ(plain->lv_obj()->coords.x1, 0);
    EXPECT_EQ(plain->lv_obj()->coords.y1, 0);
    EXPECT_GT(lv_obj_get_width(plain->lv_obj()), 0);  // the toolkit's own size
    EXPECT_EQ(sw->get_state(), QV_STATE_DEFAULT);
    tap(160, 130);
    EXPECT_EQ(sw->get_state(), QV_STATE_PRESSED);
    EXPECT_TRUE(sw->lv_state() & LV_STATE_CHECKED);
    tap(160, 130);
    EXPECT_EQ(sw->get_state(), QV_STATE_DEFAULT);
    sw->set_state(QV_STATE_PRESSED);
    EXPECT_TRUE(sw->lv_state() & LV_STATE_CHECKED);
    sw->set_state(QV_STATE_DISABLE);  // recorded only
    EXPECT_EQ(sw->get_state(), QV_STATE_DISABLE);
    EXPECT_TRUE(sw->lv_state() & LV_STATE_CHECKED);
    m_win.dispatch();
    EXPECT_EQ(m_win.calls.back(), "touches dropped");  // the window hears of every touch
}

// Without min, max and val the slider runs from 0 to 100 and stands at 50; given values, a
// negative minimum included, replace these.
TEST_F(Buttons, SliderDefaultsAndNoWindowEvents)
{
    xwin* root = load_body(R"(<xslider name="s" rect="100,100,400,40"/>
  <xslider name="r" rect="100,200,400,40" min="-10" max="10" val="3"/>)");
    ASSERT_TRUE(root);
    xslider* s = (xslider*)root->ByName("s");
    EXPECT_EQ(s->get_value(), 50);
    EXPECT_EQ(lv_slider_get_min_value(s->lv_obj()), 0);
    EXPECT_EQ(lv_slider_get_max_value(s->lv_obj()), 100);
    EXPECT_EQ(((xslider*)root->ByName("r"))->get_value(), 3);
    EXPECT_EQ(lv_obj_get_style_bg_color(s->lv_obj(), LV_PART_INDICATOR).full, 0xFF85D20Fu);
    EXPECT_EQ(lv_obj_get_style_bg_color(s->lv_obj(), LV_PART_MAIN).full, 0xFF989898u);
    // Column 450 is on the slider, which spans 100 to 499, so the empty queue comes from the
    // slider not reporting and not from a missed touch.
    tap(450, 120);
    EXPECT_TRUE(m_win.queue.empty());
    s->set_value(70, LV_ANIM_OFF);
    EXPECT_EQ(s->get_value(), 70);
}

}  // namespace
