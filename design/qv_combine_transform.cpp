// The design builder's transform stage: every move of a block is added to
// the input's absolute position, the position transformed, and the step
// from the last transformed point staged (so rounding never accumulates);
// a step too long for one move word is split.
//
// Threads: as qv_combine_build.h.
#include <cstdlib>

#include "design/qv_combine_build.h"
#include "design/qv_stitch.h"
#include "uilt/log.h"

namespace combine_build
{

uint8_t g_pairs[COMBINEFILE_MEMORY_WORDS + 1];

namespace
{

struct orientation {
    bool swap;
    int8_t sx, sy;
};

// clang-format off
const orientation s_orientations[8] = {
    {false,  1,  1},  // 0: (x, y)
    {true,  -1,  1},  // 1: (-y, x)
    {false, -1, -1},  // 2: (-x, -y)
    {true,   1, -1},  // 3: (y, -x)
    {false, -1,  1},  // 4: (-x, y)
    {true,  -1, -1},  // 5: (-y, -x)
    {false,  1, -1},  // 6: (x, -y)
    {true,   1,  1},  // 7: (y, x)
};
// clang-format on

}  // namespace

step_transform step_transform_of(const _COMBINE_FLOWER* f)
{
    const combine_transform t = combine_transform_of(f);
    const orientation o = s_orientations[f->dir < 8 ? f->dir : 0];
    return step_transform{o.swap, (int64_t)o.sx * t.zx, (int64_t)o.sy * t.zy, t.s, t.c, t.rotate};
}

namespace
{

// The staging cursor, a local of the block's loop. The staging area never
// runs out of room: transform_block makes sure a whole block fits before it
// starts. Each staged move gets its satin pair flags with the move before
// it; after a code word the move before counts as (0, 0), whose pair flags
// show no flip, which no satin test passes.
struct stager {
    uint16_t* w;
    uint8_t* p;
    int last_x, last_y;

    void code(uint16_t c)
    {
        *p++ = 0;
        *w++ = c;
        last_x = last_y = 0;
    }
    void move(int x, int y)
    {
        *p++ = repay_pair_flags_of(last_x, last_y, x, y);
        *w++ = st_move_word(x, y);
        last_x = x;
        last_y = y;
    }
    // A jump code came last: the next step is a jump.
    bool pending_jump() const { return w > g_stage && w[-1] == ST_JUMP; }
};

// Parts of a long step: k - 1 parts p and the remainder r, all within the
// limit (k is 3 unless the scale makes even thirds too long).
int split_parts(int ax, int ay)
{
    int k = 3;
    while (ax - (k - 1) * (ax / k) > COMBINE_MAX_STEP || ay - (k - 1) * (ay / k) > COMBINE_MAX_STEP)
        k++;
    return k;
}

// A step too long for one move word: jumps of p, then the remainder, which
// takes over the code that preceded the step (or stays a jump). Returns the
// number of code words it staged. Out of line, so that the block's loop
// keeps its registers.
__attribute__((noinline)) uint32_t stage_split(stager& st, int sx, int sy)
{
    const int ax = abs(sx), ay = abs(sy), k = split_parts(ax, ay);
    const int gx = sx < 0 ? -1 : 1, gy = sy < 0 ? -1 : 1;
    const int px = gx * (ax / k), py = gy * (ay / k);
    const int rx = gx * (ax - (k - 1) * (ax / k)), ry = gy * (ay - (k - 1) * (ay / k));
    const uint16_t* from = st.w;
    const bool pending_jump = st.pending_jump();
    uint16_t remembered = 0;
    if (!pending_jump) {
        if (st.w > g_stage && st_is_code(st.w[-1])) {
            remembered = st.w[-1];
            st.w[-1] = ST_JUMP;  // a code for a code: its pair flags stay
        } else {
            st.code(ST_JUMP);
        }
    }
    st.move(px, py);
    for (int i = 1; i < k - 1; i++) {
        st.code(ST_JUMP);
        st.move(px, py);
    }
    const uint16_t last = pending_jump ? ST_JUMP : remembered;
    if (last)
        st.code(last);
    st.move(rx, ry);
    return (uint32_t)(st.w - from) - k;
}

// |v| above the limit (one unsigned comparison)
inline bool too_long(int v)
{
    return (unsigned)(v + COMBINE_MAX_STEP) > 2u * COMBINE_MAX_STEP;
}

// Stages the words of a block. The state lives in locals for the loop,
// which is made once for each way of reading a move word and with and
// without a rotation; the moves are counted as the words staged less the
// codes among them, which are few (counted in memory, off the registers).
template <bool swap, bool rotate>
void stage_words(build& b, input& in, stager& out, const uint16_t* words, const uint16_t* end)
{
    stager st = out;
    const step_transform t = in.t;
    int32_t ax = in.ax, ay = in.ay, tx, ty;
    t.apply(ax, ay, &tx, &ty, rotate);
    for (; words < end; words++) {
        const uint16_t w = words[0];
        if (!st_is_code(w)) {
            ax += st_value(swap ? w >> 8 : w);
            ay += st_value(swap ? w : w >> 8);
            int32_t x, y;
            t.apply(ax, ay, &x, &y, rotate);
            const int sx = x - tx, sy = y - ty;
            tx = x;
            ty = y;
            if (too_long(sx) || too_long(sy)) {
                stager at = st;  // st itself never leaves the registers
                b.moves -= stage_split(at, sx, sy);
                st = at;
            } else {
                st.move(sx, sy);
            }
            continue;
        }
        st.code(w);
        b.moves--;
        b.colors = (uint16_t)(b.colors + (w == ST_COLOR));
        if (w == ST_END) {
            in.end_staged = true;
            break;
        }
    }
    b.moves += (uint32_t)(st.w - g_stage) - in.staged;
    in.ax = ax;
    in.ay = ay;
    out = st;
}

}  // namespace

bool transform_block(build& b, input& in, const uint16_t* words, uint32_t n)
{
    if (in.staged + (uint64_t)n * k_stage_per_word > COMBINEFILE_MEMORY_WORDS) {
        log::d("CFTM: staging area full (%u words and %u more)", in.staged, n);
        return false;
    }
    if (in.end_staged)
        return true;
    // the move staged last, (0, 0) after a code
    const uint16_t last = in.staged ? g_stage[in.staged - 1] : ST_JUMP;
    const bool move = !st_is_code(last);
    stager st{g_stage + in.staged, g_pairs + in.staged, move ? st_value(last) : 0,
              move ? st_value(last >> 8) : 0};
    const uint16_t* end = words + n;
    if (in.t.swap)
        in.t.rotate ? stage_words<true, true>(b, in, st, words, end)
                    : stage_words<true, false>(b, in, st, words, end);
    else
        in.t.rotate ? stage_words<false, true>(b, in, st, words, end)
                    : stage_words<false, false>(b, in, st, words, end);
    *st.p = 0;
    in.staged = (uint32_t)(st.w - g_stage);
    return true;
}

}  // namespace combine_build
