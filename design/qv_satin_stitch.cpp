// Satin columns, underlay runs and colour runs of a drawing.
#include "design/qv_satin_stitch.h"

#include <algorithm>
#include <cmath>

#include "design/qv_outline_gen.h"
#include "uilt/busy_hook.h"
#include "uilt/log.h"

// clang-format off
_EmbStParam g_paint_param = {
    .hight = 50.0f, .width = 50.0f, .hightrate = 0.045f, .density = 0.6f,
    .st_ratio = 0.66f, .ps_ratio = 0.8f, .repair = 0.0f,
};
// clang-format on
int32_t g_pen_color_index = 13;  // black
int32_t g_pen_width = 45;

// clang-format off
const uint32_t PALETTE_COLORS[PALETTE_SIZE] = {
    0xFF0074D9, 0xFF009CFF, 0xFF7FDBFF, 0xFF39CCCC,
    0xFF3D9970, 0xFF2ECC40, 0xFF01FF70, 0xFFFFDC00,
    0xFFFF851B, 0xFFFF4136, 0xFF85144B, 0xFFF012BE,
    0xFFB10DC9, 0xFF000000, 0xFFAAAAAA, 0xFFFFFFFF,
};
// clang-format on

namespace
{

// The same grey as palette entry 14, so the colour alone does not reveal a bad index.
constexpr uint32_t PALETTE_FALLBACK = 0xFFAAAAAA;
constexpr float UNDERLAY_INSET = 0.3f;  // mm in a file, pixels in the preview
constexpr float UNDERLAY_STEP = 2.0f;
// Absorbs float rounding when positions are compared with summed lengths; without it the last pair
// of a section could drop out.
constexpr float LENGTH_SLACK = 0.0001f;

// A list built at its tail.
struct node_list {
    _EmbStPoint* head = nullptr;
    _EmbStPoint* tail = nullptr;

    void add(float x, float y, uint8_t kind) { take(embst_create_node(x, y, kind)); }
    void add(const Vector2D& p) { add(p.x, p.y, EMBST_STITCH); }
    // links a list after the tail
    void take(_EmbStPoint* list)
    {
        // A null list changes nothing, so callers can pass an underlay that came out empty.
        if (!list)
            return;
        if (!head)
            head = list;
        else
            tail->next = list, list->prev = tail;
        // The list taken may have many nodes, so the tail has to move to its last one, or the next
        // add would cut the rest off.
        tail = embst_list_tail(list);
    }
};

// The nodes of a rail up to its end node.
Points rail_points(const _EmbStPoint* n)
{
    Points out;
    for (; n && n->func_type != EMBST_END; n = n->next)
        out.push_back({n->x, n->y});
    return out;
}

float param_or(const _EmbStParam* p, float _EmbStParam::*field, float fallback)
{
    // A null p and a field of 0.01 or less both give the fallback, which also keeps the satin
    // spacing above zero.
    return p && p->*field > 0.01f ? p->*field : fallback;
}

bool sign_differs(float a, float b)
{
    // Zero counts as positive: going from 0 to 5 is no change of sign, from 0 to -5 is one.
    return (a < 0) != (b < 0);
}

// Point at increasing arc lengths along a rail from a start node; the
// walk resumes where the previous lookup stopped.
struct arc_cursor {
    const Points& rail;
    size_t j;
    float acc = 0;

