// The widget base: the geometry invariant, name lookup, states and their
// toolkit mapping, visibility, and widgets whose toolkit object goes first.
#include "lv_ctl/qv_style.h"
#include "lv_ctl/xbtn.h"
#include "lv_ctl/xcont.h"
#include "lv_ctl/xlayer.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

// Builds containers by hand and settles who deletes them: one placed on the active layer goes into
// m_top, while one under another widget is handed to that parent with add_child. Tests therefore
// create widgets through cont, or add their own to a parent, and delete none themselves.
class WidgetBase : public layout_env
{
protected:
    xcont* cont(xobj* parent, const Rect& r)
    {
        xcont* c = new xcont(parent);
        // The toolkit counts a child's position from inside its parent's border and padding, so
        // theme styles left on a parent would shift the relative positions these tests check.
        lv_obj_remove_style_all(c->lv_obj());  // as a layout's load does
        c->set_rect(r);
        if (parent != Layer::act())
            parent->add_child(c);
        else
            m_top.push_back(c);
        return c;
    }
    void TearDown() override
    {
        // The widgets go before the base class takes the environment down, because their
        // destructors may still need the toolkit objects.
        for (xcont* c : m_top)
            delete c;
        layout_env::TearDown();
    }
    // Owns the containers that sit directly on the active layer; a pointer deleted elsewhere would
    // be deleted twice in TearDown.
    std::vector<xcont*> m_top;
};

TEST_F(WidgetBase, ToolkitPositionIsRelativeToTheParentsStoredCorner)
{
    xcont* parent = cont(Layer::act(), Rect(100, 200, 50, 50));
    xcont* child = cont(parent, Rect(110, 210, 10, 10));
    // The child's stored corner is in screen coordinates and the toolkit's is relative: 110 - 100
    // and 210 - 200 both give 10. After the translate by 5 the stored x is 115 and the relative
    // one 115 - 100 = 15.
    EXPECT_EQ(lv_obj_get_x(child->lv_obj()), 10);
    EXPECT_EQ(lv_obj_get_y(child->lv_obj()), 10);
    EXPECT_EQ(child->lv_obj()->coords.x1, 110);
    child->translate(5, 5);
    EXPECT_EQ(child->x(), 115);
    EXPECT_EQ(child->y(), 215);
    EXPECT_EQ(child->lv_x(), 15);
    EXPECT_EQ(child->lv_y(), 15);
}

TEST_F(WidgetBase, SetXMovesOnlyTheFirstCorner)
{
    xcont* w = cont(Layer::act(), Rect(0, 0, 50, 50));
    // The far corner stays at 50, so the corners end up swapped. left() and right() sort them and
    // the width is the distance between them, here again 50. The toolkit is given x1, which is
    // 100, and not left().
    w->set_x(100);
    EXPECT_EQ(w->rect().x1, 100);
    EXPECT_EQ(w->rect().x2, 50);
    EXPECT_EQ(w->rect().left(), 50);
    EXPECT_EQ(w->rect().right(), 100);
    EXPECT_EQ(w->w(), 50);
    EXPECT_EQ(lv_obj_get_x(w->lv_obj()), 100);
    EXPECT_EQ(lv_obj_get_y(w->lv_obj()), 0);
    EXPECT_EQ(lv_obj_get_width(w->lv_obj()), 50);
    xcont* m = cont(Layer::act(), Rect(0, 0, 50, 50));
    m->moveTo(100, 0);
    EXPECT_EQ(m->rect().x1, 100);
    EXPECT_EQ(m->rect().x2, 150);
}

TEST_F(WidgetBase, AZeroSizeLeavesTheToolkitSize)
{
    xcont* w = cont(Layer::act(), Rect(0, 0, 40, 30));
    // The position is applied, but a width or height of 0 is not passed on, so the object keeps
    // its 40 by 30.
    w->set_rect(Rect(5, 5, 0, 0));
    EXPECT_EQ(lv_obj_get_x(w->lv_obj()), 5);
    EXPECT_EQ(lv_obj_get_width(w->lv_obj()), 40);
    EXPECT_EQ(lv_obj_get_height(w->lv_obj()), 30);
}

