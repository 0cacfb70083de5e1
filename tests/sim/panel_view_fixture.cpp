/*
 * Sets up a simulated framebuffer with two known pages, samples the touch driver until a tap is
 * complete, decodes PNG files into pixels and starts child programs. draw_pages fills both pages
 * from picture, so a test can call picture again to get the colour expected at a point. open_touch
 * has to come before read_tap, and close_touch ends the sampling.
 */
#include "panel_view_fixture.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstring>

#include "drivers/qv_fbdev.h"
#include "drivers/qv_touch.h"
#include "drivers/qv_touch_cap.h"
#include "platform/qv_panel_standin.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"

namespace panel_view
{

uint32_t picture(int page, int x, int y)
{
    // quarters of the screen in four colours, a corner mark, and the page
    const uint32_t quarters[2][4] = {{0xFF2050A0u, 0xFF30A040u, 0xFFC04020u, 0xFFE0C030u},
                                     {0xFF00FF00u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu}};
    if (x < 40 && y < 40)
        return 0xFFFF0000u;
    // Row times two plus column picks the colour: x=500, y=700 gives 1 * 2 + 1 = 3, the last
    // entry. The page must be 0 or 1.
    return quarters[page][(y >= 640) * 2 + (x >= 400)];
}

void draw_pages(bool pan_to_second, uint32_t rotation)
{
    qv_fbdev_deinit();
    unlink(qv_path("/dev/fb0").c_str());  // a fresh panel, showing its first page
    ASSERT_TRUE(qv_panel_standin_setup());
    qv_fbdev_init();
    ASSERT_NE(plcd_cur, nullptr);
    ASSERT_NE(plcd2, nullptr);
    g_disp_drv = rotation;
    lv_disp_draw_buf_t buf{};
    lv_disp_drv_t drv{};
    drv.draw_buf = &buf;
    const lv_area_t all = {0, 0, QV_SCREEN_W - 1, QV_SCREEN_H - 1};
    std::vector<lv_color_t> px(static_cast<size_t>(QV_SCREEN_W) * QV_SCREEN_H);
    for (int page = 0; page < 2; page++) {
        for (int y = 0; y < QV_SCREEN_H; y++)
            for (int x = 0; x < QV_SCREEN_W; x++)
                px[static_cast<size_t>(y) * QV_SCREEN_W + x] = lv_color_hex(picture(page, x, y));
        // Page 0 is flushed to the front and page 1 to the back, so the screen still shows page 0
        // until the switch below.
        qv_fbdev_draw_to_back(page == 1);
        fbdev_flush(&drv, &all, px.data());
    }
    qv_fbdev_draw_to_back(false);
    if (pan_to_second) {
        ASSERT_TRUE(qv_fbdev_switch_page());
    }
}

void open_touch()
{
    ASSERT_EQ(qv_tp_type(), TP_CAPACITIVE);
    ASSERT_TRUE(qv_tp_init());
    qv_tp_clear();
}

void close_touch()
{
    qv_tp_deinit();
}

bool read_tap(int* x, int* y)
{
    bool was_pressed = false;
    return qv_test::eventually([&] {
        qv_tp_scanf();
        short sx = -1, sy = -1;
        touchpad_get_xy(&sx, &sy);
        // Only the first pressed sample sets the point, so movement before the release does not
        // change it.
        if (touchpad_is_pressed() && !was_pressed) {
            was_pressed = true;
            *x = sx;
            *y = sy;
        }
        return was_pressed && !touchpad_is_pressed();
    });
}

bool read_png(const std::string& path, int* w, int* h, std::vector<uint32_t>* px)
{
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    img.format = PNG_FORMAT_BGRA;
    // PNG_IMAGE_SIZE counts bytes and depends on the format set above; BGRA takes 4 bytes a pixel.
    px->resize(PNG_IMAGE_SIZE(img) / 4);
    if (!png_image_finish_read(&img, nullptr, px->data(), 0, nullptr))
        return false;
    *w = static_cast<int>(img.width);
    *h = static_cast<int>(img.height);
    return true;
}

int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& log_path, const std::string& input_path)
{
    pid_t pid = fork();
    if (pid == 0) {
        int in = input_path.empty() ? -1 : open(input_path.c_str(), O_RDONLY);
        if (in >= 0)
            dup2(in, STDIN_FILENO);
        int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. The child must not return into the test's code, so the
        // caller sees exit status 127.
        _exit(127);
    }
    return pid;
}

}  // namespace panel_view
