// Rectangles and colour texts of the layouts.
#include <gtest/gtest.h>

#include "lv_ctl/xcolor.h"
#include "lv_ctl/xrect.h"

namespace
{

// Four comma-separated fields are required; with fewer or more, the call returns false and the old
// rectangle stays whole. Within a field, leading blanks and a sign are accepted, reading stops at
// the first other character, and a field without digits counts as 0 and still succeeds: "7x" gives
// 7, "a" gives 0.
TEST(Rect, LayoutTextsParseOrKeepTheOldValue)
{
    const Rect old(1, 2, 3, 4);
    struct {
        const char* text;
        bool ok;
        Rect want;
    } cases[] = {
        {"10,20,30,40", true, Rect(10, 20, 30, 40)},
        {" 5, 6,7x, 8", true, Rect(5, 6, 7, 8)},
        {"-5,+6,0,1", true, Rect(-5, 6, 0, 1)},
        {"a,b,c,d", true, Rect(0, 0, 0, 0)},
        {"10,20,30", false, old},
        {"10,20,30,40,", false, old},
        {"10,20,30,40,50", false, old},
        {"", false, old},
    };
    for (const auto& c : cases) {
        Rect r = old;
        EXPECT_EQ(r.setRect(std::string(c.text)), c.ok) << c.text;
        EXPECT_EQ(r.x1, c.want.x1) << c.text;
        EXPECT_EQ(r.y1, c.want.y1) << c.text;
        EXPECT_EQ(r.x2, c.want.x2) << c.text;
        EXPECT_EQ(r.y2, c.want.y2) << c.text;
    }
}

// The third and fourth numbers are width and height: 10 + 30 gives x2 = 40 and 20 + 40 gives y2 =
// 60. contains accepts the far corner itself, so 40 is inside and 41 is not.
TEST(Rect, FarCornerIsOnePastAndContainsBothEdges)
{
    Rect r(std::string("10,20,30,40"));
    EXPECT_EQ(r.x2, 40);
    EXPECT_EQ(r.y2, 60);
    EXPECT_EQ(r.w(), 30);
    EXPECT_EQ(r.h(), 40);
    EXPECT_TRUE(r.contains(40, 60));
    EXPECT_TRUE(r.contains(10, 20));
    EXPECT_FALSE(r.contains(41, 60));
    EXPECT_FALSE(r.contains(40, 61));
    EXPECT_FALSE(r.contains(9, 20));
}

TEST(Rect, EitherCornerOrderReadsTheSame)
{
    Rect r(0, 0, 50, 50);
    r.set_x(100);  // the far corner stays
    EXPECT_EQ(r.x1, 100);
    EXPECT_EQ(r.x2, 50);
    EXPECT_EQ(r.left(), 50);
    EXPECT_EQ(r.right(), 100);
    EXPECT_EQ(r.w(), 50);
    // x1 is 100 and x2 is 50 here, so the test against 75 has to use the sorted edges.
    EXPECT_TRUE(r.contains(75, 10));
    Rect m(0, 0, 50, 50);
    m.moveTo(100, 0);  // the size stays
    EXPECT_EQ(m.x1, 100);
    EXPECT_EQ(m.x2, 150);
}

// laid out as the board layer's inclusive rectangle
struct inclusive_rect {
    int32_t left, top, right, bottom;
};

// The far corner is copied as it stands: 39 stays 39 and is not moved one past to 40.
TEST(Rect, FromAnInclusiveBoardRectangleCornerForCorner)
{
    inclusive_rect b = {10, 20, 39, 59};
    Rect r = b;
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, 20);
    EXPECT_EQ(r.x2, 39);
    EXPECT_EQ(r.y2, 59);
}

// Blanks and a "0x" in front are accepted, and reading stops at the first character that is no hex
// digit, so "12zz" gives 0x12. The alpha byte is set to FF in every row, which makes a text
// without digits opaque black.
TEST(ColourText, HexDigitsBecomeAnOpaqueColour)
{
    struct {
        const char* text;
        uint32_t want;
    } cases[] = {
        {"FF0000", 0xFFFF0000u},   {"4d6ab2", 0xFF4D6AB2u}, {"0x00FF00", 0xFF00FF00u},
        {"  17418D", 0xFF17418Du}, {"12zz", 0xFF000012u},   {"", 0xFF000000u},
        {"xyz", 0xFF000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_color(c.text), c.want) << c.text;
    EXPECT_EQ(to_lv_color("4D6AB2").full, 0xFF4D6AB2u);
}

}  // namespace
