/*
 * Maps the framebuffer, splits it into one or two pages and copies what LVGL renders into one of
 * them, turned a quarter turn. fbdev_flush hands each area to copy_area, which clips it and picks
 * the page, and copy_turned moves the pixels. The flush, the page switch and the page copy share
 * plcd_cur and plcd_bak, while s_draw_back decides which of the two a flush writes to. Until
 * qv_fbdev_init() has succeeded these pointers are null and flushes copy nothing.
 */
#include "drivers/qv_fbdev.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/qv_fb_seam.h"
#include "uilt/e_param_type.h"
#include "uilt/log.h"
#include "uilt/user_xml.h"

int fbfd = -1;
fb_var_screeninfo vinfo;
fb_fix_screeninfo finfo;
uint32_t* plcd1 = nullptr;
uint32_t* plcd2 = nullptr;
uint32_t* plcd_cur = nullptr;
uint32_t* plcd_bak = nullptr;
uint32_t g_disp_drv = QV_DISP_ROT_90;

namespace
{

const int k_fb_w = QV_FB_XRES;  // pixels of a framebuffer row
const size_t k_page_px = QV_FB_PAGE_BYTES / 4;
const uint32_t k_page2_yoffset = QV_FB_YRES;

bool s_draw_back = false;
void (*s_last_flush_hook)() = nullptr;
size_t s_map_len = 0;

// ---- opening ----------------------------------------------------------------

void fail_open(const char* what)
{
    // errno has to be reported before close() can change it. Resetting fbfd lets a later
    // qv_fbdev_init() try again.
    perror(what);
    log::d("[FB] %s: %s", what, strerror(errno));
    if (fbfd >= 0)
        close(fbfd);
    fbfd = -1;
}

// Page 2 only when the mapping really holds two pages.
void set_pages(uint32_t* map, size_t len)
{
    plcd1 = map;
    plcd2 = len >= 2 * QV_FB_PAGE_BYTES ? map + k_page_px : nullptr;
    // A non-zero y offset means the panel is already showing page 2, so that page becomes the
    // current one.
    if (plcd2 && vinfo.yoffset != 0) {
        plcd_cur = plcd2;
        plcd_bak = plcd1;
    } else {
        plcd_cur = plcd1;
        // With a single page both pointers are equal, so drawing to the back page still lands on
        // the visible one.
        plcd_bak = plcd2 ? plcd2 : plcd1;
    }
    log::d("[FB] %zu bytes mapped, %d page(s), drawing on page %d", len, plcd2 ? 2 : 1,
           plcd_cur == plcd1 ? 1 : 2);
}

// ---- copying ----------------------------------------------------------------

// Copies logical columns x1..x2, rows y1..y2 of src (stride pixels a row)
// into page, turned: "90" puts (x, y) at (y, 799 - x), "270" at
// (1279 - y, x). Each logical column becomes one framebuffer row, written
// from its start onwards; a whole screen is written in page order.
void copy_turned(int x1, int y1, int x2, int y2, const uint32_t* src, int stride, uint32_t* page,
                 bool clockwise)
{
    const int w = x2 - x1;
    for (int i = 0; i <= w; i++) {
        // Without clockwise, x runs downwards so that framebuffer rows are still written in rising
        // order: for columns 0..1, x = 1 goes to row 798 and then x = 0 to row 799.
        const int x = clockwise ? x1 + i : x2 - i;
        uint32_t* row = page + static_cast<size_t>(clockwise ? x : QV_SCREEN_W - 1 - x) * k_fb_w;
        const uint32_t* col = src + (x - x1);
        if (clockwise) {
            // Rows 10..12 fill framebuffer columns 1267..1269, starting with y = 12 at 1279 - 12 =
            // 1267.
            uint32_t* out = row + (k_fb_w - 1 - y2);
            for (int y = y2; y >= y1; y--)
                *out++ = col[static_cast<ptrdiff_t>(y - y1) * stride];
        } else {
            uint32_t* out = row + y1;
            for (int y = y1; y <= y2; y++)
                *out++ = col[static_cast<ptrdiff_t>(y - y1) * stride];
        }
    }
}

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The flush's copy: nothing when unmapped, off the screen or not rotated a
// quarter turn; an area reaching past the screen is clipped to it.
void copy_area(const lv_area_t* a, const uint32_t* src)
{
    // The logical width is compared with yres and the height with xres because the panel lies a
    // quarter turn from the logical screen.
    if (!plcd_cur || a->x2 < 0 || a->y2 < 0 || a->x1 > static_cast<int>(vinfo.yres) - 1 ||
        a->y1 > static_cast<int>(vinfo.xres) - 1)
        return;
    if (g_disp_drv != QV_DISP_ROT_90 && g_disp_drv != QV_DISP_ROT_270)
        return;
    // The stride comes from the unclipped area, since the source rows keep their full width. An
    // area from x = -10 to 89 has stride 100, and its copy starts 10 pixels into each row.
    const int stride = a->x2 - a->x1 + 1;
    const int x1 = clamp(a->x1, 0, QV_SCREEN_W - 1), x2 = clamp(a->x2, 0, QV_SCREEN_W - 1);
    const int y1 = clamp(a->y1, 0, QV_SCREEN_H - 1), y2 = clamp(a->y2, 0, QV_SCREEN_H - 1);
    const uint32_t* from = src + static_cast<ptrdiff_t>(y1 - a->y1) * stride + (x1 - a->x1);
    uint32_t* page = s_draw_back ? plcd_bak : plcd_cur;
    copy_turned(x1, y1, x2, y2, from, stride, page, g_disp_drv == QV_DISP_ROT_270);
}

}  // namespace

