// Outline generation.
#include "design/qv_outline.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "design/qv_stitch.h"
#include "platform/qv_root.h"
#include "uilt/busy_hook.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

std::string g_outline_debug_dir = "/opt/qv_debug/";

namespace
{

constexpr uint32_t BUSY_EVERY_WORDS = 100;
constexpr int64_t MAX_HULL_COLUMNS = 1 << 20;  // wider point sets are sorted whole

// As lambdas, so that sorting a million points inlines them.
const auto point_less = [](const Countour_point& a, const Countour_point& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
};

const auto same_point = [](const Countour_point& a, const Countour_point& b) {
    return a.x == b.x && a.y == b.y;
};

bool out_of_range(int32_t v)
{
    return v < -OUTLINE_COORD_RANGE || v > OUTLINE_COORD_RANGE;
}

bool folder_exists(const std::string& sys_path)
{
    struct stat st;
    return stat(qv_path(sys_path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes one piece: the magnitudes of (px, py) with the sign bits of the
// reference point (rx, ry), preceded by code when asked. Nothing, and
// false, when the piece does not fit before end.
bool put_piece(uint16_t** out, const uint16_t* end, int px, int py, int rx, int ry, int with_code,
               uint16_t code)
{
    if (*out + (with_code ? 2 : 1) > end)
        return false;
    if (with_code)
        *(*out)++ = code;
    const uint8_t bx = (uint8_t)(abs(px) | (rx < 0 ? 0x80 : 0));
    const uint8_t by = (uint8_t)(abs(py) | (ry < 0 ? 0x80 : 0));
    *(*out)++ = (uint16_t)(by << 8 | bx);
    return true;
}

// A step along one axis: n whole pieces, then the remainder. along_x tells
// which axis moves.
uint16_t* divide_axis(uint16_t* out, const uint16_t* end, int d, int length, bool along_x, int with_code,
                      uint16_t code)
{
    const int sign = d < 0 ? -1 : 1;
    const int n = abs(d) / length;
    const int rem = abs(d) % length;
    for (int k = 0; k < n + (rem ? 1 : 0); k++) {
        const int v = sign * (k < n ? length : rem);
        if (!put_piece(&out, end, along_x ? v : 0, along_x ? 0 : v, along_x ? v : 0, along_x ? 0 : v,
                       with_code, code))
            break;
    }
    return out;
}

}  // namespace

int64_t Cross(const Countour_point& O, const Countour_point& A, const Countour_point& B)
{
    return (int64_t)(A.x - O.x) * (B.y - O.y) - (int64_t)(A.y - O.y) * (B.x - O.x);
}

namespace
{

// The lower and then the upper chain over points sorted by x, then y,
// without duplicates.
std::vector<Countour_point> monotone_chain(const std::vector<Countour_point>& points)
{
    std::vector<Countour_point> hull;
    hull.reserve(points.size() + 1);
    for (const Countour_point& p : points) {
        while (hull.size() >= 2 && Cross(hull[hull.size() - 2], hull.back(), p) <= 0)
            hull.pop_back();
        hull.push_back(p);
    }
    const size_t lower = hull.size() + 1;
    for (size_t i = points.size() - 1; i-- > 0;) {
        while (hull.size() >= lower && Cross(hull[hull.size() - 2], hull.back(), points[i]) <= 0)
            hull.pop_back();
        hull.push_back(points[i]);
    }
    if (hull.size() > 1 && same_point(hull.front(), hull.back()))
        hull.pop_back();
    return hull;
}

// Walks the needle points of the design at words as the outline keeps
// them: the running sum of the moves, less each point within a step of one
// of the last point kept (last, or none for an empty list, the first time).
// keep(p) sees every point kept; with report the walk logs the points out
// of range, counting from kept_before, and a stream without an end word.
template <class Keep>
void walk_points(const uint16_t* words, uint32_t nwords, bool report, size_t kept_before,
                 const Countour_point* last, Keep keep)
{
    Countour_point prev = last ? *last : Countour_point{0, 0};
    bool have_prev = last != nullptr;
    size_t kept = kept_before;
    int32_t x = 0, y = 0;
    uint32_t i = 0;
    for (; words && i < nwords; i++) {
        if (i % BUSY_EVERY_WORDS == 0)
            busy_repaint();
        const uint16_t w = words[i];
        if (w == ST_END)
            break;
        if (st_is_code(w))
            continue;
        int16_t xy[2];
        GetXYFromData(w, xy);
        x += xy[0];
        y += xy[1];
        if (report && (out_of_range(x) || out_of_range(y)))
            log::d("Warning: Coordinate out of expected range: (%d, %d) at point %u", x, y, (unsigned)kept);
        if (have_prev && abs(x - prev.x) <= 1 && abs(y - prev.y) <= 1)
            continue;
        prev = {x, y};
        have_prev = true;
        kept++;
        keep(prev);
    }
    if (report && words && i == nwords)
        log::d("ExtractPoints warning: reach MEM_FILE_SIZE bound before EMB_END, stop parsing.");
}

// The lowest and the highest kept point of every column, sorted by x, then
// y, without duplicates: the only points that can be corners of the hull.
// The columns span x0..x1.
std::vector<Countour_point> column_ends(const uint16_t* words, uint32_t nwords, int32_t x0, int32_t x1)
{
    const size_t columns = (size_t)((int64_t)x1 - x0 + 1);
    std::vector<int32_t> low(columns, INT32_MAX), high(columns, INT32_MIN);
    walk_points(words, nwords, false, 0, nullptr, [&](const Countour_point& p) {
        const size_t c = (size_t)((int64_t)p.x - x0);
        low[c] = p.y < low[c] ? p.y : low[c];
        high[c] = p.y > high[c] ? p.y : high[c];
    });
    std::vector<Countour_point> ends;
    for (size_t c = 0; c < columns; c++) {
        if (low[c] > high[c])
            continue;
        ends.push_back({(int32_t)(x0 + (int64_t)c), low[c]});
        if (high[c] != low[c])
            ends.push_back({(int32_t)(x0 + (int64_t)c), high[c]});
    }
    return ends;
}

// The hull that AndrewConvexHull gives of the design's kept points. Where
// they span few enough columns, only the two ends of each column go into
// the chain (a second walk), and no point is stored.
std::vector<Countour_point> design_hull(const uint16_t* words, uint32_t nwords)
{
    int32_t x0 = INT32_MAX, x1 = INT32_MIN;
    size_t n = 0;
    walk_points(words, nwords, true, 0, nullptr, [&](const Countour_point& p) {
        x0 = p.x < x0 ? p.x : x0;
        x1 = p.x > x1 ? p.x : x1;
        n++;
    });
    if (n >= 3 && (int64_t)x1 - x0 < MAX_HULL_COLUMNS)
        return monotone_chain(column_ends(words, nwords, x0, x1));
    std::vector<Countour_point> points;
    points.reserve(n);
    walk_points(words, nwords, false, 0, nullptr, [&](const Countour_point& p) { points.push_back(p); });
    return AndrewConvexHull(points);
}

}  // namespace

size_t ExtractPoints(std::vector<Countour_point>& points, const uint16_t* words, uint32_t nwords)
{
    const size_t before = points.size();
    walk_points(words, nwords, true, before, points.empty() ? nullptr : &points.back(),
                [&](const Countour_point& p) { points.push_back(p); });
    return points.size() - before;
}

std::vector<Countour_point> AndrewConvexHull(std::vector<Countour_point>& points)
{
    if (points.size() < 3)
        return points;
    std::sort(points.begin(), points.end(), point_less);
    points.erase(std::unique(points.begin(), points.end(), same_point), points.end());
    return monotone_chain(points);
}

int16_t loading_hull_to_outline(const std::vector<Countour_point>& hull, int16_t* out, size_t size)
{
    if (!out || size < sizeof(int16_t))
        return 0;
    if ((uintptr_t)out & 1) {
        log::d("Error: g_outline address is not aligned to 2 bytes!");
        return 0;
    }
    if (hull.empty()) {
        out[0] = OUTLINE_TERMINATOR;
        return 0;
    }
    const size_t room = size / 4 > 4 ? size / 4 - 4 : 0;
    const size_t closed = hull.size() + (same_point(hull.back(), hull.front()) ? 0 : 1);
    const size_t n = std::min(std::min(closed, room), (size_t)INT16_MAX);
    for (size_t i = 0; i < n; i++) {
        const Countour_point& p = i < hull.size() ? hull[i] : hull.front();
        out[2 * i] = (int16_t)p.x;
        out[2 * i + 1] = (int16_t)p.y;
    }
    if (2 * n + 1 < size / 2) {
        out[2 * n] = OUTLINE_TERMINATOR;
        out[2 * n + 1] = OUTLINE_TERMINATOR;
    } else {
        log::d("Warning: Buffer full, cannot write ILLEGAL_DATA terminator!");
        if (n > 0)
            out[2 * (n - 1)] = OUTLINE_TERMINATOR;
    }
    return (int16_t)n;
}

bool SaveallPointsBinary(const std::vector<Countour_point>& points, const std::string& sys_path)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the dump is little-endian");
    const uint64_t count = points.size();
    std::string dump(reinterpret_cast<const char*>(&count), sizeof(count));
    dump.reserve(sizeof(count) + points.size() * 2 * sizeof(int32_t));
    for (const Countour_point& p : points) {
        const int32_t xy[2] = {p.x, p.y};
        dump.append(reinterpret_cast<const char*>(xy), sizeof(xy));
    }
    return durable_replace(sys_path, dump);
}

void ProcessOutline(const uint16_t* words, uint32_t nwords)
{
    log::d("[OUTLINE_FLOW] ProcessOutline begin fdaddr=0x%X", (unsigned)(uintptr_t)words);
    const std::vector<Countour_point> hull = design_hull(words, nwords);
    if (folder_exists(g_outline_debug_dir))
        SaveallPointsBinary(hull, g_outline_debug_dir + OUTLINE_DUMP_NAME);
    const int16_t n = loading_hull_to_outline(hull, &g_outline[0][0], sizeof(g_outline));
    log::d("conver finish");
    log::d("[OUTLINE_FLOW] ProcessOutline end points=%d", n);
}

void CONVERT(const uint16_t* words, uint32_t nwords)
{
    ProcessOutline(words, nwords);
}

uint16_t* DivideLine(uint16_t* out, const uint16_t* end, int dx, int dy, int length, int with_code,
                     uint16_t code)
{
    if (length <= 0)
        return out;
    if (dx == 0)
        return divide_axis(out, end, dy, length, false, with_code, code);
    if (dy == 0)
        return divide_axis(out, end, dx, length, true, with_code, code);
    const bool x_major = abs(dx) > abs(dy);
    const float r = (float)dy / (float)dx;
    const int n = (x_major ? abs(dx) : abs(dy)) / length;
    int px = 0, py = 0;
    for (int k = 1; k <= n; k++) {
        const int major = k * length * ((x_major ? dx : dy) < 0 ? -1 : 1);
        const int xk = x_major ? major : (int)((float)major / r);
        const int yk = x_major ? (int)((float)major * r) : major;
        if (!put_piece(&out, end, xk - px, yk - py, xk, yk, with_code, code))
            return out;
        px = xk;
        py = yk;
    }
    const int ex = x_major ? dx : (int)((float)dy / r);
    const int ey = x_major ? (int)((float)dx * r) : dy;
    if (px != ex || py != ey)
        put_piece(&out, end, ex - px, ey - py, ex, ey, with_code, code);
    return out;
}

void GenerateOutLineData()
{
    uint16_t* out = g_outline_data;
    uint16_t* const last = g_outline_data + G_OUTLINE_DATA_WORDS - 1;  // kept for the end word
    int16_t sx = 0, sy = 0;
    for (uint32_t i = 0; i < G_OUTLINE_POINTS && out < last; i++) {
        const int16_t ex = g_outline[i][0], ey = g_outline[i][1];
        if (ex == OUTLINE_TERMINATOR)
            break;
        busy_repaint();
        const int16_t dx = (int16_t)(ex - sx), dy = (int16_t)(ey - sy);
        const bool long_step = abs(dx) > OUTLINE_STITCH_LEN || abs(dy) > OUTLINE_STITCH_LEN;
        if (long_step)
            out = DivideLine(out, last, dx, dy, OUTLINE_STITCH_LEN, i == 0, ST_JUMP);
        else if (out < last)
            *out++ = st_move(dx, dy);
        if (i == 0 && out < last)
            *out++ = st_move(0, 0);  // the needle enters at the first hull point
        sx = ex;
        sy = ey;
    }
    *out = ST_END;
    log::d("GenerateOutLineData used: %d bytes / Max: %d bytes", (int)((out - g_outline_data) * 2),
           (int)G_OUTLINE_DATA_SIZE);
}
