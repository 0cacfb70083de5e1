// The satin compensation's tests and arithmetic as inline code: the public
// functions of qv_satin_repay.h are made of them, and the design builder,
// which passes every move of a design through them, includes them itself.
//
// Threads: as qv_satin_repay.h.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "design/qv_satin_repay.h"
#include "design/qv_stitch.h"

namespace satin_impl
{

constexpr int k_max_comp_len2 = 10000;  // stitches above 10.0 mm get nothing
constexpr int k_min_narrow_len2 = 15;   // nor are stitches this short narrowed
constexpr int k_narrow_steps = 30;
constexpr int k_recip_bits = 20;
constexpr int k_recip_max_divisor = 200;     // ax + ay of a stitch within the length limit
constexpr int k_recip_max_numerator = 4096;  // exact below this (n * error < 2^20)

// ceil(2^20 / d): n / d is (n * recip[d]) >> 20 exactly for n below the limit.
struct reciprocal_table {
    uint32_t v[k_recip_max_divisor + 1];
    constexpr reciprocal_table() : v()
    {
        for (int d = 1; d <= k_recip_max_divisor; d++)
            v[d] = (uint32_t)(((1u << k_recip_bits) + d - 1) / d);
    }
};
constexpr reciprocal_table s_recip;

struct move {
    int x;
    int y;
};

inline move decode(uint16_t w)
{
    return move{st_value(w), st_value(w >> 8)};
}

// n moves from `first` on that zig-zag in x (or else in y); every pair is a
// satin step when all_pairs, else only the last one. Words outside the
// staged ones are no moves.
__attribute__((always_inline)) inline bool zigzag(const repay_view& v, int64_t first, int n, bool all_pairs)
{
    if (first < 0 || first + n > (int64_t)v.count)
        return false;
    uint8_t all = 0xFF, last = 0;
    for (int i = 1; i < n; i++) {
        const int64_t at = first + i;
        last = v.pairs ? v.pairs[at] : repay_pair_flags(v.words[at - 1], v.words[at]);
        all &= last;
    }
    const uint8_t steps = all_pairs ? all : last;
    return (all & PAIR_MOVES) && (all & (PAIR_FLIP_X | PAIR_FLIP_Y)) && (steps & PAIR_SHORT);
}

// r * part / whole truncated towards zero; a multiplication for the sizes
// the builder meets (the length check keeps whole within 200).
inline int share(int r, int part, int whole)
{
    const int64_t n = (int64_t)(r < 0 ? -r : r) * part;
    int64_t q;
    if (whole <= k_recip_max_divisor && n < k_recip_max_numerator)
        q = (int64_t)(((uint32_t)n * s_recip.v[whole]) >> k_recip_bits);
    else
        q = n / whole;
    return (int)(r < 0 ? -q : q);
}

// The compensation vector; integer division truncates exactly as the
// single-precision quotient does here (|repair| <= 8, components <= 254:
// a quotient is never within float rounding of the next integer).
inline move repay_point(int x1, int y1, int x2, int y2, int repair)
{
    const int dx = x2 - x1, dy = y2 - y1;
    const int64_t q = (int64_t)dx * dx + (int64_t)dy * dy;
    int r = repair;
    if (r == 0 || q > k_max_comp_len2)
        return move{0, 0};
    if (r < 0) {
        if (q <= k_min_narrow_len2)
            return move{0, 0};
        for (int i = 0; i < k_narrow_steps && 16LL * r * r > q; i++)
            r++;
        if (r == 0)
            return move{0, 0};
    }
    const int ax = abs(dx), ay = abs(dy);
    int cx = r, cy = r;
    if (dx == 0)
        cx = 0;
    else if (dy == 0)
        cy = 0;
    else {
        cx = share(r, ax, ax + ay);
        cy = share(r, ay, ax + ay);
    }
    return move{dx < 0 ? -cx : cx, dy < 0 ? -cy : cy};
}

// The compensation vectors of every stitch within the length limit for one
// repair, as repay_point gives them, worked out once: a look-up for the
// builder, which compensates every stitch of a column.
constexpr int k_table_reach = 100;  // longest component within the length limit
struct repay_table {
    bool filled = false;
    int repair = 0;
    int8_t c[2 * k_table_reach + 1][2 * k_table_reach + 1][2];

    // The vectors of stitches with components of -k_table_reach to
    // k_table_reach.
    void fill(int r);

    // repay_point(0, 0, dx, dy, repair).
    move operator()(int dx, int dy) const
    {
        const unsigned ix = (unsigned)(dx + k_table_reach), iy = (unsigned)(dy + k_table_reach);
        if (ix > 2 * k_table_reach || iy > 2 * k_table_reach)
            return move{0, 0};
        return move{c[ix][iy][0], c[ix][iy][1]};
    }
};

// Inside an open column: the compensation vector of the move (x, y) at
// `at`, or false when the move leaves the column. comp(dx, dy) gives the
// vector of the stitch (dx, dy) (repay_point from (0, 0), or a repay_table
// of it).
template <class Comp>
__attribute__((always_inline)) inline bool column_step(const repay_view& v, uint32_t at, int x, int y,
                                                       const Comp& comp, move* c)
{
    if (zigzag(v, (int64_t)at - 1, 3, false)) {
        // this stitch and the next form a satin step: along the mean of this
        // stitch and the reversed next one
        const move next = decode(v.words[at + 1]);
        *c = comp(x - (x + next.x) / 2, y - (y + next.y) / 2);
        return true;
    }
    if (zigzag(v, (int64_t)at - 2, 3, false)) {
        *c = comp(x, y);  // the column ends with this stitch
        return true;
    }
    return false;
}

// GetRepayFromData, with comp as for column_step.
template <class Comp>
__attribute__((always_inline)) inline void repay_move(_REPAY* repay, int16_t xy[2], const repay_view& v,
                                                      uint32_t at, const Comp& comp)
{
    const int x = xy[0], y = xy[1];
    if (x == 0 && y == 0)
        return;
    move c;
    if (!repay->ifstrin) {
        if (!zigzag(v, at, 6, true))
            return;
        repay->ifstrin = true;
        c = comp(x, y);
    } else if (!column_step(v, at, x, y, comp, &c)) {
        xy[0] = (int16_t)(x - repay->recx);
        xy[1] = (int16_t)(y - repay->recy);
        repay->recx = repay->recy = 0;
        repay->ifstrin = false;
        return;
    }
    xy[0] = (int16_t)(x + c.x - repay->recx);
    xy[1] = (int16_t)(y + c.y - repay->recy);
    repay->recx = (int16_t)c.x;
    repay->recy = (int16_t)c.y;
}

// False when the pair flags of a move and the next one are no satin step,
// so that no satin column can start at the move (the first test
// JudgeStainStitchs makes, inline for the builder's every word).
inline bool may_open(uint8_t pair)
{
    return (pair & (PAIR_MOVES | PAIR_SHORT)) == (PAIR_MOVES | PAIR_SHORT) &&
           (pair & (PAIR_FLIP_X | PAIR_FLIP_Y));
}

}  // namespace satin_impl
