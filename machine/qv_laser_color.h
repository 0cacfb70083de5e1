// The laser colour file and the laser tables: for each of up to 1,000
// colour segments of the current design the laser limits (light, speed),
// kept in "<folder><design name>.lci" beside the design's sidecar and sent
// to the board as four tables of 1,000 u16.
//
// File: a 16-byte header ("LCI1", version, header size, item size, item
// count, alignment, flags, length of the data after the items), the items,
// and with flags bit 1 a CRC-32 of the item bytes. Written always as 1,000
// items of 8 bytes with the check value: 8,020 bytes.
//
// Threads: main-loop thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct _LASER_COLOR_INFO {
    uint16_t lasermaxlight;
    uint16_t laserminlight;
    uint16_t lasermaxspeed;
    uint16_t laserminspeed;
};
static_assert(sizeof(_LASER_COLOR_INFO) == 8, "laser colour item size");

constexpr int LASER_COLOR_ITEMS = 1000;
constexpr size_t LASER_COLOR_PATH_SIZE = 384;  // room for folder, name and ".lci"
constexpr size_t LASER_COLOR_TMP_PATH_MAX = 400;
constexpr uint32_t LASER_COLOR_FILE_SIZE = 16 + LASER_COLOR_ITEMS * 8 + 4;

// The current design's laser limits.
extern _LASER_COLOR_INFO g_laser_color_info[LASER_COLOR_ITEMS];

// "%s%s%s" of folder, name and suffix into a zeroed out of out_size; false
// when an input is missing, out_size is 0, the result is empty or does not
// fit, or the name holds a '/' (it would leave the folder).
bool build_laser_color_file_path(const char* path, const char* fname, const char* suffix, char* out,
                                 size_t out_size);

// count items to their default (all zero); nothing for null or 0.
void InitLaserColorInfoDefault(_LASER_COLOR_INFO* items, int count);

// CRC-32 (reflected 0xEDB88320, as zlib) carried over n more bytes; start
// with 0.
uint32_t laser_crc32_update(uint32_t crc, const uint8_t* data, size_t n);

// Reads the design's laser colour file (path a system folder ending in '/')
// into count items. Missing, short, foreign or damaged files leave defaults
// and still give true; false only for no table, count 0 or a path that
// cannot be built.
bool ReadLaserColorInfoFile(const char* path, const char* fname, _LASER_COLOR_INFO* out_items, int count);

// Writes 1,000 items (the first count from items, defaults after them)
// through "<file>.tmp", synchronised, then renamed over the file. False, with
// no partial file left, when anything fails.
bool WriteLaserColorInfoFile(const char* path, const char* fname, const _LASER_COLOR_INFO* items, int count,
                             bool with_crc);
// The name (a system path) and the bytes WriteLaserColorInfoFile writes;
// false where it fails before writing.
bool LaserColorInfoFileImage(const char* path, const char* fname, const _LASER_COLOR_INFO* items, int count,
                             bool with_crc, std::string* file, std::string* image);

// The four laser tables of g_laser_color_info to the board: (2, 15) maximum
// light, (2, 16) minimum light, (2, 17) maximum speed, (2, 18) minimum speed,
// with pauses of 0.5, 0.5, 0.8 and 0.8 s, bracketed by the colour list's
// blink pause and the busy popup.
void SendLaserColorParam();

// Sleeps total_us in slices of at most 10 ms, moving the busy animation
// after each slice.
void usleep_with_gif_refresh(uint32_t total_us);

// What the laser table sender asks of the windows above; each null until a
// window sets it (the colour page's blinking, the busy popup "pop_gif").
struct laser_send_ui_hooks {
    void (*blink_pause)();
    void (*blink_resume)();
    void (*busy_show)();
    void (*busy_hide)();
};
extern laser_send_ui_hooks g_laser_send_ui;

// The sleep under usleep_with_gif_refresh (usleep; tests count instead).
extern void (*g_p_sleep_us)(uint32_t us);
