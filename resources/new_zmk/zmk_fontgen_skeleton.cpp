// The skeleton of a glyph raster as strokes: thinning, the distance to the
// edge, the graph of centrelines between junctions and free ends, spurs
// pruned, centrelines split at sharp corners, smoothed and drawn out to the
// ink's edge at free ends and corners.
#include <algorithm>
#include <cmath>

#include "zmk_fontgen.h"

namespace zmkgen
{

namespace
{

// neighbours clockwise from north
const int DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const double PI = 3.14159265358979;

constexpr double SPUR_FACTOR = 1.6;     // spurs shorter than this many junction half-widths go
constexpr double CORNER_TURN = 50;      // degrees; sharper turns split a centreline
constexpr double BEND_GROWTH = 1.4;     // a turn that grows this much over twice the reach is a bend
constexpr double SIMPLIFY_TOL = 1.0;    // pixels
constexpr double JUNCTION_REACH = 1.1;  // half-widths around a junction that take the width beyond
constexpr double STRAIGHT_ON = 0.75;    // cosine: edges this opposite run on through a junction

struct grid {
    int w, h;
    std::vector<uint8_t> v;
    bool get(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && v[(size_t)y * w + x]; }
    void nb(int x, int y, int n[8]) const
    {
        for (int k = 0; k < 8; k++)
            n[k] = get(x + DX[k], y + DY[k]);
    }
};

// ---- thinning ----------------------------------------------------------------------------------

// Zhang-Suen thinning. Only pixels on the edge of what is left can go, so
// each round looks at the last round's candidates and at what the removed
// pixels uncovered.
void zhang_suen(grid& g)
{
    std::vector<int> cand, del, next;
    std::vector<uint8_t> queued(g.v.size(), 0);
    for (int i = 0; i < g.w * g.h; i++) {
        int n[8], b = 0;
        if (!g.v[i])
            continue;
        g.nb(i % g.w, i / g.w, n);
        for (int k = 0; k < 8; k++)
            b += n[k];
        if (b < 8)
            cand.push_back(i), queued[i] = 1;
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (int pass = 0; pass < 2; pass++) {
            del.clear();
            for (int i : cand) {
                if (!g.v[i])
                    continue;
                int n[8];
                g.nb(i % g.w, i / g.w, n);
                int b = 0, a = 0;
                for (int k = 0; k < 8; k++) {
                    b += n[k];
                    a += !n[k] && n[(k + 1) % 8];
                }
                if (b < 2 || b > 6 || a != 1)
                    continue;
                const bool ok = pass == 0 ? (!(n[0] && n[2] && n[4]) && !(n[2] && n[4] && n[6]))
                                          : (!(n[0] && n[2] && n[6]) && !(n[0] && n[4] && n[6]));
                if (ok)
                    del.push_back(i);
            }
            for (int i : del)
                g.v[i] = 0;
            changed = changed || !del.empty();
            next.clear();
            for (int i : cand)
                if (g.v[i])
                    next.push_back(i);
            for (int i : del) {
                for (int k = 0; k < 8; k++) {
                    const int x = i % g.w + DX[k], y = i / g.w + DY[k];
                    const int q = y * g.w + x;
                    if (g.get(x, y) && !queued[q])
                        next.push_back(q), queued[q] = 1;
                }
            }
            cand.swap(next);
        }
    }
}

// 8-connectivity number: 1 for a pixel whose removal keeps its neighbours connected.
int yokoi8(const int n[8])
{
    int c = 0;
    for (int k = 0; k < 8; k += 2) {
        const int a = !n[k], b = !n[(k + 1) % 8], d = !n[(k + 2) % 8];
        c += a - a * b * d;
    }
    return c;
}

// Removes the pixels that leave a skeleton more than one pixel thick.
void thin_staircases(grid& g)
{
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < g.h; y++) {
            for (int x = 0; x < g.w; x++) {
                if (!g.get(x, y))
                    continue;
                int n[8], b = 0;
                g.nb(x, y, n);
                for (int k = 0; k < 8; k++)
                    b += n[k];
                if (b >= 2 && yokoi8(n) == 1)
                    g.v[(size_t)y * g.w + x] = 0;
            }
        }
    }
}

