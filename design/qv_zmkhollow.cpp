// Running outlines from glyph strokes.
#include "design/qv_zmkhollow.h"

#include <cmath>

#include "design/qv_zmkfont.h"
#include "uilt/log.h"

namespace
{

// Turns the contours of a glyph into evenly spaced stitches, with a jump to the start of each
// non-empty contour after contour 0. A contour is cut into pieces at its corners, and each piece
// is flattened and spaced on its own, so that a stitch falls on the corner. Control points and
// samples live in two shared scratch buffers that the next contour overwrites, while the result
// gathers in the caller's stitch list, bounded at ZMK_STN_POINTS.
constexpr double PI_ROUGH = 3.1415926;
constexpr double CORNER_TURN = 0.2617993833;  // 15 degrees
constexpr float HANDLE_EPS = 0.01f;
constexpr int SEGMENT_SAMPLES = 11;

// The joint n of a contour's control points lets the piece go on: its
// handle before it differs from it, or the contour turns less than 15
// degrees there.
bool smooth_joint(const SPOINTS* p, int n)
{
    if (fabsf(p[n - 1].x - p[n].x) > HANDLE_EPS || fabsf(p[n - 1].y - p[n].y) > HANDLE_EPS)
        return true;
    // The handle has no length here, so the neighbouring on-curve points give the directions. Both
    // n - 3 and n + 3 must exist, which contour_pass ensures.
    return GetLineOffAgl(p[n - 3].x, p[n - 3].y, p[n].x, p[n].y, p[n + 3].x, p[n + 3].y) < CORNER_TURN;
}

// One piece m..e of a contour, evenly resampled.
void sew_piece(const SPOINTS* ctrl, int m, int e, double step, SPOINTS* samples, zmk_list& out)
{
    const int ns = DiscreteBezier(ctrl + m, e - m + 1, samples);
    const double len = GetSlotLen(samples, ns);
    // Rounds to the nearest whole number of stitches and stretches the step to fit: length 10.4 at
    // step 2.5 gives 4 stitches of 2.6.
    int count = (int)(len / step + 0.5);
    if (count == 0)
        count = 1;
    out.along(samples, ns, len / count);
}

// A contour's pass: its pieces, then its last control point.
void contour_pass(const SPOINTS* ctrl, int n, double step, SPOINTS* samples, zmk_list& out)
{
    const int max_segments = (int)ZMK_LIST_POINTS / SEGMENT_SAMPLES;
    int m = 0;
    for (int e = 3; e < n;) {
        // A piece grows past joint e only if another segment follows, the joint is smooth and the
        // samples still fit: 4096 / 11 allows 372 segments, 4092 points.
        if (e < n - 3 && (e + 3 - m) / 3 <= max_segments && smooth_joint(ctrl, e)) {
            e += 3;
            continue;
        }
        sew_piece(ctrl, m, e, step, samples, out);
        m = e;
        e = m + 3;
    }
    // Closes the pass exactly on the contour's end. A contour of fewer than four points has no
    // piece and yields this point alone.
    out.put(ctrl[n - 1].x, ctrl[n - 1].y, 0);
}

float largest_x(const SPOINTS* p, int n)
{
    float x = -1000000;
    for (int i = 0; i < n; i++)
        x = p[i].x > x ? p[i].x : x;
    return x;
}

}  // namespace

double GetLineOffAgl(float fx, float fy, float sx, float sy, float tx, float ty)
{
    const double a = hypot(fx - sx, fy - sy), b = hypot(tx - sx, ty - sy), c = hypot(fx - tx, fy - ty);
    if (a == 0 || b == 0)
        return 0;
    // Law of cosines for the angle at s. On a straight run with a = b = 1 and c = 2 the cosine is
    // -1, the angle 180 degrees and the turn 0.
    double cosv = (a * a + b * b - c * c) / (2 * a * b);
    // Rounding can push the value just past 1 or -1, where acos gives NaN.
    cosv = cosv > 1 ? 1 : (cosv < -1 ? -1 : cosv);
    const double turn = PI_ROUGH - acos(cosv);
    return turn > 0 ? turn : 0;
}

int FindNearFromDest(const SPOINTS* slot, int num, SPOINTS dest)
{
    float best = 1000000;
    int at = 0;
    for (int i = 0; i < num; i++) {
        const float dx = slot[i].x - dest.x, dy = slot[i].y - dest.y;
        const float d = sqrtf(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            at = i;
        }
    }
    // The first of equally near points wins, and an empty list gives 0.
    return at;
}

int CreateCharHollowInfo2(const uint8_t* data, float ratio, float step, SPOINTS nPoint, int, int SlotRepeat,
                          int link, SPOINTS* stitch)
{
    SPOINTS* ctrl = (SPOINTS*)g_zmk_ctrl2_buff;
    SPOINTS* samples = (SPOINTS*)g_zmk_ctrl1_buff;
    zmk_list out(stitch, (int)ZMK_STN_POINTS, "CreateCharHollowInfo2");
    zmk_words rd = zmk_record(data);
    int contours = 0;
    if (!ctrl || !samples || !rd.next(&contours))
        return 0;
    for (int k = 0; k < contours; k++) {
        int n;
        if (!rd.next(&n) || !rd.points(n, ratio, ctrl, (int)ZMK_LIST_POINTS)) {
            log::d("CreateCharHollowInfo2: glyph ends inside contour %d", k);
            break;
        }
        if (n == 0)
            continue;
        if (k > 0)
            out.put(ctrl[0].x, ctrl[0].y, 1);
        // Taken after the jump, so the repeats below copy the stitches without it.
        const int first = out.n;
        contour_pass(ctrl, n, step, samples, out);
        const int pass = out.n - first;
        const bool closing = k == contours - 1 && link == 1;
        int kept = 0;
        if (closing) {
            // The samples buffer is free once the contour is sewn, so it holds the copy of this
            // pass, up to its 4096 points.
            kept = pass < (int)ZMK_LIST_POINTS ? pass : (int)ZMK_LIST_POINTS;
            for (int i = 0; i < kept; i++)
                samples[i] = stitch[first + i];
        }
        for (int r = 1; r < SlotRepeat; r++)
            out.append(stitch + first, pass);
        if (closing) {
            SPOINTS target{};
            target.x = nPoint.x * ratio + largest_x(stitch, out.n);
            target.y = nPoint.y * ratio;
            // The index serves as a count: the last contour is retraced from its start up to, but
            // not including, the point nearest the target. Index 0 adds nothing.
            out.append(samples, FindNearFromDest(samples, kept, target));
        }
    }
    return out.n;
}
