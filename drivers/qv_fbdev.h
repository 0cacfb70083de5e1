// Framebuffer output: the panel's 1280 x 800 LCD of 32-bit pixels in two
// pages (y offset 0 and 800), shown as the 800 x 1280 portrait screen the
// layouts use. The flush copies each area LVGL renders into a page, turned
// a quarter turn by the rotation setting "屏幕旋转"; the page switch shows
// the other page after a whole new window was drawn into it. The device and
// its calls go through the framebuffer seam (platform/qv_fb_seam.h).
//
// Threads: qv_fbdev_init() on the start-up thread (or the touch test screen)
// before drawing starts; the flush, the page switch and the drawing target
// belong to the main-loop thread. The touch calibration draws into
// plcd_cur before the main loop runs.
#pragma once

#include <linux/fb.h>

#include <cstdint>
#include <string>

#include "lvgl/lvgl.h"

// Rotations of g_disp_drv: the setting "0", "90", "180", any other value.
enum e_disp_rotation : uint32_t {
    QV_DISP_ROT_0 = 0,
    QV_DISP_ROT_90 = 1,
    QV_DISP_ROT_180 = 2,
    QV_DISP_ROT_270 = 3,
};

const int QV_SCREEN_W = 800;  // logical portrait screen
const int QV_SCREEN_H = 1280;

extern int fbfd;
extern fb_var_screeninfo vinfo;
extern fb_fix_screeninfo finfo;
extern uint32_t* plcd1;     // the mapping: page 1
extern uint32_t* plcd2;     // page 2, null when the mapping holds one page
extern uint32_t* plcd_cur;  // the page shown
extern uint32_t* plcd_bak;  // the page drawn during a window switch
extern uint32_t g_disp_drv;

// Opens, unblanks and maps "/dev/fb0" once; a failing step prints its
// error (perror) and leaves the pages unset, so later flushes copy nothing.
void qv_fbdev_init();
void qv_fbdev_deinit();

// LVGL's flush callback: copies the area into the target page, then always
// calls lv_disp_flush_ready().
void fbdev_flush(lv_disp_drv_t* drv, const lv_area_t* area, lv_color_t* color_p);

// The two copy transforms (sx = area y1, sy = area x1, ex = area y2,
// ey = area x2; color the rendered area, row by row of ey - sy + 1 pixels).
void Clockwise90(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, const uint32_t* color,
                 uint32_t* color_arr);
void Contrarotate90(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, const uint32_t* color,
                    uint32_t* color_arr);

// While on, flushes draw into the back page (the application object's
// window-switch flag).
void qv_fbdev_draw_to_back(bool on);
// Shows the back page (FBIOPAN_DISPLAY) and makes it the current page;
// nothing with one page. False when nothing was switched.
bool qv_fbdev_switch_page();

// Copies the shown page into the back page (both pages whole), so that a
// partial redraw into the back page lands on the rest of the screen.
void qv_fbdev_copy_shown_to_back();
// Called after the last flush of a refresh cycle (null: none), for timing
// marks of the application object.
void qv_fbdev_set_last_flush_hook(void (*hook)());

// The rotation for a stored "屏幕旋转" value: "90" is 1, and any text other
// than "0", "90" and "180" is 3 ("270"). "0" and "180", whose flush copies
// nothing on this panel, are taken as "90" with a log line (a rotation that
// copies nothing would leave a blank, untouchable screen).
uint32_t qv_disp_rotation_of(const std::string& setting);
// Reads "屏幕旋转" from the user parameter file into g_disp_drv (once per
// call); "90" when the file cannot be read.
uint32_t qv_disp_load_rotation();