    arc_cursor(const Points& r, size_t start) : rail(r), j(start) {}
    // s must not decrease between calls, as j and acc never go back. With segments of 3 and 4,
    // at(5) passes the first (acc = 3) and returns the point (5 - 3) / 4 = 0.5 along the second.
    Vector2D at(float s)
    {
        for (; j + 1 < rail.size(); j++) {
            const float len = rail[j].distance(rail[j + 1]);
            // Segments of almost no length are passed over, which keeps len from being a zero
            // divisor.
            if (len > LENGTH_SLACK && acc + len >= s - LENGTH_SLACK)
                return rail[j].add(rail[j + 1].sub(rail[j]).mult(std::min((s - acc) / len, 1.0f)));
            acc += len;
        }
        // Past the end the last node is returned, so the rail must not be empty.
        return rail[j];
    }
};

struct satin_settings {
    float density, st_ratio, ps_ratio;
};

// The stitch pairs of one section from s to its end e.
void stitch_section(const Points& r1, const Points& r2, size_t s, float len1, float len2,
                    const satin_settings& st, node_list& out)
{
    const bool norm_is_1 = len1 >= len2;
    const Points& norm = norm_is_1 ? r1 : r2;
    const Points& driv = norm_is_1 ? r2 : r1;
    const float normLen = norm_is_1 ? len1 : len2, drivLen = norm_is_1 ? len2 : len1;
    // The longer rail is stepped by density and the shorter in proportion, so both reach their
    // ends at the same k. Lengths 12 and 6 with density 0.6 give steps of 0.6 and 0.3.
    const float drivStep = drivLen > 0.001f ? st.density * drivLen / normLen : st.density;
    // A section shorter than one spacing gets no pairs here, only the edge pairs that
    // BilateralSatinStitch adds.
    if (st.density > normLen)
        return;
    arc_cursor n(norm, s), dn(driv, s);
    float residual = 0, ratio = st.ps_ratio;
    int counter = 0;
    for (int k = 1;; k++) {
        // Multiplied from k, not summed up, so rounding errors do not grow along the section.
        const float normPos = k * st.density, drivPos = k * drivStep;
        residual += drivStep;
        if (normPos > normLen + LENGTH_SLACK || drivPos > drivLen + LENGTH_SLACK)
            break;
        const Vector2D N = n.at(normPos), D = dn.at(drivPos);
        Vector2D d;
        // residual is the advance on the shorter rail since its last full stitch. With a step of
        // 0.3 and a threshold of 0.66 * 0.6 = 0.396, the first pair is short, the second (0.6)
        // reaches the edge, and so on in turn.
        if (residual >= st.st_ratio * st.density) {
            d = D;
            residual = 0, counter = 0, ratio = st.ps_ratio;
        } else {
            // Short stitches in a row alternate between two depths, so their ends do not line up:
            // with ps_ratio 0.8 the ratios are 0.8, 0.64, 0.8, 0.64 until a full stitch resets
            // them.
            if (counter >= 2)
                counter = 0, ratio = st.ps_ratio;
            else if (counter == 1)
                ratio *= st.ps_ratio;
            counter++;
            // The ratio counts from the longer rail: 0.8 stops at four fifths of the way to the
            // shorter one.
            d = N.add(D.sub(N).mult(ratio));
        }
        // Rail 1's point goes first whichever rail is the longer, so the zigzag keeps its side
        // order from section to section.
        out.add(norm_is_1 ? N : d);
        out.add(norm_is_1 ? d : N);
    }
}

// One section's scan from u: the lengths along both rails; u ends where the
// section ends (or past the rails' end).
void scan_section(const Points& r1, const Points& r2, size_t& u, float density, float* len1, float* len2)
{
    const size_t n = r1.size();
    Vector2D ref1, ref2;
    for (bool first = true; u < n; first = false) {
        if (u + 1 >= n) {
            u++;
            return;
        }
        const Vector2D d1 = r1[u + 1].sub(r1[u]), d2 = r2[u + 1].sub(r2[u]);
        // Directions are compared with the section's first segment, not the previous one, so a
        // slow curve also ends a section once a component changes sign.
        if (first)
            ref1 = d1, ref2 = d2;
        const bool turned = sign_differs(d1.x, ref1.x) || sign_differs(d1.y, ref1.y) ||
                            sign_differs(d2.x, ref2.x) || sign_differs(d2.y, ref2.y);
        // A turn counts only after one rail has run at least one density, so jitter at the start
        // of a section does not split it.
        const bool ended = turned && (*len1 >= density || *len2 >= density);
        *len1 += d1.length();
        *len2 += d2.length();
        if (ended)
            return;
        u++;
    }
}

// How the stroke pipeline measures: rails scaled by rail_scale with the
// smallest half width min_half, and the inset and underlay step in the
// rails' unit.
struct pipeline {
    float rail_scale;
    float min_half;
};

struct stitched {
    _EmbStPoint* list = nullptr;
    std::vector<uint32_t> colors;
};

// Underlay, jump marker and satin of one stroke; null when its rails fail.
_EmbStPoint* stitch_stroke(const SerPath& stroke, const _EmbStParam& param, const pipeline& p)
{
    _EmbStPoint *c1, *c2, *c3;
    if (!OutlineGenerator::generate(stroke, p.rail_scale, p.min_half, c1, c2, c3))
        return nullptr;
    _EmbStPoint *t1, *t2, *under = nullptr, *satin = nullptr;
    QvSatinStitch::EmbStOffsetFromTo(c1, c2, t1, t2, UNDERLAY_INSET);
    QvSatinStitch::EmbStFixedRatioLine(t1, t2, UNDERLAY_STEP, under);
    QvSatinStitch::BilateralSatinStitch(c1, c2, satin, &param);
    node_list l;
    l.take(under);
    // The jump repeats the underlay's last point, so it marks the passage to the satin without a
    // displacement of its own. Without an underlay l.tail would still be null here.
    if (under)
        l.add(l.tail->x, l.tail->y, EMBST_JUMP);
    l.take(satin);
    // The rails were only read to create new nodes, so all five lists can go; under and satin now
    // belong to the returned list.
    for (_EmbStPoint* r : {c1, c2, c3, t1, t2})
        embst_destroy_list(r);
    return l.head;
}

// Every stroke in drawing order, with a colour change where the pen colour
// changes between strokes that gave rails.
stitched stitch_drawing(const PathInfo& pathInfo, const _EmbStParam& param, const pipeline& p)
{
    stitched out;
    node_list design;
    bool have_run = false;
    uint32_t run_color = 0;
    for (const SerPath& stroke : pathInfo.getSerPaths()) {
        _EmbStPoint* list = stitch_stroke(stroke, param, p);
        // A stroke without a list leaves run_color alone: red, a failed blue, then red stays one
        // run.
        if (!list)
            continue;
        const uint32_t color = stroke.mPenProp.color;
        if (!have_run || color != run_color) {
            out.colors.push_back(color);
            // The first run records its colour but gets no change node, so n colours go with n - 1
            // changes.
            if (design.head) {
                // Placed on the next stroke's first point and made the head of its list, so that
                // take links it in between the two strokes.
                _EmbStPoint* change = embst_create_node(list->x, list->y, EMBST_COLOR);
                change->next = list, list->prev = change;
                list = change;
            }
        }
        have_run = true, run_color = color;
        design.take(list);
    }
    out.list = design.head;
    return out;
}

}  // namespace

