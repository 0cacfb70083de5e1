// The drawing board's stroke engine driven by synthetic pressed, pressing
// and released events with a test clock, on a board without its layout:
// jitter and stall prediction, the tap circle, the pen widths, the taper,
// the eraser's cropping and the redraw after a page fill.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/qv_satin_stitch.h"
#include "qv_win/win_draw_test.h"

namespace
{

constexpr uint32_t k_white = 0xFFFFFFFF;

class Strokes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_width = g_pen_width;
        m_color = g_pen_color_index;
        g_pen_width = 45;
        g_pen_color_index = 13;  // black
        w.OnInit();
        ASSERT_NE(w.m_draw_buf, nullptr);
    }
    void TearDown() override
    {
        g_pen_width = m_width;
        g_pen_color_index = m_color;
    }

    uint32_t px(int x, int y) const { return w.m_draw_buf[(size_t)y * w.m_cw + x]; }
    size_t points() { return w.m_pathInfo.getCurPath().mPoints.size(); }
    const SerPoint& last() { return w.m_pathInfo.getCurPath().mPoints.back(); }
    // A stroke along the points, one move every step_ms.
    void stroke(const std::vector<std::pair<int, int>>& pts, uint32_t step_ms = 10)
    {
        w.stroke_press(pts[0].first, pts[0].second, m_now);
        for (size_t i = 1; i < pts.size(); i++)
            w.stroke_move(pts[i].first, pts[i].second, m_now += step_ms);
        w.stroke_release(m_now += step_ms);
    }
    std::vector<std::pair<int, int>> line(int x0, int y0, int x1, int y1, int step)
    {
        std::vector<std::pair<int, int>> v;
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / step;
        for (int i = 0; i <= n; i++)
            v.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
        return v;
    }

    win_draw_test w;
    uint32_t m_now = 1000;
    int m_width = 0, m_color = 0;
};

TEST_F(Strokes, AShortMoveIsAbsorbedAndARunOfThemIsPredictedFromTheFingersSpeed)
{
    w.stroke_press(100, 100, 1000);
    w.stroke_move(130, 100, 1010);  // 3 px/ms: the finger's speed 0.3 x 3 = 0.9
    ASSERT_EQ(points(), 2u);
    w.stroke_move(135, 100, 1020);  // 5 pixels: the first short move is dropped
    EXPECT_EQ(points(), 2u);
    EXPECT_EQ(w.m_stall_count, 1);
    // the second one in a row: 130 + 0.9 x (1030 - 1010) x 0.6
    w.stroke_move(134, 100, 1030);
    ASSERT_EQ(points(), 3u);
    EXPECT_FLOAT_EQ(last().x, 140);
    EXPECT_FLOAT_EQ(last().y, 100);
    // a finger that had not moved gives no prediction
    w.stroke_release(1040);
    w.stroke_press(400, 400, 2000);
    w.stroke_move(403, 400, 2010);
    w.stroke_move(404, 400, 2020);
    EXPECT_EQ(points(), 1u);
}

TEST_F(Strokes, AMoveThatStaysWithinTheTapCircleDrawsNothing)
{
    w.stroke_press(300, 300, 1000);
    // the press leaves a dot of max(5, 45 / 6) pixels
    EXPECT_NE(px(300, 300), k_white);
    EXPECT_NE(px(303, 300), k_white);
    EXPECT_EQ(px(305, 300), k_white);
    w.stroke_move(308, 300, 1010);  // 8 pixels: no jitter, but within 10 of the press
    EXPECT_EQ(points(), 1u);
    EXPECT_EQ(px(307, 300), k_white);
    EXPECT_TRUE(w.m_is_single_tap);
    w.stroke_move(320, 300, 1020);  // out of the circle: drawn from the press point
    EXPECT_EQ(points(), 2u);
    EXPECT_FALSE(w.m_is_single_tap);
    EXPECT_NE(px(306, 300), k_white);
}

