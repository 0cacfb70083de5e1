// Layouts into widget trees: the container child loop, the common
// attributes, window roots and sub-layout files.
#include <memory>

#include "lv_ctl/xcont.h"
#include "lv_ctl/xlayer.h"
#include "tests/common/test_root.h"
#include "tests/lv_ctl/layout_env.h"
#include "uilt/xml.h"

using namespace lv_ctl_test;

namespace
{

// Gives the tests an environment where write_layout puts a file in place and load_window turns it
// into a widget tree, so a file has to be written before it is loaded. A refused layout shows as a
// null window.
class Layouts : public layout_env
{
};

// The XML comment sits among the window's children and has to be skipped, because an element that
// is no widget class would fail the load. A hidden child still gets its toolkit object, so the box
// counts three children in both trees.
TEST_F(Layouts, AContainerBuildsItsChildrenInOrder)
{
    write_layout("w.xml", R"(<xwin name="w" dir_png="w/">
  <!-- three widgets, the second hidden -->
  <xcont name="box" rect="100,200,300,300">
    <xcont name="one"   rect="110,210,10,10"/>
    <xcont name="two"   rect="120,220,10,10" show="false"/>
    <xbtn  name="three" rect="130,230,10,10"/>
  </xcont>
</xwin>)");
    xwin* root = load_window("w.xml", &m_win);
    ASSERT_TRUE(root);
    xobj* box = root->ByName("box");
    ASSERT_EQ(box->children().size(), 3u);
    EXPECT_EQ(box->children()[0]->name(), "one");
    EXPECT_EQ(box->children()[2]->type(), "xbtn");
    EXPECT_TRUE(root->ByName("two")->b_hide());
    EXPECT_TRUE(lv_obj_has_flag(root->ByName("two")->lv_obj(), LV_OBJ_FLAG_HIDDEN));
    EXPECT_TRUE(root->ByName("three")->is_show());
    EXPECT_EQ(lv_obj_get_child_cnt(box->lv_obj()), 3u);
    EXPECT_EQ(root->ByName("three")->get_xwin(), root);
}

TEST_F(Layouts, AFailingChildCutsOffItsLaterSiblings)
{
    // The middle child fails by its file, its text or its class. The outcome has to be the same
    // each time: "one" stays, "two" is removed again and "three" is not reached.
    const char* failing[] = {
        R"(<xsub name="two" path_xml="missing.xml"/>)",  // a sub-layout that is not there
        R"(<xlab name="two" db_id="5"/>)",               // a text that cannot be had
        R"(<nonsense name="two"/>)",                     // not a widget class
    };
    for (const char* two : failing) {
        write_layout("f.xml", std::string(R"(<xwin name="f" dir_png="f/"><xcont name="box">
  <xcont name="one"/>)") + two + R"(<xcont name="three"/>
</xcont></xwin>)");
        // The box is loaded directly because a failed load_window returns null and leaves no tree
        // to inspect. Its load reports false but keeps the children built before the failure.
        xcont box(Layer::act());
        std::unique_ptr<xml> doc(xml::load(std::string(k_dir_app) + "f.xml"));
        xml_node box_node = xml_node(doc->root()).child_first();
        EXPECT_FALSE(box.load(box_node, nullptr)) << two;
        ASSERT_EQ(box.children().size(), 1u) << two;
        EXPECT_EQ(box.ByName("three"), nullptr) << two;
        EXPECT_EQ(lv_obj_get_child_cnt(box.lv_obj()), 1u)
            << two;  // the failed one is gone, the third never made
        EXPECT_EQ(load_window("f.xml", &m_win), nullptr) << two;
    }
    // One row gives two messages, because the direct load and load_window each meet the element
    // once.
    EXPECT_EQ(log_count("<nonsense> is not a widget class"), 2);
}

TEST_F(Layouts, CommonAttributesGiveTheDefaultLook)
{
    write_layout("look.xml", R"(<xwin name="look" dir_png="">
  <xcont name="flat"  rect="0,0,10,10" bg_color="4D6AB2" opa="255"/>
  <xcont name="black" rect="0,0,10,10" bg_color="4D6AB2" opa="255" bg_grad_color="000000"/>
  <xcont name="fade"  rect="0,0,10,10" bg_color="4D6AB2" opa="255" bg_grad_color="FFFFFF"
         radius="12" border_width="3" border_opa="200" border_color="17418D" user2="u2"/>
  <xcont name="bare"/>
</xwin>)");
    xwin* root = load_window("look.xml", &m_win);
    ASSERT_TRUE(root);
    // A gradient colour that is missing or black counts as not given and takes the background
    // colour, so "flat" and "black" both end in 4D6AB2. White is taken as written.
    struct {
        const char* name;
        uint32_t grad;
    } cases[] = {{"flat", 0xFF4D6AB2u}, {"black", 0xFF4D6AB2u}, {"fade", 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        lv_obj_t* o = root->ByName(c.name)->lv_obj();
        EXPECT_EQ(lv_obj_get_style_bg_color(o, LV_PART_MAIN).full, 0xFF4D6AB2u) << c.name;
        EXPECT_EQ(lv_obj_get_style_bg_grad_color(o, LV_PART_MAIN).full, c.grad) << c.name;
        EXPECT_EQ(lv_obj_get_style_bg_grad_dir(o, LV_PART_MAIN), LV_GRAD_DIR_VER) << c.name;
        EXPECT_EQ(lv_obj_get_style_bg_opa(o, LV_PART_MAIN), 255) << c.name;
    }
    lv_obj_t* fade = root->ByName("fade")->lv_obj();
    EXPECT_EQ(lv_obj_get_style_radius(fade, LV_PART_MAIN), 12);
    EXPECT_EQ(lv_obj_get_style_border_width(fade, LV_PART_MAIN), 3);
    EXPECT_EQ(lv_obj_get_style_border_opa(fade, LV_PART_MAIN), 200);
    EXPECT_EQ(root->ByName("fade")->m_user2, "u2");
    // Without attributes a widget has no size, border or background, yet it is shown. The toolkit
    // gives a new object both of the flags checked below, so the load has to clear them.
    xobj* bare = root->ByName("bare");
    EXPECT_EQ(bare->w(), 0);
    EXPECT_EQ(lv_obj_get_x(bare->lv_obj()), 0);
    EXPECT_EQ(lv_obj_get_style_bg_opa(bare->lv_obj(), LV_PART_MAIN), 0);
    EXPECT_EQ(lv_obj_get_style_border_width(bare->lv_obj(), LV_PART_MAIN), 0);
    EXPECT_TRUE(bare->is_show());
    EXPECT_FALSE(lv_obj_has_flag(bare->lv_obj(), LV_OBJ_FLAG_SCROLLABLE));
    EXPECT_FALSE(lv_obj_has_flag(bare->lv_obj(), LV_OBJ_FLAG_PRESS_LOCK));
}

TEST_F(Layouts, ParentAttributeMovesAWidgetUnderAnEarlierSibling)
{
    write_layout("p.xml", R"(<xwin name="p" dir_png="">
  <xcont name="panel" rect="100,100,200,200"/>
  <xcont name="inside" rect="150,160,10,10" parent="panel"/>
  <xcont name="lost" rect="5,5,10,10" parent="nowhere"/>
</xwin>)");
    xwin* root = load_window("p.xml", &m_win);
    ASSERT_TRUE(root);
    xobj* inside = root->ByName("inside");
    EXPECT_EQ(lv_obj_get_parent(inside->lv_obj()), root->ByName("panel")->lv_obj());
    // Layout rectangles are in window coordinates even for a widget that moves under another
    // parent: 150 - 100 gives 50, and 160 - 100 gives 60 on the next line.
    EXPECT_EQ(lv_obj_get_x(inside->lv_obj()), 50);
    EXPECT_EQ(lv_obj_get_y(inside->lv_obj()), 60);
    // The move changes the toolkit parent and parent(), but not the window's list of children, so
    // a walk over children() still meets the widget in its layout place.
    EXPECT_EQ(inside->parent(), root->ByName("panel"));
    EXPECT_EQ(root->children().size(), 3u);  // still listed where it was loaded
    // An unknown parent name is a warning and not a failure: the widget stays under the window and
    // the load goes on.
    EXPECT_EQ(lv_obj_get_parent(root->ByName("lost")->lv_obj()), root->lv_obj());
    EXPECT_EQ(log_count("name = lost, parent==NULL ,warn !"), 1);
}

TEST_F(Layouts, WindowRootsNeedANameAndAPictureFolder)
{
    write_layout("noname.xml", R"(<xwin dir_png="x/"><xcont/></xwin>)");
    // A window without a name is refused, while the popup below is accepted without one. The
    // root's tag also picks the layer: xpop goes to the system layer, xtop to the top layer and an
    // unknown tag to the active screen.
    EXPECT_EQ(load_window("noname.xml", &m_win), nullptr);
    EXPECT_EQ(log_count("<xwin name=NULL ,faill!"), 1);

    write_layout("pop.xml", R"(<xpop dir_png="x/"><xcont name="kept"/></xpop>)");
    xwin* pop = load_window("pop.xml", &m_win);  // popups report success even then
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->Layer(), E_LAYER_SYS);
    EXPECT_EQ(pop->type(), "xpop");
    EXPECT_EQ(lv_obj_get_parent(pop->lv_obj()), lv_layer_sys());

    write_layout("top.xml", R"(<xtop name="t" dir_png="x/"/>)");
    xwin* top = load_window("top.xml", &m_win);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Layer(), E_LAYER_TOP);

    write_layout("other.xml", R"(<something name="o"/>)");
    xwin* other = load_window("other.xml", &m_win);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Layer(), E_LAYER_ACT);
    EXPECT_EQ(other->dir_png(), k_dir_app);  // no "dir_png": the program folder itself

