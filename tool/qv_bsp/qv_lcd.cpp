/*
 * Draws text by writing 32-bit pixels straight into a shared mapping of the framebuffer. A string
 * is split into character cells, each cell into font bits, and each bit goes through
 * LCD_Draw_Point, where rotation and clipping take place. The current page pointer is the state
 * they share: qv_fbdev_init sets it, qv_fbdev_deinit clears it, and null turns drawing off.
 */
#include "tool/qv_bsp/qv_lcd.h"

#include <linux/fb.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/qv_fb_seam.h"
#include "tool/uilt/log.h"
#include "tool/uilt/tool_env.h"

namespace tool
{

namespace
{

// Rows are taken as packed: 1280 * 4 = 5120 bytes a row and 5120 * 800 = 4096000 bytes a page.
const size_t k_row_bytes = LCD_COLS * 4;
const size_t k_page_bytes = k_row_bytes * LCD_ROWS;

// fbfd is -1 while the device is closed. plcd2 stays null when the mapping holds one page only,
// and plcd_cur is null or equal to one of the other two.
int fbfd = -1;
fb_fix_screeninfo finfo;
fb_var_screeninfo vinfo;
long screensize = 0;
char* plcd1 = nullptr;
char* plcd2 = nullptr;
char* plcd_cur = nullptr;

pthread_mutex_t s_lcd_mutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<lcd_text_fn> s_text_hook{nullptr};

bool fail(const char* what)
{
    if (k_launcher)
        perror(what);
    else
        log::d(what);
    return false;
}

// The caller must have limited num to 0x20..0x7E, as the index is not checked here; 'A' (0x41)
// gives entry 33. A size without a font gives null.
const uint8_t* glyph(uint8_t num, uint8_t size)
{
    const int i = num - 0x20;
    switch (size) {
    case 12: return asc2_1206[i];
    case 16: return asc2_1608[i];
    case 24: return asc2_2412[i];
    case 32: return asc2_3216[i];
    default: return nullptr;
    }
}

}  // namespace

bool qv_fbdev_init()
{
    // Also refuses after an attempt that failed past the open, since fbfd is still set then;
    // qv_fbdev_deinit has to come first.
    if (fbfd >= 0)
        return false;
    fbfd = qv_fb_open("/dev/fb0");
    if (fbfd < 0)
        return fail("Error: cannot open framebuffer device");
    if (qv_fb_blank(fbfd, FB_BLANK_UNBLANK) != 0)
        return fail("ioctl(FBIOBLANK)");
    if (qv_fb_get_fix(fbfd, &finfo) == -1)
        return fail("Error reading fixed information");
    if (qv_fb_get_var(fbfd, &vinfo) == -1)
        return fail("Error reading variable information");
    // a device smaller than one page would be written past its end
    if (finfo.smem_len < k_page_bytes)
        return fail("Error: framebuffer smaller than one page");
    screensize = finfo.smem_len;
    void* map = mmap(nullptr, static_cast<size_t>(screensize), PROT_READ | PROT_WRITE, MAP_SHARED, fbfd, 0);
    if (map == MAP_FAILED)
        return fail("Error: failed to map framebuffer device to memory");
    plcd1 = static_cast<char*>(map);
    // the second page only where the mapping holds it
    plcd2 = static_cast<size_t>(screensize) >= 2 * k_page_bytes ? plcd1 + k_page_bytes : nullptr;
    // A nonzero yoffset means the display is panned to the second page, so drawing goes there to
    // be visible.
    plcd_cur = vinfo.yoffset != 0 && plcd2 ? plcd2 : plcd1;
    return true;
}

void qv_fbdev_deinit()
{
    if (fbfd < 0)
        return;
    // Skipped after a set-up that failed before the mapping; the descriptor is still closed below.
    if (plcd1)
        munmap(plcd1, static_cast<size_t>(screensize));
    plcd1 = plcd2 = plcd_cur = nullptr;
    close(fbfd);
    fbfd = -1;
}

bool qv_fbdev_ready()
{
    return plcd_cur != nullptr;
}

int qv_fbdev_page()
{
    return plcd_cur && plcd_cur == plcd2 ? 1 : 0;
}

void LCD_Clear(uint32_t color)
{
    if (!plcd_cur)
        return;
    uint32_t* px = reinterpret_cast<uint32_t*>(plcd_cur);
    for (size_t i = 0; i < static_cast<size_t>(LCD_COLS) * LCD_ROWS; i++)
        px[i] = color;
    // msync needs a page-aligned address. The second page starts 4096000 bytes in, exactly 1000
    // pages of 4096 bytes, so both pages qualify.
    if (!k_launcher)
        msync(plcd_cur, k_page_bytes, MS_SYNC);
}

void LCD_Draw_Point(uint16_t x, uint16_t y, uint32_t color, int rotate)
{
    uint16_t col, row;
    switch (rotate) {
    case 0: col = x, row = y; break;
    case 90: col = y, row = static_cast<uint16_t>(LCD_ROWS - x); break;
    case 180:
        col = static_cast<uint16_t>(LCD_COLS - 1 - x), row = static_cast<uint16_t>(LCD_ROWS - 1 - y);
        break;
    case 270: col = static_cast<uint16_t>(LCD_COLS - y), row = x; break;
    default: return;
    }
    // One upper bound is enough because the coordinates are unsigned: at 180 degrees x = 1280
    // gives -1, which wraps to 65535 and is dropped.
    if (!plcd_cur || col >= LCD_COLS || row >= LCD_ROWS)
        return;
    *reinterpret_cast<uint32_t*>(plcd_cur + row * k_row_bytes + col * 4u) = color;
}

void LCD_ShowChar(uint16_t x, uint16_t y, uint8_t num, uint8_t size, uint8_t mode, int rotate)
{
    if (num < 0x20 || num > 0x7E)
        return;
    const uint8_t* g = glyph(num, size);
    if (!g)
        return;
    // Bytes per column times columns: size 12 gives 2 * 6 = 12 and size 24 gives 3 * 12 = 36. For
    // size 32 it is 4 * 16 = 64, so the rest of the 128-byte entry is not read.
    const int bytes = (size / 8 + (size % 8 ? 1 : 0)) * (size / 2);
    const unsigned top = y;
    unsigned col = x, row = y;
    for (int t = 0; t < bytes; t++) {
        uint8_t bits = g[t];
        for (int b = 0; b < 8; b++) {
            if (bits & 0x80)
                LCD_Draw_Point(static_cast<uint16_t>(col), static_cast<uint16_t>(row), POINT_COLOR, rotate);
            else if (mode == 0)
                LCD_Draw_Point(static_cast<uint16_t>(col), static_cast<uint16_t>(row), BACK_COLOR, rotate);
            bits = static_cast<uint8_t>(bits << 1);
            row++;
            if (row >= LCD_ROWS)
                return;
            // The column is full, so the padding bits of its last byte are skipped. At size 12 the
            // second byte supplies 4 rows and the break drops its other 4 bits.
            if (row - top == size) {
                row = top;
                col++;
                if (col >= LCD_COLS)
                    return;
                break;
            }
        }
    }
}

void LCD_ShowString(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t size, const char* p,
                    int rotate)
{
    if (!p)
        return;
    if (!k_launcher)
        LCD_Lock();
    // The hook gets the whole text before wrapping, even when no page is mapped. In the updater it
    // runs with the screen lock held, so it must not draw strings itself.
    if (lcd_text_fn hook = s_text_hook.load())
        hook(x, y, p);
    const unsigned right = x + width, bottom = y + height;
    unsigned col = x, row = y;
    // Read as unsigned so that bytes from 0x80 up compare as large and end the string, as the
    // terminating zero does.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(p); *c >= 0x20 && *c <= 0x7E; c++) {
        if (col >= right) {
            col = x;
            row += size;
        }
        if (row >= bottom)
            break;
        LCD_ShowChar(static_cast<uint16_t>(col), static_cast<uint16_t>(row), *c, size, 0, rotate);
        col += size / 2;
    }
    if (!k_launcher)
        LCD_Unlock();
}

// The mutex is not recursive: in the updater, a thread that holds it and calls LCD_ShowString
// would wait for itself.
void LCD_Lock()
{
    pthread_mutex_lock(&s_lcd_mutex);
}

void LCD_Unlock()
{
    pthread_mutex_unlock(&s_lcd_mutex);
}

void lcd_set_text_hook(lcd_text_fn fn)
{
    s_text_hook.store(fn);
}

}  // namespace tool
