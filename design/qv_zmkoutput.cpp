// Lettering design output: the character writer, long-move splitting,
// jump paths, the summary walk and the header.
#include "design/qv_zmkoutput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"
#include "design/qv_zmkfont.h"
#include "design/qv_zmkhollow.h"
#include "design/qv_zmklayout.h"
#include "uilt/log.h"

// Turns one character's generated points into a DST image, links positions by jump paths, and
// measures a finished design for its header. A character passes through one shared stitch list:
// generate fills it with absolute points, trans_sti_to_dst shifts them to the first character's
// origin, TransUtterlyToRelativly splits and rounds them into moves, and TransRelativlyToStitch
// encodes each move in three bytes. GetZmkFlowerInfo carries its position from call to call, so a
// walk must begin with a call of size 0, and SetZmkHeader uses the summary that walk leaves.
_ZMK_EMB g_zmk_emb;

namespace
{

constexpr int ZMK_COUNT_LAST = 29;  // last digit of a character image's point count
constexpr int ZMK_COUNT_FIRST = 23;
constexpr int OUTLINE_PASSES = 3;
constexpr uint8_t NO_LINK = 255;

int round_away(float v)
{
    return (int)(v >= 0 ? v + 0.5f : v - 0.5f);
}

// Decimal digits of v right-aligned with the last at `last`; nothing for 0.
void put_count(uint8_t* image, int last, int v)
{
    // Written from the right: 305 fills bytes 27 to 29, and the spaces put there beforehand remain
    // on its left.
    for (int pos = last; v > 0 && pos >= ZMK_COUNT_FIRST; pos--, v /= 10)
        image[pos] = (uint8_t)('0' + v % 10);
}

// Jump points needed between two points at major-axis distance d.
int splits_needed(float d)
{
    // A distance of 200 drops to 130 and then 60, so two jumps are needed. What remains is at most
    // 120, and rounding both ends adds at most 1, which still fits the 121 a record can hold.
    int k = 0;
    for (d = fabsf(d); d > ZMK_SPLIT_OVER; d -= ZMK_SPLIT_STEP)
        k++;
    return k;
}

float major_distance(const DST_DSB_UTTERLY& a, const DST_DSB_UTTERLY& b)
{
    // The larger component counts, not the true length, because a record limits each axis
    // separately.
    const float dx = b.ux - a.ux, dy = b.uy - a.uy;
    return fabsf(dx) > fabsf(dy) ? dx : dy;
}

// The generated points of a character in 0.1 mm, y up, into the stitch list.
int generate(const MAC_MEM_INFO* op, int stroke, SPOINTS next, DST_DSB_UTTERLY* sti)
{
    SPOINTS* stn = (SPOINTS*)g_zmk_stn_buff;
    const float ratio = op->high / op->orig;
    int n = 0;
    if (stroke == ZMK_STROKE_OUTLINE)
        n = CreateCharHollowInfo2(op->font, ratio, op->density, next, 0, OUTLINE_PASSES,
                                  next.func_type != NO_LINK, stn);
    else
        CreateCharSatinInfo2(op->font, op, ratio, stn, &n);
    for (int i = 0; i < n; i++) {
        sti[i].func_type = stn[i].func_type;
        sti[i].ux = stn[i].x * 10;
        sti[i].uy = -stn[i].y * 10;
    }
    return n;
}

// The box of the points, truncated; it also feeds the fit statistics.
RECT box_of(const DST_DSB_UTTERLY* sti, int n)
{
    float x0 = sti[0].ux, x1 = x0, y0 = sti[0].uy, y1 = y0;
    for (int i = 1; i < n; i++) {
        x0 = fminf(x0, sti[i].ux), x1 = fmaxf(x1, sti[i].ux);
        y0 = fminf(y0, sti[i].uy), y1 = fmaxf(y1, sti[i].uy);
    }
    zmk_fit_note(y1, y0);
    return RECT{(int32_t)x0, (int32_t)y0, (int32_t)x1, (int32_t)y1};
}

}  // namespace

void TransRelativlyToStitch(int func, int rx, int ry, uint8_t* record)
{
    uint16_t words[2];
    int n = 0;
    if (func == ZMK_FUNC_JUMP)
        words[n++] = ST_JUMP;
    else if (func == ZMK_FUNC_COLOR)
        words[n++] = ST_COLOR;
    const bool fits_x = rx >= -ST_MAX_STEP && rx <= ST_MAX_STEP,
               fits_y = ry >= -ST_MAX_STEP && ry <= ST_MAX_STEP;
    words[n++] = st_move(fits_x ? rx : 0, fits_y ? ry : 0);
    uint16_t* start = words;
    DecodeToDstFile(&start, words + n, record, 3);
}

