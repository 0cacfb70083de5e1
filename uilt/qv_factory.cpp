/*
 * Loads and stores the two identity records as raw bytes, so the struct layouts are the file
 * formats. Reads report only whether the file opened, and writes hand the whole record to
 * durable_replace. The device code combines both records and shows zeros for what could not be
 * read.
 */
#include "uilt/qv_factory.h"

#include <cstdio>
#include <cstring>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

const char* const k_id_file = "/mnt/factory/qv_factory_id.dat";
const char* const k_type_file = "/mnt/factory/qv_factory.dat";

// Reads exactly n bytes; false when the file cannot be opened.
// A short file leaves the rest of the record as it was.
bool read_raw(const char* path, void* rec, size_t n)
{
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f)
        return false;
    size_t got = fread(rec, 1, n, f);
    (void)got;
    fclose(f);
    return true;
}

char digit36(unsigned v)
{
    // Month 12 becomes 'C' and day 31 becomes 'V'. Values must stay below 36 to remain within the
    // letters.
    return v < 10 ? static_cast<char>('0' + v) : static_cast<char>('A' + v - 10);
}

char zero_for_nul(char c)
{
    // A NUL printed through %c would end the device code early.
    return c == '\0' ? '0' : c;
}

}  // namespace

uint32_t str_to_id(uint32_t year, uint32_t month, uint32_t day, uint32_t number)
{
    log::d("s=%d", static_cast<int>(sizeof(ID)));
    // Bits beyond a field are dropped, so year 130 is packed as 2. Year 24, month 3, day 5, number
    // 7 give 24 + 384 + 10240 + 458752 = 469400.
    return (year & 0x7F) | (month & 0x0F) << 7 | (day & 0x1F) << 11 | (number & 0xFF) << 16;
}

void id_to_str(uint32_t id, uint32_t* year, uint32_t* month, uint32_t* day, uint32_t* number)
{
    *year = id & 0x7F;
    *month = id >> 7 & 0x0F;
    *day = id >> 11 & 0x1F;
    *number = id >> 16 & 0xFF;
}

bool read_qv_factory_id(ID* id)
{
    return id && read_raw(k_id_file, id, sizeof(*id));
}

bool read_qv_factory(_qv_factory* f)
{
    return f && read_raw(k_type_file, f, sizeof(*f));
}

bool write_qv_factory_id(const ID* id)
{
    if (!id || (id->month == 0 && id->day == 0))
        return false;
    return durable_replace(k_id_file, std::string(reinterpret_cast<const char*>(id), sizeof(*id)));
}

bool write_qv_factory(const _qv_factory* f)
{
    return f && durable_replace(k_type_file, std::string(reinterpret_cast<const char*>(f), sizeof(*f)));
}

bool b_factory_id_show()
{
    ID id;
    return !read_qv_factory_id(&id);
}

bool b_factory_show()
{
    _qv_factory f;
    return !read_qv_factory(&f);
}

std::string get_device_code_string()
{
    ID id;
    _qv_factory f;
    // Zeroed first, because a file that is missing or short leaves the record, or its tail,
    // untouched.
    memset(&id, 0, sizeof(id));
    memset(&f, 0, sizeof(f));
    read_qv_factory_id(&id);
    read_qv_factory(&f);
    char code[64];
    // Types "AB", "CD", "EF" with year 24, month 3, day 5 and number 7 give "ABCDEFO35007". The
    // number is 8 bits wide, so it always fits three digits.
    snprintf(code, sizeof(code), "%c%c%c%c%c%c%c%c%c%03d", zero_for_nul(f.factory_type[0]),
             zero_for_nul(f.factory_type[1]), zero_for_nul(f.mac_type[0]), zero_for_nul(f.mac_type[1]),
             zero_for_nul(f.small_type[0]), zero_for_nul(f.small_type[1]), digit36(id.year % 36u),
             digit36(id.month), digit36(id.day), id.number);
    std::string s = code;
    if (s.empty()) {
        log::d("get_device_code_string: factory data invalid, using default code");
        s = "UNKNOWN000000";
    }
    return s;
}
