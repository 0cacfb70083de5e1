// Display refresh: whole-screen and partial flushes, strips for small draw
// buffers, exact square fills, hidden subtrees, clipping to parents.
#include "lv_test_env.h"

using namespace lv_test;

namespace
{

class Refr : public env
{
protected:
    lv_obj_t* rect(lv_obj_t* parent, lv_coord_t x, lv_coord_t y, lv_coord_t w, lv_coord_t h, uint32_t rgb)
    {
        lv_obj_t* o = lv_obj_create(parent);
        lv_obj_remove_style_all(o);
        lv_obj_set_pos(o, x, y);
        lv_obj_set_size(o, w, h);
        lv_obj_set_style_bg_opa(o, LV_OPA_COVER, 0);
        lv_obj_set_style_bg_color(o, lv_color_hex(rgb), 0);
        return o;
    }
};

TEST_F(Refr, FullScreenInvalidationIsOneFlushMarkedLast)
{
    rect(lv_scr_act(), 10, 10, 50, 50, 0x00FF00);
    lv_obj_invalidate(lv_scr_act());
    refresh();
    ASSERT_EQ(m_disp->flushed.size(), 1u);
    EXPECT_EQ(lv_area_get_width(&m_disp->flushed[0]), 800);
    EXPECT_EQ(lv_area_get_height(&m_disp->flushed[0]), 1280);
    EXPECT_TRUE(m_disp->flushed_last[0]);
}

TEST_F(Refr, SmallChangeFlushesJustItsArea)
{
    lv_obj_t* o = rect(lv_scr_act(), 100, 200, 40, 30, 0x0000FF);
    refresh();
    lv_mem_disp_clear_log(m_disp);
    lv_obj_set_style_bg_color(o, lv_color_hex(0xFF0000), 0);
    refresh();
    ASSERT_EQ(m_disp->flushed.size(), 1u);
    lv_area_t want = {100, 200, 139, 229};
    EXPECT_TRUE(_lv_area_is_equal(&m_disp->flushed[0], &want));
    EXPECT_EQ(px(120, 210).full, 0xFFFF0000u);
    EXPECT_EQ(px(140, 210).full, 0xFFFFFFFFu);
}

TEST_F(Refr, TimerRefreshRunsOnThe30MsPeriod)
{
    lv_obj_t* o = rect(lv_scr_act(), 0, 0, 10, 10, 0x0000FF);
    lv_mem_disp_clear_log(m_disp);
    lv_obj_set_style_bg_color(o, lv_color_hex(0x00FF00), 0);
    tick(29);
    EXPECT_TRUE(m_disp->flushed.empty());
    tick(1);
    EXPECT_EQ(m_disp->flushed.size(), 1u);
}

TEST_F(Refr, SmallBufferRendersInStripsOnlyTheLastMarked)
{
    lv_mem_disp_delete(m_disp);
    lv_deinit();
    lv_init();
    m_disp = lv_mem_disp_create(800, 1280, 800 * 100);
    rect(lv_scr_act(), 0, 0, 800, 1280, 0x445566);
    refresh();
    ASSERT_EQ(m_disp->flushed.size(), 13u);
    for (size_t i = 0; i < m_disp->flushed.size(); i++)
        EXPECT_EQ(m_disp->flushed_last[i], i + 1 == m_disp->flushed.size());
    EXPECT_EQ(px(799, 1279).full, 0xFF445566u);
}

TEST_F(Refr, TwoDistantChangesAreTwoAreas)
{
    lv_obj_t* a = rect(lv_scr_act(), 0, 0, 10, 10, 0x0000FF);
    lv_obj_t* b = rect(lv_scr_act(), 700, 1200, 10, 10, 0x0000FF);
    refresh();
    lv_mem_disp_clear_log(m_disp);
    lv_obj_invalidate(a);
    lv_obj_invalidate(b);
    refresh();
    ASSERT_EQ(m_disp->flushed.size(), 2u);
    EXPECT_FALSE(m_disp->flushed_last[0]);
    EXPECT_TRUE(m_disp->flushed_last[1]);
}

TEST_F(Refr, ChildrenClipToParentAndHiddenSubtreesVanish)
{
    lv_obj_t* p = rect(lv_scr_act(), 100, 100, 100, 100, 0x0000FF);
    rect(p, 50, 50, 200, 200, 0xFF0000);
    refresh();
    EXPECT_EQ(px(190, 190).full, 0xFFFF0000u);
    EXPECT_EQ(px(210, 210).full, 0xFFFFFFFFu);
    lv_obj_add_flag(p, LV_OBJ_FLAG_HIDDEN);
    refresh();
    EXPECT_EQ(px(190, 190).full, 0xFFFFFFFFu);
    EXPECT_EQ(px(120, 120).full, 0xFFFFFFFFu);
}

TEST_F(Refr, InvalidateAreaIsClippedToTheObject)
{
    lv_obj_t* o = rect(lv_scr_act(), 100, 100, 50, 50, 0x0000FF);
    refresh();
    lv_mem_disp_clear_log(m_disp);
    lv_area_t a = {0, 0, 120, 120};
    lv_obj_invalidate_area(o, &a);
    refresh();
    ASSERT_EQ(m_disp->flushed.size(), 1u);
    lv_area_t want = {100, 100, 120, 120};
    EXPECT_TRUE(_lv_area_is_equal(&m_disp->flushed[0], &want));
}

TEST_F(Refr, LayersDrawAboveTheScreenInOrder)
{
    rect(lv_scr_act(), 0, 0, 100, 100, 0x0000FF);
    rect(lv_layer_top(), 0, 0, 60, 60, 0x00FF00);
    rect(lv_layer_sys(), 0, 0, 30, 30, 0xFF0000);
    refresh();
    EXPECT_EQ(px(10, 10).full, 0xFFFF0000u);
    EXPECT_EQ(px(40, 40).full, 0xFF00FF00u);
    EXPECT_EQ(px(80, 80).full, 0xFF0000FFu);
    lv_obj_add_flag(lv_layer_sys(), LV_OBJ_FLAG_HIDDEN);
    refresh();
    EXPECT_EQ(px(10, 10).full, 0xFF00FF00u);
}

TEST_F(Refr, GeometrySetParentAndAlignment)
{
    lv_obj_t* p1 = rect(lv_scr_act(), 100, 100, 200, 200, 0x0000FF);
    lv_obj_t* p2 = rect(lv_scr_act(), 400, 400, 200, 200, 0x0000FF);
    lv_obj_t* c = rect(p1, 10, 20, 30, 40, 0xFF0000);
    EXPECT_EQ(lv_obj_get_x(c), 10);
    lv_obj_set_parent(c, p2);
    EXPECT_EQ(lv_obj_get_x(c), 10);
    EXPECT_EQ(lv_obj_get_y(c), 20);
    EXPECT_EQ(c->coords.x1, 410);
    EXPECT_EQ(lv_obj_get_child(p2, -1), c);
    lv_obj_center(c);
    EXPECT_EQ(c->coords.x1, 400 + 100 - 15);
    lv_obj_align(c, LV_ALIGN_RIGHT_MID, -5, 0);
    EXPECT_EQ(c->coords.x2, 599 - 5);
    lv_obj_align_to(c, p1, LV_ALIGN_OUT_BOTTOM_LEFT, 0, 3);
    EXPECT_EQ(c->coords.x1, 100);
    EXPECT_EQ(c->coords.y1, 303);
    lv_obj_move_background(c);
    EXPECT_EQ(lv_obj_get_child(p2, 0), c);
    rect(p2, 0, 0, 5, 5, 0x00FF00);
    lv_obj_set_parent(c, p2);
    EXPECT_EQ(lv_obj_get_child(p2, -1), c);
    lv_obj_set_parent(p2, c);  // into its own subtree: refused
    EXPECT_EQ(lv_obj_get_parent(p2), lv_scr_act());
}

// Aligning to another object inside it lands where aligning within that
// object as the parent would, padding and border included.
TEST_F(Refr, AlignToAnInnerPositionMatchesAlignInThatParent)
{
    static const lv_align_t aligns[] = {
        LV_ALIGN_DEFAULT,     LV_ALIGN_TOP_LEFT,   LV_ALIGN_TOP_MID,      LV_ALIGN_TOP_RIGHT,
        LV_ALIGN_BOTTOM_LEFT, LV_ALIGN_BOTTOM_MID, LV_ALIGN_BOTTOM_RIGHT, LV_ALIGN_LEFT_MID,
        LV_ALIGN_RIGHT_MID,   LV_ALIGN_CENTER,
    };
    lv_obj_t* base = rect(lv_scr_act(), 100, 60, 201, 151, 0x0000FF);
    lv_obj_set_style_pad_all(base, 7, 0);
    lv_obj_set_style_border_width(base, 3, 0);
    lv_obj_t* inside = rect(base, 0, 0, 31, 21, 0xFF0000);
    lv_obj_t* outside = rect(lv_scr_act(), 0, 0, 31, 21, 0x00FF00);
    for (lv_align_t a : aligns) {
        SCOPED_TRACE(testing::Message() << "align " << (int)a);
        lv_obj_align(inside, a, 5, -4);
        lv_obj_align_to(outside, base, a, 5, -4);
        EXPECT_TRUE(_lv_area_is_equal(&inside->coords, &outside->coords));
    }
}

}  // namespace

