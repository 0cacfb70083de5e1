// Satin pull compensation: recognises satin columns among the design
// builder's staged words and pushes every needle point of a column outwards
// along its stitch by the repair amount (0.1 mm; negative narrows), back onto
// the design with the first stitch after the column.
//
// Threads: main-loop thread (the design builder); the state is the caller's.
#pragma once

#include <cstdint>
#include <cstdlib>

struct _REPAY {
    int16_t recx;  // compensation applied to the last needle point
    int16_t recy;
    bool ifstrin;  // a satin column is open
};

// What the satin tests need of two successive words.
enum : uint8_t {
    PAIR_MOVES = 1,   // both are moves
    PAIR_FLIP_X = 2,  // their x components have opposite signs (neither zero)
    PAIR_FLIP_Y = 4,  // so have their y components
    PAIR_SHORT = 8,   // their sum, the advance, has a squared length of 1 to 99
};

// The staged words the tests look at (transformed, not compensated).
// Positions outside 0..count-1 read as "not a move". pairs, when given,
// holds at i the pair flags of words i - 1 and i (the builder keeps them
// as it stages); without it they are worked out from the words.
struct repay_view {
    const uint16_t* words;
    uint32_t count;
    const uint8_t* pairs = nullptr;
};

// The pair flags of two successive moves (ax, ay) and (bx, by).
inline uint8_t repay_pair_flags_of(int ax, int ay, int bx, int by)
{
    const int sx = ax + bx, sy = ay + by, q = sx * sx + sy * sy;
    return (uint8_t)(PAIR_MOVES | (ax * bx < 0 ? PAIR_FLIP_X : 0) | (ay * by < 0 ? PAIR_FLIP_Y : 0) |
                     (q >= 1 && q <= 99 ? PAIR_SHORT : 0));
}

// The pair flags of words a and b.
inline uint8_t repay_pair_flags(uint16_t a, uint16_t b)
{
    if ((a >> 8) == 0xFF || (b >> 8) == 0xFF)
        return 0;
    const int ax = a & 0x80 ? -(a & 0x7F) : (a & 0x7F),
              ay = a & 0x8000 ? -((a >> 8) & 0x7F) : ((a >> 8) & 0x7F);
    const int bx = b & 0x80 ? -(b & 0x7F) : (b & 0x7F),
              by = b & 0x8000 ? -((b >> 8) & 0x7F) : ((b >> 8) & 0x7F);
    return repay_pair_flags_of(ax, ay, bx, by);
}

// Compensation 0, no column open.
void InitRepayInfo(_REPAY* repay);

// The compensation vector of the stitch from (x1, y1) to (x2, y2): repair
// along the stitch in the |dx| + |dy| measure, none for stitches longer than
// 10.0 mm; a negative repair never takes more than a quarter of the stitch.
void GetRepayPoint(int x1, int y1, int x2, int y2, int repair, int16_t xy[2]);

// A satin column starts at `at`: six alternating moves with short advances
// (backwards: the six that end at `at`).
bool JudgeStainStitchs(const repay_view& v, int64_t at, bool backwards);

// The three moves ending at at + offset alternate and the last two form one
// satin step.
bool JudgeStainStitchSingle(const repay_view& v, int offset, int64_t at);

// Compensates the move xy, whose staged word lies at `at`, in place.
void GetRepayFromData(_REPAY* repay, int16_t xy[2], const repay_view& v, uint32_t at, int repair);