    // This comes last because the layout above falls back on this folder when it has no "dir_png".
    // With both empty there is no picture folder at all, and the load is refused.
    xobj::dir_app = "";
    write_layout("nodir.xml", R"(<xwin name="n"/>)");
    EXPECT_EQ(load_window("nodir.xml", &m_win), nullptr);
    EXPECT_EQ(log_count("<xwin dir_png=NULL ,faill!"), 1);
}

TEST_F(Layouts, ABackgroundPictureLiesBelowEveryChild)
{
    write_picture("bg/back.png", 800, 1280, 0xFF336699);
    write_layout(
        "bg.xml",
        R"(<xwin name="bg" rect="0,0,800,1280" dir_png="bg/" bg_png="back.png"><xcont name="c"/></xwin>)");
    xwin* root = load_window("bg.xml", &m_win);
    ASSERT_TRUE(root);
    // The toolkit draws children in order, so the picture has to be child 0 for the others to lie
    // over it. It is no widget of the layout, which is why children() counts one and the toolkit
    // two.
    ASSERT_EQ(lv_obj_get_child_cnt(root->lv_obj()), 2u);
    EXPECT_TRUE(lv_obj_check_type(lv_obj_get_child(root->lv_obj(), 0), &lv_img_class));
    EXPECT_EQ(root->children().size(), 1u);
    refresh();
    // The probe is the middle of the 800 by 1280 window; "c" has no rectangle and does not cover
    // it.
    EXPECT_EQ(px(400, 640).full, 0xFF336699u);
    write_layout("nobg.xml", R"(<xwin name="nobg" dir_png="bg/" bg_png="gone.png"/>)");
    EXPECT_NE(load_window("nobg.xml", &m_win), nullptr);  // loads without it
}

