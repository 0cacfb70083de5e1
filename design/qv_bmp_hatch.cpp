// Hatch lines of the four ink layers and the stitch pattern of every cell.
#include "design/qv_bmp_hatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "uilt/busy_hook.h"

_BMPTOEMB_PARAM g_bmp_param;
_BMP_NEEDLE_STI g_sti_style[BMP_STYLES];

namespace
{

constexpr double PI = 3.14159265358979323846;
constexpr float SAME_POINT = 0.001f;  // two hatch points coincide
constexpr float ON_BORDER = 0.001f;   // a point on the picture's border
constexpr float ON_EDGE = 0.0001f;    // a point on the sampling edge
constexpr float CLIP_SLACK = 0.01f;   // a diagonal end on an edge
constexpr float DIAGONAL_CELL = 0.70710679f;
constexpr double LEVEL_PER_INK = 0.02353;

struct factor {
    double x, y;
};

// clang-format off
// Base patterns for pattern length 1: x along the travel, y across it
// (negative = right of the travel direction).
const factor s_base[BMP_LEVELS][7] = {
    {{0, 0}, {1, 0}},
    {{0, 0}, {0.67, -0.9}, {1, 0}},
    {{0, 0}, {1, -0.4},    {0, -0.9},  {1, 0}},
    {{0, 0}, {1, -0.9},    {0.67, 0},  {0, -0.9}, {1, 0}},
    {{0, 0}, {0.6, -0.9},  {0.5, 0},   {1, -0.5}, {0, -0.9}, {1, 0}},
    {{0, 0}, {1, -0.9},    {0.67, 0},  {0, -0.9}, {1, -0.5}, {0, -0.5}, {1, 0}},
};

struct layer_info {
    float offset;         // added to the ink level
    int style[2];         // g_sti_style index for direction flag 0, 1
};
const layer_info s_layers[BMP_LAYERS] = {
    /* yellow  */ {.offset = 0.0f, .style = {5, 4}},
    /* magenta */ {.offset = 0.2f, .style = {2, 3}},
    /* cyan    */ {.offset = 0.0f, .style = {7, 6}},
    /* black   */ {.offset = 0.1f, .style = {0, 1}},
};
// clang-format on

uint8_t ink(const _CCMYK& px, int lyr)
{
    switch (lyr) {
    case BMP_LYR_YELLOW: return px.m_y;
    case BMP_LYR_MAGENTA: return px.m_m;
    case BMP_LYR_CYAN: return px.m_c;
    default: return px.m_k;
    }
}

bool same_point(const _CStiPoint& a, const _CStiPoint& b)
{
    return std::fabs(a.x - b.x) < SAME_POINT && std::fabs(a.y - b.y) < SAME_POINT;
}

// A coordinate in tenths, truncated, kept below the separator values.
int16_t tenths(float v)
{
    return (int16_t)std::min(std::max(v * 10, -(float)BMP_POINT_LIMIT), (float)BMP_POINT_LIMIT);
}

// Writes one point; nullptr when the write position would reach the end.
_C16Point* put(_C16Point* pos, const _C16Point* end, float x, float y)
{
    if (!pos || pos + 1 >= end)
        return nullptr;
    pos->x = tenths(x);
    pos->y = tenths(y);
    return pos + 1;
}

bool on_border(const _CStiPoint& p, float wd, float ht)
{
    return p.x <= ON_BORDER || p.y <= ON_BORDER || std::fabs(p.x - wd) <= ON_BORDER ||
           std::fabs(p.y - ht) <= ON_BORDER;
}

// The layer's ink at (x, y) in pixel coordinates (row 0 at the top), from
// the four pixels around it.
int bilinear_ink(const _CCMYK* cmyk, int lyr, float x, float y)
{
    const int w = (int)g_bmp_param.bmp_wide;
    const int x0 = (int)std::floor(x), x1 = (int)std::ceil(x);
    const int y0 = (int)std::floor(y), y1 = (int)std::ceil(y);
    const float fx = x - x0, fy = y - y0;
    const float top = ink(cmyk[y0 * w + x0], lyr) * (1 - fx) + ink(cmyk[y0 * w + x1], lyr) * fx;
    const float bottom = ink(cmyk[y1 * w + x0], lyr) * (1 - fx) + ink(cmyk[y1 * w + x1], lyr) * fx;
    return (int)(top * (1 - fy) + bottom * fy);
}

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// The cell's sampling point: the current point on lines of flag 0, else
// the previous one unless the current point lies on the top or right edge
// (or, with `right_only`, the right edge alone).
const _CStiPoint& sample_of(const _CStiPoint& last, const _CStiPoint& cur, float wd, float ht,
                            bool right_only)
{
    if (cur.m_dir == 0)
        return cur;
    const bool edge = std::fabs(cur.x - wd) < ON_EDGE || (!right_only && std::fabs(cur.y - ht) < ON_EDGE);
    return edge ? cur : last;
}

bool within(float v, float hi)
{
    return v >= -CLIP_SLACK && v <= hi + CLIP_SLACK;
}

// One end of the diagonal through st and ed: p itself when its coordinate
// along the axis (x when along_x) lies within the picture, else the line's
// crossing with the edge at `edge` on that axis when it lies within the
// picture. False when neither.
bool clip_end(const _CStiPoint& p, const _CStiPoint& st, const _CStiPoint& ed, bool along_x, float edge,
              float wd, float ht, _CStiPoint* out)
{
    const float pa = along_x ? p.x : p.y, lim_a = along_x ? wd : ht, lim_o = along_x ? ht : wd;
    const float sa = along_x ? st.x : st.y, so = along_x ? st.y : st.x;
    const float da = (along_x ? ed.x : ed.y) - sa, dor = (along_x ? ed.y : ed.x) - so;
    float a, o;
    if (within(pa, lim_a)) {
        a = clampf(pa, 0, lim_a), o = clampf(along_x ? p.y : p.x, 0, lim_o);
    } else {
        if (std::fabs(da) <= 1e-6f)
            return false;
        o = so + (edge - sa) / da * dor;
        if (!within(o, lim_o))
            return false;
        a = edge, o = clampf(o, 0, lim_o);
    }
    *out = {p.m_dir, along_x ? a : o, along_x ? o : a};
    return true;
}

struct sweep {
    const _CCMYK* cmyk;
    _C16Point* pos;
    const _C16Point* end;
    float wd, ht, wstp, hstp, step;
    int lyr;
    _CStiPoint last;