uint32_t getPaletteColor(int index)
{
    return index >= 0 && index < PALETTE_SIZE ? PALETTE_COLORS[index] : PALETTE_FALLBACK;
}

int paletteIndexToNeedleId(int paletteIndex)
{
    return paletteIndex >= 0 && paletteIndex < PALETTE_SIZE ? paletteIndex + 1 : 0;
}

void QvSatinStitch::EmbStOffsetFromTo(const _EmbStPoint* curve1, const _EmbStPoint* curve2,
                                      _EmbStPoint*& out_temp1, _EmbStPoint*& out_temp2, float offset_mm)
{
    out_temp1 = out_temp2 = nullptr;
    node_list o1, o2;
    // Nodes are paired by their order, and the walk ends with the shorter rail, so both results
    // have equally many nodes.
    for (const _EmbStPoint *a = curve1, *b = curve2;
         a && b && a->func_type != EMBST_END && b->func_type != EMBST_END; a = a->next, b = b->next) {
        const Vector2D pa{a->x, a->y}, pb{b->x, b->y};
        const float d = pa.distance(pb);
        // Closer than two offsets the rails would cross over, so both get the midpoint.
        if (d < 2 * offset_mm) {
            o1.add(pa.add(pb).mult(0.5f));
            o2.add(pa.add(pb).mult(0.5f));
            continue;
        }
        // Rails 2 apart with offset 0.3 move by the fraction 0.15, to 0.3 and 1.7.
        const Vector2D step = pb.sub(pa).mult(offset_mm / d);
        o1.add(pa.add(step));
        o2.add(pb.sub(step));
    }
    out_temp1 = o1.head;
    out_temp2 = o2.head;
}

bool QvSatinStitch::EmbStFixedRatioLine(const _EmbStPoint* temp1, const _EmbStPoint* temp2, float step_mm,
                                        _EmbStPoint*& out_databuff)
{
    out_databuff = nullptr;
    if (!temp1 || !temp2)
        return false;
    // inner edge forwards, outer edge backwards, in whole tenths
    std::vector<Vector2D> line;
    for (const Vector2D& p : rail_points(temp2))
        line.push_back({std::round(p.x * 10), std::round(p.y * 10)});
    const Points back = rail_points(temp1);
    // The index is unsigned, so it is tested before it is decremented; this visits the last node
    // down to node 0.
    for (size_t i = back.size(); i-- > 0;)
        line.push_back({std::round(back[i].x * 10), std::round(back[i].y * 10)});
    if (line.size() < 2)
        return false;
    const float step = step_mm * 10;
    float acc = 0, total = 0;
    node_list out;
    unsigned emitted = 0;
    for (size_t i = 0; i + 1 < line.size(); i++) {
        const Vector2D d = line[i + 1].sub(line[i]);
        const float len = d.length();
        total += len;
        // The vertices are whole numbers, so this skips just repeated ones and avoids dividing by
        // zero.
        if (len < 0.5f)
            continue;
        // acc carries the rest of a step over the corners. With step 20 and two segments of 30,
        // points fall at 20, 40 and 60 along the line; its start gets none. A step of 0 emits
        // nothing instead of looping forever.
        for (acc += len; step > 0 && acc >= step; acc -= step) {
            const float t = std::min(1.0f, std::max(0.0f, 1 - (acc - step) / len));
            out.add(line[i].add(d.mult(t)).mult(0.1f));
            emitted++;
        }
    }
    log::d("FIXEDRATIO: step=%.1fmm  inVerts=%u  totalLen=%.1fmm  outPoints=%u  expected=%.0f", step_mm,
           (unsigned)line.size(), total / 10, emitted, step > 0 ? total / step : 0.0f);
    out_databuff = out.head;
    // True even when the line was too short for one step; the list is then null.
    return true;
}

