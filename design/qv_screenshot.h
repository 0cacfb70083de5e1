// Screenshot to the U-disk: the framebuffer page being shown (1280 x 800
// pixels of 4 bytes, in its memory layout: the upright panel's picture
// turned a quarter) as an uncompressed 24-bit BMP named after the time of
// day in UTC, "/mnt/udisk/HH_MM_SS.bmp".
//
// Threads: the touch-scan thread calls ScrToBmp while the main loop draws
// into the other page and may switch pages; the page shown is read without
// a lock. ScrSetSource is called once at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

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

constexpr int SCR_W = 1280;  // the framebuffer page
constexpr int SCR_H = 800;
constexpr uint32_t SCR_BMP_SIZE = sizeof(_BMP_HEAD) + sizeof(_BMP_INFO) + SCR_W * SCR_H * 3;

// Where the screen is read: the display drivers' pointer to the page shown
// (it changes when pages are switched) and their count of mounted
// U-disks. Set from the drivers' side at start-up; unset, there is no
// screen and no U-disk.
struct qv_scr_source {
    uint32_t* const* page;
    int (*udisk_count)();
};
void ScrSetSource(const qv_scr_source& src);

// Writes the screenshot, replacing a file of the same name (not synced).
// False when no U-disk is mounted, there is no page or the file cannot be
// written whole.
bool ScrToBmp();
// The same at a given time.
bool ScrToBmpAt(time_t now);