// ---- distance to the edge ----------------------------------------------------------------------

// Squared distances of one row or column (Felzenszwalb and Huttenlocher).
void edt_1d(const double* f, int n, int stride, double* d, std::vector<int>& v, std::vector<double>& z)
{
    const double INF = 1e30;
    auto fv = [&](int q) { return f[(size_t)q * stride]; };
    auto cross = [&](int q, int p) {
        return ((fv(q) + (double)q * q) - (fv(p) + (double)p * p)) / (2.0 * (q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -INF;
    z[1] = INF;
    for (int q = 1; q < n; q++) {
        double s = cross(q, v[k]);
        while (s <= z[k]) {
            k--;
            s = cross(q, v[k]);
        }
        k++;
        v[k] = q;
        z[k] = s;
        z[k + 1] = INF;
    }
    k = 0;
    for (int q = 0; q < n; q++) {
        while (z[k + 1] < q)
            k++;
        const double dq = q - v[k];
        d[(size_t)q * stride] = dq * dq + fv(v[k]);
    }
}

// Distance of every ink pixel centre to the nearest background pixel centre.
std::vector<double> distance_map(const raster& img)
{
    const int w = img.w, h = img.h, m = std::max(w, h);
    std::vector<double> f((size_t)w * h), g((size_t)w * h);
    for (size_t i = 0; i < f.size(); i++)
        f[i] = img.ink[i] ? 1e20 : 0;
    std::vector<int> v(m + 1);
    std::vector<double> z(m + 2);
    for (int x = 0; x < w; x++)
        edt_1d(&f[x], h, w, &g[x], v, z);
    for (int y = 0; y < h; y++)
        edt_1d(&g[(size_t)y * w], w, 1, &f[(size_t)y * w], v, z);
    for (double& d : f)
        d = sqrt(d);
    return f;
}

// ---- the graph of centrelines ------------------------------------------------------------------

using vias = std::vector<std::pair<size_t, int>>;

struct edge {
    int a, b;
    std::vector<pt> path;
    std::vector<double> r;
    bool alive = true;
    vias via;  // junctions it runs through
};

struct graph {
    grid g;
    const std::vector<double>* dmap;
    std::vector<int> nbc;      // skeleton neighbours of each pixel
    std::vector<int> cluster;  // node of each node pixel, -1 otherwise
    std::vector<uint8_t> visited;
    std::vector<pt> nodes;
    std::vector<double> node_r;
    std::vector<edge> edges;

    double r_at(int i) const { return std::max(0.5, (*dmap)[i] - 0.5); }
    pt centre(int i) const { return {i % g.w + 0.5, i / g.w + 0.5}; }
    bool is_node_pixel(int i) const { return g.v[i] && nbc[i] != 2; }
};

void find_nodes(graph& G)
{
    const int n = G.g.w * G.g.h;
    G.nbc.assign(n, 0);
    G.cluster.assign(n, -1);
    G.visited.assign(n, 0);
    for (int i = 0; i < n; i++) {
        if (!G.g.v[i])
            continue;
        int nb[8];
        G.g.nb(i % G.g.w, i / G.g.w, nb);
        for (int k = 0; k < 8; k++)
            G.nbc[i] += nb[k];
    }
    for (int i = 0; i < n; i++) {
        if (!G.is_node_pixel(i) || G.cluster[i] >= 0)
            continue;
        const int id = (int)G.nodes.size();
        std::vector<int> stack{i}, members;
        G.cluster[i] = id;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            members.push_back(p);
            for (int k = 0; k < 8; k++) {
                const int x = p % G.g.w + DX[k], y = p / G.g.w + DY[k];
                const int q = y * G.g.w + x;
                if (G.g.get(x, y) && G.is_node_pixel(q) && G.cluster[q] < 0) {
                    G.cluster[q] = id;
                    stack.push_back(q);
                }
            }
        }
        pt c{0, 0};
        double r = 0;
        for (int p : members) {
            c = c + G.centre(p);
            r = std::max(r, G.r_at(p));
        }
        G.nodes.push_back(c * (1.0 / members.size()));
        G.node_r.push_back(r);
    }
}

int neighbour_index(const graph& G, int p, int k)
{
    const int x = p % G.g.w + DX[k], y = p / G.g.w + DY[k];
    return G.g.get(x, y) ? y * G.g.w + x : -1;
}

// Follows the centreline from node pixel p through its neighbour q.
void trace_from(graph& G, int p, int q)
{
    const int a = G.cluster[p];
    edge e{a, -1, {G.nodes[a], G.centre(q)}, {G.node_r[a], G.r_at(q)}, true, {}};
    int prev = p, cur = q;
    while (!G.is_node_pixel(cur)) {
        if (G.visited[cur])
            return;  // traced from its other end already
        G.visited[cur] = 1;
        int next = -1;
        for (int k = 0; k < 8 && next < 0; k++) {
            const int c = neighbour_index(G, cur, k);
            if (c >= 0 && c != prev)
                next = c;
        }
        if (next < 0)
            return;
        prev = cur;
        cur = next;
        e.path.push_back(G.centre(cur));
        e.r.push_back(G.r_at(cur));
    }
    e.b = G.cluster[cur];
    e.path.back() = G.nodes[e.b];
    e.r.back() = G.node_r[e.b];
    G.edges.push_back(e);
}

// Edges between nodes, then the loops that touch no node.
void trace_edges(graph& G)
{
    const int n = G.g.w * G.g.h;
    std::vector<std::pair<int, int>> direct;
    for (int p = 0; p < n; p++) {
        if (!G.is_node_pixel(p))
            continue;
        for (int k = 0; k < 8; k++) {
            const int q = neighbour_index(G, p, k);
            if (q < 0 || G.cluster[q] == G.cluster[p])
                continue;
            if (!G.is_node_pixel(q)) {
                trace_from(G, p, q);
                continue;
            }
            const std::pair<int, int> ab{std::min(G.cluster[p], G.cluster[q]),
                                         std::max(G.cluster[p], G.cluster[q])};
            if (std::find(direct.begin(), direct.end(), ab) != direct.end())
                continue;
            direct.push_back(ab);
            G.edges.push_back(edge{ab.first,
                                   ab.second,
                                   {G.nodes[ab.first], G.nodes[ab.second]},
                                   {G.node_r[ab.first], G.node_r[ab.second]},
                                   true,
                                   {}});
        }
    }
    for (int s = 0; s < n; s++) {
        if (!G.g.v[s] || G.is_node_pixel(s) || G.visited[s])
            continue;
        const int id = (int)G.nodes.size();
        G.nodes.push_back(G.centre(s));
        G.node_r.push_back(G.r_at(s));
        edge e{id, id, {G.centre(s)}, {G.r_at(s)}, true, {}};
        G.visited[s] = 1;
        int prev = -1, cur = s;
        for (;;) {
            int next = -1;
            for (int k = 0; k < 8 && next < 0; k++) {
                const int c = neighbour_index(G, cur, k);
                if (c >= 0 && c != prev && !G.visited[c])
                    next = c;
            }
            if (next < 0)
                break;
            G.visited[next] = 1;
            e.path.push_back(G.centre(next));
            e.r.push_back(G.r_at(next));
            prev = cur;
            cur = next;
        }
        e.path.push_back(G.centre(s));
        e.r.push_back(G.r_at(s));
        if (e.path.size() > 3)
            G.edges.push_back(e);
    }
}

double path_length(const std::vector<pt>& p)
{
    double l = 0;
    for (size_t i = 1; i < p.size(); i++)
        l += dist(p[i - 1], p[i]);
    return l;
}

std::vector<int> degrees(const graph& G)
{
    std::vector<int> d(G.nodes.size(), 0);
    for (const edge& e : G.edges) {
        if (e.alive) {
            d[e.a]++;
            d[e.b]++;
        }
    }
    return d;
}

void reverse_edge(edge& e)
{
    std::reverse(e.path.begin(), e.path.end());
    std::reverse(e.r.begin(), e.r.end());
    std::swap(e.a, e.b);
    for (auto& v : e.via)
        v.first = e.path.size() - 1 - v.first;
    std::reverse(e.via.begin(), e.via.end());
}

// x (ending at node n) followed by y (starting there); through: n stays a
// junction that x runs through.
void concatenate(edge& x, edge& y, int n, bool through)
{
    const size_t at = x.path.size() - 1;
    if (through)
        x.via.push_back({at, n});
    for (auto v : y.via)
        x.via.push_back({v.first + at, v.second});
    x.path.insert(x.path.end(), y.path.begin() + 1, y.path.end());
    x.r.insert(x.r.end(), y.r.begin() + 1, y.r.end());
    x.b = y.b;
    y.alive = false;
}

// Joins the two edges through every node they alone meet at.
void merge_through(graph& G)
{
    std::vector<int> deg = degrees(G);
    for (int n = 0; n < (int)G.nodes.size(); n++) {
        if (deg[n] != 2)
            continue;
        int e1 = -1, e2 = -1;
        for (int i = 0; i < (int)G.edges.size(); i++) {
            const edge& e = G.edges[i];
            if (!e.alive || (e.a != n && e.b != n))
                continue;
            (e1 < 0 ? e1 : e2) = i;
        }
        if (e1 < 0 || e2 < 0 || e1 == e2)
            continue;
        edge& x = G.edges[e1];
        edge& y = G.edges[e2];
        if (x.b != n)
            reverse_edge(x);
        if (y.a != n)
            reverse_edge(y);
        concatenate(x, y, n, false);
        deg = degrees(G);
    }
}

// Drops short branches from a junction to a free end, as thinning leaves
// them at corners of thick strokes.
void prune(graph& G)
{
    for (int round = 0; round < 4; round++) {
        const std::vector<int> deg = degrees(G);
        bool any = false;
        for (edge& e : G.edges) {
            if (!e.alive || e.a == e.b)
                continue;
            const int end = deg[e.a] == 1 ? e.a : (deg[e.b] == 1 ? e.b : -1);
            const int j = end == e.a ? e.b : e.a;
            if (end < 0 || deg[j] < 3)
                continue;
            if (path_length(e.path) < SPUR_FACTOR * G.node_r[j] + 1) {
                e.alive = false;
                any = true;
            }
        }
        merge_through(G);
        if (!any)
            break;
    }
}

// Direction in which edge e leaves node n (at its start or end).
pt leaving(const edge& e, bool at_start, double reach)
{
    const size_t n = e.path.size();
    const pt o = at_start ? e.path[0] : e.path[n - 1];
    pt p = o;
    for (size_t k = 0; k < n; k++) {
        p = at_start ? e.path[k] : e.path[n - 1 - k];
        if (dist(p, o) >= reach)
            break;
    }
    const pt d = p - o;
    const double l = hypot(d.x, d.y);
    return l > 0 ? d * (1.0 / l) : pt{0, 0};
}

// At each junction the edges that go straight on through it become one
// stroke, so a stem stays one column where a bar meets it.
void join_through(graph& G)
{
    for (int n = 0; n < (int)G.nodes.size(); n++) {
        for (;;) {
            struct end {
                int e;
                bool start;
                pt d;
            };
            std::vector<end> ends;
            for (int i = 0; i < (int)G.edges.size(); i++) {
                const edge& e = G.edges[i];
                if (!e.alive || e.a == e.b)
                    continue;
                if (e.a == n)
                    ends.push_back({i, true, leaving(e, true, std::max(3.0, 1.5 * G.node_r[n]))});
                if (e.b == n)
                    ends.push_back({i, false, leaving(e, false, std::max(3.0, 1.5 * G.node_r[n]))});
            }
            if (ends.size() < 3)
                break;
            double best = -STRAIGHT_ON;
            int bi = -1, bj = -1;
            for (size_t i = 0; i < ends.size(); i++) {
                for (size_t j = i + 1; j < ends.size(); j++) {
                    const double dot = ends[i].d.x * ends[j].d.x + ends[i].d.y * ends[j].d.y;
                    if (dot < best)
                        best = dot, bi = (int)i, bj = (int)j;
                }
            }
            if (bi < 0)
                break;
            edge& x = G.edges[ends[bi].e];
            edge& y = G.edges[ends[bj].e];
            if (ends[bi].start)
                reverse_edge(x);
            if (!ends[bj].start)
                reverse_edge(y);
            concatenate(x, y, n, true);
        }
    }
}

// ---- strokes from edges ------------------------------------------------------------------------

// Turn at point i over a reach on either side, degrees.
double turn_at(const std::vector<pt>& p, size_t i, double reach)
{
    size_t a = i, b = i;
    while (a > 0 && dist(p[a], p[i]) < reach)
        a--;
    while (b + 1 < p.size() && dist(p[b], p[i]) < reach)
        b++;
    const pt u = p[i] - p[a], v = p[b] - p[i];
    const double lu = hypot(u.x, u.y), lv = hypot(v.x, v.y);
    if (lu == 0 || lv == 0)
        return 0;
    const double c = std::max(-1.0, std::min(1.0, (u.x * v.x + u.y * v.y) / (lu * lv)));
    return acos(c) * 180 / PI;
}

// Indices where a centreline turns sharply, away from its ends: the peaks
// of the turn measured over one and a half half-widths on either side, at
// least two half-widths apart (the cut corner of a thick stroke is one turn).
std::vector<size_t> corners(const std::vector<pt>& p, const std::vector<double>& r)
{
    auto reach = [&](size_t i) { return std::max(3.0, 1.5 * r[i]); };
    std::vector<double> t(p.size(), 0);
    for (size_t i = 1; i + 1 < p.size(); i++)
        t[i] = turn_at(p, i, reach(i));
    std::vector<size_t> order;
    for (size_t i = 1; i + 1 < p.size(); i++)
        if (t[i] >= CORNER_TURN && dist(p[i], p.front()) >= reach(i) && dist(p[i], p.back()) >= reach(i) &&
            turn_at(p, i, 2 * reach(i)) < BEND_GROWTH * t[i])
            order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return t[a] > t[b] || (t[a] == t[b] && a < b); });
    std::vector<size_t> at;
    for (size_t i : order) {
        bool apart = true;
        for (size_t k : at)
            apart = apart && dist(p[i], p[k]) >= 2 * std::max(r[i], r[k]);
        if (apart)
            at.push_back(i);
    }
    std::sort(at.begin(), at.end());
    return at;
}