void qv_fbdev_init()
{
    if (fbfd >= 0)
        return;
    fbfd = qv_fb_open("/dev/fb0");
    if (fbfd < 0)
        return fail_open("Error: cannot open framebuffer device");
    if (qv_fb_blank(fbfd, FB_BLANK_UNBLANK) != 0)
        return fail_open("ioctl(FBIOBLANK)");
    if (qv_fb_get_fix(fbfd, &finfo) != 0)
        return fail_open("Error reading fixed information");
    if (qv_fb_get_var(fbfd, &vinfo) != 0)
        return fail_open("Error reading variable information");
    if (finfo.smem_len < QV_FB_PAGE_BYTES) {
        errno = EINVAL;  // a mapping without one whole page cannot be drawn into
        return fail_open("Error: failed to map framebuffer device to memory");
    }
    void* map = mmap(nullptr, finfo.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fbfd, 0);
    if (map == MAP_FAILED)
        return fail_open("Error: failed to map framebuffer device to memory");
    // The whole length is kept because munmap() in qv_fbdev_deinit() needs it, even if only part
    // of it is used as pages.
    s_map_len = finfo.smem_len;
    set_pages(static_cast<uint32_t*>(map), s_map_len);
}

void qv_fbdev_deinit()
{
    if (fbfd < 0)
        return;
    // plcd1 is the start of the mapping whichever page is current, so it is the pointer to unmap.
    if (plcd1)
        munmap(plcd1, s_map_len);
    close(fbfd);
    fbfd = -1;
    plcd1 = plcd2 = plcd_cur = plcd_bak = nullptr;
    s_map_len = 0;
}

void Clockwise90(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, const uint32_t* color,
                 uint32_t* color_arr)
{
    // sx and ex are logical rows, sy and ey logical columns, hence the swapped arguments. Nothing
    // is clipped here, so the area must lie on the screen and color_arr must point to the start of
    // a whole page.
    copy_turned(sy, sx, ey, ex, color, ey - sy + 1, color_arr, true);
}

void Contrarotate90(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, const uint32_t* color,
                    uint32_t* color_arr)
{
    copy_turned(sy, sx, ey, ex, color, ey - sy + 1, color_arr, false);
}

void fbdev_flush(lv_disp_drv_t* drv, const lv_area_t* area, lv_color_t* color_p)
{
    copy_area(area, reinterpret_cast<const uint32_t*>(color_p));
    // The question has to come before lv_disp_flush_ready(), which clears LVGL's flushing state.
    // That call also gives the buffer back for rendering, so the copy must be finished by then;
    // without it LVGL would keep waiting.
    if (s_last_flush_hook && lv_disp_flush_is_last(drv))
        s_last_flush_hook();
    lv_disp_flush_ready(drv);
}

void qv_fbdev_draw_to_back(bool on)
{
    // The page switch does not reset this flag; left on, later flushes go to the page that has
    // just been hidden.
    s_draw_back = on;
}

bool qv_fbdev_switch_page()
{
    if (!plcd1 || !plcd2)
        return false;
    if (plcd_cur == plcd1) {
        plcd_cur = plcd2;
        plcd_bak = plcd1;
        vinfo.yoffset = k_page2_yoffset;
    } else {
        plcd_cur = plcd1;
        plcd_bak = plcd2;
        vinfo.yoffset = 0;
    }
    // The pointers have already traded places here, so a failed pan is logged and the result is
    // still true.
    if (qv_fb_pan(fbfd, &vinfo) != 0)
        log::d("[FB] FBIOPAN_DISPLAY to y offset %u failed: %s", vinfo.yoffset, strerror(errno));
    return true;
}

void qv_fbdev_copy_shown_to_back()
{
    // Equal pointers mean a single page, where memcpy() would be given overlapping memory.
    if (!plcd_cur || !plcd_bak || plcd_cur == plcd_bak)
        return;
    memcpy(plcd_bak, plcd_cur, static_cast<size_t>(QV_SCREEN_W) * QV_SCREEN_H * sizeof(uint32_t));
}

void qv_fbdev_set_last_flush_hook(void (*hook)())
{
    s_last_flush_hook = hook;
}

uint32_t qv_disp_rotation_of(const std::string& setting)
{
    // The match is exact, so an empty text or "90" with a space ends up as 270.
    if (setting == "90")
        return QV_DISP_ROT_90;
    if (setting == "0" || setting == "180") {
        log::d("[DISP] rotation \"%s\" copies nothing on this panel; the screen is turned as for 90",
               setting.c_str());
        return QV_DISP_ROT_90;
    }
    return QV_DISP_ROT_270;  // "270" and any other text
}

uint32_t qv_disp_load_rotation()
{
    std::string setting = "90";
    if (user_xml* u = user_xml::Inst(e_param_user)) {
        // Release() is paired with a successful Inst() only; when that returns null, the preset
        // "90" stands.
        setting = u->get_val("屏幕旋转", "val");
        user_xml::Release();
    } else {
        log::d("[DISP] no user parameter file; the screen is turned as for 90");
    }
    g_disp_drv = qv_disp_rotation_of(setting);
    return g_disp_drv;
}
