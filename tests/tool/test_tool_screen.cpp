// The text screen on the framebuffer stand-in: rotations, the character
// cell and its limits, wrapping in a box, the page drawn on, and drawing
// while nothing is mapped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/tool/tool_fixture.h"
#include "tool/qv_bsp/qv_lcd.h"

using namespace tool;

namespace
{

// Draws on an ordinary file in place of the framebuffer and reads the pixels back from that file.
// make_fb sets the number of pages and the pan position and has to run before qv_fbdev_init, which
// maps the file. The fixture then clears the page to green, and drawn gives the bounds of whatever
// is no longer green, including the background of a character cell. The page tests do without the
// fixture because they need their own page count and pan position, or no mapping at all.
const uint32_t k_green = 0xFF00FF00u;

// A framebuffer file of that many pages at the mapped "/dev/fb0", panned to y.
void make_fb(int pages, int pan_y)
{
    const std::string fb = qv_path("/dev/fb0");
    int fd = open(fb.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // O_TRUNC empties the file and ftruncate extends it with zero bytes, four for each pixel, so
    // every call starts with black pages. The last test relies on these zeros.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(pages) * LCD_COLS * LCD_ROWS * 4), 0);
    close(fd);
    qv_test::write_file("/sys/class/graphics/fb0/pan", "0," + std::to_string(pan_y) + "\n");
}

// Inclusive bounds that start out inverted, so the first differing pixel sets all four. c1 still
// at -1 means that nothing was drawn.
struct box {
    int c0 = 1 << 30, r0 = 1 << 30, c1 = -1, r1 = -1;
};

// Where the page differs from green.
box drawn(const std::vector<uint32_t>& page)
{
    box b;
    for (int r = 0; r < LCD_ROWS; r++)
        for (int c = 0; c < LCD_COLS; c++)
            if (page[static_cast<size_t>(r) * LCD_COLS + c] != k_green) {
                b.c0 = std::min(b.c0, c), b.c1 = std::max(b.c1, c);
                b.r0 = std::min(b.r0, r), b.r1 = std::max(b.r1, r);
            }
    return b;
}

class ToolScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        make_fb(2, 0);
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // mapping.
        ASSERT_TRUE(qv_fbdev_init());
        LCD_Clear(k_green);
    }
    void TearDown() override { qv_fbdev_deinit(); }
    static std::vector<uint32_t> page(int n = 0) { return tool_test::read_page(qv_path("/dev/fb0"), n); }
};

}  // namespace

TEST_F(ToolScreen, EachRotationPlacesAPointAndDropsWhatFallsOff)
{
    // On the 1280 x 800 page, 90 gives column y and row 800 - x, so (10, 20) lands at (20, 790)
    // and x = 0 falls off at row 800. 270 gives column 1280 - y and row x, so y = 0 falls off. 180
    // counts from 1279 and 799 instead. An angle such as 45 draws nothing.
    struct {
        int rotate, x, y, col, row;  // col -1: not drawn
    } cases[] = {
        {0, 10, 20, 10, 20}, {90, 10, 20, 20, 790}, {270, 10, 20, 1260, 10}, {180, 10, 20, 1269, 779},
        {90, 0, 20, -1, 0},  {270, 10, 0, -1, 0},   {45, 10, 20, -1, 0},     {0, 1280, 20, -1, 0},
    };
    for (const auto& c : cases) {
        LCD_Clear(k_green);
        LCD_Draw_Point(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), POINT_COLOR, c.rotate);
        box b = drawn(page());
        if (c.col < 0) {
            EXPECT_EQ(b.c1, -1) << "rotate " << c.rotate << " at " << c.x << "," << c.y;
            continue;
        }
        EXPECT_TRUE(b.c0 == c.col && b.c1 == c.col && b.r0 == c.row && b.r1 == c.row)
            << "rotate " << c.rotate << ": " << b.c0 << "," << b.r0;
    }
}