int TransUtterlyToRelativly(DST_DSB_UTTERLY* data, int num, int cap)
{
    if (num <= 0)
        return num;
    // The final size is counted first, so a list that does not fit is returned unchanged.
    int total = num;
    for (int i = 0; i + 1 < num; i++)
        total += splits_needed(major_distance(data[i], data[i + 1]));
    if (total > cap)
        return -1;
    // from the end, so that no point is overwritten before it is read
    for (int i = num - 1, o = total - 1; i >= 0; i--) {
        const DST_DSB_UTTERLY b = data[i];
        data[o--] = b;
        if (i == 0)
            break;
        const DST_DSB_UTTERLY a = data[i - 1];
        const float d = major_distance(a, b);
        const int k = splits_needed(d);
        for (int j = k; j >= 1; j--) {
            // Jumps lie 70 apart on the major axis, with the minor axis in proportion: from (0, 0)
            // to (200, 100) they fall at (70, 35) and (140, 70).
            const float t = (float)(j * ZMK_SPLIT_STEP) / fabsf(d);
            data[o--] = DST_DSB_UTTERLY{1, a.ux + (b.ux - a.ux) * t, a.uy + (b.uy - a.uy) * t};
        }
    }
    // Absolute positions are rounded before the differences are taken, so rounding errors do not
    // add up along the character.
    for (int i = 0; i < total; i++) {
        data[i].ux = (float)round_away(data[i].ux);
        data[i].uy = (float)round_away(data[i].uy);
    }
    // Runs backwards because each difference needs its predecessor still absolute; entry 0 keeps
    // its position as the first move.
    for (int i = total - 1; i >= 1; i--) {
        data[i].ux -= data[i - 1].ux;
        data[i].uy -= data[i - 1].uy;
    }
    return total;
}

int trans_sti_to_dst(const MAC_MEM_INFO* op_info, uint8_t* file, POINT* firstpos, POINT* endps,
                     int* needletotle, RECT* rect, int stroke, SPOINTS* origpos, int firstfont, SPOINTS next)
{
    DST_DSB_UTTERLY* sti = (DST_DSB_UTTERLY*)g_zmk_sti_buff;
    const int n = generate(op_info, stroke, next, sti);
    *rect = RECT{0, 0, 0, 0};
    *firstpos = *endps = POINT{0, 0};
    if (n > 0) {
        // The layout builds the first character plain and then slanted, both with firstfont set,
        // so the slanted image's first point ends up as the origin.
        if (firstfont)
            *origpos = SPOINTS{0, sti[0].ux, sti[0].uy};
        for (int i = 0; i < n; i++)
            sti[i].ux -= origpos->x, sti[i].uy -= origpos->y;
        *rect = box_of(sti, n);
        *firstpos = POINT{(int32_t)sti[0].ux, (int32_t)sti[0].uy};
        *endps = POINT{round_away(sti[n - 1].ux), round_away(sti[n - 1].uy)};
        // Later characters start at 0, since a jump path already leads to their first point. Index
        // 0 goes last because the others still subtract it.
        for (int i = n - 1; i >= 0 && !firstfont; i--)
            sti[i].ux -= sti[0].ux, sti[i].uy -= sti[0].uy;
    }
    const int m = TransUtterlyToRelativly(sti, n, (int)ZMK_STN_POINTS);
    if (m < 0) {
        log::d("trans_sti_to_dst: character %u needs more than %u points", op_info->str, ZMK_STN_POINTS);
        return 0;
    }
    // The slanted image is written over the plain one, so the digits of the earlier count have to
    // go.
    memset(file + ZMK_COUNT_FIRST, ' ', ZMK_COUNT_LAST - ZMK_COUNT_FIRST + 1);
    put_count(file, ZMK_COUNT_LAST, m);
    uint8_t* r = file + DST_HEADER_SIZE;
    for (int i = 0; i < m; i++, r += 3)
        TransRelativlyToStitch(sti[i].func_type == 1 ? ZMK_FUNC_JUMP : ZMK_FUNC_STITCH, (int)sti[i].ux,
                               (int)sti[i].uy, r);
    // The layout either drops these four bytes between characters or makes the third a colour
    // change and drops the fourth, so it depends on this order.
    r[0] = 0, r[1] = 0, r[2] = DST_REC_END, r[3] = ZMK_EOF;
    *needletotle = m;
    return (int)DST_HEADER_SIZE + 3 * m + ZMK_END_BYTES;
}