// Near a junction the distance to the edge is that of the junction, not of
// the stroke: there the half-width is taken from just beyond its reach.
// A stroke ending at the junction takes the width beyond from one side, a
// stroke running through it interpolates between both sides.
void widths_near(stroke_px& s, size_t at, pt node, double node_r)
{
    const double reach = JUNCTION_REACH * node_r;
    long lo = (long)at, hi = (long)at;
    while (lo > 0 && dist(s.c[lo], node) <= reach)
        lo--;
    while (hi + 1 < (long)s.c.size() && dist(s.c[hi], node) <= reach)
        hi++;
    const bool lo_out = dist(s.c[lo], node) > reach, hi_out = dist(s.c[hi], node) > reach;
    if (!lo_out && !hi_out) {
        std::vector<double> sorted = s.r;
        std::sort(sorted.begin(), sorted.end());
        std::fill(s.r.begin(), s.r.end(), sorted[sorted.size() / 2]);
        return;
    }
    const double rl = lo_out ? s.r[lo] : s.r[hi], rh = hi_out ? s.r[hi] : s.r[lo];
    for (long i = lo + 1; i < hi; i++)
        s.r[i] = rl + (rh - rl) * (double)(i - lo) / (double)(hi - lo);
    if (!lo_out)
        s.r[lo] = rl;
    if (!hi_out)
        s.r[hi] = rh;
}