    bool point(const _CStiPoint& cur, const _CStiPoint& sample)
    {
        pos = GetPosSti(last, cur, sample, cmyk, pos, end, step, 1.0f, lyr, wd, ht);
        last = cur;
        return pos != nullptr;
    }
};

// Black: rows, left to right (flag 0) then right to left (flag 1).
bool sweep_rows(sweep& s)
{
    for (int r = 0; r * s.hstp < s.ht + s.hstp / 2; r++) {
        busy_repaint();
        const float y = r * s.hstp;
        for (int i = 0;; i++) {
            const float x = r % 2 == 0 ? i * s.wstp : s.wd - i * s.wstp;
            if (r % 2 == 0 ? !(x < s.wd + s.wstp / 2) : !(x > -s.wstp / 2))
                break;
            const _CStiPoint cur{(uint8_t)(r % 2), x, y};
            if (!s.point(cur, sample_of(s.last, cur, s.wd, s.ht, true)))
                return false;
        }
    }
    return true;
}

// Magenta: columns, downwards (flag 1) then upwards (flag 0).
bool sweep_columns(sweep& s)
{
    for (int c = 0; c * s.wstp < s.wd + s.wstp / 2; c++) {
        busy_repaint();
        const float x = c * s.wstp;
        for (int i = 0;; i++) {
            const float y = c % 2 == 0 ? s.ht - i * s.hstp : i * s.hstp;
            if (c % 2 == 0 ? !(y > -s.hstp / 2) : !(y < s.ht + s.hstp / 2))
                break;
            const _CStiPoint cur{(uint8_t)(c % 2 == 0 ? 1 : 0), x, y};
            // the cell's upper end: on the top edge the current point
            const bool top = std::fabs(cur.y - s.ht) < ON_EDGE;
            if (!s.point(cur, cur.m_dir == 0 || top ? cur : s.last))
                return false;
        }
    }
    return true;
}

// One diagonal from `from` to `to` in cells of about step x 0.7071.
bool walk_diagonal(sweep& s, const _CStiPoint& from, const _CStiPoint& to, uint8_t flag)
{
    const float len = std::hypot(to.x - from.x, to.y - from.y);
    const int n = std::max(1, (int)std::floor(len / (s.step * DIAGONAL_CELL) + 0.5f));
    const float d = len / n;
    for (int i = 0; i * d < len + d / 2; i++) {
        busy_repaint();
        _CStiPoint cur{flag, 0, 0};
        BmpOffsetFromTo(from.x, from.y, to.x, to.y, i * d, &cur.x, &cur.y);
        if (!s.point(cur, sample_of(s.last, cur, s.wd, s.ht, false)))
            return false;
    }
    return true;
}

// Yellow and cyan: diagonals through st = (k wstp, y0) and ed = (0, ...),
// alternately from the first end to the second and back.
bool sweep_diagonals(sweep& s, const RECT& rct)
{
    const bool yellow = s.lyr == BMP_LYR_YELLOW;
    const float y0 = yellow ? 0 : s.ht;
    s.last = {(uint8_t)(yellow ? 0 : 1), 0, y0};
    bool toggle = true;
    for (int k = 0;; k++) {
        busy_repaint();
        const _CStiPoint st{0, k * s.wstp, y0};
        const _CStiPoint ed{0, 0, yellow ? k * s.hstp : s.ht - k * s.hstp};
        _CStiPoint pt1, pt2;
        const int ends = GetCrsPt(rct, st, ed, &pt1, &pt2, s.lyr);
        if (ends == 0) {
            s.pos = put(s.pos, s.end, s.wd, yellow ? s.ht : 0);
            return s.pos != nullptr;
        }
        // toggle true: yellow up-left (flag 0), cyan down-left (flag 1)
        const uint8_t flag = (uint8_t)(toggle == yellow ? 0 : 1);
        pt1.m_dir = pt2.m_dir = flag;
        bool ok;
        if (ends == 1)
            ok = s.point(pt1, sample_of(s.last, pt1, s.wd, s.ht, false));
        else
            ok = toggle ? walk_diagonal(s, pt1, pt2, flag) : walk_diagonal(s, pt2, pt1, flag);
        if (!ok)
            return false;
        toggle = !toggle;
    }
}

void set_base(_CStiPoint* p, int level, float step)
{
    for (int k = 0; k < level + 2; k++)
        p[k] = {0, (float)(s_base[level][k].x * step), (float)(s_base[level][k].y * step)};
}

}  // namespace

