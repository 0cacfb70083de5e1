// Stroke -> outer, inner and centre rails.
#include "design/qv_outline_gen.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float PI_F = 3.14159265f;
constexpr float THIN_DISTANCE = 2.0f;       // kept points are at least this far apart
constexpr float NORMAL_TANGENT_DOT = 0.3f;  // a smoothed normal this far off is refused
// Curvatures here are turning angles divided by pi, so 0.3 is a turn of 54 degrees and
// SMOOTH_CORNER's 0.4 one of 72 degrees.
constexpr float CONCAVE_CURVATURE = 0.3f;
constexpr float SMOOTH_CORNER = 0.4f;  // curvature up to which a segment is rounded
constexpr float END_OFFSET = 0.5f;     // smallest distance of a rail's end from the centre's
constexpr int REFINE_FACTOR = 4;
constexpr float SMOOTH_FACTOR = 0.1f;
constexpr int SAMPLES_PER_SEGMENT = 6;
constexpr float AREA_MAX_X = 1000, AREA_MAX_Y = 1200;

Vector2D mid(const Vector2D& a, const Vector2D& b)
{
    return a.add(b).mult(0.5f);
}

Vector2D lerp(const Vector2D& a, const Vector2D& b, float t)
{
    return a.add(b.sub(a).mult(t));
}

Vector2D rounded(const Vector2D& p)
{
    return {std::round(p.x), std::round(p.y)};
}

Vector2D bezier(const Vector2D& s, const Vector2D& c1, const Vector2D& c2, const Vector2D& e, float t)
{
    const float u = 1 - t;
    return s.mult(u * u * u).add(c1.mult(3 * u * u * t)).add(c2.mult(3 * u * t * t)).add(e.mult(t * t * t));
}

// A node of kind 0 at p pulled into the drawing area, appended after tail.
void append_clamped(_EmbStPoint*& head, _EmbStPoint*& tail, const Vector2D& p)
{
    _EmbStPoint* n = embst_create_node(std::min(std::max(p.x, 0.0f), AREA_MAX_X),
                                       std::min(std::max(p.y, 0.0f), AREA_MAX_Y), EMBST_STITCH);
    if (!head) {
        head = tail = n;
        return;
    }
    tail->next = n;
    n->prev = tail;
    tail = n;
}

// Moves an end of a rail to at least END_OFFSET from the centre's end.
void push_end(Vector2D& end, const Vector2D& centre_end, const Vector2D& fallback)
{
    if (end.distance(centre_end) >= END_OFFSET)
        return;
    Vector2D dir = end.sub(centre_end);
    // Nearly coincident ends give no usable direction, so the caller names the side to move to.
    if (dir.length() < 0.01f)
        dir = fallback;
    end = centre_end.add(dir.normalize().mult(END_OFFSET));
}

// The angle between two vectors in radians; `degenerate` when either is
// shorter than min_len.
float angle_between(const Vector2D& v1, const Vector2D& v2, float min_len, float degenerate)
{
    const float l1 = v1.length(), l2 = v2.length();
    if (l1 < min_len || l2 < min_len)
        return degenerate;
    // Rounding can carry the cosine of parallel vectors slightly past 1 or -1, where acos returns
    // NaN; the clamp prevents that.
    return std::acos(std::min(1.0f, std::max(-1.0f, v1.dot(v2) / (l1 * l2))));
}

}  // namespace

Vector2D Vector2D::div(float s) const
{
    if (std::fabs(s) < 0.0001f)
        return {0, 0};
    return {x / s, y / s};
}

float Vector2D::length() const
{
    return std::sqrt(x * x + y * y);
}

Vector2D Vector2D::normalize() const
{
    // A vector too short to have a direction becomes zero, not a division by almost nothing.
    // Callers that scale the result then get no displacement.
    const float len = length();
    if (len < 0.0001f)
        return {0, 0};
    return {x / len, y / len};
}

// Distance is measured from the last point kept, not from the previous raw one, so slow drawing in
// tiny steps still yields a point once the steps add up. The first point is always kept; the
// stroke's last is dropped when it lies too close. The pressures stay index for index with the
// returned points.
Points OutlineGenerator::preprocessPoints(const SerPath& serPath, std::vector<float>* pressures)
{
    Points out;
    pressures->clear();
    for (const SerPoint& p : serPath.mPoints) {
        const Vector2D v{p.x, p.y};
        if (out.empty() || v.distance(out.back()) >= THIN_DISTANCE) {
            out.push_back(v);
            pressures->push_back(p.pressure);
        }
    }
    return out;
}

