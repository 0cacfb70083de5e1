// Satin columns from glyph strokes.
#include "design/qv_zmksatin.h"

#include <cmath>
#include <cstring>

#include "design/qv_zmkfont.h"
#include "uilt/log.h"

namespace
{

constexpr int CTRL_POINTS = 49152;
constexpr int RET1_POINTS = 32768;
constexpr int REST_POINTS = 16384;
constexpr int SEGMENT_SAMPLES = 11;
constexpr float LEAD_STEP = 2.0f;    // mm between lead-path stitches
constexpr float MIN_PAIR_WIDTH = 1;  // mm; narrower pairs are not inset or compensated

// samples of the lead path and of rail 1; of rail 2
SPOINTS MEM_ZMK_CTRL1[CTRL_POINTS];
SPOINTS MEM_ZMK_CTRL2[CTRL_POINTS];
// control points of the lead path and of rail 1; of rail 2, then the
// underlay contour, then the compensated satin points
SPOINTS MEM_ZMK_TEMP1[CTRL_POINTS];
SPOINTS MEM_ZMK_TEMP2[CTRL_POINTS];
// the satin points of one stroke; the carried rests of rail 1 and rail 2
SPOINTS MEM_RET1_BUFF[RET1_POINTS];
SPOINTS MEM_RET2_BUFF[REST_POINTS];
SPOINTS MEM_RET3_BUFF[REST_POINTS];

// The point at arc length d, the last point when rounding puts d past the end.
SPOINTS point_at(const SPOINTS* list, int num, double d)
{
    SPOINTS p = list[num - 1];
    CorByDistFromOrigin(list, num, (float)d, &p);
    p.func_type = 0;
    return p;
}

float distance(const SPOINTS& a, const SPOINTS& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return sqrtf(dx * dx + dy * dy);
}

// Rail samples for one segment, behind the carried rest of the rail.
int rail_piece(const SPOINTS* ctrl, int m, const SPOINTS* rest, int rest_n, SPOINTS* out)
{
    // A rest of at most 16384 - 11 = 16373 points leaves room for the new samples, so whatever
    // Satin2 saves of the joined list fits a rest buffer again.
    if (rest_n > REST_POINTS - SEGMENT_SAMPLES)
        rest_n = 0;  // the rest could not be carried on
    memcpy(out, rest, sizeof(SPOINTS) * rest_n);
    return rest_n + DiscreteBezier(ctrl + m, 4, out + rest_n);
}

// The satin list of one stroke from its two rails of c control points.
int satin_core(int c, float density)
{
    int satn = 0, rest1 = 0, rest2 = 0;
    // Neighbouring segments share a control point: c = 7 gives m = 0 and 3, using points 0..3 and
    // 3..6. Points left after the last full segment are not sampled, and with c from 1 to 3 only
    // the closing pair is written.
    for (int m = 0; m + 3 < c; m += 3) {
        const int n1 = rail_piece(MEM_ZMK_TEMP1, m, MEM_RET2_BUFF, rest1, MEM_ZMK_CTRL1);
        const int n2 = rail_piece(MEM_ZMK_TEMP2, m, MEM_RET3_BUFF, rest2, MEM_ZMK_CTRL2);
        // Satin2 leaves the counts alone when it saves no rest, so without this reset the next
        // segment would pick up a stale one. The old rests are already copied into the CTRL
        // buffers, which leaves the rest buffers free for Satin2 to overwrite.
        rest1 = rest2 = 0;
        satn += Satin2(MEM_ZMK_CTRL1, MEM_ZMK_CTRL2, n1, n2, density, MEM_RET1_BUFF + satn, MEM_RET2_BUFF,
                       MEM_RET3_BUFF, &rest1, &rest2, RET1_POINTS - 2 - satn);
    }
    // Stepping by density need not land on the end of the rails, so their last control points
    // close the column. The cap passed to Satin2 keeps these two places free.
    if (c > 0) {
        MEM_RET1_BUFF[satn++] = MEM_ZMK_TEMP1[c - 1];
        MEM_RET1_BUFF[satn++] = MEM_ZMK_TEMP2[c - 1];
    }
    return satn;
}

// Underlay step: a tenth of the letter size, 1 to 2.5 mm.
double underlay_step(float high)
{
    // Letters of 5, 18 and 40 mm give 0.5, 1.8 and 4, which become steps of 1, 1.8 and 2.5.
    double s = high * 0.1;
    if (s - 1 < 0.0001)
        s = 1;
    if (s - 2.5 > 0.0001)
        s = 2.5;
    return s;
}

// One stroke: lead path, underlay, satin. False when its counts run past the record.
bool satin_stroke(zmk_words& rd, const MAC_MEM_INFO* op, float ratio, zmk_list& out)
{
    int a, c;
    // A stroke is stored as a count with the lead path's control points, then a count c with c
    // points for rail 1 and c for rail 2. The lead path and rail 1 share TEMP1, so the lead path
    // must reach out before the rails are read; it stays there even when the rails then fall
    // short.
    if (!rd.next(&a) || !rd.points(a, ratio, MEM_ZMK_TEMP1, CTRL_POINTS))
        return false;
    if (a > 0) {
        const int ns = DiscreteBezier(MEM_ZMK_TEMP1, a, MEM_ZMK_CTRL1);
        out.along(MEM_ZMK_CTRL1, ns, LEAD_STEP);
    }
    if (!rd.next(&c) || !rd.points(c, ratio, MEM_ZMK_TEMP1, CTRL_POINTS) ||
        !rd.points(c, ratio, MEM_ZMK_TEMP2, CTRL_POINTS))
        return false;
    const int satn = satin_core(c, op->density);
    // This has to follow satin_core, which still needs rail 2's control points in TEMP2, and the
    // underlay must reach out before GetRepairData overwrites the same buffer.
    if (op->concour >= 0.00001f && GetContourData(MEM_RET1_BUFF, satn, MEM_ZMK_TEMP2, op->concour))
        out.along(MEM_ZMK_TEMP2, satn, underlay_step(op->high));
    if (op->repair > 0.0001f && GetRepairData(MEM_RET1_BUFF, satn, MEM_ZMK_TEMP2, op->repair))
        out.append(MEM_ZMK_TEMP2, satn);
    else
        out.append(MEM_RET1_BUFF, satn);
    return true;
}

}  // namespace

