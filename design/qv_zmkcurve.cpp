// Curve helpers of the lettering generators.
#include "design/qv_zmkcurve.h"

#include <cmath>

#include "uilt/log.h"

namespace
{

// Samples cubic Bezier chains into polylines and answers arc-length questions about them: total
// length, the point at a distance, the tail after a distance. Distances are sums of chord lengths
// from the first point, so they measure the polyline handed in, not a smooth curve.
// zmk_points_along repeats that lookup from the start for each step, and zmk_list::along lets it
// write straight into the free end of a bounded list.
inline float seg_len(const SPOINTS& a, const SPOINTS& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return sqrtf(dx * dx + dy * dy);
}

inline void lerp_into(const SPOINTS& a, const SPOINTS& b, float t, SPOINTS* des)
{
    des->x = a.x + (b.x - a.x) * t;
    des->y = a.y + (b.y - a.y) * t;
}

}  // namespace

int DiscreteBezier(const SPOINTS* src, int num, SPOINTS* des)
{
    int n = 0;
    // A segment's last point is the next one's first, hence the stride of 3. With num = 7 the loop
    // runs for i = 0 and 3 and writes 22 samples; points that do not complete a segment are
    // ignored.
    for (int i = 0; i + 3 < num; i += 3) {
        const SPOINTS* p = src + i;
        // t gathers rounding error, so the bound lies half a step past 1: the eleventh sample near
        // 1.0 is taken, a twelfth near 1.1 is not.
        for (float t = 0; t < 1.05f; t += 0.1f) {
            const float u = 1 - t;
            const float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
            des[n].func_type = 0;
            des[n].x = a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x;
            des[n].y = a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y;
            n++;
        }
    }
    return n;
}

double GetSlotLen(const SPOINTS* src, int num)
{
    double sum = 0;
    for (int i = 0; i + 1 < num; i++)
        sum += seg_len(src[i], src[i + 1]);
    return sum;
}

int CorByDistFromOrigin(const SPOINTS* src, int num, float dist, SPOINTS* des)
{
    if (num <= 1)
        return 0;
    if (fabsf(dist) < 0.00001f) {
        des->x = src[0].x;
        des->y = src[0].y;
        return 1;
    }
    float sum = 0;
    for (int i = 0; i + 1 < num; i++) {
        const float len = seg_len(src[i], src[i + 1]);
        if (sum + len < dist) {
            sum += len;
            continue;
        }
        if (sum + len == dist) {
            des->x = src[i + 1].x;
            des->y = src[i + 1].y;
            return 1;
        }
        // sum is the length up to src[i]. With segments of 10 and 10 and dist 15, sum is 10 and
        // the factor 0.5, the middle of the second segment.
        lerp_into(src[i], src[i + 1], (dist - sum) / len, des);
        return 2;
    }
    return 0;
}

int GetLastListByDis(const SPOINTS* src, int num, double dis, SPOINTS* des)
{
    if (fabs(dis) < 0.01) {
        for (int i = 0; i < num; i++)
            des[i] = src[i];
        return num;
    }
    double sum = 0;
    for (int i = 0; i + 1 < num; i++) {
        const float len = seg_len(src[i], src[i + 1]);
        if (sum + len < dis) {
            sum += len;
            continue;
        }
        const bool hit = sum + len == dis;
        if (hit && i + 2 == num)
            return 0;  // at the last point
        // lerp_into sets x and y only, so this copy supplies the kind of the segment's start.
        des[0] = src[i];
        if (hit)
            des[0] = src[i + 1];
        else
            lerp_into(src[i], src[i + 1], (float)((dis - sum) / len), des);
        int n = 1;
        for (int k = i + 1; k < num; k++)
            des[n++] = src[k];
        return n;
    }
    return 0;
}

int zmk_points_along(const SPOINTS* line, int num, double step, SPOINTS* out, int cap)
{
    int n = 0;
    // The negated test also refuses NaN. A step of zero would otherwise fill out with the first
    // point up to cap.
    if (!(step > 0))
        return 0;
    for (double d = 0; n < cap; d += step) {
        SPOINTS p;
        if (CorByDistFromOrigin(line, num, (float)d, &p) == 0)
            break;
        out[n].func_type = 0;
        out[n].x = p.x;
        out[n].y = p.y;
        n++;
    }
    return n;
}

void zmk_list::put(float x, float y, uint8_t kind)
{
    if (n >= cap) {
        if (!cut)
            log::d("%s: more than %d points, the rest is cut", owner, cap);
        cut = true;
        return;
    }
    p[n].func_type = kind;
    p[n].x = x;
    p[n].y = y;
    n++;
}

void zmk_list::append(const SPOINTS* src, int count)
{
    for (int i = 0; i < count; i++)
        put(src[i].x, src[i].y, src[i].func_type);
}

void zmk_list::along(const SPOINTS* line, int num, double step)
{
    // The free room is the limit here, and zmk_points_along stops silently at it. The extra put on
    // a full list adds no point; it just sets cut and logs.
    const int k = zmk_points_along(line, num, step, p + n, cap - n);
    n += k;
    // a full list may have had more to take
    if (n == cap)
        put(0, 0, 0);
}