// A normal is its tangent turned by 90 degrees, (-t.y, t.x), and its sign decides which rail
// becomes outer and which inner. With fewer than two points the vectors stay zero and the
// pressures 1.
void OutlineGenerator::calculateTangentsAndNormals(const Points& points,
                                                   const std::vector<float>& kept_pressures,
                                                   const SerPath& serPath, Points* tangents, Points* normals,
                                                   std::vector<float>* pressures)
{
    const size_t n = points.size();
    tangents->assign(n, {});
    normals->assign(n, {});
    pressures->assign(n, 1.0f);
    for (size_t i = 0; i < n && n >= 2; i++) {
        Vector2D t;
        float p;
        if (i == 0) {
            t = points[1].sub(points[0]).normalize();
            // The two ends take their pressure from the raw stroke, because thinning may have
            // dropped its last point.
            p = serPath.mPoints.front().pressure;
        } else if (i == n - 1) {
            t = points[n - 1].sub(points[n - 2]).normalize();
            p = serPath.mPoints.back().pressure;
        } else {
            const Vector2D d1 = points[i].sub(points[i - 1]), d2 = points[i + 1].sub(points[i]);
            const float l1 = d1.length(), l2 = d2.length(), total = l1 + l2;
            // Weighting each step by the other's length gives both directions equal say, however
            // uneven the spacing. Steps (3, 0) and (0, 1) become (0.75, 0) and (0, 0.75), a
            // tangent at exactly 45 degrees.
            t = total <= 0.0001f ? d1.normalize() : d1.mult(l2 / total).add(d2.mult(l1 / total)).normalize();
            p = kept_pressures[i];
        }
        (*tangents)[i] = t;
        (*normals)[i] = {-t.y, t.x};
        (*pressures)[i] = p;
    }
}

void OutlineGenerator::smoothNormals(Points& normals, const Points& tangents)
{
    if (normals.size() <= 2)
        return;
    // Averages are taken from a copy so that a normal already smoothed does not feed into the next
    // one. The first and last normals stay as they were.
    const Points old = normals;
    for (size_t i = 1; i + 1 < old.size(); i++) {
        const Vector2D m = old[i - 1].add(old[i]).add(old[i + 1]).normalize();
        const Vector2D& t = tangents[i];
        // A dot product above 0.3 means the average leans more than about 17 degrees from the
        // perpendicular, as happens at sharp bends; the point then gets back its own
        // perpendicular.
        normals[i] = std::fabs(m.dot(t)) > NORMAL_TANGENT_DOT ? Vector2D{-t.y, t.x} : m;
    }
}

// 0 is straight on, 0.5 a right-angled turn and 1 a full reversal. A step too short to have a
// direction counts as straight.
float OutlineGenerator::calculateCurvature(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3)
{
    return angle_between(p2.sub(p1), p3.sub(p2), 0.001f, 0) / PI_F;
}

// The angle at b in degrees: 180 when the path runs straight through, smaller for a sharper bend,
// and 180 as well when b coincides with a neighbour.
float OutlineGenerator::calculateAngle(const Vector2D& a, const Vector2D& b, const Vector2D& c)
{
    return angle_between(a.sub(b), c.sub(b), 0.0001f, PI_F) * 180 / PI_F;
}

// Narrows the rails at bends, where full offsets would cross on the inside. A straight run gives
// 1, a right angle 90 / 180 x 0.7 + 0.3 = 0.65, and a reversal 0.3. End points have no angle and
// give 1.
float OutlineGenerator::calculateCurvatureFactor(const Points& points, size_t i)
{
    if (points.size() < 3 || i == 0 || i + 1 >= points.size())
        return 1.0f;
    return calculateAngle(points[i - 1], points[i], points[i + 1]) / 180 * 0.7f + 0.3f;
}

