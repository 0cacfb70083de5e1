// Satin columns from skeleton strokes, in sewing order: from the glyph's
// lower left, each next column is the one reached by the shortest way along
// the centrelines (so the lead path runs inside the glyph, preferably under
// columns still to be sewn); another part of the glyph is started only when
// the current one is done.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "zmk_fontgen.h"

namespace zmkgen
{

namespace
{

constexpr double SEWN_COST = 3;         // running over a sewn column costs more
constexpr double PART_SWITCH = 100000;  // another part of the glyph only when this one is done
constexpr double LEAD_TOL = 1.5;        // pixels, simplification of lead paths
constexpr double MIN_LEAD = 1.0;        // pixels; shorter lead paths are left out

// A piece of a centreline between two nodes: the ways lead paths can take.
struct arc {
    int stroke;
    size_t i0, i1;  // its span of the stroke's core
    int n0, n1;
    double len;
};

struct hop {
    int arc = -1;
    bool forward = true;  // from n0 to n1
};

double length(const std::vector<pt>& p, size_t i0 = 0, size_t i1 = SIZE_MAX)
{
    double l = 0;
    for (size_t i = i0 + 1; i <= std::min(i1, p.size() - 1); i++)
        l += dist(p[i - 1], p[i]);
    return l;
}

std::vector<arc> arcs_of(const skeleton& sk)
{
    std::vector<arc> arcs;
    for (size_t i = 0; i < sk.strokes.size(); i++) {
        const stroke_px& s = sk.strokes[i];
        if (s.closed || s.core.size() < 2)
            continue;
        std::vector<std::pair<size_t, int>> stops{{0, s.a}};
        stops.insert(stops.end(), s.via.begin(), s.via.end());
        stops.push_back({s.core.size() - 1, s.b});
        for (size_t k = 1; k < stops.size(); k++)
            arcs.push_back({(int)i, stops[k - 1].first, stops[k].first, stops[k - 1].second, stops[k].second,
                            length(s.core, stops[k - 1].first, stops[k].first)});
    }
    return arcs;
}

// Shortest ways along the centrelines from node `from`.
void routes(const skeleton& sk, const std::vector<arc>& arcs, const std::vector<uint8_t>& sewn, int from,
            std::vector<double>& d, std::vector<hop>& via)
{
    const double INF = std::numeric_limits<double>::infinity();
    d.assign(sk.nodes.size(), INF);
    via.assign(sk.nodes.size(), hop{});
    std::vector<uint8_t> done(sk.nodes.size(), 0);
    d[from] = 0;
    for (;;) {
        int u = -1;
        for (size_t n = 0; n < d.size(); n++)
            if (!done[n] && d[n] < INF && (u < 0 || d[n] < d[u]))
                u = (int)n;
        if (u < 0)
            return;
        done[u] = 1;
        for (size_t i = 0; i < arcs.size(); i++) {
            const arc& a = arcs[i];
            if (a.n0 != u && a.n1 != u)
                continue;
            const int v = a.n0 == u ? a.n1 : a.n0;
            const double w = a.len * (sewn[a.stroke] ? SEWN_COST : 1);
            if (d[u] + w < d[v]) {
                d[v] = d[u] + w;
                via[v] = hop{(int)i, a.n0 == u};
            }
        }
    }
}

// The centrelines along the way from `from` to `to`.
std::vector<pt> route_line(const skeleton& sk, const std::vector<arc>& arcs, const std::vector<hop>& via,
                           int from, int to)
{
    std::vector<hop> hops;
    for (int n = to; n != from && via[n].arc >= 0;) {
        hops.push_back(via[n]);
        const arc& a = arcs[via[n].arc];
        n = via[n].forward ? a.n0 : a.n1;
    }
    std::vector<pt> line{sk.nodes[from]};
    for (auto h = hops.rbegin(); h != hops.rend(); ++h) {
        const arc& a = arcs[h->arc];
        const std::vector<pt>& core = sk.strokes[a.stroke].core;
        std::vector<pt> c(core.begin() + a.i0, core.begin() + a.i1 + 1);
        if (!h->forward)
            std::reverse(c.begin(), c.end());
        line.insert(line.end(), c.begin() + 1, c.end());
    }
    return line;
}

struct choice {
    int stroke = -1;
    bool forward = true;
    size_t seam = 0;  // a loop's starting vertex
    double cost = std::numeric_limits<double>::infinity();
    bool routed = false;
};

size_t nearest_vertex(const std::vector<pt>& c, pt p)
{
    size_t best = 0;
    for (size_t i = 1; i < c.size(); i++)
        if (dist(c[i], p) < dist(c[best], p))
            best = i;
    return best;
}

choice next_column(const skeleton& sk, const std::vector<arc>& arcs, const std::vector<uint8_t>& sewn,
                   int node, pt at)
{
    std::vector<double> d;
    std::vector<hop> via;
    if (node >= 0)
        routes(sk, arcs, sewn, node, d, via);
    choice best;
    for (size_t i = 0; i < sk.strokes.size(); i++) {
        if (sewn[i])
            continue;
        const stroke_px& s = sk.strokes[i];
        for (int dir = 0; dir < (s.closed ? 1 : 2); dir++) {
            choice c;
            c.stroke = (int)i;
            c.forward = dir == 0;
            const int start = c.forward ? s.a : s.b;
            const pt p =
                s.closed ? s.c[(c.seam = nearest_vertex(s.c, at))] : (c.forward ? s.c.front() : s.c.back());
            c.routed = node >= 0 && !s.closed && d[start] < std::numeric_limits<double>::infinity();
            c.cost = c.routed ? d[start] : dist(at, p) + (node >= 0 ? PART_SWITCH : 0);
            if (c.cost < best.cost)
                best = c;
        }
    }
    return best;
}

// The stroke's centreline and widths as sewn: oriented, a loop opened at its seam.
void oriented(const stroke_px& s, const choice& c, std::vector<pt>& line, std::vector<double>& r)
{
    line = s.c;
    r = s.r;
    if (s.closed) {
        line.pop_back(), r.pop_back();
        std::rotate(line.begin(), line.begin() + c.seam % line.size(), line.end());
        std::rotate(r.begin(), r.begin() + c.seam % r.size(), r.end());
        line.push_back(line.front()), r.push_back(r.front());
    } else if (!c.forward) {
        std::reverse(line.begin(), line.end());
        std::reverse(r.begin(), r.end());
    }
}

// A rail may not run backwards where the centreline bends tighter than the
// column is wide: there it waits, and the satin fans out.
void no_fold(std::vector<pt>& rail, const std::vector<pt>& line)
{
    for (size_t i = 1; i < rail.size(); i++) {
        const pt a = rail[i] - rail[i - 1], b = line[i] - line[i - 1];
        if (a.x * b.x + a.y * b.y < 0)
            rail[i] = rail[i - 1];
    }
}

void rails(const std::vector<pt>& line, const std::vector<double>& r, bool closed, column& col)
{
    const size_t n = line.size();
    for (size_t i = 0; i < n; i++) {
        pt prev = i > 0 ? line[i - 1] : (closed && n > 2 ? line[n - 2] : line[i]);
        pt next = i + 1 < n ? line[i + 1] : (closed && n > 2 ? line[1] : line[i]);
        pt t = next - prev;
        double l = hypot(t.x, t.y);
        if (l == 0)
            t = {1, 0}, l = 1;
        const pt nrm{-t.y / l, t.x / l};
        col.rail1.push_back(line[i] + nrm * r[i]);
        col.rail2.push_back(line[i] - nrm * r[i]);
    }
    no_fold(col.rail1, line);
    no_fold(col.rail2, line);
}

pt lower_left(const skeleton& sk)
{
    pt best{1e9, 0};
    for (const stroke_px& s : sk.strokes)
        for (const pt& p : s.c)
            if (p.x - 0.3 * p.y < best.x - 0.3 * best.y)
                best = p;
    return best;
}

}  // namespace

std::vector<pt> simplify(const std::vector<pt>& line, double tol)
{
    if (line.size() < 3)
        return line;
    std::vector<uint8_t> keep(line.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> todo{{0, line.size() - 1}};
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        const pt d = line[b] - line[a];
        const double len = hypot(d.x, d.y);
        double best = 0;
        size_t at = a;
        for (size_t i = a + 1; i < b; i++) {
            const pt q = line[i] - line[a];
            const double e = len > 0 ? fabs(q.x * d.y - q.y * d.x) / len : hypot(q.x, q.y);
            if (e > best)
                best = e, at = i;
        }
        if (best > tol) {
            keep[at] = 1;
            todo.push_back({a, at});
            todo.push_back({at, b});
        }
    }
    std::vector<pt> out;
    for (size_t i = 0; i < line.size(); i++)
        if (keep[i])
            out.push_back(line[i]);
    return out;
}

std::vector<column> columns_of(const skeleton& sk, const raster&)
{
    std::vector<column> cols;
    std::vector<uint8_t> sewn(sk.strokes.size(), 0);
    const std::vector<arc> arcs = arcs_of(sk);
    int node = -1;
    pt at = lower_left(sk);
    for (size_t k = 0; k < sk.strokes.size(); k++) {
        const choice c = next_column(sk, arcs, sewn, node, at);
        if (c.stroke < 0)
            break;
        const stroke_px& s = sk.strokes[c.stroke];
        column col;
        std::vector<pt> line;
        std::vector<double> r;
        oriented(s, c, line, r);
        if (c.routed) {
            std::vector<double> d;
            std::vector<hop> via;
            routes(sk, arcs, sewn, node, d, via);
            std::vector<pt> lead{at};
            const std::vector<pt> way = route_line(sk, arcs, via, node, c.forward ? s.a : s.b);
            lead.insert(lead.end(), way.begin(), way.end());
            lead.push_back(line.front());
            if (length(lead) >= MIN_LEAD)
                col.lead = simplify(lead, LEAD_TOL);
        }
        rails(line, r, s.closed, col);
        cols.push_back(col);
        sewn[c.stroke] = 1;
        node = s.closed ? s.a : (c.forward ? s.b : s.a);
        at = line.back();
    }
    return cols;
}

}  // namespace zmkgen
