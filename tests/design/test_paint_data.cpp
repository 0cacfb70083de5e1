// The drawing model and the point lists.
#include <gtest/gtest.h>

#include "design/qv_paint_data.h"

// A stroke is open from lineStart to lineEnd; a move or an end outside that span is dropped and
// creates no path.
TEST(PaintData, MovesAndEndsWithoutAStartedStrokeDoNothing)
{
    PathInfo d;
    d.lineMove({10, 10});
    d.lineEnd({20, 20});
    EXPECT_EQ(d.getPathsSize(), 0u);
    EXPECT_FALSE(d.hasCurPath());
    // after a finished stroke too
    d.lineStart({1, 1}, PenProp());
    // The stroke is stored here with two points, its start and its release; the late move and end
    // below must not change that count.
    d.lineEnd({5, 5});
    d.lineMove({6, 6});
    d.lineEnd({7, 7});
    ASSERT_EQ(d.getPathsSize(), 1u);
    EXPECT_EQ(d.getSerPaths()[0].mPoints.size(), 2u);
}

// The id is taken at lineStart, so a stroke that is replaced or discarded still uses one up. The
// four starts take 0, 1, 2 and 3; 0 is replaced and 2 discarded, which leaves 1 and 3 in the list.
// clear() also sets the numbering back to 0.
TEST(PaintData, StrokesGetIdsInTheOrderTheyWereBegun)
{
    PathInfo d;
    PenProp pen;
    pen.color = 0xFFFF4136;
    pen.size = 12;
    d.lineStart({0, 0}, pen);
    d.lineMove({3, 0});
    d.lineStart({50, 50}, pen);  // the first stroke is lost, its id not reused
    d.lineMove({60, 50});
    d.getCurPath().mPoints[1].pressure = 0.5f;  // edited before it ends
    d.lineEnd({70, 50, 0.3f});
    d.lineStart({5, 5}, PenProp());
    d.discardCurPath();
    d.lineStart({8, 8}, PenProp());
    d.lineEnd({9, 9});
    ASSERT_EQ(d.getPathsSize(), 2u);
    const SerPath& a = d.getSerPaths()[0];
    EXPECT_EQ(a.mID, 1);
    EXPECT_EQ(a.mStatus, SERPATH_STARTED);
    EXPECT_EQ(a.mPenProp.color, 0xFFFF4136u);
    EXPECT_FLOAT_EQ(a.getPenSize(), 12);
    ASSERT_EQ(a.mPoints.size(), 3u);
    EXPECT_FLOAT_EQ(a.mPoints[1].pressure, 0.5f);
    EXPECT_FLOAT_EQ(a.mPoints[2].pressure, 0.3f);
    EXPECT_EQ(d.getSerPaths()[1].mID, 3);
    d.clear();
    EXPECT_EQ(d.getPathsSize(), 0u);
    d.lineStart({0, 0}, PenProp());
    d.lineEnd({0, 0});
    EXPECT_EQ(d.getSerPaths()[0].mID, 0);
}

// The limit applies to the straight distance, and 0.5 itself is far enough: (0.3, 0.4) is 0.5 away
// and gives two points, (0.3, 0.3) is about 0.42 away and gives one.
TEST(PaintData, ReleasePointCloserThanHalfAPixelIsNotAdded)
{
    struct row {
        float dx, dy;
        size_t points;
    };
    const row rows[] = {{0, 0, 1}, {0.49f, 0, 1}, {0.5f, 0, 2}, {0.3f, 0.4f, 2}, {0.3f, 0.3f, 1}, {-5, 0, 2}};
    for (const row& r : rows) {
        PathInfo d;
        d.lineStart({100, 100}, PenProp());
        d.lineEnd({100 + r.dx, 100 + r.dy});
        ASSERT_EQ(d.getPathsSize(), 1u) << r.dx;
        EXPECT_EQ(d.getSerPaths()[0].mPoints.size(), r.points) << r.dx << "," << r.dy;
        EXPECT_FALSE(d.hasCurPath());
    }
}

TEST(PaintData, PointListsLinkBothWays)
{
    EXPECT_EQ(embst_list_tail(nullptr), nullptr);
    EXPECT_EQ(embst_list_size(nullptr), 0u);
    _EmbStPoint* a = nullptr;
    embst_append_node(a, 1, 2, EMBST_STITCH);
    embst_append_node(a, 3, 4, EMBST_JUMP);
    _EmbStPoint* b = nullptr;
    embst_concat(b, nullptr);
    EXPECT_EQ(b, nullptr);
    embst_concat(b, a);  // an empty destination becomes the source
    EXPECT_EQ(b, a);
    _EmbStPoint* c = embst_create_node(5, 6, EMBST_COLOR);
    embst_append_node(c, embst_create_node(7, 8, EMBST_END));
    // The nodes of c are linked in behind those of a, not copied, so the one destroy through a at
    // the end frees all four. b and c must not be destroyed as well.
    embst_concat(a, c);
    embst_concat(a, nullptr);
    ASSERT_EQ(embst_list_size(a), 4u);
    const _EmbStPoint* t = embst_list_tail(a);
    EXPECT_EQ(t->func_type, EMBST_END);
    EXPECT_EQ(t->prev->func_type, EMBST_COLOR);
    EXPECT_EQ(t->prev->prev->func_type, EMBST_JUMP);
    EXPECT_EQ(t->prev->prev->prev, a);
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_FLOAT_EQ(a->next->x, 3);
    embst_destroy_list(a);
}