void OutlineGenerator::calculateOffsetPoints(const Points& centre, const Points& normals,
                                             const std::vector<float>& pressures, float penSize,
                                             float minOffsetPx, Points* outer, Points* inner)
{
    const size_t n = centre.size();
    outer->assign(n, {});
    inner->assign(n, {});
    if (n == 0)
        return;
    // The mean half-width over the first points, three at most, sets the scale for the least width
    // at the stroke's end.
    const size_t m = std::min<size_t>(3, n);
    float reference = 0;
    for (size_t i = 0; i < m; i++)
        reference += pressures[i] * penSize * 0.5f * calculateCurvatureFactor(centre, i);
    reference /= m;
    float min_end = std::max(0.5f, 0.3f * reference);
    if (minOffsetPx > 0)
        min_end = std::max(min_end, minOffsetPx);
    for (size_t i = 0; i < n; i++) {
        float offset = penSize * pressures[i] * 0.5f * calculateCurvatureFactor(centre, i);
        if (minOffsetPx > 0)
            offset = std::max(offset, minOffsetPx);
        // Keeps the last two points from closing up when pressure fades. With a reference
        // half-width of 10, min_end is 3, so the last point but one is offset by at least 3 and
        // the last by at least 1.5.
        if (i + 2 >= n) {
            const float progress = (float)(i + 2 - n);
            offset = std::max(offset, (1 - 0.5f * progress) * min_end);
        }
        const Vector2D side = normals[i].mult(offset);
        Vector2D o = rounded(centre[i].add(side)), in = rounded(centre[i].sub(side));
        if (minOffsetPx > 0) {
            // Rounding to whole units can pull a rail point back inside the minimum. With a
            // minimum of 1.4 and a centre at x = 10, 11.4 rounds to 11, only 1 away; the offset
            // rounded up to 2 gives 12.
            const Vector2D least = normals[i].normalize().mult(std::ceil(minOffsetPx));
            if (o.distance(centre[i]) < minOffsetPx)
                o = rounded(centre[i].add(least));
            if (in.distance(centre[i]) < minOffsetPx)
                in = rounded(centre[i].sub(least));
        }
        (*outer)[i] = o;
        (*inner)[i] = in;
    }
}

// Every gap is cut into factor equal parts, each starting at its left point, and the last point is
// added once at the end: 10 points with factor 4 become 9 x 4 + 1 = 37.
void OutlineGenerator::linearInterpolatePoints(Points& points, int factor)
{
    if (points.size() < 2 || factor < 2)
        return;
    Points out;
    out.reserve((points.size() - 1) * factor + 1);
    for (size_t i = 0; i + 1 < points.size(); i++) {
        for (int j = 0; j < factor; j++)
            out.push_back(lerp(points[i], points[i + 1], (float)j / factor));
    }
    out.push_back(points.back());
    points.swap(out);
}

// True for a turn that is clockwise with y up and sharper than both neighbours. The index range
// leaves out the two points at either end.
bool OutlineGenerator::isConcave(const Points& points, size_t i, const std::vector<float>& curvatures)
{
    const size_t n = points.size();
    if (!(i > 1 && i + 2 < n))
        return false;
    const Vector2D d1 = points[i].sub(points[i - 1]), d2 = points[i + 1].sub(points[i]);
    return d1.x * d2.y - d1.y * d2.x < 0 && curvatures[i] > curvatures[i - 1] &&
           curvatures[i] > curvatures[i + 1];
}

// Walks back while the curvature is at least half the peak's and returns the first index of that
// run; findConcaveEnd does the same forwards and returns the last.
size_t OutlineGenerator::findConcaveStart(const Points&, size_t i, const std::vector<float>& curvatures)
{
    for (size_t j = i; j-- > 0;) {
        if (curvatures[j] < curvatures[i] / 2)
            return j + 1;
    }
    return 0;
}

size_t OutlineGenerator::findConcaveEnd(const Points& points, size_t i, const std::vector<float>& curvatures)
{
    for (size_t j = i + 1; j < points.size(); j++) {
        if (curvatures[j] < curvatures[i] / 2)
            return j - 1;
    }
    return points.size() - 1;
}

// Spaces the inner points evenly on the straight line between start and end, which themselves stay
// put.
void OutlineGenerator::smoothConcaveSection(Points& points, size_t start, size_t end)
{
    for (size_t k = start + 1; k < end; k++)
        points[k] = lerp(points[start], points[end], (float)(k - start) / (end - start));
}

