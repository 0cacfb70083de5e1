// Outline generation: the convex hull of every needle point of the working
// design (Andrew's monotone chain), written as a closed polygon into
// g_outline, and turned into a running-stitch design of at most 2.0 mm per
// stitch in g_outline_data: an approach by jumps from the design's start to
// the hull's first point, then counter-clockwise round the hull back to it.
//
// Polygon: pairs of int16 (x, y), counter-clockwise with y up, from the
// point with the smallest x (smallest y among those), the first point
// repeated at the end, then the terminator pair 0x7FFF, 0x7FFF.
//
// Threads: main-loop thread only (it calls the busy-animation hook).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "design/qv_embmemory.h"

struct Countour_point {
    int32_t x;
    int32_t y;
};

constexpr int16_t OUTLINE_TERMINATOR = 0x7FFF;
constexpr int OUTLINE_STITCH_LEN = 20;      // 2.0 mm
constexpr int OUTLINE_COORD_RANGE = 10000;  // beyond this a point is logged
constexpr const char* OUTLINE_DUMP_NAME = "hullPoints.bin";

// The folder of the debug dump (a system path ending in '/'); the dump is
// written only when the folder exists.
extern std::string g_outline_debug_dir;

// The hull of the design at words into g_outline (ProcessOutline).
void CONVERT(const uint16_t* words, uint32_t nwords = MEM_FILE_START_WORDS);
// Collect, hull, dump, write into g_outline.
void ProcessOutline(const uint16_t* words, uint32_t nwords = MEM_FILE_START_WORDS);
// Appends the design's needle points (at most nwords words); their number.
size_t ExtractPoints(std::vector<Countour_point>& points, const uint16_t* words,
                     uint32_t nwords = MEM_FILE_START_WORDS);
// The convex hull as a new list; points is sorted and cleared of duplicates.
std::vector<Countour_point> AndrewConvexHull(std::vector<Countour_point>& points);
// (A - O) x (B - O).
int64_t Cross(const Countour_point& O, const Countour_point& A, const Countour_point& B);
// Writes the hull polygon into out of size bytes; the points written.
int16_t loading_hull_to_outline(const std::vector<Countour_point>& hull, int16_t* out, size_t size);
// The debug dump: u64 count, then int32 x, y pairs, little-endian, written
// whole or not at all (a full disk leaves the previous dump). False, with a
// log line only, when it cannot be written.
bool SaveallPointsBinary(const std::vector<Countour_point>& points, const std::string& sys_path);
// The polygon in g_outline as the outline design in g_outline_data.
void GenerateOutLineData();
// Writes the step (dx, dy) at out as pieces of at most length on its larger
// axis, each preceded by code when with_code is not 0, never at or past
// end; the position after the last word written.
uint16_t* DivideLine(uint16_t* out, const uint16_t* end, int dx, int dy, int length, int with_code,
                     uint16_t code);
