// Display refresh: whole-screen and partial flushes, strips for small draw
// buffers, exact square fills, hidden subtrees, clipping to parents, and
// drawing from the topmost object that covers an area.
#include <functional>

#include "lv_test_env.h"

using namespace lv_test;

namespace
{

// Draws small scenes of plain rectangles and checks both which areas are flushed and which colours
// end up in the frame. The test display keeps a log of flushed areas with their last marks, the
// frame itself and the draw buffer. Tests that count flushes after a change first draw the scene,
// then clear the log, so that the first drawing is not counted. A derived fixture compares partial
// redraws with full ones to check drawing from a covering object. The rotation test at the end
// uses no fixture and registers its own driver, which flushes into a file-level pixel array.
class Refr : public env
{
protected:
    // Dropping the theme's styles leaves no border, padding or rounding, so the fill is exact and
    // children sit at plain offsets. The colour 0x00FF00 is read back as 0xFF00FF00, with full
    // alpha on top.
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
    // Has to stop the test on failure, because the lines below index the first entry.
    ASSERT_EQ(m_disp->flushed.size(), 1u);
    EXPECT_EQ(lv_area_get_width(&m_disp->flushed[0]), 800);
    EXPECT_EQ(lv_area_get_height(&m_disp->flushed[0]), 1280);
    EXPECT_TRUE(m_disp->flushed_last[0]);
}

TEST_F(Refr, SmallChangeFlushesJustItsArea)
{
    lv_obj_t* o = rect(lv_scr_act(), 100, 200, 40, 30, 0x0000FF);
    refresh();
    // Without this the first drawing of the whole scene would be counted too.
    lv_mem_disp_clear_log(m_disp);
    lv_obj_set_style_bg_color(o, lv_color_hex(0xFF0000), 0);
    refresh();
    ASSERT_EQ(m_disp->flushed.size(), 1u);
    // Area ends are inclusive: 100 + 40 - 1 = 139 and 200 + 30 - 1 = 229.
    lv_area_t want = {100, 200, 139, 229};
    EXPECT_TRUE(_lv_area_is_equal(&m_disp->flushed[0], &want));
    EXPECT_EQ(px(120, 210).full, 0xFFFF0000u);
    // Column 140 is the first one right of the object and must still be the screen's white.
    EXPECT_EQ(px(140, 210).full, 0xFFFFFFFFu);
}

TEST_F(Refr, TimerRefreshRunsOnThe30MsPeriod)
{
    lv_obj_t* o = rect(lv_scr_act(), 0, 0, 10, 10, 0x0000FF);
    lv_mem_disp_clear_log(m_disp);
    lv_obj_set_style_bg_color(o, lv_color_hex(0x00FF00), 0);
    // No refresh() here: the timer has to do the drawing. At 29 ms the period is one short, and
    // the next tick completes it.
    tick(29);
    EXPECT_TRUE(m_disp->flushed.empty());
    tick(1);
    EXPECT_EQ(m_disp->flushed.size(), 1u);
}

TEST_F(Refr, SmallBufferRendersInStripsOnlyTheLastMarked)
{
    // The fixture's display is replaced by one with a smaller buffer. The library is restarted in
    // between, so objects made before this point must not be used afterwards.
    lv_mem_disp_delete(m_disp);
    lv_deinit();
    lv_init();
    m_disp = lv_mem_disp_create(800, 1280, 800 * 100);
    rect(lv_scr_act(), 0, 0, 800, 1280, 0x445566);
    refresh();
    // The buffer holds 100 rows, so 1280 rows take twelve full strips and a last one of 80.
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
    // One area around both would span 710 by 1210 pixels for the sake of 200 changed ones, so they
    // have to stay apart.
    ASSERT_EQ(m_disp->flushed.size(), 2u);
    EXPECT_FALSE(m_disp->flushed_last[0]);
    EXPECT_TRUE(m_disp->flushed_last[1]);
}

TEST_F(Refr, ChildrenClipToParentAndHiddenSubtreesVanish)
{
    lv_obj_t* p = rect(lv_scr_act(), 100, 100, 100, 100, 0x0000FF);
    // The child covers 150 to 349 on both axes but its parent ends at 199. So (190, 190) is red,
    // while (210, 210), inside the child only, stays white.
    rect(p, 50, 50, 200, 200, 0xFF0000);
    refresh();
    EXPECT_EQ(px(190, 190).full, 0xFFFF0000u);
    EXPECT_EQ(px(210, 210).full, 0xFFFFFFFFu);
    // Only the parent gets the flag; the child has to vanish with it.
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
    // The overlap of 0 to 120 with the object's 100 to 149.
    lv_area_t want = {100, 100, 120, 120};
    EXPECT_TRUE(_lv_area_is_equal(&m_disp->flushed[0], &want));
}

TEST_F(Refr, LayersDrawAboveTheScreenInOrder)
{
    rect(lv_scr_act(), 0, 0, 100, 100, 0x0000FF);
    rect(lv_layer_top(), 0, 0, 60, 60, 0x00FF00);
    rect(lv_layer_sys(), 0, 0, 30, 30, 0xFF0000);
    refresh();
    // The squares are nested, so each probe lies under one layer fewer: (10, 10) is in all three,
    // (40, 40) in two and (80, 80) in the screen's alone.
    EXPECT_EQ(px(10, 10).full, 0xFFFF0000u);
    EXPECT_EQ(px(40, 40).full, 0xFF00FF00u);
    EXPECT_EQ(px(80, 80).full, 0xFF0000FFu);
    lv_obj_add_flag(lv_layer_sys(), LV_OBJ_FLAG_HIDDEN);
    refresh();
    EXPECT_EQ(px(10, 10).full, 0xFF00FF00u);
}

// Drawing from the topmost covering object: an area refreshed from a draw
// buffer full of a colour no scene uses must come out as the whole screen
// drawn does. What the covering object was wrongly trusted to hide (a
// rounded corner, a translucent background, a half transparent parent) or
// what lies above it and was left out (younger siblings, children, the
// parent's scroll bar, the top layer) shows as that colour or a wrong one.
class RefrCover : public Refr
{
public:
    // Public, unlike rect(), because the scene functions in the table call it from outside the
    // class.
    lv_obj_t* box(lv_obj_t* parent, lv_coord_t x, lv_coord_t y, lv_coord_t w, lv_coord_t h, uint32_t rgb,
                  lv_coord_t radius = 0)
    {
        lv_obj_t* o = rect(parent, x, y, w, h, rgb);
        lv_obj_set_style_radius(o, radius, 0);
        return o;
    }