void OutlineGenerator::fixConcaveCorners(Points& points)
{
    const size_t n = points.size();
    if (n <= 3)
        return;
    // The end points have no curvature and keep 0. The values are computed once, before any
    // section is flattened, so changes to one section do not alter the extent found for the next.
    std::vector<float> curv(n, 0);
    for (size_t i = 1; i + 1 < n; i++)
        curv[i] = calculateCurvature(points[i - 1], points[i], points[i + 1]);
    std::vector<size_t> candidates;
    for (size_t i = 2; i + 3 <= n; i++) {
        if (curv[i] > CONCAVE_CURVATURE && isConcave(points, i, curv))
            candidates.push_back(i);
    }
    for (size_t i : candidates) {
        const size_t start = findConcaveStart(points, i, curv), end = findConcaveEnd(points, i, curv);
        // A run needs at least one point strictly between its ends for there to be anything to
        // move.
        if (end > start + 1)
            smoothConcaveSection(points, start, end);
    }
}

void OutlineGenerator::smoothPoints(Points& points, float factor)
{
    if (points.size() <= 2)
        return;
    const Points old = points;
    for (size_t i = 1; i + 1 < old.size(); i++) {
        // The average weighs the neighbours 1 : 2 : 1. A point 10 off the line through its
        // neighbours averages to 5, and with factor 0.1 ends at 0.9 x 10 + 0.1 x 5 = 9.5.
        const Vector2D avg = old[i - 1].add(old[i].mult(2)).add(old[i + 1]).mult(0.25f);
        points[i] = old[i].mult(1 - factor).add(avg.mult(factor));
    }
}

// Returns one start point followed by three points a segment (two controls and an end), so the
// size is 3 x segments + 1, as buildCurve expects. Each segment starts where the previous one
// ended, which need not be a point of p.
Points OutlineGenerator::buildCubicControlPointsOptimized(const Points& p)
{
    const size_t n = p.size();
    Points out;
    if (n <= 1)
        return out;
    out.push_back(p[0]);
    auto segment = [&](const Vector2D& c1, const Vector2D& c2, const Vector2D& e) {
        out.push_back(c1), out.push_back(c2), out.push_back(e);
    };
    for (size_t i = 0; i + 1 < n;) {
        if (i == 0) {
            // Both controls sit on the start point, so the first segment is a straight line to
            // p[1].
            segment(p[0], p[0], p[1]);
            i++;
        } else if (i == n - 2) {
            segment(p[n - 2], p[n - 1], p[n - 1]);
            i++;
        } else if (calculateCurvature(p[i - 1], p[i], p[i + 1]) <= SMOOTH_CORNER) {
            const bool skip = i + 2 < n;
            // A gentle stretch ends halfway between the next two points and so rounds past p[i +
            // 1]. From (0, 0), (2, 0), (4, 0) come controls (0, 0) and (1, 0) and the end (3, 0);
            // two points are used up.
            segment(p[i], mid(p[i], p[i + 1]), mid(p[i + 1], p[skip ? i + 2 : i + 1]));
            i += skip ? 2 : 1;
        } else {
            // At a sharp corner both controls sit on the corner itself, drawing the curve into it
            // instead of rounding it off.
            segment(p[i], p[i], p[i + 1]);
            i++;
        }
    }
    return out;
}

void OutlineGenerator::ensureEndPointsOffset(Points& outer, Points& inner, const Points& centre)
{
    if (outer.size() <= 2 || inner.size() <= 2 || centre.size() <= 2)
        return;
    const Vector2D& c = centre.back();
    // The fallbacks point in opposite directions, so two rails that both end on the centre
    // separate instead of moving together.
    push_end(outer.back(), c, {1, 0});
    push_end(inner.back(), c, {-1, 0});
    for (Points* rail : {&outer, &inner}) {
        Points& r = *rail;
        // On a control list this entry is the last segment's second control; it is placed again so
        // that the curve leads into the end point's new position.
        if (r.size() > 3)
            r[r.size() - 2] = mid(r[r.size() - 3], r.back());
    }
}

// Builds a new linked list of 1 + 6 x segments nodes, 13 for a control list of 7, and hands it to
// the caller. Points are scaled before append_clamped, so the drawing area's limits apply to
// output coordinates.
_EmbStPoint* OutlineGenerator::buildCurve(const Points& controls, float hightrate)
{
    if (controls.empty())
        return nullptr;
    const float scale = hightrate > 0.0001f ? hightrate : 1.0f;
    _EmbStPoint *head = nullptr, *tail = nullptr;
    Vector2D start = controls[0].mult(scale);
    append_clamped(head, tail, start);
    for (size_t s = 0; s < (controls.size() - 1) / 3; s++) {
        const Vector2D c1 = controls[1 + 3 * s].mult(scale), c2 = controls[2 + 3 * s].mult(scale);
        const Vector2D e = controls[3 + 3 * s].mult(scale);
        // Starts at 1 because t = 0 is the previous segment's end, already in the list.
        for (int k = 1; k <= SAMPLES_PER_SEGMENT; k++)
            append_clamped(head, tail, bezier(start, c1, c2, e, (float)k / SAMPLES_PER_SEGMENT));
        start = e;
    }
    return head;
}

