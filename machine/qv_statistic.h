// Production statistics: one record per design put to work (its path, the
// UTC time it was started, its completed runs, stitches and thread breaks).
// The latest 128 records live in g_stati as a ring, the record with
// sequence number n in slot (n - 1) % 128, and in the file
// "/mnt/factory/qv_statistic.dat": the 128 records in slot order, nothing
// else. The file is replaced whole and crash-safely on every write, so a
// power cut during a write leaves the previous file, every record whole.
//
// Threads: the main-loop thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct _STATISTIC_TIME {
    uint16_t year;  // for example 2025
    uint8_t month;  // 1..12
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
};

struct _STATISTIC {
    char path[256];  // the design's full path, zero-terminated, zero-padded
    _STATISTIC_TIME time;
    uint32_t sort_no;  // sequence number, 1 for the first record ever; 0 = unused slot
    uint32_t completes;
    uint32_t stitches;
    uint32_t breaklines;  // thread breaks
    uint8_t reserve[742];
};
#pragma pack(pop)

static_assert(sizeof(_STATISTIC_TIME) == 6, "statistics time size");
static_assert(sizeof(_STATISTIC) == 1020, "statistics record size");
static_assert(offsetof(_STATISTIC, time) == 256, "statistics record layout");
static_assert(offsetof(_STATISTIC, sort_no) == 262, "statistics record layout");
static_assert(offsetof(_STATISTIC, completes) == 266, "statistics record layout");
static_assert(offsetof(_STATISTIC, stitches) == 270, "statistics record layout");
static_assert(offsetof(_STATISTIC, breaklines) == 274, "statistics record layout");
static_assert(offsetof(_STATISTIC, reserve) == 278, "statistics record layout");

const uint32_t k_statistic_records = 128;
const size_t k_statistic_file_size = k_statistic_records * sizeof(_STATISTIC);  // 130,560 bytes

// The records in slot order; the file's bytes as they stand (little-endian).
extern _STATISTIC g_stati[k_statistic_records];
extern const char* const path_statistic_name;

// Zeroes all 128 records.
void Statistic_Init();
// The record in slot i (0..127); null for any other i.
_STATISTIC* Statistic_GetHandle(uint32_t i);
// The largest sequence number, 0 when every slot is unused.
uint32_t Statistic_GetCur();
// The slot of the smallest sequence number in use (the first of equal
// ones); 0 when every slot is unused. Lists show the records from it on.
uint32_t Statistic_GetStartIndex();
// Starts the next record in memory: the path (its first 255 bytes, the rest
// of the field zero), the time and zero counters.
void Statistic_NewBuild(const uint8_t* path, uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                        uint8_t minute);
// Store a counter into the current record (memory only; nothing while no
// record exists).
void Statistic_SavStitches(uint32_t stitches);
void Statistic_SavCompletes(uint32_t completes);
void Statistic_SavBreaklines(uint32_t breaklines);

// Reads up to the file's size over the records (a shorter file changes only
// the bytes it holds); every path then ends within its field, whatever the
// file held. False when the file cannot be opened.
bool read_statistic_from_flash();
// Replaces the file by all 128 records (temporary file, flush, fsync,
// rename); false, the old file intact, when any step fails.
bool write_statistic_to_flash();
