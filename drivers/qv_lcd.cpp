/*
 * Draws points, lines, circles and fixed-width text straight into the framebuffer page at
 * plcd_cur. Except for LCD_Clear(), which fills the page directly, drawing goes through
 * LCD_Draw_Point(), which rotates the point, and then set_fb(), which clips it. Shapes therefore
 * need no clipping of their own, and with a null page nothing is drawn. Lines, circles and glyphs
 * take their colour from the global POINT_COLOR, so it has to be set before they are called.
 */
#include "drivers/qv_lcd.h"

#include <unistd.h>

#include <cstdlib>

#include "drivers/qv_fbdev.h"
#include "platform/qv_fb_seam.h"

uint32_t POINT_COLOR = QV_LCD_BLACK;
uint32_t BACK_COLOR = QV_LCD_WHITE;

namespace
{

const int k_fb_w = QV_FB_XRES;
const int k_fb_h = QV_FB_YRES;
const int k_first_char = 32;
const int k_last_char = 126;

void set_fb(int fx, int fy, uint32_t color)
{
    if (plcd_cur && fx >= 0 && fx < k_fb_w && fy >= 0 && fy < k_fb_h)
        plcd_cur[static_cast<size_t>(fy) * k_fb_w + fx] = color;
}

// The glyph of ch at size: its bytes and how many there are; null when the
// size or the character has none.
const uint8_t* glyph(uint8_t ch, uint8_t size, int* bytes)
{
    if (ch < k_first_char || ch > k_last_char)
        return nullptr;
    const int i = ch - k_first_char;
    // The count is columns times bytes per column: size 24 has 12 columns of 3 bytes, so 36, and
    // size 32 has 16 columns of 4, so 64.
    switch (size) {
    case 12: *bytes = 12; return asc2_1206[i];
    case 16: *bytes = 16; return asc2_1608[i];
    case 24: *bytes = 36; return asc2_2412[i];
    case 32: *bytes = 64; return asc2_3216[i];
    default: return nullptr;
    }
}

}  // namespace

void LCD_Clear(uint32_t color)
{
    if (!plcd_cur)
        return;
    for (size_t i = 0; i < static_cast<size_t>(k_fb_w) * k_fb_h; i++)
        plcd_cur[i] = color;
}

void LCD_Draw_Point(int x, int y, uint32_t color)
{
    // Any other value of g_disp_drv draws nothing.
    if (g_disp_drv == QV_DISP_ROT_90)
        set_fb(y, QV_SCREEN_W - x, color);
    else if (g_disp_drv == QV_DISP_ROT_270)
        set_fb(QV_SCREEN_H - y, x, color);
}

// Steps along the longer axis and moves the shorter one whenever its error sum passes steps. The
// test is strict, so the first pass moves nothing and the start point is drawn twice; the loop
// needs steps + 2 passes to reach the end. From (0,0) to (4,2) it draws (0,0) twice, then (1,0),
// (2,1), (3,1) and (4,2).
void LCD_DrawLine(int x1, int y1, int x2, int y2)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int step_x = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int step_y = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    const int steps = dx > dy ? dx : dy;
    int err_x = 0, err_y = 0, x = x1, y = y1;
    for (int t = 0; t <= steps + 1; t++) {
        LCD_Draw_Point(x, y, POINT_COLOR);
        err_x += dx;
        err_y += dy;
        if (err_x > steps) {
            err_x -= steps;
            x += step_x;
        }
        if (err_y > steps) {
            err_y -= steps;
            y += step_y;
        }
    }
}

// Walks one eighth of the circle and mirrors each point into the other seven; d decides when b
// shrinks. For r = 6 the pairs (a, b) are (0,6), (1,6), (2,5), (3,5) and (4,4), after which a
// passes b. A negative radius draws nothing.
void LCD_Draw_Circle(int x0, int y0, int r)
{
    int a = 0, b = r, d = 3 - 2 * r;
    while (a <= b) {
        const int pts[8][2] = {{x0 + a, y0 - b}, {x0 + b, y0 - a}, {x0 + b, y0 + a}, {x0 + a, y0 + b},
                               {x0 - a, y0 + b}, {x0 - b, y0 + a}, {x0 - a, y0 - b}, {x0 - b, y0 - a}};
        for (const auto& p : pts)
            LCD_Draw_Point(p[0], p[1], POINT_COLOR);
        a++;
        if (d < 0) {
            d += 4 * a + 6;
        } else {
            d += 10 + 4 * (a - b);
            b--;
        }
    }
}

void LCD_ShowChar(int x, int y, uint8_t ch, uint8_t size, uint8_t mode)
{
    int bytes = 0;
    const uint8_t* g = glyph(ch, size, &bytes);
    if (!g)
        return;
    const int y0 = y;
    for (int t = 0; t < bytes; t++) {
        uint8_t bits = g[t];
        for (int b = 0; b < 8; b++, bits = static_cast<uint8_t>(bits << 1)) {
            if (bits & 0x80)
                LCD_Draw_Point(x, y, POINT_COLOR);
            else if (mode == 0)
                LCD_Draw_Point(x, y, BACK_COLOR);
            y++;
            if (y > k_fb_h - 1)
                return;
            if (y - y0 == size) {
                y = y0;
                x++;
                if (x > k_fb_w - 1)
                    return;
                // Drops the padding bits at the foot of a column, so the next byte starts the next
                // one. Size 12 uses 2 bytes a column, and the last 4 of the 16 bits are skipped
                // here.
                break;
            }
        }
    }
}

void LCD_ShowString(int x, int y, int width, int height, uint8_t size, const char* text)
{
    const int x0 = x;
    const int right = x + width, bottom = y + height;
    for (const char* p = text; p && *p >= k_first_char && *p <= k_last_char; p++) {
        // Wrapping is tested on a character's left edge, so its right part may pass the limit.
        // With width 20 and size 16, characters start at offsets 0, 8 and 16, and the fourth goes
        // to a new row.
        if (x >= right) {
            x = x0;
            y += size;
        }
        if (y >= bottom)
            return;
        LCD_ShowChar(x, y, static_cast<uint8_t>(*p), size, 0);
        x += size / 2;
    }
}

void TP_Drow_Touch_Point(int x, int y, uint32_t color)
{
    // LCD_DrawLine() and LCD_Draw_Circle() have no colour parameter, so the global is changed, and
    // it keeps this colour after the call.
    POINT_COLOR = color;
    LCD_DrawLine(x - 12, y, x + 13, y);
    LCD_DrawLine(x, y - 12, x, y + 13);
    LCD_Draw_Point(x + 1, y + 1, color);
    LCD_Draw_Point(x - 1, y + 1, color);
    LCD_Draw_Point(x + 1, y - 1, color);
    LCD_Draw_Point(x - 1, y - 1, color);
    LCD_Draw_Circle(x, y, 6);
    LCD_Draw_Circle(x, y, 9);
}

void DelayMs(int ms)
{
    usleep(static_cast<useconds_t>(ms) * 1000);
}