TEST_F(Strokes, ADoodleTapIsAOnePointPathThatCroppingAndRedrawLeaveOut)
{
    w.m_pen_mode = false;  // DOODLE
    w.stroke_press(200, 200, 1000);
    w.stroke_release(1010);
    ASSERT_EQ(w.m_pathInfo.getPathsSize(), 1u);
    EXPECT_EQ(w.m_pathInfo.getSerPaths()[0].mPoints.size(), 1u);
    PathInfo cropped;
    w.getCroppedPaths(cropped);
    EXPECT_EQ(cropped.getPathsSize(), 1u) << "without an eraser stroke the paths are copied";
    // any eraser stroke, far away, drops it
    w.m_is_eraser_mode = true;
    stroke(line(600, 900, 700, 900, 20));
    EXPECT_EQ(w.m_eraser_strokes.size(), 1u);
    w.getCroppedPaths(cropped);
    EXPECT_EQ(cropped.getPathsSize(), 0u);
    // a new page: the dot is not drawn again
    for (size_t i = 0; i < (size_t)w.m_cw * w.m_ch; i++)
        w.m_draw_buf[i] = 0xFF0074D9;
    w.reRenderAllStrokes();
    EXPECT_EQ(px(200, 200), 0xFF0074D9u);
}

// The SIGNATURE width: slow moves give nearly 1 + 44 / (45 / 120 + 1),
// fast ones thin out to the thinnest pen, never outside 1 .. 45.
TEST_F(Strokes, TheSignatureWidthFollowsTheFingersSpeed)
{
    struct row {
        const char* what;
        int step_px;
        uint32_t step_ms;
        float low, high;
    };
    const float slow = 1 + 44 / (45.0f / 120 + 1);
    const row rows[] = {
        {"slow", 8, 1000, slow - 0.5f, slow},
        {"fast", 60, 1, 1.0f, 2.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        w.stroke_press(20, 550, m_now);
        float lo = 100, hi = 0;
        for (int i = 1; i <= 10; i++) {
            w.stroke_move(20 + i * r.step_px, 550, m_now += r.step_ms);
            lo = std::min(lo, w.m_prev_dynamic_thickness);
            hi = std::max(hi, w.m_prev_dynamic_thickness);
        }
        EXPECT_GE(lo, 1.0f);
        EXPECT_LE(hi, 45.0f);
        EXPECT_GE(w.m_prev_dynamic_thickness, r.low);
        EXPECT_LE(w.m_prev_dynamic_thickness, r.high);
        w.stroke_release(m_now += 10);
    }
}

TEST_F(Strokes, ASignatureStrokeEndsInATaperBeyondItsLastPoint)
{
    w.stroke_press(100, 300, m_now);
    for (int i = 1; i <= 8; i++)
        w.stroke_move(100 + 20 * i, 300, m_now += 10);
    std::vector<SerPoint> before = w.m_pathInfo.getCurPath().mPoints;
    const float curve_end = w.m_curve_end_x;  // the middle of the last two points
    w.stroke_release(m_now += 10);
    ASSERT_EQ(w.m_pathInfo.getPathsSize(), 1u);
    const std::vector<SerPoint>& p = w.m_pathInfo.getSerPaths()[0].mPoints;
    // six points along the tail; its end is the sixth, so the end point adds nothing
    ASSERT_EQ(p.size(), before.size() + 6);
    // the last five points lose up to half their pressure, the newest the most
    for (int j = 0; j < 5; j++) {
        const size_t i = before.size() - 5 + j;
        EXPECT_FLOAT_EQ(p[i].pressure, before[i].pressure * (1 - 0.5f * (j + 1) / 6)) << j;
    }
    const float tail = 260 + 0.2f * (260 - curve_end);
    EXPECT_FLOAT_EQ(p.back().x, tail);
    EXPECT_FLOAT_EQ(p.back().pressure, 0.05f);
    EXPECT_FALSE(w.m_has_started_path);
}

TEST_F(Strokes, AnEraserStrokeSplitsTheEarlierPathAndLeavesLaterOnesAlone)
{
    stroke(line(100, 500, 700, 500, 20));
    const int first = w.m_pathInfo.getSerPaths()[0].mID;
    w.m_is_eraser_mode = true;
    stroke(line(400, 440, 400, 760, 20));
    ASSERT_EQ(w.m_eraser_strokes.size(), 1u);
    EXPECT_EQ(w.m_eraser_strokes[0].knownPathIDs, std::vector<int>{first});
    EXPECT_EQ(px(400, 500), k_white) << "the eraser draws in the page colour";
    w.m_is_eraser_mode = false;
    stroke(line(100, 700, 700, 700, 20));  // crosses the eraser's track, drawn after it
    PathInfo cropped;
    w.getCroppedPaths(cropped);
    ASSERT_EQ(cropped.getPathsSize(), 3u);
    const std::vector<SerPath>& c = cropped.getSerPaths();
    EXPECT_EQ(c[0].mID, first);
    EXPECT_EQ(c[1].mID, first);
    EXPECT_EQ(c[0].mPenProp.color, c[1].mPenProp.color);
    EXPECT_LT(c[0].mPoints.back().x, 400 - 30 + 0.01f);
    EXPECT_GT(c[1].mPoints.front().x, 400 + 30 - 0.01f);
    EXPECT_EQ(c[2].mPoints.size(), w.m_pathInfo.getSerPaths()[1].mPoints.size());
}

// A point is erased when it lies strictly within half the eraser's size of
// a piece of the eraser stroke; runs of two or more survivors stay.
TEST_F(Strokes, CroppingKeepsAPointExactlyAtHalfTheEraserSize)
{
    SerPath path;
    path.mID = 7;
    for (float x : {-100.0f, -31.0f, -30.0f, -29.0f, 0.0f, 29.0f, 30.0f, 31.0f, 100.0f})
        path.mPoints.emplace_back(x, 0.0f, 0.5f);
    EraserStroke across;
    across.points = {{0, -50, 60}, {0, 50, 60}};
    across.knownPathIDs = {7};
    std::vector<SerPath> out = win_draw_test::cropPathsByEraser({path}, {across});
    ASSERT_EQ(out.size(), 2u);
    std::vector<float> left, right;
    for (const SerPoint& p : out[0].mPoints)
        left.push_back(p.x);
    for (const SerPoint& p : out[1].mPoints)
        right.push_back(p.x);
    EXPECT_EQ(left, (std::vector<float>{-100, -31, -30}));
    EXPECT_EQ(right, (std::vector<float>{30, 31, 100}));
    EXPECT_EQ(out[1].mID, 7);
    // an eraser stroke that did not know the path leaves it whole
    across.knownPathIDs = {8};
    out = win_draw_test::cropPathsByEraser({path}, {across});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].mPoints.size(), path.mPoints.size());
    // a touch of the eraser without a move erases its circle
    EraserStroke dot;
    dot.points = {{0, 0, 60}};
    dot.knownPathIDs = {7};
    out = win_draw_test::cropPathsByEraser({path}, {dot});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].mPoints.back().x, -30);
}

