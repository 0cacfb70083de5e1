// The design builder's geometry: the transform of one input's points and
// the cutting of jump paths.
#include <cmath>
#include <cstdlib>

#include "design/qv_combine.h"

namespace
{

constexpr float k_pi = 3.1415925f;
constexpr double k_piece_margin = 0.01;

}  // namespace

combine_transform combine_transform_of(const _COMBINE_FLOWER* f)
{
    combine_transform t;
    t.dir = f->dir;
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
