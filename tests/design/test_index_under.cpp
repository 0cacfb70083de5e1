// Index-map paths drawn beneath a map: drawn from the last line to the
// first they give the entries that drawing every line forwards gives, on
// dense paths that hide themselves, across the border, beneath entries the
// map already holds and on a map too wide for the tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "design/qv_index_under.h"
#include "design/qv_render.h"

namespace
{

struct rng {
    uint32_t r;
    int operator()(int lo, int hi)
    {
        r = r * 1103515245u + 12345u;
        return lo + (int)((r >> 8) % (uint32_t)(hi - lo + 1));
    }
};

struct path {
    std::vector<POINT> points;
    std::vector<uint16_t> color_times;  // line i: points[i] to points[i + 1]
};

// A walk of n points: mostly short steps in a small region of the area, so
// that the lines hide one another; now and then a jump across it, a line
// of no length, a point beyond the border, and a new colour. A sparse walk
// jumps at every point, many of them beyond the border.
path random_path(rng& rnd, int n, const RECT& a, bool sparse = false)
{
    path p;
    const int w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    POINT at = {a.left + w / 2, a.top + h / 2};
    uint16_t colour = 1;
    for (int i = 0; i < n; i++) {
        const int kind = sparse ? rnd(0, 6) : rnd(0, 99);
        if (kind == 6)  // straight across the border, so that the walk ends on it
            at = rnd(0, 1) ? POINT{at.x, rnd(0, 1) ? a.top - 20 : a.bottom + 20}
                           : POINT{rnd(0, 1) ? a.left - 20 : a.right + 20, at.y};
        else if (kind < 2)
            at = {rnd(a.left - 30, a.right + 30), rnd(a.top - 30, a.bottom + 30)};
        else if (kind < 4)
            at = {rnd(a.left, a.right), rnd(a.top, a.bottom)};
        else if (kind < 94)
            at = {at.x + rnd(-7, 7), at.y + rnd(-4, 4)};
        // else: a line of no length
        // keep the walk near its region, partly across the border
        const int cx = a.left + w / 2, cy = a.top + h / 2;
        if (!sparse &&
            (at.x < cx - w / 3 || at.x > cx + w / 3 + 20 || at.y < cy - h / 3 || at.y > cy + h / 3 + 12))
            at = {rnd(cx - w / 4, cx + w / 4), rnd(cy - h / 4, cy + h / 4)};
        if (rnd(0, 299) == 0)
            colour = (uint16_t)rnd(1, 0x0FFF);
        p.points.push_back(at);
        if (i > 0)
            p.color_times.push_back((uint16_t)(colour | rnd(0, 15) << 12));  // shade bits are not kept
    }
    return p;
}

// Every line drawn forwards with the line primitives.
void draw_forwards(const path& p, const RECT& a, uint16_t* map, bool shaded)
{
    for (size_t i = 0; i + 1 < p.points.size(); i++) {
        if (shaded)
            Mem3DLine2(p.points[i], p.points[i + 1], &a, map, p.color_times[i]);
        else
            MemLine2(p.points[i], p.points[i + 1], &a, map, p.color_times[i]);
    }
}

// The path beneath the map, in pieces of random length from its end.
void draw_beneath(const path& p, const RECT& a, uint16_t* map, bool shaded, rng& rnd)
{
    index_cover cover;
    index_cover_init(&cover, map, &a);
    int hi = (int)p.points.size() - 1;
    while (hi > 0) {
        const int lo = std::max(hi - rnd(1, 300), 0);
        index_path_under(&p.points[lo], &p.color_times[lo], hi - lo + 1, &a, map, shaded, &cover);
        hi = lo;
    }
}

int first_difference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i])
            return (int)i;
    return -1;
}

}  // namespace

TEST(IndexUnder, PathsDrawnFromTheEndGiveTheEntriesOfForwardLines)
{
    struct row {
        const char* what;
        RECT area;
        int stride, points;
        bool sparse;
    };
    const row rows[] = {
        {"index map", {0, 0, INDEX_MAP_W - 1, INDEX_MAP_H - 1}, INDEX_MAP_W, 40000, false},
        {"small map", {0, 0, 99, 59}, 100, 20000, false},
        {"lines across the border", {0, 0, 99, 59}, 100, 300, true},
        {"map below its first rows", {0, 17, 149, 99}, 150, 20000, false},
        {"map too wide for the tiles", {0, 0, 1099, 39}, 1100, 10000, false},
    };
    for (const row& r : rows) {
        for (const bool shaded : {true, false}) {
            rng rnd = {(uint32_t)(r.points + shaded)};
            const path p = random_path(rnd, r.points, r.area, r.sparse);
            const size_t size = (size_t)(r.area.bottom + 2) * r.stride + r.area.right + 2;
            std::vector<uint16_t> forwards(size, 0), beneath(size, 0);
            draw_forwards(p, r.area, forwards.data(), shaded);
            draw_beneath(p, r.area, beneath.data(), shaded, rnd);
            const int at = first_difference(forwards, beneath);
            EXPECT_EQ(at, -1) << r.what << (shaded ? ", shaded" : ", 1-pixel") << ": entry (" << at % r.stride
                              << "," << at / r.stride << ")";
        }
    }
}

TEST(IndexUnder, EntriesTheMapHoldsStayOnTop)
{
    const RECT a = {0, 0, 199, 119};
    for (const bool shaded : {true, false}) {
        rng rnd = {7u + shaded};
        const path p = random_path(rnd, 8000, a);
        std::vector<uint16_t> expected(200 * 120, 0), map(200 * 120, 0);
        draw_forwards(p, a, expected.data(), shaded);
        // a block of entries drawn before, and one whole tile of them
        for (int y = 50; y < 75; y++)
            for (int x = 90; x < 130; x++) {
                map[y * 200 + x] = 0x0ABC;
                expected[y * 200 + x] = 0x0ABC;
            }
        draw_beneath(p, a, map.data(), shaded, rnd);
        EXPECT_EQ(first_difference(expected, map), -1) << (shaded ? "shaded" : "1-pixel");
    }
}

TEST(IndexUnder, SingleLinesAcrossTheBorder)
{
    const RECT a = {0, 0, 99, 59};
    const POINT lines[][2] = {
        {{50, 30}, {50, 80}},  {{50, 30}, {50, -20}}, {{50, 30}, {130, 30}},  {{50, 30}, {-30, 30}},
        {{-30, 30}, {50, 30}}, {{50, 90}, {50, 30}},  {{90, 50}, {140, 100}}, {{-20, -20}, {150, 90}},
        {{5, 5}, {-40, 45}},   {{99, 59}, {99, 59}},  {{0, 30}, {99, 30}},    {{130, 80}, {160, 100}},
    };
    for (const auto& l : lines) {
        for (const bool shaded : {true, false}) {
            const path p = {{l[0], l[1]}, {0x0123}};
            std::vector<uint16_t> forwards(100 * 60, 0), beneath(100 * 60, 0);
            draw_forwards(p, a, forwards.data(), shaded);
            rng rnd = {1};
            draw_beneath(p, a, beneath.data(), shaded, rnd);
            EXPECT_EQ(first_difference(forwards, beneath), -1)
                << "(" << l[0].x << "," << l[0].y << ")-(" << l[1].x << "," << l[1].y << ")"
                << (shaded ? " shaded" : " 1-pixel");
        }
    }
}
