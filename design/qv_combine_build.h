// The design builder's state during a build, shared by its stages: the
// transform stage (qv_combine_transform.cpp) turns the decoded words of a
// block into the staging area, the repair stage (qv_combine_repair.cpp)
// works the staged words into the output with the satin compensation, and
// qv_combine.cpp drives both input by input, block by block.
//
// Threads: main-loop thread only, one build at a time (the staging area and
// its pair flags are shared).
#pragma once

#include <cstdint>

#include "design/qv_combine.h"
#include "design/qv_embmemory.h"
#include "design/qv_satin_repay.h"

namespace combine_build
{

constexpr uint32_t k_lookahead = 6;   // unworked words that wait for the next block
constexpr uint32_t k_lookbehind = 6;  // worked words kept in front of them
constexpr int k_word_max = 127;       // largest component a move word holds
constexpr int k_word_min_y = -126;    // y -127 would make the word read as a code
// most parts a long step is split into: the longest step the scales allow
// (255 %, turned by 45 degrees) needs 4
constexpr int k_split_most = 4;
// most words one decoded word becomes in the staging area: such a split
constexpr uint32_t k_stage_per_word = 2 * k_split_most + 1;
// most output words one staged move becomes: a move split in two halves
// with a jump code in front
constexpr uint32_t k_out_per_word = 3;

// The staged words, and the satin pair flags of each staged word with the
// one before it (a 0 behind the last one).
uint16_t* const g_stage = combinefile_memory;
extern uint8_t g_pairs[COMBINEFILE_MEMORY_WORDS + 1];

// The builder's form of an input's transform: the orientation becomes the
// order in which a move word's bytes are read and the signs of the scale
// factors (it is linear, so the steps can be turned before they are added).
struct step_transform {
    bool swap;       // x and y trade places
    int64_t zx, zy;  // scale with the orientation's signs, 12 fraction bits
    int64_t s, c;    // rotation, 12 fraction bits
    bool rotate;

    // The transformed point of the absolute position (ax, ay); turned when
    // turn (rotate, or a constant in a loop made for one of its values).
    void apply(int32_t ax, int32_t ay, int32_t* x, int32_t* y, bool turn) const
    {
        *x = combine_shift_fix(ax * zx);
        *y = combine_shift_fix(ay * zy);
        if (turn) {
            const int64_t px = *x, py = *y;
            *x = combine_shift_fix(px * c - py * s);
            *y = combine_shift_fix(px * s + py * c);
        }
    }
};

struct extents {
    int32_t max_x = 0, min_x = 0, max_y = 0, min_y = 0;

    void add(int32_t x, int32_t y)
    {
        max_x = x > max_x ? x : max_x;
        min_x = x < min_x ? x : min_x;
        max_y = y > max_y ? y : max_y;
        min_y = y < min_y ? y : min_y;
    }
};

struct build {
    _COMBINE_INFO* info;
    uint16_t* begin;
    uint16_t* cur;
    uint16_t* end;
    uint32_t moves = 1;
    uint16_t colors = 1;
    _REPAY repay;
    extents all;

    bool put(uint16_t w)
    {
        if (cur >= end)
            return false;
        *cur++ = w;
        return true;
    }
};

struct input {
    _COMBINE_FLOWER* f;
    step_transform t;
    int repair;
    int32_t ax = 0, ay = 0;  // untransformed absolute position, turned
    int32_t ox = 0, oy = 0;  // compensated position: the input's end point
    extents ext;
    uint16_t carry[2];
    bool carried = false;
    uint32_t staged = 0;  // words in the staging area
    uint32_t done = 0;    // of them worked into the output
    bool end_staged = false;
};

// Sets the input's transform from its orientation, scale and angle, before
// its first block.
void transform_begin(input& in, const _COMBINE_FLOWER* f);

// Stages the n decoded words of a block (up to the end word); false, after
// the log line, when the staging area cannot take them.
bool transform_block(build& b, input& in, const uint16_t* words, uint32_t n);

// Works the staged words into the output while more than the look-ahead
// remain (all of them once the end word is staged), then moves the window;
// false, after the log line, when the output is full.
bool repair_stage(build& b, input& in);

}  // namespace combine_build
