// The text screen of the updater and the launcher: the raw framebuffer
// "/dev/fb0" (two 1280 x 800 pages of 32-bit pixels), black text on white
// from four built-in bitmap fonts, in caller coordinates turned by the
// rotation given with each call:
//   0    column x,            row y
//   90   column y,            row 800 - x
//   180  column 1279 - x,     row 799 - y
//   270  column 1280 - y,     row x
// Points outside the page are dropped. Drawing is a no-op while no page is
// mapped (before set-up, after a failed one, after qv_fbdev_deinit).
//
// The updater's build holds a screen lock for each string (two threads
// draw there) and flushes the page after clearing; the launcher's does
// neither.
//
// Threads: updater: any thread may draw strings; set-up, release and
// clearing on the main thread while no other thread draws. Launcher: one.
#pragma once

#include <cstdint>

namespace tool
{

const uint32_t POINT_COLOR = 0xFF000000u;  // text
const uint32_t BACK_COLOR = 0xFFFFFFFFu;   // character cells
const int LCD_COLS = 1280;
const int LCD_ROWS = 800;

// The fonts: the 95 printable characters 0x20..0x7E, a glyph size/2 wide and
// size high stored column by column from the left, each column top down in
// ceil(size/8) bytes, most significant bit first.
extern const uint8_t asc2_1206[95][12];
extern const uint8_t asc2_1608[95][16];
extern const uint8_t asc2_2412[95][36];
extern const uint8_t asc2_3216[95][128];  // the first 64 bytes hold the glyph

// Opens, unblanks and maps the device and draws on the page on display.
// True when the screen is ready. A failure is logged (the updater) or
// reported with perror (the launcher).
bool qv_fbdev_init();
void qv_fbdev_deinit();
// True while a page is mapped.
bool qv_fbdev_ready();
// The page drawn on: 0 or 1 (tests).
int qv_fbdev_page();

void LCD_Clear(uint32_t color);
void LCD_Draw_Point(uint16_t x, uint16_t y, uint32_t color, int rotate);
// mode 0 paints the cell's clear bits in BACK_COLOR; other modes leave them.
void LCD_ShowChar(uint16_t x, uint16_t y, uint8_t num, uint8_t size, uint8_t mode, int rotate);
// Printable ASCII into the box at (x, y), wrapped at its right edge by
// character; ends at the first other byte.
void LCD_ShowString(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t size, const char* p,
                    int rotate);
void LCD_Lock();
void LCD_Unlock();

// Sees every string drawn, with its box corner (tests; null to stop).
typedef void (*lcd_text_fn)(int x, int y, const char* text);
void lcd_set_text_hook(lcd_text_fn fn);

}  // namespace tool
