// Satin pull compensation.
#include "design/qv_satin_repay.h"

#include "design/qv_satin_repay_core.h"

using namespace satin_impl;

void repay_table::fill(int r)
{
    for (int dx = -k_table_reach; dx <= k_table_reach; dx++)
        for (int dy = -k_table_reach; dy <= k_table_reach; dy++) {
            // No component exceeds r in size, so r must fit int8_t. Corners over the length limit
            // are stored as zero: (100, 1) has a squared length of 10001, so the look-up needs no
            // length test.
            const move m = repay_point(0, 0, dx, dy, r);
            c[dx + k_table_reach][dy + k_table_reach][0] = (int8_t)m.x;
            c[dx + k_table_reach][dy + k_table_reach][1] = (int8_t)m.y;
        }
    filled = true;
    repair = r;
}

void InitRepayInfo(_REPAY* repay)
{
    repay->recx = 0;
    repay->recy = 0;
    repay->ifstrin = false;
}

void GetRepayPoint(int x1, int y1, int x2, int y2, int repair, int16_t xy[2])
{
    const move c = repay_point(x1, y1, x2, y2, repair);
    xy[0] = (int16_t)c.x;
    xy[1] = (int16_t)c.y;
}

bool JudgeStainStitchs(const repay_view& v, int64_t at, bool backwards)
{
    // Backwards the window runs from `at` - 5 to `at`; for `at` = 3 it would start at -2, which
    // zigzag answers with false.
    return zigzag(v, backwards ? at - 5 : at, 6, true);
}

bool JudgeStainStitchSingle(const repay_view& v, int offset, int64_t at)
{
    return zigzag(v, at + offset - 2, 3, false);
}

void GetRepayFromData(_REPAY* repay, int16_t xy[2], const repay_view& v, uint32_t at, int repair)
{
    // Needs no filled repay_table, so repair may differ from call to call.
    repay_move(repay, xy, v, at, [repair](int dx, int dy) { return repay_point(0, 0, dx, dy, repair); });
}
