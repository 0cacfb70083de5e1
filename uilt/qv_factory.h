// Device identity: the production record "/mnt/factory/qv_factory_id.dat"
// (4 bytes) and the type record "/mnt/factory/qv_factory.dat" (6 bytes), and
// the 12-character device code built from them, which names the log file.
//
// Threads: start-up threads and the main-loop thread; the records are
// written only by the identity editor, each file whole in one call.
#pragma once

#include <cstdint>
#include <string>

// Production record: a little-endian 16-bit word with year (bits 0-6),
// month (bits 7-10) and day (bits 11-15), the number of that day, a reserve byte.
typedef struct _ID {
    uint16_t year : 7;
    uint16_t month : 4;
    uint16_t day : 5;
    uint8_t number;
    uint8_t reserve;
} ID;
static_assert(sizeof(_ID) == 4, "production record is 4 bytes");

struct _qv_factory {
    char factory_type[2];
    char mac_type[2];
    char small_type[2];
};
static_assert(sizeof(_qv_factory) == 6, "type record is 6 bytes");

// The packed identity the identity editor passes around: year in bits 0-6,
// month in bits 7-10, day in bits 11-15, number in bits 16-23.
uint32_t str_to_id(uint32_t year, uint32_t month, uint32_t day, uint32_t number);
void id_to_str(uint32_t id, uint32_t* year, uint32_t* month, uint32_t* day, uint32_t* number);

// False when the file cannot be opened.
bool read_qv_factory_id(ID* id);
bool read_qv_factory(_qv_factory* f);
// Write the record whole and synced; false when it cannot be written. The
// production record is refused when null or when its month and day are both
// 0 (no date).
bool write_qv_factory_id(const ID* id);
bool write_qv_factory(const _qv_factory* f);

// True when the production record cannot be read: the identity editor is
// shown first at start-up.
bool b_factory_id_show();
// True when the type record file cannot be opened.
bool b_factory_show();

// Twelve characters from both records ("000000000000" without them).
std::string get_device_code_string();
