// A glyph's contours as cubic chains: lines get their handles on their
// ends (corners stay corners), quadratic arcs their exact cubic handles.
#include <algorithm>

#include "zmk_fontgen_face.h"

namespace zmkgen
{

namespace
{

// State carried through FT_Outline_Decompose by its user pointer. `last` is the current pen
// position, already in lettering font units.
struct walk {
    const frame* fr;
    std::vector<std::vector<pt>> contours;
    pt last{0, 0};
};

// The mapping is affine, so handles can be converted like any other point without changing the
// curve.
pt to_pt(const walk& w, const FT_Vector* v)
{
    return w.fr->units_to_fu(v->x, v->y);
}

// Opens a chain with its single start point. The other callbacks append to the newest chain and so
// need this call first. Returning 0 lets the decomposition go on.
int move_to(const FT_Vector* to, void* user)
{
    walk& w = *(walk*)user;
    w.last = to_pt(w, to);
    w.contours.push_back({w.last});
    return 0;
}

int line_to(const FT_Vector* to, void* user)
{
    walk& w = *(walk*)user;
    const pt p = to_pt(w, to);
    // A line of no length would add a segment without direction.
    if (dist(p, w.last) < 1e-9)
        return 0;
    w.contours.back().insert(w.contours.back().end(), {w.last, p, p});
    w.last = p;
    return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user)
{
    walk& w = *(walk*)user;
    const pt c = to_pt(w, control), p = to_pt(w, to);
    // Raises the degree: from (0,0) with control (30,60) to (60,0) the handles are (20,40) and
    // (40,40).
    w.contours.back().insert(w.contours.back().end(),
                             {w.last + (c - w.last) * (2.0 / 3), p + (c - p) * (2.0 / 3), p});
    w.last = p;
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    walk& w = *(walk*)user;
    const pt p = to_pt(w, to);
    w.contours.back().insert(w.contours.back().end(), {to_pt(w, c1), to_pt(w, c2), p});
    w.last = p;
    return 0;
}

// The contour starting at its leftmost on-curve point.
void start_leftmost(std::vector<pt>& c)
{
    size_t best = 0;
    // Steps over the handles and leaves out the closing point. On equal x the larger y wins, which
    // is the lower point as y runs downwards.
    for (size_t i = 0; i + 1 < c.size(); i += 3)
        if (c[i].x < c[best].x || (c[i].x == c[best].x && c[i].y > c[best].y))
            best = i;
    c.pop_back();  // the closing point repeats the first
    // `best` is a multiple of 3, so the pattern of points and handles survives. With 7 points and
    // best = 3 the order becomes 3 4 5 0 1 2, then 3 again.
    std::rotate(c.begin(), c.begin() + best, c.end());
    c.push_back(c.front());
}

double min_x(const std::vector<pt>& c)
{
    double x = c[0].x;
    for (const pt& p : c)
        x = std::min(x, p.x);
    return x;
}

}  // namespace

std::vector<std::vector<pt>> contours_of(FT_Outline* outline, const frame& fr)
{
    // The zeroed shift and delta make FreeType pass the coordinates on unchanged.
    FT_Outline_Funcs f{};
    f.move_to = move_to;
    f.line_to = line_to;
    f.conic_to = conic_to;
    f.cubic_to = cubic_to;
    walk w{&fr, {}, {0, 0}};
    if (FT_Outline_Decompose(outline, &f, &w) != 0)
        return {};
    std::vector<std::vector<pt>> out;
    for (std::vector<pt>& c : w.contours) {
        // Fewer than four points means no complete segment.
        if (c.size() < 4)
            continue;
        // Closes an open chain with a straight segment, since start_leftmost drops the last point
        // as a repeat of the first.
        if (dist(c.back(), c.front()) > 1e-9)
            c.insert(c.end(), {c.back(), c.front(), c.front()});
        start_leftmost(c);
        out.push_back(c);
    }
    std::sort(out.begin(), out.end(),
              [](const std::vector<pt>& a, const std::vector<pt>& b) { return min_x(a) < min_x(b); });
    return out;
}

}  // namespace zmkgen
