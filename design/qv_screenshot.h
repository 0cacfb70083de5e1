// Screenshot to the U-disk: the framebuffer page being shown (1280 x 800
// pixels of 4 bytes, in its memory layout: the upright panel's picture
// turned a quarter) as an uncompressed 24-bit BMP named after the time of
// day in UTC, "/mnt/udisk/HH_MM_SS.bmp".
//
// Threads: the touch-scan thread calls ScrToBmp while the main loop draws
// into the other page and may switch pages; the page shown (plcd_cur of the
// framebuffer driver) is read without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/qv_fb_seam.h"

#pragma pack(push, 1)
struct _BMP_HEAD {
    char type[2];   // "BM"
    uint32_t size;  // file size
    uint16_t r1;
    uint16_t r2;
    uint32_t seek;  // offset of the pixel data
};
struct _BMP_INFO {
    uint32_t size;  // 40
    uint32_t w;
    uint32_t h;     // positive: rows bottom-up
    uint16_t flag;  // planes
    uint16_t bit;   // bits per pixel
    uint32_t r1, r2, r3, r4, r5, r6;
};
#pragma pack(pop)

static_assert(sizeof(_BMP_HEAD) == 14, "bmp file header size");
static_assert(sizeof(_BMP_INFO) == 40, "bmp info header size");
static_assert(offsetof(_BMP_INFO, bit) == 14, "bmp info header layout");

constexpr uint32_t SCR_BMP_SIZE = sizeof(_BMP_HEAD) + sizeof(_BMP_INFO) + QV_FB_XRES * QV_FB_YRES * 3;

// Writes the screenshot, replacing a file of the same name (not synced).
// Every rotation mode gets the whole page. False when no U-disk is mounted,
// the framebuffer is not mapped or the file cannot be written whole.
bool ScrToBmp();
// The same at a given time.
bool ScrToBmpAt(time_t now);