TEST_F(WidgetBase, ByNameSearchesDepthFirstInLayoutOrder)
{
    write_layout("tree.xml", R"(<xwin name="me" dir_png="p/">
  <xcont name="a">
    <xcont name="b"><xcont name="twin" user1="grandchild"/></xcont>
  </xcont>
  <xcont name="twin" user1="child"/>
</xwin>)");
    rec_win w;
    xwin* root = load_window("tree.xml", &w);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->ByName("me"), root);
    ASSERT_TRUE(root->ByName("twin"));
    // The walk finishes the subtree of "a" before it looks at the next sibling, so the grandchild
    // wins over the window's direct child of the same name. The widget the search starts from is a
    // candidate too, and case counts.
    EXPECT_EQ(root->ByName("twin")->m_user1, "grandchild");
    EXPECT_EQ(root->ByName("b")->ByName("twin")->m_user1, "grandchild");
    EXPECT_EQ(root->ByName("nobody"), nullptr);
    EXPECT_EQ(root->ByName("TWIN"), nullptr);
}

TEST_F(WidgetBase, StatesMapOntoToolkitStates)
{
    // The three toolkit states that set_state manages. The mask leaves other bits out of the
    // comparison, such as the focus set in the loop.
    const lv_state_t ours = LV_STATE_CHECKED | LV_STATE_PRESSED | LV_STATE_DISABLED;
    struct {
        _QV_STATE s;
        lv_state_t plain;   // a plain widget, from disabled
        lv_state_t button;  // a button, from disabled
    } cases[] = {
        {QV_STATE_DEFAULT, LV_STATE_CHECKED, LV_STATE_CHECKED},
        {QV_STATE_PRESSED, LV_STATE_PRESSED, LV_STATE_PRESSED},
        {QV_STATE_DISABLE, LV_STATE_DISABLED, LV_STATE_DISABLED},
        {QV_STATE_CHECKED, LV_STATE_DISABLED, LV_STATE_CHECKED},  // plain: stored only
        {QV_STATE_TOL, LV_STATE_DISABLED, LV_STATE_DISABLED},     // stored only
    };
    xcont* box = cont(Layer::act(), Rect(0, 0, 10, 10));
    xobj* plain = new xobj(box);
    plain->bind(lv_obj_create(box->lv_obj()));
    box->add_child(plain);
    xbtn* btn = new xbtn(box);
    box->add_child(btn);
    for (const auto& c : cases) {
        // Each row starts from disabled, so a state that is merely stored shows as
        // LV_STATE_DISABLED left in place. The up state maps to the toolkit's checked state, and a
        // button's checked state maps there as well.
        plain->set_state(QV_STATE_DISABLE);
        btn->set_state(QV_STATE_DISABLE);
        plain->add_state(LV_STATE_FOCUSED);
        plain->set_state(c.s);
        btn->set_state(c.s);
        EXPECT_EQ(plain->get_state(), c.s);
        EXPECT_EQ(btn->get_state(), c.s);
        EXPECT_EQ(plain->lv_state() & ours, c.plain) << c.s;
        EXPECT_EQ(btn->lv_state() & ours, c.button) << c.s;
        EXPECT_TRUE(plain->lv_state() & LV_STATE_FOCUSED);  // only our three are touched
    }
}

