// The colour-sequence byte: entry k of a design's 1,000-byte colour
// sequence describes the colour block after the k-th colour change. 0 ends
// the used part; 0xF7, 0xF6, 0xF5 mark laser, tape and towel segments; any
// other value names a needle (bits 0..5) with the low (bit 6) and float
// (bit 7) flags. Every reader decodes the byte with ParseColorSegByte.
//
// Threads: any (pure).
#pragma once

#include <cstdint>

#include "machine/qv_colortable.h"

enum Color_Seg_Type : uint32_t {
    SEG_NONE = 0,
    SEG_NORMAL = 1,  // needle segment
    SEG_LASER = 2,
    SEG_TAPE = 3,
    SEG_TOWEL = 4,
};

constexpr uint8_t COLOR_BYTE_LASER = COLOR_SEG_LASER;
constexpr uint8_t COLOR_BYTE_TAPE = 0xF6;
constexpr uint8_t COLOR_BYTE_TOWEL = 0xF5;
constexpr uint8_t COLOR_BYTE_NEEDLE = 0x3F;
constexpr uint8_t COLOR_BYTE_LOW = 0x40;
constexpr uint8_t COLOR_BYTE_FLOAT = 0x80;
constexpr int COLOR_NEEDLE_MAX = 128;  // needles a consumer accepts: 1..128

struct Color_Seg_Meta {
    uint8_t raw;
    Color_Seg_Type type;
    uint8_t needle_id;  // 0 for every kind but SEG_NORMAL
    bool mode_f;        // float flag
    bool mode_l;        // low flag
    bool valid;         // raw != 0
};

Color_Seg_Meta ParseColorSegByte(uint8_t c);

// A needle segment whose needle a consumer can use (1..128).
inline bool color_seg_usable_needle(const Color_Seg_Meta& m)
{
    return m.type == SEG_NORMAL && m.needle_id >= 1 && m.needle_id <= COLOR_NEEDLE_MAX;
}

// The used length of a colour sequence of n bytes: the leading non-zero
// entries.
int color_seq_used_length(const uint8_t* seq, int n);