    // Returns a copy, since the next refresh writes into the same frame.
    std::vector<lv_color_t> frame() const { return m_disp->fb; }
};

// A scene may add children to the screen and the top layer and change the screen's background
// opacity; the test undoes just these before the next scene.
struct cover_case {
    const char* name;
    // Builds the scene on the screen; returns the area to refresh.
    std::function<lv_area_t(RefrCover*, lv_obj_t*)> build;
};

const cover_case kCoverCases[] = {
    {"inside an opaque box",
     [](RefrCover* t, lv_obj_t* scr) {
         t->box(scr, 100, 100, 200, 200, 0x1565C0);
         return lv_area_t{150, 150, 250, 250};
     }},
    {"at the rounded corner of an opaque box",
     [](RefrCover* t, lv_obj_t* scr) {
         t->box(scr, 100, 100, 200, 200, 0x1565C0, 40);
         // With a radius of 40 the box leaves its corner pixels open, so the screen behind them
         // has to be drawn.
         return lv_area_t{100, 100, 130, 130};
     }},
    {"between the corners of a rounded box",
     [](RefrCover* t, lv_obj_t* scr) {
         t->box(scr, 100, 100, 200, 200, 0x1565C0, 40);
         // The rounding takes up columns 100 to 139 and 260 to 299. Columns 150 to 250 are fully
         // covered, even along the top edge.
         return lv_area_t{150, 100, 250, 130};
     }},
    {"under a translucent box",
     [](RefrCover* t, lv_obj_t* scr) {
         lv_obj_t* o = t->box(scr, 100, 100, 200, 200, 0x1565C0);
         // The fill blends with what lies below, so the screen must be painted first.
         lv_obj_set_style_bg_opa(o, LV_OPA_50, 0);
         return lv_area_t{150, 150, 250, 250};
     }},
    {"in an opaque child of a half transparent parent",
     [](RefrCover* t, lv_obj_t* scr) {
         lv_obj_t* p = t->box(scr, 100, 100, 300, 300, 0x2E7D32);
         // The child's own background is opaque, but the parent's opacity applies to it as well,
         // so it hides nothing completely.
         lv_obj_set_style_opa(p, LV_OPA_50, 0);
         t->box(p, 50, 50, 200, 200, 0xC62828);
         return lv_area_t{200, 200, 300, 300};
     }},
    {"with the parent's scroll bar over the covering child",
     [](RefrCover* t, lv_obj_t* scr) {
         // Made without rect() to keep the theme's scroll bar. The child is 900 high in a parent
         // of 300, which makes the parent scrollable.
         lv_obj_t* p = lv_obj_create(scr);
         lv_obj_set_pos(p, 100, 100);
         lv_obj_set_size(p, 300, 300);
         lv_obj_set_style_pad_all(p, 0, 0);
         lv_obj_set_style_border_width(p, 0, 0);
         t->box(p, 0, 0, 300, 900, 0xF9A825);
         // The strip along the parent's right edge, where the vertical bar lies over the child.
         return lv_area_t{350, 100, 399, 399};
     }},
    {"with younger siblings, children and their shadows over the covering box",
     [](RefrCover* t, lv_obj_t* scr) {
         lv_obj_t* b = t->box(scr, 100, 100, 300, 300, 0x1565C0);
         t->box(b, 20, 20, 60, 60, 0xFFFFFF, 10);
         lv_obj_t* sib = t->box(scr, 330, 200, 150, 100, 0xC62828, 12);
         lv_obj_set_style_bg_opa(sib, LV_OPA_70, 0);
         // Begins at x = 400, one column past the refreshed area, so only its shadow reaches in.
         lv_obj_t* shadowed = t->box(scr, 400, 120, 100, 50, 0x2E7D32, 8);
         lv_obj_set_style_shadow_width(shadowed, 30, 0);
         lv_obj_set_style_shadow_opa(shadowed, LV_OPA_COVER, 0);
         return lv_area_t{110, 110, 399, 399};
     }},
    {"under the top layer",
     [](RefrCover* t, lv_obj_t* scr) {
         t->box(scr, 100, 100, 300, 300, 0x1565C0);
         lv_obj_t* top = t->box(lv_layer_top(), 200, 200, 300, 60, 0xC62828, 20);
         lv_obj_set_style_bg_opa(top, LV_OPA_60, 0);
         return lv_area_t{150, 150, 350, 350};
     }},
    {"inside a transparent child that passes its events to an opaque parent",
     [](RefrCover* t, lv_obj_t* scr) {
         lv_obj_t* p = t->box(scr, 100, 100, 300, 300, 0x1565C0);
         lv_obj_t* c = t->box(p, 50, 50, 200, 200, 0xC62828);
         // The child spans the whole area but paints nothing. If it were taken as the cover, the
         // parent's fill would be skipped and the buffer's old colour would show.
         lv_obj_set_style_bg_opa(c, LV_OPA_TRANSP, 0);
         lv_obj_add_flag(c, LV_OBJ_FLAG_EVENT_BUBBLE);
         return lv_area_t{200, 200, 300, 300};
     }},
    {"of a hidden box",
     [](RefrCover* t, lv_obj_t* scr) {
         t->box(scr, 100, 100, 300, 300, 0x2E7D32);
         // Same place and size as the visible box and younger than it, so choosing it as the cover
         // would lose the green fill.
         lv_obj_add_flag(t->box(scr, 100, 100, 300, 300, 0x1565C0), LV_OBJ_FLAG_HIDDEN);
         return lv_area_t{150, 150, 250, 250};
     }},
    {"on a screen with no background of its own",
     [](RefrCover*, lv_obj_t* scr) {
         // No object covers the area now, so the display's own background colour has to fill it.
         lv_obj_set_style_bg_opa(scr, LV_OPA_TRANSP, 0);
         lv_disp_set_bg_color(lv_disp_get_default(), lv_color_hex(0x6A1B9A));
         return lv_area_t{150, 150, 250, 250};
     }},
};

TEST_F(RefrCover, AnAreaDrawnFromItsTopCoveringObjectIsTheWholeScreensPart)
{
    const lv_color_t poison = lv_color_hex(0xFF00FF);
    for (const cover_case& c : kCoverCases) {
        SCOPED_TRACE(c.name);
        lv_area_t area = c.build(this, lv_scr_act());
        // The full redraw gives the reference picture, copied before the partial refresh changes
        // the frame.
        lv_obj_invalidate(lv_scr_act());
        refresh();
        std::vector<lv_color_t> whole = frame();
        // Any pixel the partial refresh fails to paint is flushed in this colour and differs from
        // the reference.
        std::fill(m_disp->buf.begin(), m_disp->buf.end(), poison);
        lv_mem_disp_clear_log(m_disp);
        lv_obj_invalidate_area(lv_scr_act(), &area);
        refresh();
        ASSERT_EQ(m_disp->flushed.size(), 1u);
        EXPECT_TRUE(_lv_area_is_equal(&m_disp->flushed[0], &area));
        size_t bad = 0;
        // Compares the whole frame, not just the area, so a stray write elsewhere counts as well.
        for (size_t i = 0; i < whole.size(); i++)
            bad += m_disp->fb[i].full != whole[i].full;
        EXPECT_EQ(bad, 0u);
        // Leftover objects, or a screen still transparent, would change the next scene.
        lv_obj_clean(lv_scr_act());
        lv_obj_clean(lv_layer_top());
        lv_obj_remove_local_style_prop(lv_scr_act(), LV_STYLE_BG_OPA, 0);
    }
}

TEST_F(RefrCover, ObjectsUnderAnOpaqueOneAreNotDrawnThoseAboveAre)
{
    // On the screen, under spans 50 to 449, cover 100 to 399, child 110 to 149 and above 250 to
    // 349, on both axes.
    lv_obj_t* under = box(lv_scr_act(), 50, 50, 400, 400, 0x2E7D32);
    lv_obj_t* cover = box(under, 50, 50, 300, 300, 0x1565C0, 20);
    lv_obj_t* child = box(cover, 10, 10, 40, 40, 0xFFFFFF);
    lv_obj_t* above = box(under, 200, 200, 100, 100, 0xC62828);
    lv_obj_set_style_bg_opa(above, LV_OPA_50, 0);
    // The order must match the columns of want, since both are read with the same index.
    recorder* rec[] = {&record(lv_scr_act()), &record(under), &record(cover), &record(child), &record(above)};
    struct drawn_case {
        const char* name;
        lv_area_t area;
        size_t want[5];  // DRAW_MAIN of the screen, under, cover, child, above
    };
    // The second area starts at (100, 100), in the rounded corner, so cover cannot hide what is
    // below it. The square and opaque under can, which is why it is drawn once and the screen not
    // at all.
    const drawn_case kCases[] = {
        {"inside the cover", {130, 130, 300, 300}, {0, 0, 1, 1, 1}},
        {"across the cover's corner", {100, 100, 160, 160}, {0, 1, 1, 1, 0}},
        {"inside the cover, away from the others", {300, 120, 350, 180}, {0, 0, 1, 0, 0}},
    };
    for (const drawn_case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Draws whatever is still pending before the counts are cleared, so only the area under
        // test is counted.
        refresh();
        for (recorder* r : rec)
            r->codes.clear();
        lv_obj_invalidate_area(lv_scr_act(), &c.area);
        refresh();
        for (size_t i = 0; i < 5; i++)
            EXPECT_EQ(rec[i]->count(LV_EVENT_DRAW_MAIN), c.want[i]) << "object " << i;
    }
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
    // The offset of 10 is kept and now counts from the new parent: 400 + 10.
    EXPECT_EQ(c->coords.x1, 410);
    EXPECT_EQ(lv_obj_get_child(p2, -1), c);
    lv_obj_center(c);
    EXPECT_EQ(c->coords.x1, 400 + 100 - 15);
    lv_obj_align(c, LV_ALIGN_RIGHT_MID, -5, 0);
    EXPECT_EQ(c->coords.x2, 599 - 5);
    // The target need not be the parent: c stays in p2 but lands under p1, whose last row is 299,
    // so its top is 300 + 3.
    lv_obj_align_to(c, p1, LV_ALIGN_OUT_BOTTOM_LEFT, 0, 3);
    EXPECT_EQ(c->coords.x1, 100);
    EXPECT_EQ(c->coords.y1, 303);
    lv_obj_move_background(c);
    EXPECT_EQ(lv_obj_get_child(p2, 0), c);
    // A younger sibling takes the last place, so the next call has something to change: setting
    // the same parent again moves c back to the end.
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
    // Inner positions only; the outer ones have no counterpart when aligning within a parent.
    static const lv_align_t aligns[] = {
        LV_ALIGN_DEFAULT,     LV_ALIGN_TOP_LEFT,   LV_ALIGN_TOP_MID,      LV_ALIGN_TOP_RIGHT,
        LV_ALIGN_BOTTOM_LEFT, LV_ALIGN_BOTTOM_MID, LV_ALIGN_BOTTOM_RIGHT, LV_ALIGN_LEFT_MID,
        LV_ALIGN_RIGHT_MID,   LV_ALIGN_CENTER,
    };
    lv_obj_t* base = rect(lv_scr_act(), 100, 60, 201, 151, 0x0000FF);
    lv_obj_set_style_pad_all(base, 7, 0);
    // Border 3 and padding 7 move the content in by 10. Top left with the offset (5, -4) thus
    // gives x = 100 + 10 + 5 = 115 and y = 60 + 10 - 4 = 66.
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
    // Row by row, w pixels to a row; both must be set before the first flush.
    std::vector<lv_color_t> fb;
    lv_coord_t w = 0;
};
// Kept at file level because the flush callback is a plain function that gets only the driver, the
// area and the pixels.
phys s_phys;

// The incoming pixels are packed to the area's width, not the display's. In an area 4 wide, the
// pixel one right and one down from its corner is px[1 * 4 + 1].
void phys_flush(lv_disp_drv_t* drv, const lv_area_t* a, lv_color_t* px)
{
    lv_coord_t w = lv_area_get_width(a);
    for (lv_coord_t y = a->y1; y <= a->y2; y++)
        for (lv_coord_t x = a->x1; x <= a->x2; x++)
            s_phys.fb[(size_t)y * s_phys.w + x] = px[(y - a->y1) * w + (x - a->x1)];
    // Tells the library that the buffer is free again; it would otherwise go on waiting for this
    // flush.
    lv_disp_flush_ready(drv);
}

TEST(RefrRotation, SoftwareRotationTurnsTheFlushedPixels)
{
    struct row {
        lv_disp_rot_t rot;
        // At 90 degrees x becomes 1 and y becomes 20 - 1 - 2 = 17. At 180 they are 40 - 1 - 2 = 37
        // and 20 - 1 - 1 = 18. At 270 x is 40 - 1 - 1 = 38 and y is 2.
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
        // Also wipes the previous rotation's red pixel, which would upset the count.
        s_phys.fb.assign(40 * 20, lv_color_black());
        s_phys.w = 40;
        lv_disp_draw_buf_t db;
        lv_disp_draw_buf_init(&db, buf.data(), nullptr, (uint32_t)buf.size());
        // The library works with this driver and the draw buffer after registration, so both have
        // to live until lv_deinit() at the end of the loop body.
        lv_disp_drv_t drv;
        lv_disp_drv_init(&drv);
        // The size is given as the unrotated panel has it; the rotation swaps the logical sides.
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
        // Exactly one red pixel shows that the dot was neither lost nor drawn twice; the next
        // check shows that it is in the right place.
        EXPECT_EQ(red, 1) << r.rot;
        EXPECT_EQ(s_phys.fb[(size_t)r.py * 40 + r.px].full, 0xFFFF0000u) << r.rot;
        lv_deinit();
    }
}

}  // namespace
