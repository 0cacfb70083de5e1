// Lines cut into equal pieces.
#include "design/qv_aver_line.h"

namespace
{

// Splits a line in two steps: the piece count comes first, then sizes the caller's buffer for the
// points.
constexpr double k_piece_margin = 0.01;

int16_t point_between(int s, int e, double d, int k, int n)
{
    return (int16_t)(s == e ? e : (int)(s + k * d / n));
}

}  // namespace

int aver_line_pieces(double line, int length)
{
    if (length <= 0 || line <= length)
        return 1;
    int n = (int)(line / length + 0.5);
    // Rounding down leaves pieces above length, which this also catches: 100 by 30 rounds to 3, 30
    // - 33.3 is negative, so n becomes 4.
    if (length - line / n < k_piece_margin)
        n++;
    return n;
}

int aver_line_points(int sx, int sy, int ex, int ey, int n, int16_t* points)
{
    const double dx = (double)ex - sx, dy = (double)ey - sy;
    int out = 0;
    points[out++] = (int16_t)sx;
    points[out++] = (int16_t)sy;
    for (int k = 1; k < n; k++) {
        points[out++] = point_between(sx, ex, dx, k, n);
        points[out++] = point_between(sy, ey, dy, k, n);
    }
    points[out++] = (int16_t)ex;
    points[out++] = (int16_t)ey;
    return out;
}