TEST_F(Strokes, NothingIsDrawnOrRecordedInTheStitchView)
{
    w.m_is_paintview_mode = false;
    stroke(line(100, 100, 300, 100, 20));
    EXPECT_EQ(w.m_pathInfo.getPathsSize(), 0u);
    EXPECT_FALSE(w.m_is_drawing);
    EXPECT_EQ(px(100, 100), k_white);
    EXPECT_EQ(px(200, 100), k_white);
}

TEST_F(Strokes, APageFillRedrawsTheStrokesAndTheEraserMarksInTheNewPageColour)
{
    stroke(line(100, 300, 600, 300, 20));
    w.m_is_eraser_mode = true;
    stroke(line(350, 250, 350, 350, 20));
    stroke({{500, 300}});  // a touch of the eraser: it crops its circle
    w.m_canvas_bg_color = 0xFFDC00;
    for (size_t i = 0; i < (size_t)w.m_cw * w.m_ch; i++)
        w.m_draw_buf[i] = 0xFFFFDC00;
    w.reRenderAllStrokes();
    EXPECT_EQ(px(200, 300) & 0xFFFFFF, 0u) << "the black stroke again";
    EXPECT_EQ(px(350, 300) & 0xFFFFFF, 0xFFDC00u) << "the eraser's mark in the new page colour";
    // the page shows what the stitches will have: the touch's gap too
    PathInfo cropped;
    w.getCroppedPaths(cropped);
    ASSERT_EQ(cropped.getPathsSize(), 3u);
    EXPECT_EQ(px(500, 300) & 0xFFFFFF, 0xFFDC00u) << "the eraser's touch in the new page colour";
    EXPECT_EQ(px(420, 300) & 0xFFFFFF, 0u);
}

}  // namespace
