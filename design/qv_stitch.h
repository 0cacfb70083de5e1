// The stitch-word stream: every design in memory is a flat array of 16-bit
// words, little-endian, units of 0.1 mm, x to the right, y upwards.
//
// A move word (high byte not 0xFF) is a relative step: low byte x, high byte
// y, each sign and magnitude (bit 7 = negative, bits 0..6 = 0..127). A code
// word (high byte 0xFF) is followed by exactly one move word, except the end
// word, after which nothing belongs to the design.
//
// Threads: the helpers are pure except GetColorOfStitch, which reads
// g_emb_info and so runs on the main-loop thread.
#pragma once

#include <cstdint>

constexpr uint16_t ST_JUMP = 0xFF01;         // frame move without penetration
constexpr uint16_t ST_COLOR = 0xFF02;        // colour change
constexpr uint16_t ST_SEQUIN_MODE = 0xFF06;  // sequin mode flips
constexpr uint16_t ST_END = 0xFF08;          // end of design
constexpr uint16_t ST_SEQUIN_DROP = 0xFF20;  // + n (1..15): n sequins, the first during a jump
constexpr int ST_MAX_STEP = 121;             // largest component one DST record carries

inline bool st_is_code(uint16_t word)
{
    return (word >> 8) == 0xFF;
}

// 0xFF21 .. 0xFF2F
inline bool st_is_sequin_drop(uint16_t word)
{
    return word > ST_SEQUIN_DROP && word <= ST_SEQUIN_DROP + 15;
}

// One sign-and-magnitude component byte; |v| must be at most 127.
constexpr uint8_t st_component(int v)
{
    return v < 0 ? (uint8_t)(0x80 | -v) : (uint8_t)v;
}

constexpr uint16_t st_move(int x, int y)
{
    return (uint16_t)(st_component(y) << 8 | st_component(x));
}

// A component byte as a number, for every byte, and the byte of every
// number of -127..127: the loops that go through whole designs look them up.
struct st_component_table {
    int8_t value[256];
    uint8_t byte[255];
    constexpr st_component_table() : value(), byte()
    {
        for (int b = 0; b < 256; b++)
            value[b] = (int8_t)(b & 0x80 ? -(b & 0x7F) : (b & 0x7F));
        for (int v = -127; v <= 127; v++)
            byte[v + 127] = st_component(v);
    }
};
inline constexpr st_component_table st_components{};

// x or y of a move word from its byte.
inline int st_value(unsigned byte)
{
    return st_components.value[byte & 0xFF];
}

// st_move by look-up; |x| and |y| at most 127.
inline uint16_t st_move_word(int x, int y)
{
    return (uint16_t)(st_components.byte[(unsigned)(y + 127)] << 8 | st_components.byte[(unsigned)(x + 127)]);
}

// x and y of a move word; meaningless for a code word.
inline void GetXYFromData(uint16_t word, int16_t* xy)
{
    const int x = word & 0x7F, y = (word >> 8) & 0x7F;
    xy[0] = (int16_t)(word & 0x80 ? -x : x);
    xy[1] = (int16_t)(word & 0x8000 ? -y : y);
}

// The move of a word into xy: false for a code word or a move of (0, 0).
inline bool st_move_of(uint16_t word, int16_t* xy)
{
    if (st_is_code(word))
        return false;
    GetXYFromData(word, xy);
    return xy[0] != 0 || xy[1] != 0;
}

// The stitches of a design (at most n words) up to word index at, counted
// as the live track counts them: one for every move word before it and one
// more when at is the end word. At the end word this is the design's
// stitch count, cur_stitches of its record (one more than its moves).
inline uint32_t st_stitches_at(const uint16_t* words, uint32_t n, uint32_t at)
{
    uint32_t stitches = 0;
    uint32_t i = 0;
    for (; words && i < n && i < at && words[i] != ST_END; i++)
        if (!st_is_code(words[i]))
            stitches++;
    if (words && i < n && i <= at && words[i] == ST_END)
        stitches++;
    return stitches;
}

// The frame's travel (0.1 mm, y upwards) from a design's first word to word
// index at (at most n words; the end word ends it): where the needle stands
// in the design once the board has sewn up to that word.
inline void st_offset_at(const uint16_t* words, uint32_t n, uint32_t at, int32_t* x, int32_t* y)
{
    *x = *y = 0;
    for (uint32_t i = 0; words && i < n && i < at && words[i] != ST_END; i++) {
        if (st_is_code(words[i]))
            continue;
        int16_t xy[2];
        GetXYFromData(words[i], xy);
        *x += xy[0];
        *y += xy[1];
    }
}

struct _EMB_BASE;

// The colours of one repeat copy of a design: cur_colors / 2 for mirrored
// repeats, else cur_colors / (xrepeat x yrepeat). At least 1: a record read
// from a file may hold zero repeats or fewer colours than copies.
int emb_colors_per_copy(const _EMB_BASE& b);

// The colour-sequence byte that colour number colorNo (0 = first colour) of
// the loaded design uses; 0 without a design or colour sequence.
uint8_t GetColorOfStitch(int colorNo);
