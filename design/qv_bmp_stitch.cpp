// Hatch points to stitch words.
#include "design/qv_bmp_stitch.h"

#include <algorithm>
#include <cmath>

#include "design/qv_aver_line.h"
#include "design/qv_stitch.h"
#include "uilt/busy_hook.h"

namespace
{

bool is_sep(const _C16Point& p, int16_t sep)
{
    return p.x == sep || p.y == sep;
}

// Rounds towards minus infinity, unlike the plain division: -5 / 2 gives -3, not -2.
int floor_div(int a, int n)
{
    return a >= 0 ? a / n : -((-a + n - 1) / n);
}

// The word stream being written, never past its end; two words stay free
// for the end word and its move.
struct word_out {
    uint16_t* pos;
    const uint16_t* end;
    uint32_t counted = 0;  // moves, jump parts and colour changes
    uint32_t colors = 0;   // colour changes

    // put() does not check the end, so callers ask here first for all the words of one move.
    bool room(size_t n) const { return pos + n + 2 <= end; }
    void put(uint16_t w) { *pos++ = w; }
};

// The position starts at 0 and so do the limits, so the minima never exceed 0 and fill_info can
// negate them.
struct extents {
    int x = 0, y = 0;  // running position
    int xmax = 0, xmin = 0, ymax = 0, ymin = 0;

    void add(int dx, int dy)
    {
        x += dx, y += dy;
        xmax = std::max(xmax, x), xmin = std::min(xmin, x);
        ymax = std::max(ymax, y), ymin = std::min(ymin, y);
    }
};

// The first move of a colour: jumps of at most BMP_JUMP_PART.
bool put_jumps(word_out& out, int dx, int dy)
{
    int16_t pts[BMP_AVER_LINE_MAX];
    // The split works on absolute distances and the signs return below, so a move and its mirror
    // image split alike. A move of (-150, 0) becomes three jumps of -50.
    const int n = BmpAverLine({0, 0}, {(int16_t)std::abs(dx), (int16_t)std::abs(dy)}, pts, BMP_JUMP_PART);
    const int parts = n / 2 - 1;
    if (!out.room(2 * (size_t)parts))
        return false;
    for (int i = 0; i < parts; i++) {
        const int px = pts[2 * i + 2] - pts[2 * i], py = pts[2 * i + 3] - pts[2 * i + 1];
        out.put(ST_JUMP);
        out.put(st_move(dx < 0 ? -px : px, dy < 0 ? -py : py));
        out.counted++;
    }
    return true;
}

// A stitch: one word, or two halves when it reaches the long-stitch limit,
// or more equal parts when a half would not fit into a move word.
bool put_stitch(word_out& out, int dx, int dy, double fval)
{
    const double len = std::sqrt((double)dx * dx + (double)dy * dy);
    // The small tolerance still splits a stitch whose length rounding left just under the limit.
    // With a step of 20 the limit is 30, so a stitch of 30 becomes two of 15.
    int parts = len + 1e-4 >= fval ? 2 : 1;
    const int longest = std::max(std::abs(dx), std::abs(dy));
    parts = std::max(parts, (longest + ST_MAX_STEP - 1) / ST_MAX_STEP);
    if (!out.room(parts))
        return false;
    for (int k = 0; k < parts; k++) {
        // Each part is the difference of two rounded running positions, so the parts add up to the
        // exact move: 5 splits into 2 and 3, -5 into -3 and -2.
        const int px = floor_div(dx * (k + 1), parts) - floor_div(dx * k, parts);
        const int py = floor_div(dy * (k + 1), parts) - floor_div(dy * k, parts);
        out.put(st_move(px, py));
        out.counted++;
    }
    return true;
}

void fill_info(const word_out& out, const extents& e, _EMB_INFO* info)
{
    if (!info)
        return;
    _EMB_BASE& b = info->emb_base;
    // Separators written as colour changes stand only between colours, so there is one colour more
    // than changes.
    b.src_colors = (uint16_t)(out.colors + 1);
    b.src_stitches = out.counted + 1;
    b.src_xplusa = (uint16_t)e.xmax;
    b.src_xnegative = (uint16_t)-e.xmin;
    b.src_yplusa = (uint16_t)e.ymax;
    b.src_ynegative = (uint16_t)-e.ymin;
}

}  // namespace

