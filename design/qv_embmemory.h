// Design memory: the large static buffers that hold designs, allocated once
// for the whole run and never freed. They live in zero-initialised static
// storage, so pages cost nothing until a design touches them.
//
// Threads: main-loop thread only (the board link streams from the working
// design on that thread too).
#pragma once

#include <cstdint>

constexpr uint32_t MEM_FILE_START_SIZE = 66846720;
constexpr uint32_t MEM_FILE_START_WORDS = MEM_FILE_START_SIZE / 2;
constexpr uint32_t MEM_FILE_DEVIDE_COMBINE_SIZE = 66846720;
constexpr uint32_t MEM_FILE_DEVIDE_COMBINE_WORDS = MEM_FILE_DEVIDE_COMBINE_SIZE / 2;
constexpr uint32_t MEM_DEVIDE_COMBINE_FILE_ADDR_SIZE = 15728640;
constexpr uint32_t MEM_COMBINE_BASE_SIZE = 327680;
constexpr uint32_t COMBINEFILE_MEMORY_SIZE = 32768;
constexpr uint32_t COMBINEFILE_MEMORY_WORDS = COMBINEFILE_MEMORY_SIZE / 2;
constexpr uint32_t G_OUTLINE_DATA_SIZE = 86016;
constexpr uint32_t G_OUTLINE_DATA_WORDS = G_OUTLINE_DATA_SIZE / 2;
constexpr uint32_t G_OUTLINE_POINTS = 12288;

// the working design's stitch words
extern uint16_t MEM_FILE_START[MEM_FILE_START_WORDS];
// stitch words of a design being split or combined, and the colour replay
extern uint16_t MEM_FILE_DEVIDE_COMBINE[MEM_FILE_DEVIDE_COMBINE_WORDS];
// image of the DST file written by split and combine (header, then records)
extern uint8_t MEM_DEVIDE_COMBINE_FILE_ADDR[MEM_DEVIDE_COMBINE_FILE_ADDR_SIZE];
// the split page's index maps (a part, and the whole design), 598 a row
// over the area (0, 0, 597, 397)
extern uint16_t MEM_DEVIDE_COMBINE_BASE1[610 * 410];
extern uint16_t MEM_DEVIDE_COMBINE_BASE2[610 * 410];
// the combine page's eight canvases: 0..3 shown, 4..7 each design's drawing
constexpr uint32_t COMBINE_CANVASES = 8;
extern uint32_t MEM_COMBINE_IMAGE_BASE[COMBINE_CANVASES][610 * 410];
// the design builder's input records
alignas(8) extern uint8_t MEM_COMBINE_BASE[MEM_COMBINE_BASE_SIZE];
// the design builder's staging words
extern uint16_t combinefile_memory[COMBINEFILE_MEMORY_WORDS];
// the outline design
extern uint16_t g_outline_data[G_OUTLINE_DATA_WORDS];
// the convex-hull polygon: points of x, y
extern int16_t g_outline[G_OUTLINE_POINTS][2];

static_assert(sizeof(MEM_FILE_START) == MEM_FILE_START_SIZE, "design memory size");
static_assert(sizeof(MEM_FILE_DEVIDE_COMBINE) == MEM_FILE_DEVIDE_COMBINE_SIZE, "design memory size");
static_assert(sizeof(combinefile_memory) == COMBINEFILE_MEMORY_SIZE, "design memory size");
static_assert(sizeof(g_outline_data) == G_OUTLINE_DATA_SIZE, "design memory size");
static_assert(sizeof(g_outline) == 49152, "design memory size");
static_assert(sizeof(MEM_COMBINE_IMAGE_BASE) == 8003200, "design memory size");