namespace
{

// Physical pixels of a software-rotated display.
struct phys {
    std::vector<lv_color_t> fb;
    lv_coord_t w = 0;
};
phys s_phys;

void phys_flush(lv_disp_drv_t* drv, const lv_area_t* a, lv_color_t* px)
{
    lv_coord_t w = lv_area_get_width(a);
    for (lv_coord_t y = a->y1; y <= a->y2; y++)
        for (lv_coord_t x = a->x1; x <= a->x2; x++)
            s_phys.fb[(size_t)y * s_phys.w + x] = px[(y - a->y1) * w + (x - a->x1)];
    lv_disp_flush_ready(drv);
}

TEST(RefrRotation, SoftwareRotationTurnsTheFlushedPixels)
{
    struct row {
        lv_disp_rot_t rot;
        lv_coord_t px, py;  // physical pixel of logical (2, 1)
    };
    // Physical 40 x 20; logical 20 x 40 for the quarter turns.
    const row rows[] = {{LV_DISP_ROT_NONE, 2, 1},
                        {LV_DISP_ROT_90, 1, 17},
                        {LV_DISP_ROT_180, 37, 18},
                        {LV_DISP_ROT_270, 38, 2}};
    for (const row& r : rows) {
        lv_init();
        std::vector<lv_color_t> buf(40 * 20);
        s_phys.fb.assign(40 * 20, lv_color_black());
        s_phys.w = 40;
        lv_disp_draw_buf_t db;
        lv_disp_draw_buf_init(&db, buf.data(), nullptr, (uint32_t)buf.size());
        lv_disp_drv_t drv;
        lv_disp_drv_init(&drv);
        drv.hor_res = 40;
        drv.ver_res = 20;
        drv.draw_buf = &db;
        drv.flush_cb = phys_flush;
        drv.sw_rotate = 1;
        drv.rotated = r.rot;
        lv_disp_drv_register(&drv);
        lv_obj_t* o = lv_obj_create(lv_scr_act());
        lv_obj_remove_style_all(o);
        lv_obj_set_pos(o, 2, 1);
        lv_obj_set_size(o, 1, 1);
        lv_obj_set_style_bg_opa(o, LV_OPA_COVER, 0);
        lv_obj_set_style_bg_color(o, lv_color_hex(0xFF0000), 0);
        lv_refr_now(nullptr);
        int red = 0;
        for (const lv_color_t& c : s_phys.fb)
            red += c.full == 0xFFFF0000u;
        EXPECT_EQ(red, 1) << r.rot;
        EXPECT_EQ(s_phys.fb[(size_t)r.py * 40 + r.px].full, 0xFFFF0000u) << r.rot;
        lv_deinit();
    }
}

}  // namespace
