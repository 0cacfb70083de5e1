// The toolkit's own anti-aliased rasterisers against the shapes themselves:
// rounded rectangles, borders, arcs and lines drawn in white onto a clear
// buffer (a pixel's alpha is then its coverage) must match the share of
// each pixel inside the exact shape, found here by sampling points: 4 x 4
// a pixel and its corners, and 32 x 32 where those do not agree. A shape drawn a pixel off, a wrong end
// angle, a missing hole, a round end left out or a span filled that the shape only partly covers shows as
// pixels far from the samples.
//
// Also: the exact coverage of one pixel cut by a straight edge, and the
// test of an area lying wholly inside a rounded rectangle (what the cover
// check of the refresh relies on) against the rasterised pixels.
#include <cmath>
#include <functional>
#include <vector>

#include "lv_test_env.h"
#include "lvgl/draw/lv_draw_aa.h"

using namespace lv_test;

namespace
{

const lv_coord_t kSize = 140;
// The share of a pixel inside a shape from n x n sample points, the grid
// shifted off the shapes' edges (which run through whole and half pixels)
// so that no row of samples lies exactly on one.
const double kJitter = 0.0123;

// Whether the point (x, y) of the plane (pixel x spans [x, x + 1]) lies in the shape.
using inside_fn = std::function<bool(double x, double y)>;

double sampled_share(int x, int y, int n, const inside_fn& inside)
{
    int in = 0;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            in += inside(x + (i + 0.5) / n + kJitter, y + (j + 0.5) / n + kJitter / 2);
    return in / (double)(n * n);
}

struct frame {
    lv_area_t area = {0, 0, kSize - 1, kSize - 1};
    std::vector<lv_color_t> px = std::vector<lv_color_t>((size_t)kSize * kSize, lv_color_t{});
    lv_draw_ctx_t ctx = {px.data(), &area, &area, false};
};

struct match {
    int worst = 0;    // the largest difference, 0..255
    int off = 0;      // pixels more than 8 off
    double area = 0;  // drawn coverage less the sampled one, in pixels
};

match compare(const frame& f, const inside_fn& inside)
{
    match m;
    double drawn = 0, sampled = 0;
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            double share = sampled_share(x, y, 4, inside);
            int corners = inside(x, y) + inside(x + 1, y) + inside(x, y + 1) + inside(x + 1, y + 1);
            if ((share > 0 && share < 1) || corners != (share > 0 ? 4 : 0))
                share = sampled_share(x, y, 32, inside);
            int want = (int)(share * 255 + 0.5);
            int got = f.px[(size_t)y * kSize + x].ch.alpha;
            m.worst = std::max(m.worst, std::abs(got - want));

            m.off += std::abs(got - want) > 8;
            drawn += got / 255.0;
            sampled += share;
        }
    m.area = drawn - sampled;
    return m;
}

// Close to the shape: a pixel where edges meet is off by at most a sixth of
// its area, hardly any pixel by more than 8 (of 255) and the areas agree
// within a pixel.
void expect_close(const match& m)
{
    EXPECT_LE(m.worst, 42);
    EXPECT_LE(m.off, 4);
    EXPECT_LE(std::fabs(m.area), 1.0);
}