TEST_F(ToolScreen, ACharacterCellAndItsLimits)
{
    LCD_ShowChar(100, 100, 'A', 24, 0, 90);
    box b = drawn(page());
    // A size 24 cell is 12 wide and 24 high. Turned by 90, x from 100 to 111 becomes rows 700 down
    // to 689, and y from 100 to 123 becomes the columns.
    EXPECT_EQ(b.r0, 689);
    EXPECT_EQ(b.r1, 700);
    EXPECT_EQ(b.c0, 100);
    EXPECT_EQ(b.c1, 123);
    EXPECT_TRUE(tool_test::screen_shows(page(), 100, 100, "A", 90));

    LCD_Clear(k_green);
    // Ten rows are left below 790. Drawing ends where the first column leaves the page instead of
    // going on with the second one.
    LCD_ShowChar(100, 790, 'A', 24, 0, 0);  // ends at the last row
    b = drawn(page());
    EXPECT_TRUE(b.c0 == 100 && b.c1 == 100 && b.r0 == 790 && b.r1 == 799) << "only its first column's top";

    LCD_Clear(k_green);
    LCD_ShowChar(100, 100, 'A', 24, 1, 0);  // mode 1 leaves the clear bits
    std::vector<uint32_t> p = page();
    EXPECT_EQ(p[100 * LCD_COLS + 100], k_green);

    LCD_Clear(k_green);
    LCD_ShowString(100, 100, 500, 50, 20, "abc", 0);
    EXPECT_EQ(drawn(page()).c1, -1) << "size 20 has no font";
}

TEST_F(ToolScreen, AStringWrapsByCharacterInItsBoxAndEndsAtTheFirstOtherByte)
{
    std::string text;
    for (int i = 0; i < 130; i++)
        text += static_cast<char>('A' + i % 26);
    // A row takes 42 characters of 12 pixels, 504 in a box of 500, since the last one may start
    // inside and reach past the edge. The rows start at 100, 124 and 148, the last just before the
    // box ends at 150. That makes 126 characters, and the last 4 of the 130 are dropped.
    LCD_ShowString(100, 100, 500, 50, 24, text.c_str(), 90);
    std::vector<uint32_t> p = page();
    EXPECT_TRUE(tool_test::screen_shows(p, 100, 100, text.substr(0, 42), 90));
    EXPECT_TRUE(tool_test::screen_shows(p, 100, 124, text.substr(42, 42), 90));
    EXPECT_TRUE(tool_test::screen_shows(p, 100, 148, text.substr(84, 42), 90))
        << "the third row reaches below";
    EXPECT_EQ(drawn(p).c1, 148 + 23) << "126 characters in all";

    // The second literal is split because a hex escape takes every hex digit that follows: written
    // together, the c and d would become part of \xA9.
    for (const char* t : {"ab\ncd", "ab\xC3\xA9"
                                    "cd"}) {
        LCD_Clear(k_green);
        LCD_ShowString(100, 300, 500, 50, 24, t, 0);
        box b = drawn(page());
        EXPECT_EQ(b.c1, 123) << "two characters, then the end";
    }
}

TEST(ToolScreenPages, TheShownPageIsDrawnOnOnlyWhenTheMappingHoldsIt)
{
    // A pan of 800 rows is the start of the second page. With a one-page file that page is not
    // there, and page 0 is used.
    struct {
        int pages, pan_y, page;
    } cases[] = {{2, 0, 0}, {2, 800, 1}, {1, 800, 0}};
    for (const auto& c : cases) {
        make_fb(c.pages, c.pan_y);
        ASSERT_TRUE(qv_fbdev_init());
        EXPECT_EQ(qv_fbdev_page(), c.page) << c.pages << " pages, pan " << c.pan_y;
        LCD_Clear(0xFFFFFFFF);
        qv_fbdev_deinit();
        // Read from the file after the mapping is gone. Any pixel of the page would do, as make_fb
        // left them all zero.
        EXPECT_EQ(tool_test::read_page(qv_path("/dev/fb0"), c.page)[5], 0xFFFFFFFFu);
    }
}

TEST(ToolScreenPages, NothingIsDrawnWhileNoPageIsMapped)
{
    make_fb(2, 0);
    LCD_ShowString(100, 100, 500, 50, 24, "before", 90);
    LCD_Clear(0xFFFFFFFF);
    ASSERT_TRUE(qv_fbdev_init());
    qv_fbdev_deinit();
    EXPECT_FALSE(qv_fbdev_ready());
    LCD_ShowString(100, 100, 500, 50, 24, "after", 90);
    LCD_Clear(0xFFFFFFFF);
    // Neither the calls before the first init nor those after the deinit may have changed a byte
    // of the zeros from make_fb.
    EXPECT_EQ(tool_test::read_page(qv_path("/dev/fb0"), 0), std::vector<uint32_t>(LCD_COLS * LCD_ROWS, 0));

    unlink(qv_path("/dev/fb0").c_str());
    tool_test::stderr_capture err;
    EXPECT_FALSE(qv_fbdev_init());
    EXPECT_NE(err.text().find("Error: cannot open framebuffer device"), std::string::npos);
    // Has no expectation of its own: after a failed init the call just has to return.
    LCD_ShowString(100, 100, 500, 50, 24, "no device", 90);
}
