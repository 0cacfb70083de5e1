// The design builder: turns one or more design files into one stitch-word
// stream in the caller's buffer. Every input has its own orientation, scale,
// rotation, start offset and satin repair; successive inputs are joined by a
// colour change and a jump path. Steps the transform made too long are split,
// satin columns get their pull compensation. Files are never touched here:
// the caller's callback opens, reads (512 bytes a request) and closes them.
//
// Threads: main-loop thread only, one build at a time (the staging area, the
// block decoder's state and CombineFlowerCallBack are shared).
#pragma once

#include <cstdint>

enum FILE_DECODE_HANDLE : uint8_t {
    DECODE_NULL = 0,
    DECODE_OPEN = 1,
    DECODE_READ = 2,
    DECODE_COMPLETE = 3,
    DECODE_OVER = 4,
};

// One input.
struct _COMBINE_FLOWER {
    uint8_t file_No;    // slot number, for the callers
    const char* path;   // folder of the file (for the callback)
    const char* name;   // file name (for the callback)
    uint8_t file_type;  // QV_FILE_TYPE
    uint8_t dir;        // orientation 0..7
    uint8_t xrate;      // scale in percent
    uint8_t yrate;
    int16_t xspace;  // start relative to input 0's start, 0.1 mm (not used for input 0)
    int16_t yspace;
    uint16_t angle;      // degrees, counter-clockwise with y up
    int16_t repair;      // satin repair, 0.1 mm
    uint32_t file_size;  // bytes
};

// The summary of a finished build.
struct _COMBINE_COMPLETE_INFO {
    uint16_t color_times;   // colours
    uint32_t memory_totle;  // words written, the end word included
    uint32_t stitch_totle;  // 1 + every move word written
    uint16_t xplusa;        // extents from the start point, 0.1 mm
    uint16_t xnegative;
    uint16_t yplusa;
    uint16_t ynegative;
    int16_t lastx;  // end point of the last input relative to its own start
    int16_t lasty;
};

struct _COMBINE_INFO {
    uint32_t fil_cur_size;      // bytes of the current file handed over so far
    uint32_t bar_cur_progress;  // bytes of the finished files
    uint32_t bar_progress;      // bytes of all files
    uint8_t sava_buff[514];     // the block the callback fills
    uint16_t* sava_data_addr;   // output
    uint32_t sava_data_size;    // output size in bytes
    FILE_DECODE_HANDLE fil_handle;
    _COMBINE_COMPLETE_INFO complete_emb_info;
};

// The callback: does what fil_handle asks for the input, sets fil_handle
// back to DECODE_NULL and returns true (false fails the build).
typedef bool (*combine_flower_callback)(_COMBINE_INFO* info, _COMBINE_FLOWER* flower);
extern combine_flower_callback CombineFlowerCallBack;

constexpr int COMBINE_MAX_STEP = 121;  // longest component a transformed step keeps
constexpr int COMBINE_JUMP_STEP = 70;  // longest piece of a jump path between inputs

// No request pending, counters and summary 0, output set.
void InitCombineInfo(_COMBINE_INFO* info, uint16_t* out, uint32_t size_bytes);

// Builds the stream of count inputs. 0 (ERROR_NOTHING) on success, with the
// summary in complete_emb_info; 200 (ERROR_NO_SPACE_IN_MEMORY) for every
// failure, after a log line. Nothing is ever written past the output size.
int CombineFlowerToMemory(_COMBINE_FLOWER* flowers, _COMBINE_INFO* info, uint16_t count);

// Transforms an absolute point (0.1 mm) in place: orientation, scale, rotation.
void CombineCoorConvert(int32_t* x, int32_t* y, const _COMBINE_FLOWER* flower);

// The same transform with its factors worked out once (the builder's form).
struct combine_transform {
    uint8_t dir;
    int32_t zx, zy;  // scale, 12 fraction bits
    int64_t s, c;    // rotation, 12 fraction bits
    bool rotate;
};
combine_transform combine_transform_of(const _COMBINE_FLOWER* flower);

// p >> 12, rounding towards minus infinity (GCC shifts a negative value
// arithmetically).
inline int32_t combine_shift_fix(int64_t p)
{
    return (int32_t)(p >> 12);
}

// Orientation by dir: 1 to 3 turn by 90, 180 and 270 degrees
// counter-clockwise, 4 mirrors left-right, 5 to 7 are that mirror followed
// by the three turns; then scale, then rotation.
inline void combine_transform_apply(const combine_transform& t, int32_t* x, int32_t* y)
{
    const int32_t a = *x, b = *y;
    if (t.dir != 0)
        switch (t.dir) {
        case 1: *x = -b, *y = a; break;
        case 2: *x = -a, *y = -b; break;
        case 3: *x = b, *y = -a; break;
        case 4: *x = -a, *y = b; break;
        case 5: *x = -b, *y = -a; break;
        case 6: *x = a, *y = -b; break;
        case 7: *x = b, *y = a; break;
        default: break;
        }
    *x = combine_shift_fix((int64_t)*x * t.zx);
    *y = combine_shift_fix((int64_t)*y * t.zy);
    if (!t.rotate)
        return;
    const int64_t px = *x, py = *y;
    *x = combine_shift_fix(px * t.c - py * t.s);
    *y = combine_shift_fix(px * t.s + py * t.c);
}

// Cuts the line from (sx, sy) to (ex, ey) into equal pieces shorter than
// length; writes the points as x, y pairs (at most capacity values) and
// returns the number of values written (twice the points), or -1 when they
// do not fit.
int AverLine(int sx, int sy, int ex, int ey, int16_t* points, int length, int capacity);