// Pairs the nodes of the two lists by position and moves pairs that are too close apart about
// their midpoint. The lists can differ in length; nodes beyond the shorter one are left alone.
void OutlineGenerator::enforceMinOutlineSpacing(_EmbStPoint* curve1, _EmbStPoint* curve2, float minTotalMm)
{
    if (!curve1 || !curve2 || minTotalMm <= 0)
        return;
    for (_EmbStPoint *a = curve1, *b = curve2;
         a && b && a->func_type != EMBST_END && b->func_type != EMBST_END; a = a->next, b = b->next) {
        const float dx = a->x - b->x, dy = a->y - b->y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d >= minTotalMm)
            continue;
        // Coincident nodes have no direction to part along, and dividing by d would fail, so they
        // are split along x.
        if (d <= 0.0001f) {
            a->x -= minTotalMm / 2;
            b->x += minTotalMm / 2;
            continue;
        }
        // half stretches the difference to the wanted length: nodes at x = 10 and 11 with a
        // minimum of 4 have the midpoint 10.5 and move to 8.5 and 12.5.
        const float mx = (a->x + b->x) / 2, my = (a->y + b->y) / 2, half = minTotalMm / 2 / d;
        a->x = mx + dx * half, a->y = my + dy * half;
        b->x = mx - dx * half, b->y = my - dy * half;
    }
}

// Thins the stroke, offsets it to both sides by pen size, pressure and bend, then refines and
// smooths all three rails alike before turning them into Bezier controls and finally node lists.
// On success the caller receives three lists; on false all three pointers are null.
bool OutlineGenerator::generate(const SerPath& serPath, float hightrate, float minOffsetMm,
                                _EmbStPoint*& out_curve1, _EmbStPoint*& out_curve2, _EmbStPoint*& out_curve3)
{
    out_curve1 = out_curve2 = out_curve3 = nullptr;
    if (serPath.mPoints.size() <= 2)
        return false;
    const float penSize = serPath.getPenSize() < 0.1f ? 1.0f : serPath.getPenSize();
    // The rails are computed in stroke units and multiplied by hightrate only in buildCurve, so
    // the minimum is divided by it here: 2 at a hightrate of 0.5 becomes 4.
    const float minOffsetPx = minOffsetMm > 0 && hightrate > 0.0001f ? minOffsetMm / hightrate : 0;
    std::vector<float> kept;
    const Points filtered = preprocessPoints(serPath, &kept);
    // Checked again because thinning can reduce a long but tightly drawn stroke to one or two
    // points.
    if (filtered.size() <= 2)
        return false;
    Points tangents, normals;
    std::vector<float> pressures;
    calculateTangentsAndNormals(filtered, kept, serPath, &tangents, &normals, &pressures);
    smoothNormals(normals, tangents);
    Points centre = filtered, outer, inner;
    calculateOffsetPoints(centre, normals, pressures, penSize, minOffsetPx, &outer, &inner);
    Points* rails[] = {&outer, &inner, &centre};
    for (Points* r : rails) {
        linearInterpolatePoints(*r, REFINE_FACTOR);
        fixConcaveCorners(*r);
        smoothPoints(*r, SMOOTH_FACTOR);
    }
    Points outerB = buildCubicControlPointsOptimized(outer), innerB = buildCubicControlPointsOptimized(inner);
    const Points centreB = buildCubicControlPointsOptimized(centre);
    ensureEndPointsOffset(outerB, innerB, centreB);
    // Four points make one segment. The check comes before the first list is built, so a failure
    // leaves no nodes behind.
    if (outerB.size() <= 3 || innerB.size() <= 3 || centreB.size() <= 3)
        return false;
    out_curve1 = buildCurve(outerB, hightrate);
    out_curve2 = buildCurve(innerB, hightrate);
    out_curve3 = buildCurve(centreB, hightrate);
    // Each rail should keep minOffsetMm from the centre, hence twice that between them. This works
    // on scaled nodes, so the value is not converted.
    if (minOffsetMm > 0)
        enforceMinOutlineSpacing(out_curve1, out_curve2, 2 * minOffsetMm);
    return true;
}
