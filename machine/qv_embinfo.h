// The design-information records: `_EMB_INFO` describes the current design
// (file, placement, transforms, extents, counts, colour sequence, preview).
// Its `_EMB_BASE` is board block 2/3; the whole record is the raw content of
// a design's sidecar file.
//
// Threads: g_emb_info is loaded by the start-up thread before the board link
// starts and then belongs to the main-loop thread. InitEmbInfo and
// LoadEmbInfoFile work only on the record they are given and may be called
// from any thread (the PC link's data thread uses InitEmbInfo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct _EMB_BASE {
    uint16_t mem_No;  // design memory number; 0 = no design loaded
    uint32_t filesize;
    uint8_t direction;  // orientation code, 0 = as stored
    uint16_t angle;     // degrees
    uint8_t xrate;      // percent
    uint8_t yrate;
    int8_t xrepair;
    int8_t yrepair;
    int8_t repeat_type;
    uint8_t prority_dir;
    uint8_t xrepeat;  // at least 1
    uint8_t yrepeat;  // at least 1
    int16_t xtransition;
    int16_t ytransition;
    uint8_t if_start;
    uint8_t if_offset;
    int32_t xstart;
    int32_t ystart;
    int32_t xoffset;
    int32_t yoffset;
    uint16_t cur_xplusa;
    uint16_t cur_xnegative;
    uint16_t cur_yplusa;
    uint16_t cur_ynegative;
    uint16_t cur_colors;
    uint32_t cur_stitches;  // moves of the working design
    uint16_t src_xplusa;
    uint16_t src_xnegative;
    uint16_t src_yplusa;
    uint16_t src_ynegative;
    uint16_t src_colors;
    uint32_t src_stitches;
    uint32_t memory_totle;  // stitch words of the working design, end word included
    uint32_t emb_pretime;   // estimated sewing time
    char barcode[13];
    uint8_t pre_array[103];  // reserved, zero
} Emb_Base;

static_assert(sizeof(_EMB_BASE) == 200, "design base record size");
static_assert(offsetof(_EMB_BASE, filesize) == 4, "design base layout");
static_assert(offsetof(_EMB_BASE, direction) == 8, "design base layout");
static_assert(offsetof(_EMB_BASE, angle) == 10, "design base layout");
static_assert(offsetof(_EMB_BASE, xrate) == 12, "design base layout");
static_assert(offsetof(_EMB_BASE, xrepeat) == 18, "design base layout");
static_assert(offsetof(_EMB_BASE, xtransition) == 20, "design base layout");
static_assert(offsetof(_EMB_BASE, if_offset) == 25, "design base layout");
static_assert(offsetof(_EMB_BASE, xstart) == 28, "design base layout");
static_assert(offsetof(_EMB_BASE, cur_xplusa) == 44, "design base layout");
static_assert(offsetof(_EMB_BASE, cur_colors) == 52, "design base layout");
static_assert(offsetof(_EMB_BASE, cur_stitches) == 56, "design base layout");
static_assert(offsetof(_EMB_BASE, src_xplusa) == 60, "design base layout");
static_assert(offsetof(_EMB_BASE, src_colors) == 68, "design base layout");
static_assert(offsetof(_EMB_BASE, src_stitches) == 72, "design base layout");
static_assert(offsetof(_EMB_BASE, memory_totle) == 76, "design base layout");
static_assert(offsetof(_EMB_BASE, emb_pretime) == 80, "design base layout");
static_assert(offsetof(_EMB_BASE, barcode) == 84, "design base layout");
static_assert(offsetof(_EMB_BASE, pre_array) == 97, "design base layout");

typedef struct _EMB_COUNT {
    uint32_t stitch_count;  // stitches sewn
    uint32_t finish_count;  // times finished
    uint32_t break_count;   // thread breaks
    uint32_t work_times;
    uint8_t pre_array[112];  // reserved, zero
} Emb_Count;

static_assert(sizeof(_EMB_COUNT) == 128, "design count record size");

constexpr int EMB_INFO_PATH_SIZE = 128;
constexpr int EMB_INFO_COLORS = 1000;
constexpr int EMB_INFO_IMAGE_SIZE = 81920;

typedef struct _EMB_INFO {
    char filepath[EMB_INFO_PATH_SIZE];  // NUL-terminated
    char filename[EMB_INFO_PATH_SIZE];  // NUL-terminated
    _EMB_BASE emb_base;
    _EMB_COUNT emb_count;
    uint8_t color[EMB_INFO_COLORS];  // colour sequence, a 0 byte ends it
    uint8_t image[EMB_INFO_IMAGE_SIZE];
} Emb_Info;

static_assert(sizeof(_EMB_INFO) == 83504, "design record size");
static_assert(offsetof(_EMB_INFO, filename) == 128, "design record layout");
static_assert(offsetof(_EMB_INFO, emb_base) == 256, "design record layout");
static_assert(offsetof(_EMB_INFO, emb_count) == 456, "design record layout");
static_assert(offsetof(_EMB_INFO, color) == 584, "design record layout");
static_assert(offsetof(_EMB_INFO, image) == 1584, "design record layout");

// The record of the current design.
extern _EMB_INFO g_emb_info;

// The empty design record with memory number mem_No: all zero but the
// memory number, 100 % scale and one repeat on each axis.
void InitEmbInfo(unsigned short mem_No, _EMB_INFO* info);

// Reads a raw record file (a design sidecar). The file must hold exactly one
// record; anything else is refused with a log line, and the record's memory
// number is set to 0. The two names are NUL-terminated within their fields.
bool LoadEmbInfoFile(const std::string& sys_path, _EMB_INFO* info);

// Start-up load of the current design record: the sidecar of the design
// whose path the design path file holds (Flash_ReadParam(PARAM_EMB_INFO)),
// or the empty record InitEmbInfo(0) when there is none, it cannot be read
// or it has no memory number.
void GetEmbInfo(_EMB_INFO* info);