int ZmkAverLine(POINT startps, POINT endps, int32_t* pBuff, int LineLength, int cap)
{
    const double dx = (double)endps.x - startps.x, dy = (double)endps.y - startps.y;
    const double dist = sqrt(dx * dx + dy * dy);
    int n = 1;
    if (LineLength > 0 && dist > LineLength) {
        // Rounding can leave pieces that are too long: 240 by 70 gives 3 pieces of 80, so one more
        // makes 4 of 60. An exact fit such as 140 also gets an extra piece.
        n = (int)(dist / LineLength + 0.5);
        if (LineLength - dist / n < 0.01)
            n++;
    }
    if (n + 1 > cap)
        return 0;
    int v = 0;
    pBuff[v++] = startps.x;
    pBuff[v++] = startps.y;
    for (int k = 1; k < n; k++) {
        // Point k divides the line in the ratio k to n - k, which puts it k / n of the way along.
        const double r = (double)k / (n - k);
        const double x = (startps.x + endps.x * r) / (r + 1), y = (startps.y + endps.y * r) / (r + 1);
        pBuff[v++] = startps.x == endps.x ? endps.x : (int32_t)(x + 0.5);
        pBuff[v++] = startps.y == endps.y ? endps.y : (int32_t)(y + 0.5);
    }
    pBuff[v++] = endps.x;
    pBuff[v++] = endps.y;
    return v;
}

long zmk_jump_records(POINT a, POINT b, uint8_t* out, size_t room)
{
    int32_t* path = (int32_t*)g_zmk_jump_buff;
    // A point takes 8 bytes in the path buffer, hence the cap. Equal end points still give two
    // points, and so one jump record without movement.
    const int values = ZmkAverLine(a, b, path, ZMK_SPLIT_STEP, (int)(ZMK_LIST_BUFF_SIZE / 8));
    const long bytes = values > 2 ? 3L * (values / 2 - 1) : 0;
    if (values == 0 || (size_t)bytes > room)
        return -1;
    for (int i = 2; i < values; i += 2, out += 3)
        TransRelativlyToStitch(ZMK_FUNC_JUMP, path[i] - path[i - 2], path[i + 1] - path[i - 1], out);
    return bytes;
}

int GetZmkFlowerInfo(const uint8_t* emb_buff, uint16_t datasize, _ZMK_EMB* zmk_emb)
{
    static int32_t s_x, s_y;
    static bool s_sequin;
    static int s_run;
    if (datasize == 0) {
        s_x = s_y = 0;
        s_sequin = false;
        s_run = 0;
        zmk_emb->st = 1, zmk_emb->co = 1;
        zmk_emb->xp = 0, zmk_emb->xn = 200000000, zmk_emb->yp = 0, zmk_emb->yn = 200000000;
        zmk_emb->lastx = 0, zmk_emb->lasty = 0;
        return 0;
    }
    // An incomplete record at the end of a section is skipped, not carried over, so sections must
    // be cut at multiples of 3 bytes.
    for (const uint8_t* r = emb_buff; r + 3 <= emb_buff + datasize; r += 3) {
        const uint8_t kind = r[2] & DST_KIND_MASK;
        if (dst_is_end(r[2])) {
            zmk_emb->lastx = s_x, zmk_emb->lasty = s_y;
            zmk_emb->xn = abs(zmk_emb->xn), zmk_emb->yn = abs(zmk_emb->yn);
            return 1;
        }
        int16_t dx, dy;
        DstDecode(r, &dx, &dy);
        if (kind == DST_KIND_COLOR) {
            zmk_emb->co++, s_run = 0;
        } else if (kind == DST_KIND_SEQUIN) {
            s_sequin = !s_sequin, s_run = 0;
        } else if (kind == DST_KIND_JUMP && s_sequin) {
            // While sequins are on, a jump that moves starts a run at 1 and is counted; jumps
            // without movement after it raise the run to 2 and up, uncounted. After 15 the run
            // starts again at 1, so the sixteenth is counted.
            if (s_run >= 15 || dx != 0 || dy != 0)
                s_run = 0;
            s_run++;
        } else {
            s_run = 0;
        }
        s_x += dx, s_y += dy;
        zmk_emb->xp = s_x > zmk_emb->xp ? s_x : zmk_emb->xp;
        zmk_emb->xn = s_x < zmk_emb->xn ? s_x : zmk_emb->xn;
        zmk_emb->yp = s_y > zmk_emb->yp ? s_y : zmk_emb->yp;
        zmk_emb->yn = s_y < zmk_emb->yn ? s_y : zmk_emb->yn;
        if (s_run <= 1)
            zmk_emb->st++;
    }
    zmk_emb->lastx = s_x, zmk_emb->lasty = s_y;
    return 0;
}

void SetZmkHeader(uint8_t* head, const _ZMK_EMB* zmk_emb)
{
    // xn and yn are passed on as they stand, and they are magnitudes only if the walk met the end
    // record.
    _FLOWER_INFO info{};
    info.st = zmk_emb->st;
    info.co = (int16_t)zmk_emb->co;
    info.xp = zmk_emb->xp, info.xn = zmk_emb->xn;
    info.yp = zmk_emb->yp, info.yn = zmk_emb->yn;
    info.lastx = zmk_emb->lastx, info.lasty = zmk_emb->lasty;
    SetDstDsbHeader(&info, head);
}
