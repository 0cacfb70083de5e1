// Lettering design output: one character's generated points into a small
// DST image (the character writer), splitting of long moves, jump paths
// between two points, the summary walk over a design's records and its
// header.
//
// Threads: main-loop thread only (the lettering work memory; the summary
// walk keeps its position between the sections of one design).
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/qv_zmkcurve.h"
#include "design/qv_zmksatin.h"
#include "machine/qv_rect.h"

// One entry of a character's stitch list: kind (0 stitch, 1 jump), 0.1 mm;
// absolute positions first, relative moves after conversion.
struct DST_DSB_UTTERLY {
    uint8_t func_type;
    float ux;
    float uy;
};

static_assert(sizeof(DST_DSB_UTTERLY) == 12, "stitch list entry size");

// The summary of a finished lettering design, 0.1 mm from its start point.
struct _ZMK_EMB {
    int32_t st;  // records walked plus one, repeated sequin drops not counted
    int32_t co;  // 1 plus the colour changes
    int32_t xp;
    int32_t xn;  // smallest x; a magnitude once the end record was met
    int32_t yp;
    int32_t yn;
    int32_t lastx;  // position after the last record
    int32_t lasty;
    uint8_t* file_buff;  // the design
    uint32_t file_size;  // stored by the caller from the build's result
};

static_assert(offsetof(_ZMK_EMB, file_buff) == 32, "lettering summary layout");

extern _ZMK_EMB g_zmk_emb;

// DST record functions of the lettering output.
constexpr int ZMK_FUNC_STITCH = 0;
constexpr int ZMK_FUNC_JUMP = 2;
constexpr int ZMK_FUNC_COLOR = 3;
constexpr int ZMK_SPLIT_OVER = 120;  // moves longer than this (0.1 mm) are split
constexpr int ZMK_SPLIT_STEP = 70;   // by jumps of this length
constexpr int ZMK_END_BYTES = 4;     // the end record 00 00 F3 and 0x1A
constexpr uint8_t ZMK_EOF = 0x1A;

// The DST image of one character at file: 512 header bytes (only bytes 23
// to 29 written, the point count), one record per point, the end. stroke 1
// the running-outline generator, 2 the satin generator. origpos is set by
// the first character (firstfont 1) and used by every other; next is the
// link target of the running-outline font (kind 255: none). rect, firstpos
// and endps in 0.1 mm from the first character's first point, y up.
// Returns the image size, 0 when the points cannot be written.
int trans_sti_to_dst(const MAC_MEM_INFO* op_info, uint8_t* file, POINT* firstpos, POINT* endps,
                     int* needletotle, RECT* rect, int stroke, SPOINTS* origpos, int firstfont, SPOINTS next);

// Splits moves longer than 12 mm by jumps of 7 mm, rounds, and turns the
// list (at most cap entries) into relative moves. Returns the new count,
// -1 when the split does not fit.
int TransUtterlyToRelativly(DST_DSB_UTTERLY* data, int num, int cap);

// One DST record of a move of at most 121 on each axis (a larger component
// is written as 0), func 0 stitch, 2 jump, 3 colour change.
void TransRelativlyToStitch(int func, int rx, int ry, uint8_t* record);

// Points of a jump path from startps to endps in pieces of at most
// LineLength (0.1 mm), two values each (x, y) into pBuff, at most cap
// points. Returns the number of values written, 0 when they do not fit.
int ZmkAverLine(POINT startps, POINT endps, int32_t* pBuff, int LineLength, int cap);

// Jump records along the jump path from a to b in pieces of at most 70
// (7 mm) into out (room bytes). Returns the bytes written, -1 when they do
// not fit.
long zmk_jump_records(POINT a, POINT b, uint8_t* out, size_t room);

// The summary walk over datasize bytes of records (0 resets); keeps its
// position and sequin state between calls, so a design may be walked in
// sections. 1 when the end record was met, else 0.
int GetZmkFlowerInfo(const uint8_t* emb_buff, uint16_t datasize, _ZMK_EMB* zmk_emb);

// Writes the design header over its first 125 bytes.
void SetZmkHeader(uint8_t* head, const _ZMK_EMB* zmk_emb);