TEST_F(Layouts, ASubLayoutFillsItselfFromItsFile)
{
    write_layout("sub/page.xml", R"(<xcont name="ignored" rect="1,1,1,1" bg_color="FF0000">
  <xbtn name="in_page" rect="60,70,10,10"/>
</xcont>)");
    write_layout("s.xml", R"(<xwin name="s" dir_png="">
  <xsub name="page" rect="50,50,700,700" path_xml="sub/page.xml"><xbtn name="not_read"/></xsub>
</xwin>)");
    xwin* root = load_window("s.xml", &m_win);
    ASSERT_TRUE(root);
    xobj* page = root->ByName("page");
    // The xsub element keeps its own name and rectangle, and the name and rectangle of the file's
    // root are ignored. Children written inside the element are dropped in favour of the file's.
    // The button at 60 in window coordinates lands at 60 - 50 = 10 inside the page.
    EXPECT_EQ(page->type(), "xsub");
    EXPECT_EQ(page->x(), 50);
    ASSERT_EQ(page->children().size(), 1u);
    EXPECT_EQ(lv_obj_get_x(root->ByName("in_page")->lv_obj()), 10);
    EXPECT_EQ(root->ByName("not_read"), nullptr);
    EXPECT_EQ(root->ByName("ignored"), nullptr);
}

}  // namespace
