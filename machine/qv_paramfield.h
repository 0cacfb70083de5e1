// One field of a packed parameter block, found by its byte offset: read as
// an int and written truncated to the field's width (little-endian, as the
// blocks lie in memory).
//
// Threads: works only on the block it is given.
#pragma once

#include <cstdint>
#include <cstring>

#include "qv_param_xml/param_meta.h"

enum field_kind : int { k_field_u8, k_field_u16, k_field_s16 };

// the width a catalogue row's value has in its block
inline field_kind field_kind_of(EMBParamType t)
{
    return t == TYPE_UINT8 ? k_field_u8 : (t == TYPE_INT16 ? k_field_s16 : k_field_u16);
}

inline int field_get(const void* block, uint32_t offset, field_kind kind)
{
    const unsigned char* p = static_cast<const unsigned char*>(block) + offset;
    if (kind == k_field_u8)
        return *p;
    uint16_t u = 0;
    memcpy(&u, p, sizeof(u));
    return kind == k_field_s16 ? static_cast<int16_t>(u) : u;
}

inline void field_set(void* block, uint32_t offset, field_kind kind, int value)
{
    unsigned char* p = static_cast<unsigned char*>(block) + offset;
    if (kind == k_field_u8) {
        *p = static_cast<uint8_t>(value);
        return;
    }
    uint16_t u = static_cast<uint16_t>(value);
    memcpy(p, &u, sizeof(u));
}
