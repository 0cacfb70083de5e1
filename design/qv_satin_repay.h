// Satin pull compensation: recognises satin columns among the design
// builder's staged words and pushes every needle point of a column outwards
// along its stitch by the repair amount (0.1 mm; negative narrows), back onto
// the design with the first stitch after the column.
//
// Threads: main-loop thread (the design builder); the state is the caller's.
#pragma once

#include <cstdint>

struct _REPAY {
    int16_t recx;  // compensation applied to the last needle point
    int16_t recy;
    bool ifstrin;  // a satin column is open
};

// The staged words the tests look at (transformed, not compensated).
// Positions outside 0..count-1 read as "not a move".
struct repay_view {
    const uint16_t* words;
    uint32_t count;
};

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
