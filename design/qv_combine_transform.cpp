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

constexpr int k_fraction_bits = 12;
constexpr int32_t k_fraction = (1 << k_fraction_bits) - 1;
// largest position (0.1 mm, 105 m) the steps are carried within; a block
// adds at most 1,371 moves of 127 to it
constexpr int32_t k_carry_reach = 1 << 20;
// largest step of the scaled point: 127 at 255 %, and the carry
constexpr int k_scaled_step = 330;

// The current input's multiples of its transform's factors.
struct step_tables {
    int32_t x[256], y[256];            // each component byte's value times zx, zy
    int32_t c[2 * k_scaled_step + 1];  // each scaled step times c
    int32_t s[2 * k_scaled_step + 1];  // and times s
};
step_tables s_tables;

}  // namespace

void transform_begin(input& in, const _COMBINE_FLOWER* f)
{
    const combine_transform t = combine_transform_of(f);
    const orientation o = s_orientations[f->dir < 8 ? f->dir : 0];
    in.t = step_transform{o.swap, (int64_t)o.sx * t.zx, (int64_t)o.sy * t.zy, t.s, t.c, t.rotate};
    for (int b = 0; b < 256; b++) {
        s_tables.x[b] = (int32_t)(st_value(b) * in.t.zx);
        s_tables.y[b] = (int32_t)(st_value(b) * in.t.zy);
    }
    for (int d = -k_scaled_step; d <= k_scaled_step; d++) {
        s_tables.c[d + k_scaled_step] = (int32_t)(d * in.t.c);
        s_tables.s[d + k_scaled_step] = (int32_t)(d * in.t.s);
    }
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
// number of code words it staged, or -1 for a step longer than any the
// scales make (the transformed points of positions some 84 km away wrap
// round), which would not fit the room made for the block. Out of line, so that the block's
// loop keeps its registers.
__attribute__((noinline)) int stage_split(stager& st, int sx, int sy)
{
    constexpr unsigned longest = k_split_most * COMBINE_MAX_STEP;
    if ((unsigned)sx + longest > 2 * longest || (unsigned)sy + longest > 2 * longest) {
        log::d("CFTM: step (%d, %d) too long to split", sx, sy);
        return -1;
    }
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
    return (int)(st.w - from) - k;
}

// |v| above the limit (one unsigned comparison)
inline bool too_long(int v)
{
    return (unsigned)v + COMBINE_MAX_STEP > 2u * COMBINE_MAX_STEP;
}

// The steps of a block from its absolute positions, each point transformed
// as it is: right for positions of any size.
struct exact_stepper {
    step_transform t;
    int32_t ax, ay, tx, ty;

    exact_stepper(const step_transform& tr, int32_t x, int32_t y) : t(tr), ax(x), ay(y)
    {
        t.apply(ax, ay, &tx, &ty, t.rotate);
    }
    void position(int32_t* x, int32_t* y) const
    {
        *x = ax;
        *y = ay;
    }
    // Positions and steps wrap round as 32-bit numbers do.
    void step(uint16_t w, int* sx, int* sy)
    {
        ax = (int32_t)((uint32_t)ax + (uint32_t)st_value(t.swap ? w >> 8 : w));
        ay = (int32_t)((uint32_t)ay + (uint32_t)st_value(t.swap ? w : w >> 8));
        int32_t x, y;
        t.apply(ax, ay, &x, &y, t.rotate);
        *sx = (int)((uint32_t)x - (uint32_t)tx);
        *sy = (int)((uint32_t)y - (uint32_t)ty);
        tx = x;
        ty = y;
    }
};

// The same steps carried from point to point without a multiplication: the
// scaled point advances by the step times the scale, the turned point by
// the scaled step times cos and sin (looked up), each keeping its remainder
// of the 12 fraction bits, so that the floor of every point is the one its
// transform gives. Only the point a block starts at is worked out in full,
// and the absolute position at its end follows from the scaled point; the
// builder takes this way while the positions stay within k_carry_reach,
// where no intermediate value comes near the range of its type.
template <bool swap, bool rotate>
struct carry_stepper {
    int64_t zx, zy;
    int32_t ax, ay;  // the absolute position the block starts at
    int32_t x1, y1;  // the scaled point
    int32_t rx, ry;  // and its remainders
    int32_t qx, qy;  // remainders of the turned point

    carry_stepper(const step_transform& t, int32_t x, int32_t y)
        : zx(t.zx), zy(t.zy), ax(x), ay(y), qx(0), qy(0)
    {
        const int64_t px = ax * t.zx, py = ay * t.zy;
        x1 = (int32_t)(px >> k_fraction_bits);
        y1 = (int32_t)(py >> k_fraction_bits);
        rx = (int32_t)(px & k_fraction);
        ry = (int32_t)(py & k_fraction);
        if (rotate) {
            qx = (int32_t)(((int64_t)x1 * t.c - (int64_t)y1 * t.s) & k_fraction);
            qy = (int32_t)(((int64_t)x1 * t.s + (int64_t)y1 * t.c) & k_fraction);
        }
    }
    void step(uint16_t w, int* sx, int* sy)
    {
        const int32_t vx = rx + s_tables.x[swap ? w >> 8 : w & 0xFF];
        const int32_t vy = ry + s_tables.y[swap ? w & 0xFF : w >> 8];
        const int dx = vx >> k_fraction_bits, dy = vy >> k_fraction_bits;
        x1 += dx;
        y1 += dy;
        rx = vx & k_fraction;
        ry = vy & k_fraction;
        if (!rotate) {
            *sx = dx;
            *sy = dy;
            return;
        }
        const int32_t ux = qx + s_tables.c[dx + k_scaled_step] - s_tables.s[dy + k_scaled_step];
        const int32_t uy = qy + s_tables.s[dx + k_scaled_step] + s_tables.c[dy + k_scaled_step];
        *sx = ux >> k_fraction_bits;
        *sy = uy >> k_fraction_bits;
        qx = ux & k_fraction;
        qy = uy & k_fraction;
    }
    // The absolute position: the scaled point times 4096 is exactly the
    // position times the scale (any position serves a scale of 0).
    void position(int32_t* x, int32_t* y) const
    {
        if (zx)
            *x = (int32_t)(((int64_t)x1 * (k_fraction + 1) + rx) / zx);
        if (zy)
            *y = (int32_t)(((int64_t)y1 * (k_fraction + 1) + ry) / zy);
    }
};

// Stages the words of a block. The state lives in locals for the loop,
// which is made for each stepper; the moves are counted as the words staged
// less the codes among them, which are few (counted in memory, off the
// registers).
template <class stepper>
bool stage_words(build& b, input& in, stager& out, const uint16_t* words, const uint16_t* end)
{
    stager st = out;
    stepper sp(in.t, in.ax, in.ay);
    bool ok = true;
    for (; words < end; words++) {
        const uint16_t w = words[0];
        if (!st_is_code(w)) {
            int sx, sy;
            sp.step(w, &sx, &sy);
            if (too_long(sx) || too_long(sy)) {
                stager at = st;  // st itself never leaves the registers
                const int codes = stage_split(at, sx, sy);
                if (!(ok = codes >= 0))
                    break;
                b.moves -= (uint32_t)codes;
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
    sp.position(&in.ax, &in.ay);
    out = st;
    return ok;
}

bool stage_block(build& b, input& in, stager& st, const uint16_t* words, const uint16_t* end)
{
    if (in.ax < -k_carry_reach || in.ax > k_carry_reach || in.ay < -k_carry_reach || in.ay > k_carry_reach)
        return stage_words<exact_stepper>(b, in, st, words, end);
    if (in.t.swap)
        return in.t.rotate ? stage_words<carry_stepper<true, true>>(b, in, st, words, end)
                           : stage_words<carry_stepper<true, false>>(b, in, st, words, end);
    return in.t.rotate ? stage_words<carry_stepper<false, true>>(b, in, st, words, end)
                       : stage_words<carry_stepper<false, false>>(b, in, st, words, end);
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
    const bool ok = stage_block(b, in, st, words, words + n);
    *st.p = 0;
    in.staged = (uint32_t)(st.w - g_stage);
    return ok;
}

}  // namespace combine_build
