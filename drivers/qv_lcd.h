// Raw drawing on the framebuffer page being shown (plcd_cur), in logical
// portrait coordinates (x 0..799, y 0..1279), for the touch calibration
// screen, which runs without LVGL. Points follow the rotation g_disp_drv:
// "90" puts (x, y) at framebuffer (y, 800 - x), "270" at (1280 - y, x);
// these are one pixel off the flush's mapping, so logical x 0 ("90") and
// y 0 ("270") are not drawn. Points off the page are not drawn.
//
// Threads: the thread running the calibration, while nothing else draws.
#pragma once

#include <cstdint>

extern uint32_t POINT_COLOR;  // foreground (ARGB)
extern uint32_t BACK_COLOR;   // background

const uint32_t QV_LCD_RED = 0xFFFF0000u;
const uint32_t QV_LCD_WHITE = 0xFFFFFFFFu;
const uint32_t QV_LCD_BLUE = 0xFF0000FFu;
const uint32_t QV_LCD_BLACK = 0xFF000000u;

// The built-in fixed-width fonts: 95 printable characters (32 .. 126), a
// glyph size/2 pixels wide and size high, column by column from the left,
// ceil(size/8) bytes a column, the top pixel in the most significant bit.
extern const uint8_t asc2_1206[95][12];
extern const uint8_t asc2_1608[95][16];
extern const uint8_t asc2_2412[95][36];
extern const uint8_t asc2_3216[95][128];  // the first 64 bytes of an entry are used

void LCD_Clear(uint32_t color);
void LCD_Draw_Point(int x, int y, uint32_t color);
void LCD_DrawLine(int x1, int y1, int x2, int y2);
void LCD_Draw_Circle(int x0, int y0, int r);
// mode 0 paints the clear bits in BACK_COLOR, any other mode leaves them.
void LCD_ShowChar(int x, int y, uint8_t ch, uint8_t size, uint8_t mode);
// Stops at the first character outside 32..126.
void LCD_ShowString(int x, int y, int width, int height, uint8_t size, const char* text);
// A calibration cross with two circles around (x, y).
void TP_Drow_Touch_Point(int x, int y, uint32_t color);
void DelayMs(int ms);