_CStiPoint* bmp_pattern(_BMP_NEEDLE_STI& sti, int level)
{
    switch (level) {
    case 0: return sti.lyr_sti0;
    case 1: return sti.lyr_sti1;
    case 2: return sti.lyr_sti2;
    case 3: return sti.lyr_sti3;
    case 4: return sti.lyr_sti4;
    default: return sti.lyr_sti5;
    }
}

void CreatStiSample(float step)
{
    memset(g_sti_style, 0, sizeof(g_sti_style));
    // the rotated table and the reversed copy made from it
    struct turn {
        int rotated, reversed;
        float angle;
    };
    const turn turns[] = {{3, 2, -1.5707963f}, {4, 5, -0.78539815f}, {6, 7, -2.35619445f}};
    for (int level = 0; level < BMP_LEVELS; level++) {
        const int n = level + 2;
        _CStiPoint* base = bmp_pattern(g_sti_style[0], level);
        set_base(base, level, step);
        memcpy(bmp_pattern(g_sti_style[1], level), base, n * sizeof(_CStiPoint));
        ReverseCStiPoint(bmp_pattern(g_sti_style[1], level), n);
        for (const turn& t : turns) {
            _CStiPoint* r = bmp_pattern(g_sti_style[t.rotated], level);
            memcpy(r, base, n * sizeof(_CStiPoint));
            RotateCStiPoint(r, n, 0, 0, t.angle);
            memcpy(bmp_pattern(g_sti_style[t.reversed], level), r, n * sizeof(_CStiPoint));
            ReverseCStiPoint(bmp_pattern(g_sti_style[t.reversed], level), n);
        }
    }
}

_C16Point* GetLyrBmpCrs(const _CCMYK* cmykaddr, _C16Point* sstiaddr, const _C16Point* estiaddr,
                        const RECT& bmpRct, int lyr, float step)
{
    const float wd = (float)(bmpRct.right - bmpRct.left), ht = (float)(bmpRct.bottom - bmpRct.top);
    if (!cmykaddr || !sstiaddr || !(wd > 0) || !(ht > 0) || !(step > 0) || lyr < 0 || lyr >= BMP_LAYERS)
        return nullptr;
    sweep s{};
    s.cmyk = cmykaddr;
    s.pos = sstiaddr;
    s.end = estiaddr;
    s.wd = wd, s.ht = ht, s.step = step, s.lyr = lyr;
    s.wstp = wd / std::max(1.0f, std::floor(wd / step));
    s.hstp = ht / std::max(1.0f, std::floor(ht / step));
    s.last = {0, 0, 0};
    bool ok;
    if (lyr == BMP_LYR_BLACK)
        ok = sweep_rows(s);
    else if (lyr == BMP_LYR_MAGENTA)
        ok = sweep_columns(s);
    else
        ok = sweep_diagonals(s, bmpRct);
    return ok ? s.pos : nullptr;
}