// Index i of a centreline, wrapped round a loop, clamped otherwise.
size_t wrap(const stroke_px& s, long i)
{
    const long n = (long)s.c.size();
    if (s.closed)
        return (size_t)(((i % (n - 1)) + (n - 1)) % (n - 1));
    return (size_t)std::max(0L, std::min(n - 1, i));
}

// Moving averages: positions over +-3 points, half-widths over +-4 after a median of 5.
void smooth(stroke_px& s)
{
    const size_t n = s.c.size();
    if (n < 5)
        return;
    std::vector<pt> c = s.c;
    std::vector<double> med = s.r, r = s.r;
    for (size_t i = 0; i < n; i++) {
        double w[5];
        for (int k = -2; k <= 2; k++)
            w[k + 2] = s.r[wrap(s, (long)i + k)];
        std::sort(w, w + 5);
        med[i] = w[2];
    }
    for (size_t i = 0; i < n; i++) {
        const bool end = !s.closed && (i == 0 || i + 1 == n);
        pt sum{0, 0};
        double rs = 0;
        for (int k = -3; k <= 3; k++)
            sum = sum + s.c[wrap(s, (long)i + k)];
        for (int k = -4; k <= 4; k++)
            rs += med[wrap(s, (long)i + k)];
        if (!end)
            c[i] = sum * (1.0 / 7);
        r[i] = rs / 9;
    }
    if (s.closed)
        c[n - 1] = c[0], r[n - 1] = r[0];
    s.c = c;
    s.r = r;
}

