// Screenshots of the page shown to the U-disk, with the framebuffer
// driver's page pointer and a U-disk plugged and mounted through the
// stand-ins.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "design/qv_screenshot.h"
#include "drivers/qv_fbdev.h"
#include "drivers/qv_usb.h"
#include "platform/qv_root.h"
#include "platform/qv_usb_standin.h"
#include "tests/common/test_root.h"

namespace
{

// Two pages of a framebuffer: pixel (x, y) of page p is 0xAARRGGBB with
// blue = x % 256, green = y % 256, red = p, alpha 0x7F.
struct framebuffer {
    std::vector<uint32_t> pages[2];

    framebuffer()
    {
        for (int p = 0; p < 2; p++) {
            pages[p].resize((size_t)QV_FB_XRES * QV_FB_YRES);
            for (int y = 0; y < QV_FB_YRES; y++)
                for (int x = 0; x < QV_FB_XRES; x++)
                    pages[p][(size_t)y * QV_FB_XRES + x] =
                        0x7F000000u | (uint32_t)p << 16 | (y % 256) << 8 | (x % 256);
        }
    }
};

class Screenshot : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qv_usb_standin_plug_disk("sda"));
        qv_mount_udisk();
        ASSERT_EQ(qv_udisk_tol(), 1);
        plcd_cur = fb.pages[0].data();
    }
    void TearDown() override
    {
        plcd_cur = nullptr;
        qv_usb_standin_unplug_disk("sda");
        qv_mount_udisk();
    }

    framebuffer fb;
};

// 14:05:09 UTC on some day
const time_t AT_14_05_09 = 1700000000 - (1700000000 % 86400) + 14 * 3600 + 5 * 60 + 9;

}  // namespace

TEST_F(Screenshot, WithoutAUDiskNothingIsWritten)
{
    qv_usb_standin_unplug_disk("sda");
    qv_mount_udisk();
    ASSERT_EQ(qv_udisk_tol(), 0);
    EXPECT_FALSE(ScrToBmpAt(AT_14_05_09));
    EXPECT_EQ(qv_test::read_file(qv_unpath(qv_usb_standin_disk_dir("sda1")) + "/14_05_09.bmp"), "");
}

TEST_F(Screenshot, PageShownBecomesABottomUpBmpNamedByTheTime)
{
    plcd_cur = fb.pages[1].data();  // the second page is shown
    for (uint32_t mode : {QV_DISP_ROT_90, QV_DISP_ROT_270, QV_DISP_ROT_0}) {
        g_disp_drv = mode;
        ASSERT_TRUE(ScrToBmpAt(AT_14_05_09));
        const std::string f = qv_test::read_file("/mnt/udisk/14_05_09.bmp");
        ASSERT_EQ(f.size(), 3072054u) << mode;
        _BMP_HEAD head;  // packed: fields are compared by value (+)
        _BMP_INFO info;
        memcpy(&head, f.data(), 14);
        memcpy(&info, f.data() + 14, 40);
        EXPECT_EQ(std::string(head.type, 2), "BM");
        EXPECT_EQ(+head.size, 3072054u);
        EXPECT_EQ(+head.seek, 54u);
        EXPECT_EQ(+info.size, 40u);
        EXPECT_EQ(+info.w, 1280u);
        EXPECT_EQ(+info.h, 800u);
        EXPECT_EQ(+info.flag, 1);
        EXPECT_EQ(+info.bit, 24);
        EXPECT_EQ(+info.r1, 0u);
        // the first pixel is the framebuffer's bottom-left one: blue, green, red
        EXPECT_EQ(f.substr(54, 3), std::string("\x00\x1F\x01", 3));             // x 0, y 799
        EXPECT_EQ(f.substr(54 + 3 * 1279, 3), std::string("\xFF\x1F\x01", 3));  // x 1279 (255 modulo 256)
        EXPECT_EQ(f.substr(f.size() - 3), std::string("\xFF\x00\x01", 3));      // top-right last
    }
    g_disp_drv = QV_DISP_ROT_90;
    EXPECT_TRUE(qv_test::log_has("s1=14,s2=40"));
    // the file is on the U-disk itself
    EXPECT_EQ(qv_test::read_file(qv_unpath(qv_usb_standin_disk_dir("sda1")) + "/14_05_09.bmp").size(),
              3072054u);
    // a second shot within the second replaces the first
    plcd_cur = fb.pages[0].data();
    ASSERT_TRUE(ScrToBmpAt(AT_14_05_09));
    const std::string again = qv_test::read_file("/mnt/udisk/14_05_09.bmp");
    ASSERT_EQ(again.size(), 3072054u);
    EXPECT_EQ(again[56], 0);  // red of page 0
}

TEST_F(Screenshot, UnwritableUDiskGivesFalse)
{
    // the disk's contents are gone from under the mount point
    const std::string disk = qv_usb_standin_disk_dir("sda1");
    ASSERT_EQ(rename(disk.c_str(), (disk + ".gone").c_str()), 0);
    EXPECT_FALSE(ScrToBmpAt(AT_14_05_09));
    ASSERT_EQ(rename((disk + ".gone").c_str(), disk.c_str()), 0);
    // the U-disk fills up while writing: no half file is left
    bool result = true;
    ASSERT_TRUE(qv_test::with_file_size_limit(
        100000, [] { return ScrToBmpAt(AT_14_05_09 + 1); }, &result));
    EXPECT_FALSE(result);
    EXPECT_EQ(qv_test::read_file("/mnt/udisk/14_05_10.bmp"), "");
    plcd_cur = nullptr;  // the framebuffer is not mapped
    EXPECT_FALSE(ScrToBmpAt(AT_14_05_09));
}
