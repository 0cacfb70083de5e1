// Rectangle helpers: normalising two corners and cutting into cells.
#include <gtest/gtest.h>

#include "machine/qv_rect.h"

namespace
{

// The first call gives the corners as (10, 20) and (5, 8), so both axes have to be swapped; the
// second is already in order and must stay so.
TEST(RectHelpers, TwoCornersEitherWayRound)
{
    RECT r;
    SetRect(&r, 10, 20, 5, 8);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 20);
    SetRect(&r, 1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
}

// Edges are inclusive: 0 to 9 is 10 pixels, which three cells share as 4, 3 and 3, and 11 pixels
// over four cells give 3, 3, 3 and 2.
TEST(RectHelpers, CellsSpreadTheRemainderOverTheFirstCells)
{
    struct {
        int32_t right;
        uint16_t count;
        int32_t want[4][2];
    } cases[] = {
        {9, 3, {{0, 3}, {4, 6}, {7, 9}}},            // 10 pixels
        {8, 3, {{0, 2}, {3, 5}, {6, 8}}},            // 9 pixels
        {10, 4, {{0, 2}, {3, 5}, {6, 8}, {9, 10}}},  // 11 pixels
        {9, 1, {{0, 9}}},
    };
    for (const auto& c : cases) {
        // The height equals the width, so one table checks columns and lines; the top of 100 shows
        // whether the origin is kept.
        RECT whole = {0, 100, c.right, 100 + c.right};
        for (uint16_t i = 0; i < c.count; i++) {
            RECT col = GetLRRect(whole, 1, c.count, 0, i);
            EXPECT_EQ(col.left, c.want[i][0]) << c.right << " col " << i;
            EXPECT_EQ(col.right, c.want[i][1]) << c.right << " col " << i;
            EXPECT_EQ(col.top, 100);
            EXPECT_EQ(col.bottom, 100 + c.right);
            RECT line = GetLRRect(whole, c.count, 1, i, 0);
            EXPECT_EQ(line.top, 100 + c.want[i][0]) << c.right << " line " << i;
            EXPECT_EQ(line.bottom, 100 + c.want[i][1]) << c.right << " line " << i;
        }
    }
}

}  // namespace