// Douglas-Peucker on (x, y, half-width).
void dp3(const stroke_px& s, size_t a, size_t b, double tol, std::vector<uint8_t>& keep)
{
    double best = 0;
    size_t at = a;
    const pt d = s.c[b] - s.c[a];
    const double len2 = d.x * d.x + d.y * d.y;
    for (size_t i = a + 1; i < b; i++) {
        const pt q0 = s.c[i] - s.c[a];
        const double t = len2 > 0 ? std::max(0.0, std::min(1.0, (q0.x * d.x + q0.y * d.y) / len2)) : 0;
        const pt q = s.c[a] + d * t;
        const double rq = s.r[a] + (s.r[b] - s.r[a]) * t;
        const double e = hypot(dist(q, s.c[i]), rq - s.r[i]);
        if (e > best)
            best = e, at = i;
    }
    if (best <= tol)
        return;
    keep[at] = 1;
    dp3(s, a, at, tol, keep);
    dp3(s, at, b, tol, keep);
}

// Fewer points, keeping the ends and the junctions the stroke runs through.
void simplify_stroke(stroke_px& s)
{
    const size_t n = s.c.size();
    if (n < 3)
        return;
    std::vector<uint8_t> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    if (s.closed && n > 4)
        keep[n / 2] = 1;
    for (const auto& v : s.via)
        keep[v.first] = 1;
    for (size_t a = 0, b = 1; b < n; b++) {
        if (keep[b]) {
            dp3(s, a, b, SIMPLIFY_TOL, keep);
            a = b;
        }
    }
    stroke_px o = s;
    o.c.clear(), o.r.clear(), o.via.clear();
    for (size_t i = 0; i < n; i++) {
        if (!keep[i])
            continue;
        for (const auto& v : s.via)
            if (v.first == i)
                o.via.push_back({o.c.size(), v.second});
        o.c.push_back(s.c[i]);
        o.r.push_back(s.r[i]);
    }
    s = o;
}

