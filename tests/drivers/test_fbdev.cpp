// Framebuffer output against the framebuffer file under the root: the two
// quarter turns and their corners, clipping, the back page, the page pan,
// a failed open, a one-page mapping, and the rotation setting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drivers/qv_fbdev.h"
#include "platform/qv_fb_seam.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"

namespace
{

const int W = QV_FB_XRES;
const size_t k_page_px = static_cast<size_t>(QV_FB_XRES) * QV_FB_YRES;

// Starts each test on a fresh two-page framebuffer that the driver has already opened. The driver
// keeps its state in globals, so whatever a test changes there must be undone in TearDown.
class Fbdev : public ::testing::Test
{
protected:
    void SetUp() override { make_fb(2); }
    void TearDown() override
    {
        qv_fbdev_deinit();
        qv_fbdev_draw_to_back(false);
        // The rotation and the back-page switch outlive deinit's caller, so both go back to the
        // values the next test counts on.
        g_disp_drv = QV_DISP_ROT_90;
        unlink(qv_path("/dev/fb0").c_str());
    }
    // A fresh framebuffer file of that many pages, opened by the driver.
    void make_fb(int pages)
    {
        // The driver closes the old file before it is unlinked and replaced. A failed ASSERT in
        // here only leaves make_fb; a test that called it directly carries on.
        qv_fbdev_deinit();
        unlink(qv_path("/dev/fb0").c_str());
        ASSERT_TRUE(qv_fb_standin_create("/dev/fb0", pages));
        qv_fbdev_init();
        ASSERT_NE(plcd_cur, nullptr);
        m_draw_buf = lv_disp_draw_buf_t{};
        m_drv = lv_disp_drv_t{};
        m_drv.draw_buf = &m_draw_buf;
    }
    // Flushes an area filled by f(x, y).
    template <class F>
    void flush(int x1, int y1, int x2, int y2, F f)
    {
        // Colours are laid out row by row over inclusive bounds, the order in which LVGL hands
        // over a rendered area. Parts off the screen are included, so the driver has to skip them
        // itself.
        std::vector<lv_color_t> px;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                px.push_back(lv_color_hex(f(x, y)));
        lv_area_t a = {static_cast<lv_coord_t>(x1), static_cast<lv_coord_t>(y1), static_cast<lv_coord_t>(x2),
                       static_cast<lv_coord_t>(y2)};
        // LVGL raises this flag before it calls the flush callback and waits for the driver to
        // lower it. Setting it here lets the check below catch a flush that returns early without
        // reporting that it is ready.
        m_draw_buf.flushing = 1;
        fbdev_flush(&m_drv, &a, px.data());
        EXPECT_EQ(m_draw_buf.flushing, 0) << "the flush always completes";
    }
    void flush_px(int x, int y, uint32_t c)
    {
        flush(x, y, x, y, [c](int, int) { return c; });
    }
    // Takes framebuffer coordinates, not logical ones; the caller does the turn.
    static uint32_t at(const uint32_t* page, int fx, int fy)
    {
        return page[static_cast<size_t>(fy) * W + fx];
    }
    // Counts pixels that are not zero, so opaque black counts as lit. The tests rely on a new page
    // reading as all zeros.
    static size_t lit(const uint32_t* page)
    {
        size_t n = 0;
        for (size_t i = 0; i < k_page_px; i++)
            n += page[i] != 0;
        return n;
    }

    lv_disp_draw_buf_t m_draw_buf{};
    lv_disp_drv_t m_drv{};
};

}  // namespace

TEST_F(Fbdev, QuarterTurnsPutEachPixelAndCornerInPlace)
{
    // At 90 a logical (x, y) lands on (y, 799 - x), so (123, 456) goes to (456, 676). At 270 it
    // lands on (1279 - y, x), which gives (823, 123).
    struct {
        uint32_t rot;
        int x, y;    // logical
        int fx, fy;  // framebuffer
    } cases[] = {
        {QV_DISP_ROT_90, 0, 0, 0, 799},       {QV_DISP_ROT_90, 799, 1279, 1279, 0},
        {QV_DISP_ROT_90, 799, 0, 0, 0},       {QV_DISP_ROT_90, 0, 1279, 1279, 799},
        {QV_DISP_ROT_90, 123, 456, 456, 676}, {QV_DISP_ROT_270, 0, 0, 1279, 0},
        {QV_DISP_ROT_270, 799, 1279, 0, 799}, {QV_DISP_ROT_270, 799, 0, 1279, 799},
        {QV_DISP_ROT_270, 0, 1279, 0, 0},     {QV_DISP_ROT_270, 123, 456, 823, 123},
    };
    for (const auto& c : cases) {
        // A new file per case keeps the pixel of the previous case out of the count of lit pixels.
        make_fb(2);
        g_disp_drv = c.rot;
        flush_px(c.x, c.y, 0xFF112233u);
        EXPECT_EQ(at(plcd_cur, c.fx, c.fy), 0xFF112233u) << c.rot << ": " << c.x << "," << c.y;
        EXPECT_EQ(lit(plcd_cur), 1u);
    }
}

