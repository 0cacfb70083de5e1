// The framebuffer device behind one seam. On the panel "/dev/fb0" is the
// LCD's device and these calls are its ioctls. Off the panel the mapped path
// is a plain file of 1280 x 800 pages of 32-bit pixels (two pages, 8,192,000
// bytes, as the panel has): the screen information is fixed (the file's size
// gives the pages) and the pan offset is recorded at the mapped
// "/sys/class/graphics/<fb>/pan" as "xoffset,yoffset", where the panel
// viewer reads it.
//
// Threads: any; one user per descriptor at a time.
#pragma once

#include <linux/fb.h>

#include <cstddef>
#include <string>

const int QV_FB_XRES = 1280;
const int QV_FB_YRES = 800;
const size_t QV_FB_PAGE_BYTES = static_cast<size_t>(QV_FB_XRES) * QV_FB_YRES * 4;

// Opens the device read-write; -1 (errno set) on failure.
int qv_fb_open(const std::string& sys_path);
// FBIOBLANK, FBIOGET_FSCREENINFO, FBIOGET_VSCREENINFO and FBIOPAN_DISPLAY:
// 0 on success, -1 with errno set.
int qv_fb_blank(int fd, int mode);
int qv_fb_get_fix(int fd, fb_fix_screeninfo* fix);
int qv_fb_get_var(int fd, fb_var_screeninfo* var);
int qv_fb_pan(int fd, const fb_var_screeninfo* var);

// ---- stand-in (off the panel) ---------------------------------------------
// Creates the framebuffer file of that many pages (black) with the pan
// record at offset 0 when it is missing; an existing file is kept. False
// when it cannot be made.
bool qv_fb_standin_create(const std::string& sys_path, int pages);
// Host path of the pan record of a framebuffer ("/dev/fb0").
std::string qv_fb_standin_pan_path(const std::string& sys_path);
// The recorded pan offset; 0, 0 when nothing is recorded.
void qv_fb_standin_read_pan(const std::string& sys_path, int* xoffset, int* yoffset);