bool in_rrect(double x, double y, const lv_area_t& a, double r)
{
    if (x < a.x1 || x > a.x2 + 1 || y < a.y1 || y > a.y2 + 1)
        return false;
    double cx = std::min(std::max(x, a.x1 + r), a.x2 + 1 - r);
    double cy = std::min(std::max(y, a.y1 + r), a.y2 + 1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

struct rect_case {
    const char* name;
    lv_area_t coords;
    lv_coord_t radius, border;
};

const rect_case kRects[] = {
    {"button", {10, 20, 109, 59}, 8, 0},
    {"circle", {20, 20, 80, 80}, LV_RADIUS_CIRCLE, 0},
    {"pill of odd height", {5, 50, 134, 70}, LV_RADIUS_CIRCLE, 0},
    {"small radius", {30, 30, 120, 64}, 3, 0},
    {"card with a border", {10, 10, 129, 99}, 20, 6},
    {"ring", {30, 30, 109, 109}, LV_RADIUS_CIRCLE, 10},
    {"border wider than the radius", {15, 40, 114, 90}, 5, 12},
    {"clipped by the buffer", {-20, 100, 90, 170}, 25, 4},
};

TEST(DrawAa, RoundedRectanglesAndBordersCoverTheirShape)
{
    for (const rect_case& c : kRects) {
        SCOPED_TRACE(c.name);
        frame f;
        lv_draw_rect_dsc_t d;
        lv_draw_rect_dsc_init(&d);
        d.radius = c.radius;
        d.bg_color = d.border_color = lv_color_white();
        d.bg_opa = c.border ? LV_OPA_TRANSP : LV_OPA_COVER;
        d.border_width = c.border;
        lv_draw_rect(&f.ctx, &d, &c.coords);
        const lv_area_t& a = c.coords;
        double r = std::min<double>(c.radius, std::min(lv_area_get_width(&a), lv_area_get_height(&a)) / 2);
        lv_area_t in = a;
        lv_area_increase(&in, (lv_coord_t)-c.border, (lv_coord_t)-c.border);
        expect_close(compare(f, [&](double x, double y) {
            return in_rrect(x, y, a, r) && !(c.border && in_rrect(x, y, in, std::max(0.0, r - c.border)));
        }));
    }
}

struct arc_case {
    const char* name;
    uint16_t start, end;
    lv_coord_t width;
    bool rounded;
};

const arc_case kArcs[] = {
    {"quarter", 0, 90, 12, false},
    {"less than a half turn, across 0", 300, 40, 9, false},
    {"more than a half turn", 135, 45, 15, false},
    {"full circle", 0, 360, 6, false},
    {"thin", 20, 250, 1, false},
    {"pie to the centre", 200, 330, 60, false},
    {"round ends", 45, 135, 16, true},
    {"round ends, long", 150, 60, 15, true},
};

// Degrees clockwise from 3 o'clock of the point (dx, dy), in [0, 360).
double angle_of(double dx, double dy)
{
    double a = std::atan2(dy, dx) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
}

TEST(DrawAa, ArcsCoverTheirRingSegment)
{
    const lv_point_t c = {70, 70};
    const uint16_t radius = 60;
    for (const arc_case& k : kArcs) {
        SCOPED_TRACE(k.name);
        frame f;
        lv_draw_arc_dsc_t d;
        lv_draw_arc_dsc_init(&d);
        d.color = lv_color_white();
        d.width = k.width;
        d.rounded = k.rounded;
        lv_draw_arc(&f.ctx, &d, &c, radius, k.start, k.end);
        double w = std::min<double>(k.width, radius), mid = radius - w / 2;
        double a1 = k.start % 360, a2 = k.end % 360;
        if (a2 <= a1)
            a2 += 360;
        bool full = (k.end - k.start) % 360 == 0;
        auto cap = [&](double x, double y, double a) {
            double ex = c.x + 0.5 + mid * std::cos(a * M_PI / 180),
                   ey = c.y + 0.5 + mid * std::sin(a * M_PI / 180);
            return (x - ex) * (x - ex) + (y - ey) * (y - ey) <= w * w / 4;
        };
        expect_close(compare(f, [&](double x, double y) {
            double dx = x - (c.x + 0.5), dy = y - (c.y + 0.5);
            double r = std::sqrt(dx * dx + dy * dy);
            double a = angle_of(dx, dy);
            bool in_angle = full || (a >= a1 && a <= a2) || (a + 360 >= a1 && a + 360 <= a2);
            if (r >= radius - w && r <= radius && in_angle)
                return true;
            return k.rounded && !full && (cap(x, y, a1) || cap(x, y, a2));
        }));
    }
}

// An arc is drawn from coverage kept of it once drawn (a small one) or
// worked out again (a big one): either way, drawn through a clip area it is
// exactly that part of the whole arc, whether the clipped drawing or an
// earlier one made what is kept.
TEST(DrawAa, AnArcDrawnThroughAClipIsThatPartOfTheWholeArc)
{
    const lv_coord_t n = 200;
    const lv_point_t c = {100, 100};
    const lv_area_t clips[] = {
        {0, 0, n - 1, 60},  {0, 61, 99, n - 1}, {100, 61, n - 1, 130}, {100, 131, n - 1, n - 1},
        {37, 0, 37, n - 1}, {5, 90, 180, 90},   {150, 20, 400, 70},    {-40, -40, 12, 300},
    };
    for (uint16_t radius : {60, 95}) {
        for (const arc_case& k : kArcs) {
            SCOPED_TRACE(testing::Message() << k.name << ", radius " << radius);
            lv_draw_arc_dsc_t d;
            lv_draw_arc_dsc_init(&d);
            d.color = lv_color_hex(0x3060C0);
            d.opa = LV_OPA_80;
            d.width = k.width;
            d.rounded = k.rounded;
            auto draw = [&](const lv_area_t& clip) {
                lv_area_t area = {0, 0, n - 1, n - 1};
                std::vector<lv_color_t> px((size_t)n * n, lv_color_hex(0xF0E8D0));
                lv_draw_ctx_t ctx = {px.data(), &area, &clip, true};
                lv_draw_arc(&ctx, &d, &c, radius, k.start, k.end);
                return px;
            };
            _lv_draw_arc_cache_clear();
            const std::vector<lv_color_t> whole = draw({0, 0, n - 1, n - 1});
            const std::vector<lv_color_t> none =
                std::vector<lv_color_t>((size_t)n * n, lv_color_hex(0xF0E8D0));
            for (size_t i = 0; i < sizeof(clips) / sizeof(clips[0]); i++) {
                if (i % 2)
                    _lv_draw_arc_cache_clear();  // the clipped drawing makes what is kept
                const lv_area_t& clip = clips[i];
                const std::vector<lv_color_t> part = draw(clip);
                size_t wrong = 0;
                for (lv_coord_t y = 0; y < n; y++)
                    for (lv_coord_t x = 0; x < n; x++) {
                        const bool in = x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
                        const size_t at = (size_t)y * n + x;
                        wrong += part[at].full != (in ? whole[at] : none[at]).full;
                    }
                EXPECT_EQ(wrong, 0u) << "clip " << i;
            }
        }
    }
    _lv_draw_arc_cache_clear();
}

struct line_case {
    const char* name;
    lv_point_t p1, p2;
    lv_coord_t width;
    bool rounded;
    lv_coord_t dash, gap;
};

const line_case kLines[] = {
    {"thin, shallow", {10, 10}, {130, 50}, 1, false, 0, 0},
    {"wide, steep", {40, 5}, {70, 135}, 9, false, 0, 0},
    {"diagonal, round ends", {15, 120}, {120, 15}, 12, true, 0, 0},
    {"backwards, round ends", {125, 90}, {20, 70}, 5, true, 0, 0},
    {"dashed", {10, 30}, {130, 110}, 4, false, 10, 6},
    {"dashed, round ends", {10, 125}, {130, 100}, 6, true, 8, 9},
    {"round, vertical", {60, 20}, {60, 120}, 7, true, 0, 0},
};

TEST(DrawAa, LinesCoverTheirStroke)
{
    for (const line_case& k : kLines) {
        SCOPED_TRACE(k.name);
        frame f;
        lv_draw_line_dsc_t d;
        lv_draw_line_dsc_init(&d);
        d.color = lv_color_white();
        d.width = k.width;
        d.round_start = d.round_end = k.rounded;
        d.dash_width = k.dash;
        d.dash_gap = k.gap;
        lv_draw_line(&f.ctx, &d, &k.p1, &k.p2);
        double x0 = k.p1.x + 0.5, y0 = k.p1.y + 0.5;
        double dx = k.p2.x - k.p1.x, dy = k.p2.y - k.p1.y, len = std::sqrt(dx * dx + dy * dy);
        double ux = dx / len, uy = dy / len, half = k.width / 2.0;
        // Inside the stretch [t1, t2] of the line.
        auto stretch = [&](double t, double s, double t1, double t2) {
            if (std::fabs(s) > half)
                return false;
            if (t >= t1 && t <= t2)
                return true;
            double e = t < t1 ? t1 : t2;
            return k.rounded && (t - e) * (t - e) + s * s <= half * half;
        };
        expect_close(compare(f, [&](double x, double y) {
            double t = (x - x0) * ux + (y - y0) * uy, s = (y - y0) * ux - (x - x0) * uy;
            if (!k.dash)
                return stretch(t, s, 0, len);
            for (double t1 = 0; t1 <= len; t1 += k.dash + k.gap)
                if (stretch(t, s, t1, std::min(len, t1 + k.dash)))
                    return true;
            return false;
        }));
    }
}

TEST(DrawAa, EdgeCoverageIsThePixelsAreaInside)
{
    // Edge normals at several angles, and offsets across the whole pixel.
    const double angles[] = {0, 10, 30, 45, 60, 89, 135, 200, 300};
    for (double deg : angles) {
        double nx = std::cos(deg * M_PI / 180), ny = std::sin(deg * M_PI / 180);
        for (double d = -0.8; d <= 0.8; d += 0.05) {
            SCOPED_TRACE(testing::Message() << deg << " degrees, " << d << " in");
            const int n = 200;
            int in = 0;
            for (int j = 0; j < n; j++)
                for (int i = 0; i < n; i++) {
                    double x = (i + 0.5) / n - 0.5, y = (j + 0.5) / n - 0.5;
                    in += nx * x + ny * y <= d;
                }
            EXPECT_NEAR(_lv_aa_edge((float)d, (float)nx, (float)ny), in * 255.0 / (n * n), 1.6);
        }
    }
}

struct covers_case {
    const char* name;
    lv_area_t area;
    bool covered;
};

TEST(DrawAa, AnAreaIsCoveredOnlyWhereEveryPixelIsWhole)
{
    const lv_area_t box = {20, 20, 99, 69};  // radius 15
    const covers_case kCases[] = {
        {"the middle", {40, 30, 80, 60}, true},
        {"between the corners along the top", {35, 20, 84, 25}, true},
        {"the whole box", box, false},
        {"the corner pixel", {20, 20, 20, 20}, false},
        {"just inside the top-left corner's curve", {25, 25, 30, 30}, true},
        {"just across the bottom-right corner's curve", {92, 62, 95, 65}, false},
        {"outside the box", {100, 30, 110, 40}, false},
    };
    lv_aa_rrect_t r;
    _lv_aa_rrect_init(&r, &box, 15);
    frame f;
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    d.radius = 15;
    lv_draw_rect(&f.ctx, &d, &box);
    for (const covers_case& c : kCases) {
        SCOPED_TRACE(c.name);
        bool whole = true;
        for (int y = c.area.y1; y <= c.area.y2; y++)
            for (int x = c.area.x1; x <= c.area.x2; x++)
                whole = whole && f.px[(size_t)y * kSize + x].ch.alpha == 255;
        EXPECT_EQ(_lv_aa_rrect_covers(&r, &c.area), c.covered);
        if (c.covered) {
            EXPECT_TRUE(whole) << "an area said covered has pixels the box does not cover wholly";
        }
    }
}

}  // namespace