bool QvSatinStitch::BilateralSatinStitch(const _EmbStPoint* curve1, const _EmbStPoint* curve2,
                                         _EmbStPoint*& inout_databuff, const _EmbStParam* param)
{
    Points r1 = rail_points(curve1), r2 = rail_points(curve2);
    const size_t n = std::min(r1.size(), r2.size());
    if (n == 0)
        return true;
    // Both rails are indexed with the same node number from here on, so the longer one loses its
    // surplus nodes.
    r1.resize(n), r2.resize(n);
    const satin_settings st{param_or(param, &_EmbStParam::density, SATIN_DEFAULT_DENSITY),
                            param_or(param, &_EmbStParam::st_ratio, SATIN_DEFAULT_ST_RATIO),
                            param_or(param, &_EmbStParam::ps_ratio, SATIN_DEFAULT_PS_RATIO)};
    node_list out;
    out.head = inout_databuff;
    out.tail = embst_list_tail(inout_databuff);
    const _EmbStPoint* before = out.tail;
    size_t u = 0, s = 0;
    bool first = true;
    while (u < n) {
        busy_repaint();
        float len1 = 0, len2 = 0;
        scan_section(r1, r2, u, st.density, &len1, &len2);
        // Stops at the last node when the scan ran past the end (u = n), so e is a valid index.
        size_t e = s;
        while (e != u && e + 1 < n)
            e++;
        // Only the first section opens with a pair; later ones continue from the pair that closed
        // the one before.
        if (first) {
            out.add(r1[0]), out.add(r2[0]);
            first = false;
        }
        stitch_section(r1, r2, s, len1, len2, st, out);
        out.add(r1[e]), out.add(r2[e]);
        s = e;
        if (u < n)
            u++;
    }
    if (out.tail == before) {
        for (const Vector2D& p : r1)
            out.add(p);
    }
    inout_databuff = out.head;
    return true;
}

bool QvSatinStitch::generateDst(const PathInfo& pathInfo, const _EmbStParam& param,
                                const std::string& outputPath, _FLOWER_INFO* outFi)
{
    if (pathInfo.getSerPaths().empty())
        return false;
    const float hightrate = param.hightrate < 0.0001f ? 0.1f : param.hightrate;
    stitched st = stitch_drawing(pathInfo, param, {hightrate, 0.5f * param.density});
    if (!st.list)
        return false;
    node_list design{st.list, embst_list_tail(st.list)};
    // Appended after all strokes, since rail_points drops the rails' own end nodes and the
    // strokes' lists carry none.
    design.add(0, 0, EMBST_END);
    std::vector<uint16_t> words;
    StBuffHandle(st.list, &words);
    // The words now hold the design, so the list is freed before the writing, whose failure then
    // leaks nothing.
    embst_destroy_list(st.list);
    const _FLOWER_INFO fi = summaryOf(words.data(), words.size(), (int)st.colors.size());
    const bool ok = writeDstWithInf(outputPath, words.data(), words.size(), fi, st.colors);
    if (!ok)
        log::d("generateDst: design and sidecar not written, file=%s", outputPath.c_str());
    if (outFi)
        *outFi = fi;
    return ok;
}

bool QvSatinStitch::generateZigzagInPixelSpace(const PathInfo& pathInfo, const _EmbStParam& param,
                                               _EmbStPoint*& out_zigzag,
                                               std::vector<uint32_t>* outColorPalette)
{
    out_zigzag = nullptr;
    if (pathInfo.getSerPaths().empty())
        return false;
    // Half the spacing turned from mm into pixels: 0.5 * 0.6 / 0.045 is about 6.7. Without a
    // usable hightrate there is no minimum.
    const float min_half = param.hightrate > 0.0001f ? 0.5f * param.density / param.hightrate : 0;
    stitched st = stitch_drawing(pathInfo, param, {1.0f, min_half});
    if (!st.list)
        return false;
    // Ownership passes to the caller; unlike in generateDst, no end node is appended.
    out_zigzag = st.list;
    if (outColorPalette)
        *outColorPalette = st.colors;
    return true;
}
