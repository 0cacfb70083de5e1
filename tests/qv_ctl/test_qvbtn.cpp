// The standard and the colour-driven buttons: looks after press, click and
// slide-off, toggles, the style table behind their looks, their pictures.
#include "lv_ctl/qv_style.h"
#include "lv_ctl/xlab.h"
#include "qv_ctl/qvbtn.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

const uint32_t k_up_bg = 0xFF4D6AB2;    // style 101
const uint32_t k_down_bg = 0xFF405999;  // style 109
const uint32_t k_dis_bg = 0xFFD9D9D9;   // style 223

class StdButtons : public layout_env
{
protected:
    // Reads the colour LVGL resolves for the object's present state, so a look can be checked
    // without drawing the screen first.
    uint32_t bg(xobj* w) { return lv_obj_get_style_bg_color(w->lv_obj(), LV_PART_MAIN).full; }
};

TEST_F(StdButtons, DownHoldChoosesTheLookAfterAClick)
{
    // The three differ in down_hold and position. "disable" and "press" are the values with an
    // effect of their own; a text such as "anything" leaves the button up after a click.
    xwin* root = load_body(R"(
  <qvbtn2 name="dis"   rect="0,0,200,100"   up_style_id="101" dn_style_id="109" dis_style_id="223" down_hold="disable"/>
  <qvbtn2 name="press" rect="0,200,200,100" up_style_id="101" dn_style_id="109" down_hold="press"/>
  <qvbtn2 name="up"    rect="0,400,200,100" up_style_id="101" dn_style_id="109" down_hold="anything"/>)");
    ASSERT_TRUE(root);
    xobj* dis = root->ByName("dis");
    xobj* press = root->ByName("press");
    xobj* up = root->ByName("up");
    // Each tap lands at half the height of one button: they start at 0, 200 and 400 and are 100
    // high.
    for (int y : {50, 250, 450})
        tap(100, (lv_coord_t)y);
    EXPECT_EQ(dis->get_state(), QV_STATE_DISABLE);
    EXPECT_EQ(bg(dis), k_dis_bg);
    EXPECT_EQ(press->get_state(), QV_STATE_PRESSED);
    EXPECT_EQ(bg(press), k_down_bg);
    EXPECT_EQ(up->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(bg(up), k_up_bg);
    // a disabled button takes no further touch
    m_win.queue.clear();
    // The queue was emptied just before, so a message found here could come only from this tap and
    // not from the three earlier ones.
    tap(100, 50);
    EXPECT_TRUE(m_win.queue.empty());
    // a press that slides off brings the latched one up
    press_at_and_slide_off(100, 250);
    // The same button stayed down after a click above. Only a press that ends outside it releases
    // the latch.
    EXPECT_EQ(press->get_state(), QV_STATE_DEFAULT);
    EXPECT_EQ(bg(press), k_up_bg);
}

TEST_F(StdButtons, AToggleChangesItsLookOnlyWhenChecked)
{
    // The third button has checked but not checkable, which tells a real toggle from a plain
    // button that merely carries the attribute.
    xwin* root = load_body(R"(
  <qvbtn2 name="on"  rect="0,0,200,100"   up_style_id="101" dn_style_id="109" checkable="true" checked="true"/>
  <qvbtn2 name="off" rect="0,200,200,100" up_style_id="101" dn_style_id="109" checkable="true"/>
  <qvbtn2 name="not" rect="0,400,200,100" up_style_id="101" checked="true"/>)");
    ASSERT_TRUE(root);
    qvbtn2* on = (qvbtn2*)root->ByName("on");
    qvbtn2* off = (qvbtn2*)root->ByName("off");
    qvbtn2* no_toggle = (qvbtn2*)root->ByName("not");
    EXPECT_EQ(on->get_state(), QV_STATE_PRESSED);
    EXPECT_TRUE(on->is_checked());
    EXPECT_FALSE(no_toggle->is_checkable());
    EXPECT_FALSE(no_toggle->is_checked());  // "checked" is read only for toggles
    // Neither a click nor a slide-off changes the look by itself. For a toggle the look follows
    // set_checked(), which is left to the owner of the window.
    tap(100, 50);
    press_at_and_slide_off(100, 50);
    EXPECT_EQ(on->get_state(), QV_STATE_PRESSED);  // a checked toggle stays down
    EXPECT_EQ(bg(on), k_down_bg);
    tap(100, 250);
    EXPECT_EQ(off->get_state(), QV_STATE_DEFAULT);  // the window toggles it
    EXPECT_EQ(bg(off), k_up_bg);
    on->set_checked(false);
    EXPECT_EQ(on->get_state(), QV_STATE_DEFAULT);
    // The disabled state makes the next call visible: had set_checked(false) applied its look
    // again for an unchanged value, the button would be back in the default state.
    on->set_state(QV_STATE_DISABLE);
    on->set_checked(false);  // the same value: nothing
    EXPECT_EQ(on->get_state(), QV_STATE_DISABLE);
    // On a button that is no toggle, set_checked() must not change the state.
    no_toggle->set_checked(true);
    EXPECT_EQ(no_toggle->get_state(), QV_STATE_DEFAULT);
    m_win.dispatch();
    EXPECT_EQ(m_win.calls.back(), "touches dropped");
}

TEST_F(StdButtons, TheDisabledLookFallsBackToTheDownOrUpStyle)
{
    xwin* root = load_body(R"(
  <qvbtn2 name="latch" rect="0,0,10,10" up_style_id="101" dn_style_id="109" down_hold="press"/>
  <qvbtn2 name="plain" rect="0,0,10,10" up_style_id="101" dn_style_id="109"/>
  <qvbtn2 name="down"  rect="0,0,10,10" dn_style_id="109"/>
  <qvbtn2 name="chk"   rect="0,0,10,10" chk_style_id="101"/>)");
    ASSERT_TRUE(root);
    // The fallback for a missing disabled style depends on the button. One that latches with
    // down_hold="press" uses its down style, a plain one its up style, and one with a down style
    // alone uses that. With none of these to use, the background stays white.
    struct {
        const char* name;
        _QV_STATE s;
        uint32_t want;
    } cases[] = {
        {"latch", QV_STATE_DISABLE, k_down_bg},
        {"plain", QV_STATE_DISABLE, k_up_bg},
        {"down", QV_STATE_DISABLE, k_down_bg},
        {"chk", QV_STATE_CHECKED, lv_color_white().full},
        {"chk", QV_STATE_DEFAULT, lv_color_white().full},  // a checked style alone shows nowhere
    };
    for (const auto& c : cases) {
        xobj* b = root->ByName(c.name);
        b->set_state(c.s);
        EXPECT_EQ(bg(b), c.want) << c.name;
    }
}

TEST_F(StdButtons, StyleIdsOutsideTheTableAreIgnored)
{
    // 400 and -1 lie just outside the two ends of the table. 65536 would turn into the valid id 0
    // if it were cut to 16 bits, so the range has to be checked on the full number.
    xwin* root =
        load_body(R"(<qvbtn2 name="q" rect="0,0,10,10" up_style_id="400" dn_style_id="-1" dis_style_id="101"/>
  <xbtn_txt name="t" rect="0,0,10,10" up_style_id="65536" dn_style_id="109"/>)");
    ASSERT_TRUE(root);
    xobj* q = root->ByName("q");
    EXPECT_EQ(log_count("style id=400 of q is outside 0..399, ignored"), 1);
    EXPECT_EQ(log_count("style id=-1 of q is outside 0..399, ignored"), 1);
    // the up look's and the disabled look's, which falls back to it
    EXPECT_EQ(log_count("style id=65536 of t is outside 0..399, ignored"), 2);
    // With its up style refused the button has no background of its own here. The valid disabled
    // style beside it still works, so one bad id does not spoil the others.
    EXPECT_EQ(bg(q), lv_color_white().full);
    q->set_state(QV_STATE_DISABLE);
    EXPECT_EQ(bg(q), k_up_bg);
}

TEST_F(StdButtons, PicturesAndCaptionFollowTheLook)
{
    // The pictures have to exist before the layout is loaded. png names a file inside the window's
    // own directory w, while share_png gives the path with res in it.
    write_picture("w/up.png", 30, 30, 0xFF2E7D32);
    write_picture("res/dn.png", 30, 30, 0xFFC62828);
    xwin* root = load_body(R"(<qvbtn2 name="p" rect="100,100,200,100" up_style_id="101" dn_style_id="109">
    <jimg_up png="up.png" align="left" ofs_x="10"/>
    <jimg_dn share_png="res/dn.png" align="right"/>
    <jimg_dis/>
    <xlab txt="OK" up_txt_color="FFFFFF" down_txt_color="FFFF00"/>
  </qvbtn2>)");
    ASSERT_TRUE(root);
    qvbtn2* p = (qvbtn2*)root->ByName("p");
    EXPECT_EQ(p->txt(), "OK");
    refresh();
    // The button covers x 100..299 and y 100..199. The left picture starts at 110 and is 30 wide,
    // so 115 is inside it; the right one covers 270..299, with 285 in its middle.
    EXPECT_EQ(px(115, 150).full, 0xFF2E7D32u);  // left, 10 in
    EXPECT_EQ(px(285, 150).full, k_up_bg);
    p->set_state(QV_STATE_PRESSED);
    refresh();
    EXPECT_EQ(px(115, 150).full, k_down_bg);
    EXPECT_EQ(px(285, 150).full, 0xFFC62828u);  // right
    lv_obj_t* caption = p->get_xlab()->lv_obj();
    EXPECT_EQ(lv_obj_get_style_text_color(caption, LV_PART_MAIN).full, 0xFFFFFF00u);
    // An empty jimg_dis brings no picture, and those of the other looks are not borrowed. The
    // background does fall back, to the up style, and the caption keeps the colour it had last, so
    // the yellow of the down look remains.
    p->set_state(QV_STATE_DISABLE);  // no disabled picture: the others hide
    refresh();
    EXPECT_EQ(px(115, 150).full, k_up_bg);
    EXPECT_EQ(px(285, 150).full, k_up_bg);
    EXPECT_EQ(lv_obj_get_style_text_color(caption, LV_PART_MAIN).full, 0xFFFFFF00u);  // no disabled colour
    p->set_txt("Cancel");
    EXPECT_EQ(p->txt(), "Cancel");
}

TEST_F(StdButtons, ColourButtonDownLookDefaultsToBlack)
{
    // Here down_hold is a flag that counts only when it reads exactly "true", unlike the "press"
    // and "disable" of qvbtn2.
    xwin* root = load_body(R"(
  <qvbtn name="c" rect="0,0,200,100" bg_color="4D6AB2" opa="255" border_width="2" border_color="FFFFFF"/>
  <qvbtn name="h" rect="0,200,200,100" bg_color="4D6AB2" opa="255" down_hold="true"
         down_bg_color="FF0000" down_border_width="4" down_border_color="00FF00"/>
  <qvbtn name="u" rect="0,400,200,100" down_hold="TRUE" down_bg_color="FF0000"/>)");
    ASSERT_TRUE(root);
    xobj* c = root->ByName("c");
    xobj* h = root->ByName("h");
    // At rest the LVGL object carries LV_STATE_CHECKED. The LVGL flags therefore must not be read
    // as the button's own state, which get_state() returns.
    EXPECT_EQ(c->lv_state() & (LV_STATE_CHECKED | LV_STATE_PRESSED), LV_STATE_CHECKED);
    // The finger is still down during the next check. With a full tap, a change on press that is
    // undone on release would go unnoticed.
    press(100, 50);
    EXPECT_EQ(c->get_state(), QV_STATE_DEFAULT);  // no change on press without down_hold
    release();
    EXPECT_EQ(bg(c), k_up_bg);
    // Without down attributes the down look does not inherit from the up look: background and
    // gradient turn black, and the border goes from 2 to 0.
    c->set_state(QV_STATE_PRESSED);
    EXPECT_EQ(bg(c), 0xFF000000u);
    EXPECT_EQ(lv_obj_get_style_bg_grad_color(c->lv_obj(), LV_PART_MAIN).full, 0xFF000000u);
    EXPECT_EQ(lv_obj_get_style_border_width(c->lv_obj(), LV_PART_MAIN), 0);
    tap(100, 250);
    EXPECT_EQ(h->get_state(), QV_STATE_PRESSED);
    EXPECT_EQ(bg(h), 0xFFFF0000u);
    // The gradient colour has to follow the background colour, or the button would shade from red
    // into another colour.
    EXPECT_EQ(lv_obj_get_style_bg_grad_color(h->lv_obj(), LV_PART_MAIN).full, 0xFFFF0000u);
    EXPECT_EQ(lv_obj_get_style_border_width(h->lv_obj(), LV_PART_MAIN), 4);
    EXPECT_EQ(lv_obj_get_style_border_color(h->lv_obj(), LV_PART_MAIN).full, 0xFF00FF00u);
    tap(100, 450);  // "TRUE" is not "true": no latch
    EXPECT_EQ(root->ByName("u")->get_state(), QV_STATE_DEFAULT);
    h->set_state(QV_STATE_DISABLE);  // recorded only
    EXPECT_EQ(bg(h), 0xFFFF0000u);
    EXPECT_EQ(h->get_state(), QV_STATE_DISABLE);
}

}  // namespace