TEST_F(Fbdev, AreasKeepTheirShapeAndAWholeScreenIsTheSame)
{
    auto colour = [](int x, int y) {
        // Each pixel gets its own colour: x stays below 4096 and fills the low 12 bits, y sits
        // above it and does not reach the alpha byte. A shifted or mirrored copy therefore cannot
        // match.
        return 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
    };
    for (uint32_t rot : {QV_DISP_ROT_90, QV_DISP_ROT_270}) {
        make_fb(2);
        g_disp_drv = rot;
        flush(0, 0, QV_SCREEN_W - 1, QV_SCREEN_H - 1, colour);
        flush(10, 20, 14, 22, [](int, int) { return 0xFFABCDEFu; });  // a small area over it
        // The steps of 7 and 5 keep the loop short and still hit the small area, at x = 10, y =
        // 21.
        for (int y = 0; y < QV_SCREEN_H; y += 7) {
            for (int x = 0; x < QV_SCREEN_W; x += 5) {
                int fx = rot == QV_DISP_ROT_90 ? y : 1279 - y, fy = rot == QV_DISP_ROT_90 ? 799 - x : x;
                bool small = x >= 10 && x <= 14 && y >= 20 && y <= 22;
                ASSERT_EQ(at(plcd_cur, fx, fy), small ? 0xFFABCDEFu : colour(x, y))
                    << rot << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(Fbdev, AreasPastTheScreenAreClippedAndAreasOffItCopyNothing)
{
    // Only x 797 to 799 and y 1277 to 1279 are on the screen. The colour names its source pixel,
    // so the checks also show that clipped columns are skipped in the source rows and do not shift
    // the rows after them.
    flush(797, 1277, 802, 1283,
          [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 10000 + y); });
    EXPECT_EQ(lit(plcd_cur), 9u);  // 3 x 3 on the screen
    EXPECT_EQ(at(plcd_cur, 1279, 0), 0xFF000000u | (799 * 10000 + 1279));
    EXPECT_EQ(at(plcd_cur, 1277, 2), 0xFF000000u | (797 * 10000 + 1277));
    EXPECT_EQ(lit(plcd_bak), 0u) << "nothing spilled into the other page";

    // Only (0, 0) and (1, 0) are on the screen, which adds 2 lit pixels to the 9 above.
    flush(-3, -2, 1, 0, [](int, int) { return 0xFF0000FFu; });
    EXPECT_EQ(at(plcd_cur, 0, 799), 0xFF0000FFu);
    EXPECT_EQ(at(plcd_cur, 0, 798), 0xFF0000FFu);
    EXPECT_EQ(lit(plcd_cur), 11u);

    // One area beyond each of the four edges, each next to the screen without touching it.
    const int off[][4] = {{800, 0, 805, 3}, {0, 1280, 3, 1285}, {-9, 0, -1, 5}, {0, -9, 5, -1}};
    for (const auto& a : off)
        flush(a[0], a[1], a[2], a[3], [](int, int) { return 0xFFFFFFFFu; });
    EXPECT_EQ(lit(plcd_cur), 11u);
    for (uint32_t rot : {QV_DISP_ROT_0, QV_DISP_ROT_180}) {
        g_disp_drv = rot;
        flush_px(400, 400, 0xFFFFFFFFu);
    }
    EXPECT_EQ(lit(plcd_cur), 11u) << "0 and 180 copy nothing";
}

TEST_F(Fbdev, BackPageDrawingAndPagePans)
{
    int x = -1, y = -1;
    // The address of the first page is kept because plcd_cur changes with each switch.
    uint32_t* page1 = plcd_cur;
    qv_fbdev_draw_to_back(true);
    flush_px(5, 5, 0xFF00FF00u);
    EXPECT_EQ(lit(plcd_cur), 0u) << "the visible page is untouched";
    EXPECT_EQ(at(plcd_bak, 5, 794), 0xFF00FF00u);
    qv_fbdev_draw_to_back(false);
    const int expected[] = {800, 0, 800, 0};
    for (int want : expected) {
        ASSERT_TRUE(qv_fbdev_switch_page());
        qv_fb_standin_read_pan("/dev/fb0", &x, &y);
        EXPECT_EQ(y, want);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(plcd_cur, want ? page1 + k_page_px : page1);
        EXPECT_EQ(vinfo.yoffset, static_cast<uint32_t>(want));
    }
    // a driver that starts panned to 800 draws on page 2 first
    ASSERT_TRUE(qv_fbdev_switch_page());
    // Reopening does not recreate the file, so the pan of 800 is still there for init to find.
    qv_fbdev_deinit();
    qv_fbdev_init();
    EXPECT_EQ(plcd_cur, plcd2);
    EXPECT_EQ(plcd_bak, plcd1);
}

TEST_F(Fbdev, OnePageMappingNeverPans)
{
    make_fb(1);
    EXPECT_EQ(plcd2, nullptr);
    // With a single page the back pointer equals the visible one, so drawing to the back is still
    // seen.
    EXPECT_EQ(plcd_bak, plcd_cur);
    EXPECT_FALSE(qv_fbdev_switch_page());
    int x = -1, y = -1;
    qv_fb_standin_read_pan("/dev/fb0", &x, &y);
    EXPECT_EQ(y, 0);
    qv_fbdev_draw_to_back(true);
    flush_px(0, 0, 0xFF0000FFu);
    EXPECT_EQ(at(plcd1, 0, 799), 0xFF0000FFu) << "one page: drawn where it is seen";
}

TEST_F(Fbdev, FailedOpenPrintsItsErrorAndFlushesCopyNothing)
{
    // The driver must let go of the file from SetUp first; with the path gone, the open then fails
    // with the system's text for a missing file.
    qv_fbdev_deinit();
    unlink(qv_path("/dev/fb0").c_str());
    testing::internal::CaptureStderr();
    qv_fbdev_init();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: cannot open framebuffer device: No such file or directory"), std::string::npos)
        << err;
    EXPECT_EQ(fbfd, -1);
    EXPECT_EQ(plcd_cur, nullptr);
    flush_px(1, 1, 0xFFFFFFFFu);  // no write through a null page
    EXPECT_FALSE(qv_fbdev_switch_page());

    // a file too small for one page is refused the same way
    qv_test::write_file("/dev/fb0", std::string(1000, '\0'));
    testing::internal::CaptureStderr();
    qv_fbdev_init();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: failed to map framebuffer device to memory"), std::string::npos) << err;
    EXPECT_EQ(plcd_cur, nullptr);
}

TEST(DispRotation, NinetyIsOneAnyOtherTextIsThreeAndTheBlankRotationsTurnAsNinety)
{
    const struct {
        // Only the exact text "90" selects 90 quietly. "0" and "180" also turn as 90 but log a
        // line, and everything else, including the empty text and "90 " with a trailing blank,
        // gives 270.
        const char* setting;
        uint32_t rot;
        bool logged;
    } cases[] = {
        {"90", QV_DISP_ROT_90, false},   {"270", QV_DISP_ROT_270, false}, {"0", QV_DISP_ROT_90, true},
        {"180", QV_DISP_ROT_90, true},   {"", QV_DISP_ROT_270, false},    {"270 ", QV_DISP_ROT_270, false},
        {"abc", QV_DISP_ROT_270, false}, {"90 ", QV_DISP_ROT_270, false}, {"360", QV_DISP_ROT_270, false},
    };
    for (const auto& c : cases) {
        // The setting stands in quotes within the line, so one case cannot match the log line of
        // another.
        const std::string line =
            std::string("[DISP] rotation \"") + c.setting + "\" copies nothing on this panel";
        EXPECT_EQ(qv_disp_rotation_of(c.setting), c.rot) << c.setting;
        EXPECT_EQ(qv_test::log_has(line), c.logged) << c.setting;
    }
    param_fixture::fill_g();
    // The value and the default differ, so the result shows that the value is the one read.
    param_fixture::write_param(g.dir_user + "param_user.xml", {{"屏幕旋转", "val=\"270\" default=\"90\""}});
    EXPECT_EQ(qv_disp_load_rotation(), QV_DISP_ROT_270);
    EXPECT_EQ(g_disp_drv, QV_DISP_ROT_270);
    // This test has no fixture to restore the shared rotation, so it does so itself.
    g_disp_drv = QV_DISP_ROT_90;
}
