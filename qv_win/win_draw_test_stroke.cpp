// The drawing board's stroke engine: the canvas's press, move and release
// turned into smoothed quadratic pieces drawn straight into the paint
// buffer, the pen width of the two pen modes, jitter and stall prediction,
// the tapered end of a SIGNATURE stroke, the recorded paths and eraser
// strokes, the redraw after a page fill and the cropping by the eraser.
//
// Only the new piece of a stroke is drawn and only its box invalidated;
// the paths keep the raw points, and smoothing, cropping and stitches are
// made only when needed (page fill, stitch view, save).
//
// Threads: main-loop thread only (inside the toolkit's event processing).
#include <algorithm>
#include <cmath>

#include "lv_ctl/xcanvas.h"
#include "lv_ctl/ximg.h"
#include "qv_win/win_draw_test.h"
#include "qv_win/win_main_parts.h"

namespace
{

constexpr int k_curve_steps = 20;
constexpr float k_jitter = 7.0f;        // moves shorter than this are absorbed
constexpr float k_tap_radius = 10.0f;   // a press that has not left this circle is a tap
constexpr float k_still_speed = 0.01f;  // pixels per ms
constexpr float k_predict_decay = 0.6f;
constexpr float k_min_pressure = 0.01f;
constexpr float k_start_speed = 2.2f;
constexpr float k_speed_keep = 0.39999998f;  // 1 - 0.6 in single precision
constexpr float k_speed_new = 0.6f;
constexpr float k_velocity_keep = 0.7f, k_velocity_new = 0.3f;
constexpr float k_start_velocity = 50.0f;
constexpr float k_doodle_pressure = 0.85f;
constexpr float k_tail_reach = 0.2f;  // the taper runs on by this share of the last piece
constexpr float k_tail_pressure = 0.05f;
constexpr int k_tail_points = 6;

struct ipoint {
    int x;
    int y;
};

// steps + 1 points of the quadratic curve from p0 through the control p1 to p2.
std::vector<ipoint> bezier_quad_sample(float x0, float y0, float x1, float y1, float x2, float y2, int steps)
{
    std::vector<ipoint> out;
    out.reserve((size_t)steps + 1);
    for (int i = 0; i <= steps; i++) {
        const float t = (float)i / (float)steps, u = 1 - t;
        out.push_back({(int)(u * u * x0 + 2 * u * t * x1 + t * t * x2),
                       (int)(u * u * y0 + 2 * u * t * y1 + t * t * y2)});
    }
    return out;
}

float dist(float x0, float y0, float x1, float y1)
{
    return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

float smooth_step(float s)
{
    return s * s * (3 - 2 * s);
}

float clamp_pressure(float p)
{
    return std::min(1.0f, std::max(k_min_pressure, p));
}

bool knows(const EraserStroke& s, int id)
{
    return std::find(s.knownPathIDs.begin(), s.knownPathIDs.end(), id) != s.knownPathIDs.end();
}

// P lies within the eraser's radius of a piece of the stroke (strictly); a
// stroke of one point is a piece of no length.
bool erased_by(const SerPoint& p, const EraserStroke& s)
{
    const size_t n = s.points.size();
    for (size_t i = 0; i < n; i++) {
        const EraserStrokePoint& a = s.points[i == 0 ? 0 : i - 1];
        const EraserStrokePoint& b = s.points[i];
        if (i == 0 && n > 1)
            continue;
        const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        float t = len2 <= 0.0001f ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
        t = std::min(1.0f, std::max(0.0f, t));
        const float qx = a.x + t * dx, qy = a.y + t * dy;
        const float r = b.size / 2;
        if ((p.x - qx) * (p.x - qx) + (p.y - qy) * (p.y - qy) < r * r)
            return true;
    }
    return false;
}

}  // namespace

void win_draw_test::reset_stroke_engine()
{
    m_is_drawing = false;
    m_read_x = m_read_y = 0;
    m_prev_x = m_prev_y = 0;
    m_has_curve_end = false;
    m_pen_color = getPaletteColor(g_pen_color_index);
    m_pen_thickness = (float)g_pen_width;
    m_min_pen_size = 1.0f;
    m_max_pen_size = m_pen_thickness;
    m_eraser_size = 60.0f;
    m_base_pressure = k_doodle_pressure;
    m_prev_time = 0;
    m_has_prev_time = false;
    m_velocity_just_started = true;
    m_prev_velocity = k_start_velocity;
    m_last_pressure = 0;
    m_prev_dynamic_thickness = m_pen_thickness;
    m_is_single_tap = false;
    m_press_origin_x = m_press_origin_y = 0;
    m_velocity_cx = m_velocity_cy = 0;
    m_last_moved_cx = m_last_moved_cy = 0;
    m_last_move_tick = 0;
    m_stall_count = 0;
    m_current_eraser_stroke = EraserStroke();
    m_has_started_path = false;
}

PenProp win_draw_test::getCurrentPenProp() const
{
    PenProp p;
    p.type = 1;
    p.shape = 0;
    p.color = m_pen_color;
    p.size = m_max_pen_size;
    p.minSize = m_min_pen_size;
    p.alpha = 255;
    p.minAlpha = 255;
    p.style = 0;
    return p;
}

// ---- drawing into the paint buffer ----------------------------------------------------------------

void win_draw_test::draw_segment(float x0, float y0, float x1, float y1, uint32_t rgb, float width)
{
    if (m_draw_buf)
        xdraw_line_rgb565(reinterpret_cast<lv_color32_t*>(m_draw_buf), m_cw, m_ch, (int)x0, (int)y0, (int)x1,
                          (int)y1, rgb, width);
}

void win_draw_test::invalidate_box(float x0, float y0, float x1, float y1, int margin)
{
    if (!canvas_draw)
        return;
    const int l = std::max(0, (int)std::min(x0, x1) - margin),
              t = std::max(0, (int)std::min(y0, y1) - margin);
    const int r = std::min(m_cw - 1, (int)std::max(x0, x1) + margin);
    const int b = std::min(m_ch - 1, (int)std::max(y0, y1) + margin);
    if (r < l || b < t)
        return;
    canvas_draw->invalidate(Rect(l, t, r - l + 1, b - t + 1));
}

void win_draw_test::place_eraser_cursor(int x, int y)
{
    if (!eraser_cursor || !canvas_draw)
        return;
    const int r = (int)(m_eraser_size / 2);
    eraser_cursor->set_xy(canvas_draw->x() + x - r, canvas_draw->y() + y - r);
}

// ---- press, move, release ------------------------------------------------------------------------

void win_draw_test::stroke_press(int x, int y, uint32_t now)
{
    if (density_list_open()) {
        close_density_list();
        return;
    }
    if (!m_is_paintview_mode)
        return;
    if (m_is_eraser_mode)
        press_erase(x, y);
    else
        press_draw(x, y, now);
}

void win_draw_test::press_draw(int x, int y, uint32_t now)
{
    m_pen_color = getPaletteColor(g_pen_color_index);
    m_pen_thickness = m_max_pen_size = (float)g_pen_width;
    m_is_drawing = true;
    m_read_x = m_prev_x = x, m_read_y = m_prev_y = y;
    m_velocity_cx = m_velocity_cy = 0;
    m_last_moved_cx = (float)x, m_last_moved_cy = (float)y;
    m_last_move_tick = now;
    m_stall_count = 0;
    m_press_origin_x = (float)x, m_press_origin_y = (float)y;
    float p;
    if (!m_pen_mode) {
        m_base_pressure = k_doodle_pressure;
        p = std::max(k_min_pressure, k_doodle_pressure / (m_max_pen_size / 120 + 1.5f + 1.0f));
    } else {
        p = k_min_pressure;
        m_base_pressure = 1.0f;
    }
    m_prev_dynamic_thickness = m_min_pen_size + (m_max_pen_size - m_min_pen_size) * p;
    m_pathInfo.lineStart(SerPoint((float)x, (float)y, p), getCurrentPenProp());
    m_has_started_path = true;
    m_curve_end_x = (float)x, m_curve_end_y = (float)y;
    m_has_curve_end = true;
    m_prev_time = now;
    m_has_prev_time = true;
    m_prev_velocity = k_start_velocity;
    m_velocity_just_started = true;
    m_last_pressure = p;
    m_is_single_tap = true;
    draw_segment((float)x, (float)y, (float)x, (float)y, m_pen_color, std::max(5.0f, m_max_pen_size / 6));
    const int half = (int)(m_pen_thickness / 2);
    invalidate_box((float)x, (float)y, (float)x, (float)y, half);
    m_stitch_dirty = true;
}

void win_draw_test::press_erase(int x, int y)
{
    m_is_drawing = true;
    m_read_x = m_prev_x = x, m_read_y = m_prev_y = y;
    m_curve_end_x = (float)x, m_curve_end_y = (float)y;
    m_has_curve_end = true;
    m_is_single_tap = false;
    m_current_eraser_stroke = EraserStroke();
    m_current_eraser_stroke.points.push_back({(float)x, (float)y, m_eraser_size});
    place_eraser_cursor(x, y);
    draw_segment((float)x, (float)y, (float)x, (float)y, m_canvas_bg_color, m_eraser_size);
    invalidate_box((float)x, (float)y, (float)x, (float)y, (int)(m_eraser_size / 2));
}

void win_draw_test::stroke_move(int x, int y, uint32_t now)
{
    if (!m_is_drawing)
        return;
    // The toolkit reads the panel every millisecond, far more often than the
    // panel samples the finger: a reading of the point read before is no
    // move (taken as one, it would draw a stall prediction and a swollen
    // width at every sample).
    if (x == m_read_x && y == m_read_y)
        return;
    m_read_x = x, m_read_y = y;
    // jitter and stalls: a short move is absorbed, a run of them predicted
    // from the finger's speed
    const float d = dist((float)m_prev_x, (float)m_prev_y, (float)x, (float)y);
    if (d >= k_jitter) {
        const uint32_t elapsed = now - m_last_move_tick;
        if (elapsed > 0) {  // more than half a millisecond on a millisecond clock
            m_velocity_cx =
                k_velocity_keep * m_velocity_cx + k_velocity_new * (x - m_last_moved_cx) / elapsed;
            m_velocity_cy =
                k_velocity_keep * m_velocity_cy + k_velocity_new * (y - m_last_moved_cy) / elapsed;
        }
        m_last_moved_cx = (float)x, m_last_moved_cy = (float)y;
        m_last_move_tick = now;
        m_stall_count = 0;
    } else {
        m_stall_count++;
        const float speed = std::sqrt(m_velocity_cx * m_velocity_cx + m_velocity_cy * m_velocity_cy);
        if (m_stall_count == 1 || speed <= k_still_speed)
            return;
        const float k =
            (float)(now - m_last_move_tick) * std::pow(k_predict_decay, (float)(m_stall_count - 1));
        const float px = m_last_moved_cx + m_velocity_cx * k, py = m_last_moved_cy + m_velocity_cy * k;
        x = (int)std::min((float)(m_cw - 1), std::max(0.0f, px));
        y = (int)std::min((float)(m_ch - 1), std::max(0.0f, py));
    }
    const float from_origin = dist(m_press_origin_x, m_press_origin_y, (float)x, (float)y);
    if (m_is_single_tap && from_origin < k_tap_radius)
        return;
    if (!m_has_curve_end) {
        m_curve_end_x = (float)m_prev_x, m_curve_end_y = (float)m_prev_y;
        m_has_curve_end = true;
    }
    if (from_origin > k_tap_radius)
        m_is_single_tap = false;
    if (m_is_eraser_mode) {
        place_eraser_cursor(x, y);
        m_current_eraser_stroke.points.push_back({(float)x, (float)y, m_eraser_size});
    }
    // the width of the new piece
    float w;
    if (m_is_eraser_mode) {
        w = m_eraser_size;
    } else if (!m_pen_mode) {
        const float p = clamp_pressure(m_base_pressure / (m_pen_thickness / 120 + 1.5f + 1.0f));
        w = m_min_pen_size + (m_pen_thickness - m_min_pen_size) * p;
        m_last_pressure = p;
    } else {
        w = calc_velocity_pen_size(x, y, now);
    }
    if (m_has_started_path)
        m_pathInfo.lineMove(
            SerPoint((float)x, (float)y, m_last_pressure > k_min_pressure ? m_last_pressure : 0.5f));
    // the curve from the last curve end through the previous point to the
    // middle of the previous point and this one
    const float mx = (m_prev_x + x) / 2.0f, my = (m_prev_y + y) / 2.0f;
    const std::vector<ipoint> c = bezier_quad_sample(m_curve_end_x, m_curve_end_y, (float)m_prev_x,
                                                     (float)m_prev_y, mx, my, k_curve_steps);
    const float w0 = m_is_eraser_mode ? m_eraser_size : m_prev_dynamic_thickness;
    const uint32_t rgb = m_is_eraser_mode ? m_canvas_bg_color : m_pen_color;
    for (int i = 1; i <= k_curve_steps; i++) {
        const float wi = m_is_eraser_mode ? m_eraser_size : w0 + (w - w0) * (float)i / k_curve_steps;
        draw_segment((float)c[i - 1].x, (float)c[i - 1].y, (float)c[i].x, (float)c[i].y, rgb, wi);
    }
    if (!m_is_eraser_mode)
        m_prev_dynamic_thickness = w;
    const float s = m_is_eraser_mode ? m_eraser_size : m_max_pen_size;
    const int r = (int)(s / 2) + 1;
    // the box holds the curve: its end points and its control point
    const float l = std::min({(float)x, m_curve_end_x, (float)m_prev_x});
    const float t = std::min({(float)y, m_curve_end_y, (float)m_prev_y});
    const float rr = std::max({(float)x, m_curve_end_x, (float)m_prev_x});
    const float b = std::max({(float)y, m_curve_end_y, (float)m_prev_y});
    invalidate_box(l, t, rr, b, r);
    m_curve_end_x = mx, m_curve_end_y = my;
    m_prev_x = x, m_prev_y = y;
}

void win_draw_test::stroke_release(uint32_t)
{
    if (m_has_started_path) {
        if (!m_pen_mode)
            m_pathInfo.lineEnd(SerPoint((float)m_prev_x, (float)m_prev_y, m_last_pressure));
        else
            end_signature_stroke();
        m_has_started_path = false;
    }
    m_is_drawing = false;
    m_has_curve_end = false;
    if (!m_current_eraser_stroke.points.empty()) {
        m_current_eraser_stroke.knownPathIDs.clear();
        for (const SerPath& p : m_pathInfo.getSerPaths())
            m_current_eraser_stroke.knownPathIDs.push_back(p.mID);
        m_eraser_strokes.push_back(std::move(m_current_eraser_stroke));
        m_current_eraser_stroke = EraserStroke();
        m_stitch_dirty = true;
    }
    m_has_prev_time = false;
    m_prev_velocity = k_start_velocity;
    m_velocity_just_started = true;
    m_last_pressure = 0;
    m_velocity_cx = m_velocity_cy = 0;
    m_stall_count = 0;
}

// The end of a SIGNATURE stroke thins out: the last points lose pressure,
// a short tail is drawn on in the stroke's direction, and six points along
// it join the path.
void win_draw_test::end_signature_stroke()
{
    std::vector<SerPoint>& pts = m_pathInfo.getCurPath().mPoints;
    const int n = (int)pts.size();
    const int k = n >= 6 ? 5 : n >= 2 ? n - 1 : 0;
    for (int j = 0; j < k; j++)
        pts[(size_t)(n - k + j)].pressure *= 1 - 0.5f * (float)(j + 1) / (float)(k + 1);
    const float t0 = m_prev_dynamic_thickness, t1 = std::max(t0 * 0.5f, 2.0f);
    const float ex = m_has_curve_end ? m_curve_end_x : (float)m_prev_x;
    const float ey = m_has_curve_end ? m_curve_end_y : (float)m_prev_y;
    const float tx = m_prev_x + k_tail_reach * (m_prev_x - ex),
                ty = m_prev_y + k_tail_reach * (m_prev_y - ey);
    float ax = ex, ay = ey;
    for (int i = 1; i <= k_curve_steps; i++) {
        const float s = (float)i / k_curve_steps, h = smooth_step(s);
        const float bx = ex + (tx - ex) * s, by = ey + (ty - ey) * s;
        draw_segment(ax, ay, bx, by, m_pen_color, (1 - h) * t0 + h * t1);
        ax = bx, ay = by;
    }
    invalidate_box(ex, ey, tx, ty, (int)(t0 / 2) + 2);
    for (int j = 1; j <= k_tail_points; j++) {
        const float s = (float)j / k_tail_points, h = smooth_step(s);
        m_pathInfo.lineMove(SerPoint(m_prev_x + (tx - m_prev_x) * s, m_prev_y + (ty - m_prev_y) * s,
                                     m_last_pressure * 0.5f * (1 - h) + k_tail_pressure * h));
    }
    m_pathInfo.lineEnd(SerPoint(tx, ty, k_tail_pressure));
}

float win_draw_test::calc_velocity_pen_size(int cx, int cy, uint32_t now_ms)
{
    if (!m_has_prev_time) {
        m_prev_time = now_ms;
        m_has_prev_time = true;
        m_velocity_just_started = true;
        return m_max_pen_size;
    }
    uint32_t dt = now_ms - m_prev_time;
    if (dt == 0)
        dt = 1;
    float v = dist((float)m_prev_x, (float)m_prev_y, (float)cx, (float)cy) / (float)dt;
    if (m_velocity_just_started) {
        v = std::max(v, k_start_speed);
        m_velocity_just_started = false;
    } else {
        v = k_speed_new * v + k_speed_keep * m_prev_velocity;
    }
    if (!std::isfinite(v))
        v = k_min_pressure;
    const float p = clamp_pressure(m_base_pressure / (m_max_pen_size / 120 + v + 1));
    m_prev_time = now_ms;
    m_prev_velocity = v;
    m_last_pressure = p;
    const float w = m_min_pen_size + (m_max_pen_size - m_min_pen_size) * p;
    return std::min(m_max_pen_size, std::max(m_min_pen_size, w));
}

// ---- redraw and cropping --------------------------------------------------------------------------

void win_draw_test::reRenderAllStrokes()
{
    for (const SerPath& path : m_pathInfo.getSerPaths()) {
        const std::vector<SerPoint>& pts = path.mPoints;
        if (pts.size() < 2)
            continue;
        const float size = path.mPenProp.size;
        auto width = [size](float q) { return std::min(size, std::max(1.0f, 1 + (size - 1) * q)); };
        const uint32_t rgb = path.mPenProp.color;
        float ex = pts[0].x, ey = pts[0].y, w_prev = width(pts[0].pressure);
        draw_segment(ex, ey, ex, ey, rgb, w_prev);
        for (size_t i = 1; i < pts.size(); i++) {
            const SerPoint& a = pts[i - 1];
            const SerPoint& b = pts[i];
            const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2, w = width(b.pressure);
            const std::vector<ipoint> c = bezier_quad_sample(ex, ey, a.x, a.y, mx, my, k_curve_steps);
            for (int s = 1; s <= k_curve_steps; s++)
                draw_segment((float)c[(size_t)s - 1].x, (float)c[(size_t)s - 1].y, (float)c[(size_t)s].x,
                             (float)c[(size_t)s].y, rgb, w_prev + (w - w_prev) * (float)s / k_curve_steps);
            ex = mx, ey = my, w_prev = w;
        }
    }
    for (const EraserStroke& s : m_eraser_strokes) {
        // a touch of the eraser without a move crops its circle: its dot again
        if (s.points.size() == 1)
            draw_segment(s.points[0].x, s.points[0].y, s.points[0].x, s.points[0].y, m_canvas_bg_color,
                         s.points[0].size);
        for (size_t i = 1; i < s.points.size(); i++)
            draw_segment(s.points[i - 1].x, s.points[i - 1].y, s.points[i].x, s.points[i].y,
                         m_canvas_bg_color, s.points[i].size);
    }
}

void win_draw_test::getCroppedPaths(PathInfo& out) const
{
    out.clear();
    out.setViewSize(m_cw, m_ch);
    std::vector<SerPath>& to = out.getSerPaths();
    if (m_eraser_strokes.empty())
        to = m_pathInfo.getSerPaths();
    else
        to = cropPathsByEraser(m_pathInfo.getSerPaths(), m_eraser_strokes);
}

std::vector<SerPath> win_draw_test::cropPathsByEraser(const std::vector<SerPath>& paths,
                                                      const std::vector<EraserStroke>& strokes)
{
    std::vector<SerPath> out;
    for (const SerPath& path : paths) {
        if (path.mPoints.size() < 2)
            continue;
        std::vector<const EraserStroke*> mine;
        for (const EraserStroke& s : strokes)
            if (knows(s, path.mID))
                mine.push_back(&s);
        SerPath run;
        run.mID = path.mID;
        run.mStatus = path.mStatus;
        run.mPenProp = path.mPenProp;
        auto flush = [&] {
            if (run.mPoints.size() >= 2)
                out.push_back(run);
            run.mPoints.clear();
        };
        for (const SerPoint& p : path.mPoints) {
            bool erased = false;
            for (const EraserStroke* s : mine)
                if (erased_by(p, *s)) {
                    erased = true;
                    break;
                }
            if (erased)
                flush();
            else
                run.mPoints.push_back(p);
        }
        flush();
    }
    return out;
}