void reverse_stroke(stroke_px& s)
{
    std::reverse(s.c.begin(), s.c.end());
    std::reverse(s.r.begin(), s.r.end());
    for (auto& v : s.via)
        v.first = s.c.size() - 1 - v.first;
    std::reverse(s.via.begin(), s.via.end());
}

// How a stroke's end is finished: the last `trim` half-widths of the
// centreline (where thinning bends it) give way to a straight run along the
// stroke's direction, `cap` half-widths long at most, up to the ink's edge
// (free ends and corners) or as long as what was cut (junctions).
struct end_rule {
    double trim;
    double cap;
    bool to_edge;
};

// clang-format off
const end_rule s_free_end = {0.5, 2.2, true};
const end_rule s_corner   = {1.2, 2.8, true};
const end_rule s_junction = {1.0, 1.0, false};
// clang-format on

void finish_end(stroke_px& s, const raster& img, const end_rule& rule)
{
    const pt end = s.c.back();
    const double r = s.r.back();
    const size_t keep = s.via.empty() ? 2 : s.via.back().first + 2;
    while (s.c.size() > keep && dist(s.c[s.c.size() - 2], end) < rule.trim * r) {
        s.c.pop_back();
        s.r.pop_back();
    }
    const size_t n = s.c.size();
    size_t k = n - 1;
    while (k > 0 && dist(s.c[k], s.c[n - 1]) < std::max(2.0, r))
        k--;
    pt d = s.c[n - 1] - s.c[k];
    const double l = hypot(d.x, d.y);
    if (l == 0)
        return;
    d = d * (1.0 / l);
    double t = dist(s.c[n - 1], end);
    if (rule.to_edge) {
        t = 0;
        while (t + 0.5 <= rule.cap * r && img.at(s.c[n - 1] + d * (t + 0.5)))
            t += 0.5;
    }
    if (t < 0.5)
        return;
    s.c.push_back(s.c[n - 1] + d * t);
    s.r.push_back(s.r[n - 1]);
}