int RegularStiStep(const _C16Point* sstiaddr, const _C16Point* estiaddr, float step, float rt, float rate,
                   uint16_t* embaddr, const uint16_t* embend, _EMB_INFO* emb_info)
{
    word_out out{embaddr, embend};
    if (embend - embaddr < 2)
        return 0;
    extents e;
    const double fval = (double)step * rate * rt;
    bool whole = true, color_flag = false;
    const _C16Point* p = sstiaddr;
    // The first point writes no word; it becomes the design's origin and later moves count from
    // it.
    _C16Point last = p < estiaddr ? *p : _C16Point{0, 0};
    for (++p; p < estiaddr && !is_sep(*p, BMP_SEP_END) && whole; ++p) {
        busy_repaint();
        if (is_sep(*p, BMP_SEP_LAYER)) {
            if (!(whole = out.room(2)))
                break;
            out.put(ST_COLOR);
            out.put(0x0000);
            out.counted++, out.colors++;
            color_flag = true;
            continue;
        }
        // Both positions are truncated before subtracting, so rounding errors do not pile up. At
        // rate 0.25, points 0, 3, 6 and 9 give moves 0, 1 and 1, while truncating each scaled
        // difference would give no movement.
        const int dx = (int16_t)((int)(p->x * rate) - (int)(last.x * rate));
        const int dy = (int16_t)((int)(p->y * rate) - (int)(last.y * rate));
        // A separator leaves last alone, so the first move of the next colour jumps from the end
        // of the previous layer.
        whole = color_flag ? put_jumps(out, dx, dy) : put_stitch(out, dx, dy, fval);
        if (!whole)
            break;
        e.add(dx, dy);
        color_flag = false;
        last = *p;
    }
    // These two words need no check, because room() kept them free on every path, a full buffer
    // included.
    out.put(ST_END);
    out.put(0x0000);
    fill_info(out, e, emb_info);
    return whole ? 1 : 0;
}

uint16_t BmpAverLine(_C16Point startps, _C16Point endps, int16_t* pBuff, int LineLength)
{
    const double dx = endps.x - startps.x, dy = endps.y - startps.y;
    // The cap of 999 pieces means 1000 points, which just fill the 2000 values of the caller's
    // buffer.
    const int n =
        std::min(aver_line_pieces(std::sqrt(dx * dx + dy * dy), LineLength), BMP_AVER_LINE_MAX / 2 - 1);
    return (uint16_t)aver_line_points(startps.x, startps.y, endps.x, endps.y, n, pBuff);
}

int CreateBmpStitch(const _CCMYK* pcmyk, _C16Point* stitch, uint32_t sizeofstitch, uint16_t* qv_stitch,
                    uint32_t sizeofwords, _EMB_INFO* emb_info)
{
    const _BMPTOEMB_PARAM& bp = g_bmp_param;
    if (!pcmyk || !stitch || !qv_stitch || bp.bmp_wide == 0 || bp.bmp_hight == 0 ||
        bp.bmp_wide > BMP_MAX_SIDE || bp.bmp_hight > BMP_MAX_SIDE || bp.emb_step == 0 || !(bp.stepratio > 0))
        return 0;
    // The step in pixels: 20 at a ratio of 2 gives 10. The patterns depend on it, so they are
    // rebuilt before any layer is hatched.
    const float s = bp.emb_step / bp.stepratio;
    CreatStiSample(s);
    const RECT rect{0, 0, (int32_t)bp.bmp_wide, (int32_t)bp.bmp_hight};
    const _C16Point* end = stitch + sizeofstitch;
    _C16Point* pos = stitch;
    for (int lyr = 0; lyr < BMP_LAYERS; lyr++) {
        busy_repaint();
        pos = GetLyrBmpCrs(pcmyk, pos, end, rect, lyr, s);
        // A layer that ends exactly at the buffer's end also fails, since its separator needs one
        // more point.
        if (!pos || pos >= end)
            return 0;
        const int16_t sep = lyr == BMP_LAYERS - 1 ? BMP_SEP_END : BMP_SEP_LAYER;
        *pos++ = {sep, sep};
    }
    // Points are tenths of a pixel, hence the ratio divided by 10. The whole buffer is passed, and
    // the end separator stops the reading.
    return RegularStiStep(stitch, end, s, BMP_LONG_STITCH_RT, bp.stepratio / 10, qv_stitch,
                          qv_stitch + sizeofwords, emb_info);
}
