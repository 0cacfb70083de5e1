// The design builder's geometry: the transform of one input's points and
// the cutting of jump paths.
#include <cmath>
#include <cstdlib>

#include "design/qv_aver_line.h"
#include "design/qv_combine.h"

namespace
{

constexpr float k_pi = 3.1415925f;

}  // namespace

combine_transform combine_transform_of(const _COMBINE_FLOWER* f)
{
    combine_transform t;
    t.dir = f->dir;
    // The percentage becomes a factor with 12 fraction bits, cut towards zero: 50 % gives 2048,
    // which combine_shift_fix divides out again after the multiplication.
    t.zx = (int32_t)(f->xrate * 0.01f * 4096.0f);
    t.zy = (int32_t)(f->yrate * 0.01f * 4096.0f);
    t.rotate = f->angle != 0;
    const float a = f->angle * k_pi / 180.0f;
    t.s = (int64_t)(sinf(a) * 4096.0f);
    t.c = (int64_t)(cosf(a) * 4096.0f);
    return t;
}

void CombineCoorConvert(int32_t* x, int32_t* y, const _COMBINE_FLOWER* f)
{
    combine_transform_apply(combine_transform_of(f), x, y);
}

int AverLine(int sx, int sy, int ex, int ey, int16_t* points, int length, int capacity)
{
    // The differences are taken in double, so far apart end points cannot overflow an int.
    const double dx = (double)ex - sx, dy = (double)ey - sy;
    const int n = aver_line_pieces(sqrt(dx * dx + dy * dy), length);
    // n pieces have n + 1 points of two values each: 3 pieces need 8 values.
    if (2 * (n + 1) > capacity)
        return -1;
    return aver_line_points(sx, sy, ex, ey, n, points);
}