// A dot (a node without edges): its centre, upright.
stroke_px dot_stroke(const graph& G, int n)
{
    stroke_px s;
    const double r = G.node_r[n];
    s.c = {G.nodes[n] + pt{0, -r * 0.5}, G.nodes[n] + pt{0, r * 0.5}};
    s.r = {r, r};
    s.core = s.c;
    s.a = s.b = n;
    return s;
}

enum node_type { JUNCTION, END, CORNER, SEAM };

const end_rule& rule_of(int type)
{
    return type == END ? s_free_end : (type == CORNER ? s_corner : s_junction);
}

// A loop opened at its first corner, which becomes a node.
void open_at_corner(stroke_px& s, size_t c0, skeleton& sk, std::vector<int>& type)
{
    std::vector<pt> c(s.c.begin() + c0, s.c.end() - 1);
    c.insert(c.end(), s.c.begin(), s.c.begin() + c0 + 1);
    std::vector<double> r(s.r.begin() + c0, s.r.end() - 1);
    r.insert(r.end(), s.r.begin(), s.r.begin() + c0 + 1);
    s.c = c, s.r = r, s.closed = false;
    s.a = s.b = (int)sk.nodes.size();
    sk.nodes.push_back(s.c[0]);
    type.push_back(CORNER);
}

