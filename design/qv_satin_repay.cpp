// Satin pull compensation.
#include "design/qv_satin_repay.h"

#include <cstdlib>

#include "design/qv_stitch.h"

namespace
{

constexpr int64_t k_max_comp_len2 = 10000;  // stitches above 10.0 mm get nothing
constexpr int64_t k_min_narrow_len2 = 15;   // nor are stitches this short narrowed
constexpr int64_t k_max_advance2 = 99;      // a column advances less than 1.0 mm a step
constexpr int k_narrow_steps = 30;

struct move {
    int x;
    int y;
};

bool move_at(const repay_view& v, int64_t i, move* m)
{
    if (i < 0 || i >= (int64_t)v.count || st_is_code(v.words[i]))
        return false;
    int16_t xy[2];
    GetXYFromData(v.words[i], xy);
    *m = move{xy[0], xy[1]};
    return true;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Signs alternate from each value to the next; a zero breaks the pattern.
bool alternates(const int* c, int n)
{
    for (int i = 1; i < n; i++)
        if (sign(c[i - 1]) * sign(c[i]) >= 0)
            return false;
    return true;
}

bool short_advance(const move& a, const move& b)
{
    int64_t x = a.x + b.x, y = a.y + b.y;
    int64_t q = x * x + y * y;
    return q >= 1 && q <= k_max_advance2;
}

// n moves from `first` on that zig-zag in x (or else in y); every pair is a
// satin step when all_pairs, else only the last one.
bool zigzag(const repay_view& v, int64_t first, int n, bool all_pairs)
{
    move m[6];
    int xs[6], ys[6];
    for (int i = 0; i < n; i++) {
        if (!move_at(v, first + i, &m[i]))
            return false;
        xs[i] = m[i].x;
        ys[i] = m[i].y;
    }
    if (!alternates(xs, n) && !alternates(ys, n))
        return false;
    for (int i = all_pairs ? 1 : n - 1; i < n; i++)
        if (!short_advance(m[i - 1], m[i]))
            return false;
    return true;
}

int trunc_share(int r, int part, int whole)
{
    return (int)((float)r * (float)part / (float)whole);
}

}  // namespace

void InitRepayInfo(_REPAY* repay)
{
    repay->recx = 0;
    repay->recy = 0;
    repay->ifstrin = false;
}

void GetRepayPoint(int x1, int y1, int x2, int y2, int repair, int16_t xy[2])
{
    xy[0] = xy[1] = 0;
    const int dx = x2 - x1, dy = y2 - y1;
    const int64_t q = (int64_t)dx * dx + (int64_t)dy * dy;
    int r = repair;
    if (r == 0 || q > k_max_comp_len2)
        return;
    if (r < 0) {
        if (q <= k_min_narrow_len2)
            return;
        for (int i = 0; i < k_narrow_steps && 16LL * r * r > q; i++)
            r++;
        if (r == 0)
            return;
    }
    const int ax = abs(dx), ay = abs(dy);
    int cx, cy;
    if (dx == 0) {
        cx = 0;
        cy = r;
    } else if (dy == 0) {
        cx = r;
        cy = 0;
    } else {
        cx = trunc_share(r, ax, ax + ay);
        cy = trunc_share(r, ay, ax + ay);
    }
    xy[0] = (int16_t)(dx < 0 ? -cx : cx);
    xy[1] = (int16_t)(dy < 0 ? -cy : cy);
}

bool JudgeStainStitchs(const repay_view& v, int64_t at, bool backwards)
{
    return zigzag(v, backwards ? at - 5 : at, 6, true);
}

bool JudgeStainStitchSingle(const repay_view& v, int offset, int64_t at)
{
    return zigzag(v, at + offset - 2, 3, false);
}

void GetRepayFromData(_REPAY* repay, int16_t xy[2], const repay_view& v, uint32_t at, int repair)
{
    const int x = xy[0], y = xy[1];
    if (x == 0 && y == 0)
        return;
    int16_t c[2];
    if (!repay->ifstrin) {
        if (!JudgeStainStitchs(v, at, false))
            return;
        repay->ifstrin = true;
        GetRepayPoint(0, 0, x, y, repair, c);
    } else if (JudgeStainStitchSingle(v, 1, at)) {
        move next{0, 0};
        move_at(v, (int64_t)at + 1, &next);
        // along the mean of this stitch and the reversed next one
        GetRepayPoint((x + next.x) / 2, (y + next.y) / 2, x, y, repair, c);
    } else if (JudgeStainStitchSingle(v, 0, at)) {
        GetRepayPoint(0, 0, x, y, repair, c);  // the column ends with this stitch
    } else {
        xy[0] = (int16_t)(x - repay->recx);
        xy[1] = (int16_t)(y - repay->recy);
        InitRepayInfo(repay);
        return;
    }
    xy[0] = (int16_t)(x + c[0] - repay->recx);
    xy[1] = (int16_t)(y + c[1] - repay->recy);
    repay->recx = c[0];
    repay->recy = c[1];
}