TEST_F(WidgetBase, AStyleForTheUpLookShowsOnlyWhileUp)
{
    xcont* parent = cont(Layer::act(), Rect(0, 0, 100, 100));
    xbtn* btn = new xbtn(parent);
    parent->add_child(btn);
    // With the theme styles gone, a state that no added style covers falls back to the toolkit's
    // default background, which is white. Up and checked share one toolkit state on a button, so
    // the first style shows in both.
    lv_obj_remove_style_all(btn->lv_obj());
    btn->add_style(&g_lv_style[101], QV_STATE_DEFAULT);
    btn->add_style(&g_lv_style[250], QV_STATE_CHECKED);  // no checked style of its own
    struct {
        _QV_STATE s;
        uint32_t bg;
    } cases[] = {
        {QV_STATE_DEFAULT, 0xFF4D6AB2u},
        {QV_STATE_CHECKED, 0xFF4D6AB2u},
        {QV_STATE_PRESSED, lv_color_white().full},
        {QV_STATE_DISABLE, lv_color_white().full},
    };
    for (const auto& c : cases) {
        btn->set_state(c.s);
        EXPECT_EQ(lv_obj_get_style_bg_color(btn->lv_obj(), LV_PART_MAIN).full, c.bg) << c.s;
    }
}

TEST_F(WidgetBase, HidingTwiceThenShowingOnceShows)
{
    xcont* w = cont(Layer::act(), Rect(0, 0, 10, 10));
    // Hiding is a flag and not a count, so one show undoes two calls.
    w->hide();
    w->hide();
    EXPECT_TRUE(w->b_hide());
    EXPECT_TRUE(lv_obj_has_flag(w->lv_obj(), LV_OBJ_FLAG_HIDDEN));
    w->show();
    EXPECT_TRUE(w->is_show());
    EXPECT_FALSE(lv_obj_has_flag(w->lv_obj(), LV_OBJ_FLAG_HIDDEN));
}

TEST_F(WidgetBase, AWidgetForgetsAnObjectTheToolkitDeleted)
{
    xcont* parent = cont(Layer::act(), Rect(0, 0, 100, 100));
    xcont* child = cont(parent, Rect(10, 10, 10, 10));
    xbtn* btn = new xbtn(child);
    child->add_child(btn);
    // The toolkit deletes the children along with the parent, so widgets at three depths lose
    // their objects in one call. The widgets themselves live on until TearDown, which must then
    // find null pointers instead of deleted objects.
    lv_obj_del(parent->lv_obj());
    EXPECT_EQ(parent->lv_obj(), nullptr);
    EXPECT_EQ(child->lv_obj(), nullptr);
    EXPECT_EQ(btn->lv_obj(), nullptr);
    // Without an object the calls still update the widget's own fields, as the state read back
    // below shows.
    btn->set_state(QV_STATE_PRESSED);  // nothing left to touch
    child->set_rect(Rect(1, 1, 1, 1));
    EXPECT_EQ(btn->get_state(), QV_STATE_PRESSED);
}

TEST_F(WidgetBase, LayersAreTheToolkitsOwnWithThePopupLayersHidden)
{
    EXPECT_EQ(Layer::Inst(E_LAYER_NULL), nullptr);
    EXPECT_EQ(Layer::Inst(E_LAYER_ACT)->lv_obj(), lv_scr_act());
    xobj* sys = Layer::Inst(E_LAYER_SYS);
    EXPECT_EQ(sys->lv_obj(), lv_layer_sys());
    EXPECT_TRUE(sys->b_hide());
    EXPECT_TRUE(lv_obj_has_flag(lv_layer_sys(), LV_OBJ_FLAG_HIDDEN));
    EXPECT_EQ(Layer::top()->lv_obj(), lv_layer_top());
    EXPECT_EQ(Layer::top()->w(), 800);
    EXPECT_EQ(Layer::top()->h(), 1280);
    // This removes the wrappers; the layer objects belong to the toolkit and outlive them.
    Layer::delete_Inst();
    EXPECT_TRUE(lv_obj_is_valid(lv_layer_sys()));  // the toolkit's layers stay
    // The hidden flag sits on the toolkit's own objects and would outlast the wrappers, so it is
    // cleared by hand.
    lv_obj_clear_flag(lv_layer_sys(), LV_OBJ_FLAG_HIDDEN);
    lv_obj_clear_flag(lv_layer_top(), LV_OBJ_FLAG_HIDDEN);
}

}  // namespace
