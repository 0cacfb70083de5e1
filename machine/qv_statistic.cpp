/*
 * Keeps the production records in one global array, which is loaded from and saved to disk as raw
 * bytes. No write position is stored: the largest sort_no is found by a scan whenever it is
 * needed, and the slot for the next record and the record that takes the counters both follow from
 * it. New records and counters change memory only, so they last only once
 * write_statistic_to_flash() has been called.
 */
#include "machine/qv_statistic.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

// the file holds the records as they stand in memory
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "statistics file is little-endian");

_STATISTIC g_stati[k_statistic_records];
static_assert(sizeof(g_stati) == k_statistic_file_size, "statistics file size");
const char* const path_statistic_name = "/mnt/factory/qv_statistic.dat";

namespace
{

const size_t k_path_text = sizeof(_STATISTIC::path) - 1;  // 255 bytes and a zero

_STATISTIC* current_record()
{
    // Number 129 lies in slot 0 again. Without the test for 0, cur - 1 would wrap and pick slot
    // 127.
    uint32_t cur = Statistic_GetCur();
    return cur == 0 ? nullptr : &g_stati[(cur - 1) % k_statistic_records];
}

}  // namespace

void Statistic_Init()
{
    memset(g_stati, 0, sizeof(g_stati));
}

_STATISTIC* Statistic_GetHandle(uint32_t i)
{
    return i < k_statistic_records ? &g_stati[i] : nullptr;
}

uint32_t Statistic_GetCur()
{
    uint32_t cur = 0;
    for (const _STATISTIC& s : g_stati)
        cur = s.sort_no > cur ? s.sort_no : cur;
    return cur;
}

uint32_t Statistic_GetStartIndex()
{
    uint32_t start = 0, least = 0;
    for (uint32_t i = 0; i < k_statistic_records; i++) {
        uint32_t no = g_stati[i].sort_no;
        // After 130 records slots 0 and 1 hold 129 and 130, so the smallest number, 3, is found in
        // slot 2.
        if (no != 0 && (least == 0 || no < least))
            least = no, start = i;
    }
    return start;
}

void Statistic_NewBuild(const uint8_t* path, uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                        uint8_t minute)
{
    uint32_t cur = Statistic_GetCur();
    // This is the slot of number cur + 1: with cur at 128 it is slot 0, and the oldest record is
    // overwritten.
    _STATISTIC& s = g_stati[cur % k_statistic_records];
    memset(&s, 0, sizeof(s));
    if (path)
        memcpy(s.path, path, strnlen(reinterpret_cast<const char*>(path), k_path_text));
    s.sort_no = cur + 1;
    s.time.year = year;
    s.time.month = month;
    s.time.day = day;
    s.time.hour = hour;
    s.time.minute = minute;
}

void Statistic_SavStitches(uint32_t stitches)
{
    if (_STATISTIC* s = current_record())
        s->stitches = stitches;
}

void Statistic_SavCompletes(uint32_t completes)
{
    if (_STATISTIC* s = current_record())
        s->completes = completes;
}

void Statistic_SavBreaklines(uint32_t breaklines)
{
    if (_STATISTIC* s = current_record())
        s->breaklines = breaklines;
}

bool read_statistic_from_flash()
{
    FILE* f = fopen(qv_path(path_statistic_name).c_str(), "rb");
    if (!f)
        return false;
    size_t n = fread(g_stati, 1, sizeof(g_stati), f);
    fclose(f);
    if (n < sizeof(g_stati))
        log::d("[STAT] short file: %zu of %zu bytes", n, sizeof(g_stati));
    // a damaged file may hold a path without its zero: it ends in its field
    for (_STATISTIC& s : g_stati)
        s.path[k_path_text] = '\0';
    return true;
}

bool write_statistic_to_flash()
{
    // The length is passed because the records contain zero bytes, at which a plain C string would
    // end.
    return durable_replace(path_statistic_name,
                           std::string(reinterpret_cast<const char*>(g_stati), sizeof(g_stati)));
}
