// Layout updates: a screen is walked again only after a change that its
// geometry does not follow at once, and after such a change the walk puts
// every object where its settings say.
#include <functional>

#include "lv_test_env.h"

using namespace lv_test;

namespace
{

class Layout : public env
{
protected:
    void SetUp() override
    {
        env::SetUp();
        lv_style_init(&m_shared);
        lv_style_set_pad_left(&m_shared, 10);
        m_parent = lv_obj_create(lv_scr_act());
        lv_obj_remove_style_all(m_parent);
        lv_obj_add_style(m_parent, &m_shared, LV_PART_MAIN);
        lv_obj_set_pos(m_parent, 100, 200);
        lv_obj_set_size(m_parent, 300, 300);
        m_child = lv_obj_create(m_parent);
        lv_obj_remove_style_all(m_child);
        lv_obj_set_pos(m_child, 5, 7);
        lv_obj_set_size(m_child, 50, 40);
        lv_obj_update_layout(m_child);
    }
    void TearDown() override
    {
        env::TearDown();
        lv_style_reset(&m_shared);
    }
    // Moves the child behind the toolkit's back: only a walk puts it back.
    void misplace_child() { m_child->coords = {0, 0, 49, 39}; }
    lv_point_t child_at() const { return {m_child->coords.x1, m_child->coords.y1}; }

public:  // for the tables' changes
    lv_style_t m_shared;
    lv_obj_t* m_parent = nullptr;
    lv_obj_t* m_child = nullptr;
};

TEST_F(Layout, AScreenIsNotWalkedAgainWhileNothingChanged)
{
    EXPECT_EQ(child_at().x, 115);
    EXPECT_EQ(child_at().y, 207);
    misplace_child();
    lv_obj_update_layout(m_parent);
    EXPECT_EQ(child_at().x, 0) << "walked again without a change";
    // a change the geometry follows at once places what it changes, nothing else
    lv_obj_set_pos(m_parent, 120, 200);
    EXPECT_EQ(child_at().x, 135);
    lv_obj_set_style_pad_top(m_parent, 3, LV_PART_MAIN);
    EXPECT_EQ(child_at().y, 210);
}

TEST_F(Layout, ChangesTheGeometryDoesNotFollowAtOnceAreWalked)
{
    struct row {
        const char* what;
        std::function<void(Layout*)> change;
        lv_coord_t x, y;  // the child's place after the walk
    };
    const row rows[] = {
        {"a shared style's padding", [](Layout* t) { lv_style_set_pad_left(&t->m_shared, 30); }, 135, 207},
        {"a shared style's padding removed",
         [](Layout* t) { lv_style_remove_prop(&t->m_shared, LV_STYLE_PAD_LEFT); }, 105, 207},
        {"a shared style emptied", [](Layout* t) { lv_style_reset(&t->m_shared); }, 105, 207},
        {"the floating flag of a scrolled child",
         [](Layout* t) {
             t->m_parent->scroll_y = 20;  // scrolled without moving its children
             lv_obj_add_flag(t->m_child, LV_OBJ_FLAG_FLOATING);
         },
         115, 207},
        {"the floating flag cleared in a scrolled parent",
         [](Layout* t) {
             lv_obj_add_flag(t->m_child, LV_OBJ_FLAG_FLOATING);
             lv_obj_update_layout(t->m_child);
             t->m_parent->scroll_y = 20;
             lv_obj_clear_flag(t->m_child, LV_OBJ_FLAG_FLOATING);
         },
         115, 187},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        lv_style_set_pad_left(&m_shared, 10);
        m_parent->scroll_y = 0;
        lv_obj_clear_flag(m_child, LV_OBJ_FLAG_FLOATING);
        lv_obj_update_layout(m_child);
        r.change(this);
        misplace_child();
        lv_obj_update_layout(m_child);
        EXPECT_EQ(child_at().x, r.x);
        EXPECT_EQ(child_at().y, r.y);
    }
}

TEST_F(Layout, AChangeDuringAWalkLeavesTheScreenToBeWalkedAgain)
{
    // the parent's new size pads the screen from inside the walk, after the
    // walk has placed the parent
    lv_obj_add_event_cb(
        m_parent, [](lv_event_t*) { lv_obj_set_style_pad_left(lv_scr_act(), 4, LV_PART_MAIN); },
        LV_EVENT_SIZE_CHANGED, nullptr);
    m_parent->coords.x2 = m_parent->coords.x1;  // the walk sees a new size
    lv_style_set_pad_left(&m_shared, 10);       // and has a reason to run
    lv_obj_update_layout(m_child);
    lv_obj_update_layout(m_child);
    EXPECT_EQ(m_parent->coords.x1, 104);
    EXPECT_EQ(child_at().x, 119);
}

}  // namespace