int Satin2(const SPOINTS* ctrl1, const SPOINTS* ctrl2, int size1, int size2, float density, SPOINTS* stitch,
           SPOINTS* psv1, SPOINTS* psv2, int* svNum1, int* svNum2, int cap)
{
    if (size1 < 1 || size2 < 1 || cap < 2)
        return 0;
    const double len1 = GetSlotLen(ctrl1, size1), len2 = GetSlotLen(ctrl2, size2);
    // With the longer rail as guide, stitches lie density apart along it and no wider along the
    // other. The choice is made per call, so it can change between segments of one column.
    const bool guide1 = len1 >= len2;
    const SPOINTS* g = guide1 ? ctrl1 : ctrl2;
    const SPOINTS* f = guide1 ? ctrl2 : ctrl1;
    const int gn = guide1 ? size1 : size2, fn = guide1 ? size2 : size1;
    const double gl = guide1 ? len1 : len2, fl = guide1 ? len2 : len1;
    int n = 0;
    stitch[n++] = ctrl1[0];
    stitch[n++] = ctrl2[0];
    // The negated comparisons also catch NaN. A density of zero would keep gpos at 0 and fill
    // stitch with repeated pairs up to cap.
    if (!(gl > 0) || !(density > 0))
        return n;
    // Both rails take the same number of steps: for lengths 10 and 5 and density 0.4, the guide
    // advances 0.4 and the follower 0.2.
    const double fstep = density * fl / gl;
    const double shorten = 0.8f;
    double gpos = 0, fpos = 0, res = 0, factor = shorten;
    int count = 0;
    while (gpos < gl && n + 2 <= cap) {
        const double pg = gpos, pf = fpos;
        gpos += density;
        fpos += fstep;
        res += fstep;
        // Rounding can make either rail run out first, so both are tested. pg and pf belong to the
        // last pair written, so the unused length counts towards the next segment; a piece shorter
        // than density is carried on whole, from position 0.
        if (gpos > gl || fpos > fl) {
            *svNum1 = GetLastListByDis(ctrl1, size1, guide1 ? pg : pf, psv1);
            *svNum2 = GetLastListByDis(ctrl2, size2, guide1 ? pf : pg, psv2);
            break;
        }
        const SPOINTS gp = point_at(g, gn, gpos), fp = point_at(f, fn, fpos);
        SPOINTS side = fp;
        // Stitches crowd on the shorter rail, so an end reaches it only after the follower has
        // advanced 0.66 of density since the last full stitch. Those between stop at 0.8 and 0.64
        // of the width in turn. With density 0.4 and fstep 0.08, res runs 0.08, 0.16, 0.24, 0.32
        // against 0.264, giving widths 0.8, 0.64, 0.8 and full.
        if ((float)res >= 0.66f * density) {
            res = 0;
            count = 0;
            factor = shorten;
        } else {
            if (count == 1)
                factor *= shorten;
            else if (count > 1)
                count = 0, factor = shorten;
            count++;
            side.x = (float)(gp.x + (fp.x - gp.x) * factor);
            side.y = (float)(gp.y + (fp.y - gp.y) * factor);
        }
        // Rail 1 goes first whichever rail guided, because SpointsAfterMove tells the sides apart
        // by position alone.
        stitch[n++] = guide1 ? gp : side;
        stitch[n++] = guide1 ? side : gp;
    }
    return n;
}