_C16Point* GetPosSti(const _CStiPoint& lastpsti, const _CStiPoint& curpsti, const _CStiPoint& psti,
                     const _CCMYK* cmykaddr, _C16Point* sstiaddr, const _C16Point* estiaddr, float /*step*/,
                     float rate, int lyr, float limitx, float limity)
{
    if (same_point(curpsti, lastpsti) || curpsti.m_dir != lastpsti.m_dir)
        return put(sstiaddr, estiaddr, curpsti.x, curpsti.y);
    int level = 0;
    if (!on_border(lastpsti, limitx, limity) && !on_border(curpsti, limitx, limity)) {
        const float w = (float)g_bmp_param.bmp_wide, h = (float)g_bmp_param.bmp_hight;
        const float x = clampf(psti.x * rate, 1, w - 1);
        const float y = clampf((h - 1) - psti.y * rate, 1, h - 1);
        const int v = bilinear_ink(cmykaddr, lyr, std::max(0.0f, x), std::max(0.0f, y));
        level = std::min(BMP_LEVELS - 1, (int)(v * LEVEL_PER_INK + s_layers[lyr].offset));
    }
    return GetSampleSti(sstiaddr, estiaddr, level, lyr, lastpsti, curpsti);
}

_C16Point* GetSampleSti(_C16Point* sstiaddr, const _C16Point* estiaddr, int sType, int lyr,
                        const _CStiPoint& lastpsti, const _CStiPoint& curpsti)
{
    if (same_point(curpsti, lastpsti) || curpsti.m_dir != lastpsti.m_dir)
        return sstiaddr;
    sType = std::max(0, std::min(sType, BMP_LEVELS - 1));
    const _CStiPoint* p = bmp_pattern(g_sti_style[s_layers[lyr].style[curpsti.m_dir ? 1 : 0]], sType);
    _C16Point* pos = sstiaddr;
    for (int k = 1; k < sType + 1 && pos; k++)
        pos = put(pos, estiaddr, p[k].x - p[0].x + lastpsti.x, p[k].y - p[0].y + lastpsti.y);
    return put(pos, estiaddr, curpsti.x, curpsti.y);
}

int GetCrsPt(const RECT& rct, const _CStiPoint& st, const _CStiPoint& ed, _CStiPoint* pt1, _CStiPoint* pt2,
             int lyr)
{
    const float wd = (float)(rct.right - rct.left), ht = (float)(rct.bottom - rct.top);
    // pt1: st, or the crossing with the right edge; pt2: ed, or the crossing
    // with the top edge (yellow) or the bottom edge (cyan)
    const bool has1 = clip_end(st, st, ed, true, wd, wd, ht, pt1);
    const bool has2 = clip_end(ed, st, ed, false, lyr == BMP_LYR_CYAN ? 0 : ht, wd, ht, pt2);
    if (!has1 && !has2)
        return 0;
    if (!has1)
        *pt1 = *pt2;
    if (!has2 || (std::fabs(pt1->x - pt2->x) < CLIP_SLACK && std::fabs(pt1->y - pt2->y) < CLIP_SLACK)) {
        *pt2 = *pt1;
        return 1;
    }
    return 2;
}

int BmpOffsetFromTo(float stx, float sty, float edx, float edy, float dis, float* px, float* py)
{
    if (std::hypot(edx - stx, edy - sty) < 0.00001f) {
        *px = stx, *py = sty;
        return 0;
    }
    const double a = VctAglOffx(stx, sty, edx, edy);
    *px = (float)(stx + dis * std::cos(a));
    *py = (float)(sty + dis * std::sin(a));
    return 1;
}

float VctAglOffx(float stx, float sty, float edx, float edy)
{
    const float dx = edx - stx, dy = edy - sty;
    const bool no_x = std::fabs(dx) < 0.00001f, no_y = std::fabs(dy) < 0.00001f;
    if (no_x && no_y)
        return 0;
    if (no_x)
        return (float)(dy > 0 ? PI / 2 : 3 * PI / 2);
    if (no_y)
        return (float)(dx > 0 ? 0 : PI);
    double a = std::atan2((double)dy, (double)dx);
    if (a < 0)
        a += 2 * PI;
    return (float)a;
}

void PointToRoll(float nx, float ny, float px, float py, float agl, float* dx, float* dy)
{
    const double rx = px - nx, ry = py - ny;
    if (std::hypot(rx, ry) < 0.00001) {
        *dx = px, *dy = py;
        return;
    }
    *dx = (float)(nx + rx * std::cos((double)agl) - ry * std::sin((double)agl));
    *dy = (float)(ny + rx * std::sin((double)agl) + ry * std::cos((double)agl));
}

void RotateCStiPoint(_CStiPoint* bmp_sti, int step, float nx, float ny, float agl)
{
    for (int k = 0; k < step; k++)
        PointToRoll(nx, ny, bmp_sti[k].x, bmp_sti[k].y, agl, &bmp_sti[k].x, &bmp_sti[k].y);
}

void ReverseCStiPoint(_CStiPoint* bmp_sti, int step)
{
    std::reverse(bmp_sti, bmp_sti + step);
}
