// The design builder's geometry: the transform of one input's points and
// the cutting of jump paths.
#include <cmath>
#include <cstdlib>

#include "design/qv_combine.h"

namespace
{

constexpr float k_pi = 3.1415925f;
constexpr int k_fix = 12;  // scale and rotation factors carry 12 fraction bits
constexpr double k_piece_margin = 0.01;

void orient(int32_t* x, int32_t* y, uint8_t dir)
{
    const int32_t a = *x, b = *y;
    switch (dir) {
    case 1: *x = -b, *y = a; break;
    case 2: *x = -a, *y = -b; break;
    case 3: *x = b, *y = -a; break;
    case 4: *x = -a, *y = b; break;
    case 5: *x = -b, *y = -a; break;
    case 6: *x = a, *y = -b; break;
    case 7: *x = b, *y = a; break;
    default: break;
    }
}

// p >> 12, rounding towards minus infinity.
int32_t shift_fix(int64_t p)
{
    return (int32_t)(p >= 0 ? p >> k_fix : -((-p + (1 << k_fix) - 1) >> k_fix));
}

}  // namespace

void CombineCoorConvert(int32_t* x, int32_t* y, const _COMBINE_FLOWER* f)
{
    orient(x, y, f->dir);
    const int32_t zx = (int32_t)(f->xrate * 0.01f * 4096.0f);
    const int32_t zy = (int32_t)(f->yrate * 0.01f * 4096.0f);
    *x = shift_fix((int64_t)*x * zx);
    *y = shift_fix((int64_t)*y * zy);
    if (f->angle == 0)
        return;
    const float a = f->angle * k_pi / 180.0f;
    const int64_t s = (int64_t)(sinf(a) * 4096.0f), c = (int64_t)(cosf(a) * 4096.0f);
    const int64_t px = *x, py = *y;
    *x = shift_fix(px * c - py * s);
    *y = shift_fix(px * s + py * c);
}

int AverLine(int sx, int sy, int ex, int ey, int16_t* points, int length, int capacity)
{
    const double dx = (double)ex - sx, dy = (double)ey - sy;
    const double line = sqrt(dx * dx + dy * dy);
    int n = 1;
    if (length > 0 && line > length) {
        n = (int)(line / length + 0.5);
        if (length - line / n < k_piece_margin)
            n++;
    }
    if (2 * (n + 1) > capacity)
        return -1;
    int out = 0;
    points[out++] = (int16_t)sx;
    points[out++] = (int16_t)sy;
    for (int k = 1; k < n; k++) {
        points[out++] = (int16_t)(sx == ex ? ex : (int)(sx + k * dx / n));
        points[out++] = (int16_t)(sy == ey ? ey : (int)(sy + k * dy / n));
    }
    points[out++] = (int16_t)ex;
    points[out++] = (int16_t)ey;
    return out;
}