// The stroke cut at its corners; each part simplified and drawn out at its
// free ends and corners.
void add_parts(stroke_px& s, const std::vector<size_t>& cuts, skeleton& sk, std::vector<int>& type,
               const raster& img)
{
    size_t from = 0;
    int from_node = s.a;
    for (size_t k = 0; k <= cuts.size(); k++) {
        const size_t to = k < cuts.size() ? cuts[k] : s.c.size() - 1;
        stroke_px part;
        part.c.assign(s.c.begin() + from, s.c.begin() + to + 1);
        part.r.assign(s.r.begin() + from, s.r.begin() + to + 1);
        for (const auto& v : s.via)
            if (v.first > from && v.first < to)
                part.via.push_back({v.first - from, v.second});
        part.closed = s.closed && cuts.empty();
        part.a = from_node;
        if (k < cuts.size()) {
            part.b = (int)sk.nodes.size();
            sk.nodes.push_back(s.c[to]);
            type.push_back(CORNER);
        } else {
            part.b = s.b;
        }
        from = to;
        from_node = part.b;
        simplify_stroke(part);
        part.core = part.c;
        if (!part.closed) {
            finish_end(part, img, rule_of(type[part.b]));
            reverse_stroke(part);
            finish_end(part, img, rule_of(type[part.a]));
            reverse_stroke(part);
        }
        sk.strokes.push_back(part);
    }
}

}  // namespace

double dist(pt a, pt b)
{
    return hypot(a.x - b.x, a.y - b.y);
}

bool raster::at(pt p) const
{
    return at((int)floor(p.x), (int)floor(p.y));
}

skeleton skeleton_of(const raster& img)
{
    const std::vector<double> dmap = distance_map(img);
    graph G{grid{img.w, img.h, img.ink}, &dmap, {}, {}, {}, {}, {}, {}};
    zhang_suen(G.g);
    thin_staircases(G.g);
    find_nodes(G);
    trace_edges(G);
    prune(G);
    const std::vector<int> deg = degrees(G);
    join_through(G);
    skeleton sk;
    sk.nodes = G.nodes;
    std::vector<uint8_t> used(G.nodes.size(), 0);
    for (const edge& e : G.edges)
        used[e.a] = used[e.b] = 1;
    std::vector<int> type(G.nodes.size(), SEAM);
    for (size_t n = 0; n < G.nodes.size(); n++) {
        type[n] = deg[n] >= 3 ? JUNCTION : (deg[n] == 1 ? END : SEAM);
        if (!used[n]) {
            // a dot: a node no edge reached, a short column across it
            stroke_px dot = dot_stroke(G, (int)n);
            finish_end(dot, img, s_free_end);
            reverse_stroke(dot);
            finish_end(dot, img, s_free_end);
            sk.strokes.push_back(dot);
        }
    }
    for (const edge& e : G.edges) {
        if (!e.alive || e.path.size() < 2)
            continue;
        stroke_px s;
        s.c = e.path, s.r = e.r, s.a = e.a, s.b = e.b, s.via = e.via;
        s.closed = e.a == e.b && deg[e.a] == 2;
        if (type[e.a] == JUNCTION)
            widths_near(s, 0, G.nodes[e.a], G.node_r[e.a]);
        if (type[e.b] == JUNCTION)
            widths_near(s, s.c.size() - 1, G.nodes[e.b], G.node_r[e.b]);
        for (const auto& v : s.via)
            widths_near(s, v.first, G.nodes[v.second], G.node_r[v.second]);
        smooth(s);
        std::vector<size_t> cuts = corners(s.c, s.r);
        if (s.closed && !cuts.empty()) {
            open_at_corner(s, cuts[0], sk, type);
            cuts = corners(s.c, s.r);
        }
        add_parts(s, cuts, sk, type, img);
    }
    sk.degree.assign(sk.nodes.size(), 0);
    for (const stroke_px& s : sk.strokes) {
        sk.degree[s.a]++;
        sk.degree[s.b]++;
    }
    return sk;
}

}  // namespace zmkgen