bool SpointsAfterMove(const SPOINTS* stitch, int stitchnum, SPOINTS* getbuff, int mv_fst, float step)
{
    if (stitchnum % 2 != 0 || stitchnum / 2 > (int)ZMK_LIST_POINTS || fabsf(step) < 0.00001f || !getbuff)
        return false;
    for (int i = 0; i < stitchnum / 2; i++) {
        const SPOINTS& a = stitch[2 * i];
        const SPOINTS& b = stitch[2 * i + 1];
        SPOINTS p = mv_fst ? a : b;
        const float w = distance(a, b);
        // The width test also keeps coincident points from dividing by zero. For a pair at x = 0
        // and x = 4, step 0.5 gives 0.5 or 3.5, and step -0.5 gives -0.5 or 4.5.
        if (w >= MIN_PAIR_WIDTH) {
            const float s = mv_fst ? step : -step;
            p.x += s * (b.x - a.x) / w;
            p.y += s * (b.y - a.y) / w;
        }
        p.func_type = 0;
        getbuff[i] = p;
    }
    return true;
}

bool GetContourData(const SPOINTS* stitch, int stitchnum, SPOINTS* contour, float step)
{
    // These work buffers are shared with GetRepairData and overwritten by each call, so stitch
    // must not lie in them.
    SPOINTS* side1 = (SPOINTS*)g_zmk_ctrl1_buff;
    SPOINTS* side2 = (SPOINTS*)g_zmk_ctrl2_buff;
    if (!SpointsAfterMove(stitch, stitchnum, side1, 1, step) ||
        !SpointsAfterMove(stitch, stitchnum, side2, 0, step))
        return false;
    const int pairs = stitchnum / 2;
    // Side 2 is read backwards so the path goes along one edge and returns along the other: 3
    // pairs give side 1 as 0, 1, 2 and then side 2 as 2, 1, 0.
    for (int i = 0; i < pairs; i++) {
        contour[i] = side1[i];
        contour[pairs + i] = side2[pairs - 1 - i];
    }
    return true;
}

bool GetRepairData(const SPOINTS* stitch, int stitchnum, SPOINTS* contour, float step)
{
    SPOINTS* side1 = (SPOINTS*)g_zmk_ctrl1_buff;
    SPOINTS* side2 = (SPOINTS*)g_zmk_ctrl2_buff;
    // Callers pass a positive amount; the negated step turns the inset into an outward move.
    if (!SpointsAfterMove(stitch, stitchnum, side1, 1, -step) ||
        !SpointsAfterMove(stitch, stitchnum, side2, 0, -step))
        return false;
    for (int i = 0; i < stitchnum / 2; i++) {
        contour[2 * i] = side1[i];
        contour[2 * i + 1] = side2[i];
    }
    return true;
}

int DeleteRepeatLine(SPOINTS* stitch, int len, float density)
{
    const float limit = 0.3f * density;
    // i moves by one point, so windows starting on rail 2 are tested too. Dropping two neighbours
    // at a time keeps the rails alternating. At density 0.4 both distances must be below 0.12 mm.
    for (int i = 0; i < len - 3; i++) {
        if (i + 3 == len - 1)
            break;  // the pair at the very end stays
        if (distance(stitch[i], stitch[i + 2]) < limit && distance(stitch[i + 1], stitch[i + 3]) < limit) {
            memmove(stitch + i + 2, stitch + i + 4, sizeof(SPOINTS) * (len - i - 4));
            len -= 2;
        }
    }
    return len;
}

int CreateCharSatinInfo2(const uint8_t* data, const MAC_MEM_INFO* op_info, float ratio, SPOINTS* stitch,
                         int* slen)
{
    int strokes = 0;
    zmk_words rd = zmk_record(data);
    zmk_list out(stitch, (int)ZMK_STN_POINTS, "CreateCharSatinInfo2");
    if (rd.next(&strokes)) {
        for (int s = 0; s < strokes; s++) {
            // Points added before the record ran out are kept, so a cut-off glyph still gives a
            // shorter list and the function still returns 1.
            if (!satin_stroke(rd, op_info, ratio, out)) {
                log::d("CreateCharSatinInfo2: glyph of %u ends inside stroke %d", op_info->str, s);
                break;
            }
        }
    }
    *slen = DeleteRepeatLine(stitch, out.n, op_info->density);
    return 1;
}
