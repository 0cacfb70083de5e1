// Lettering size fitting: a preview estimate, proportional estimates,
// bisection between the closest results below and above the target, fine
// steps, and a last rebuild at the best zoom.
#include "design/qv_zmkfit.h"

#include <cstdlib>

#include "uilt/log.h"

namespace
{

// Builds the lettering at one zoom after another, measures each result and steers towards the
// target size. The stages share one search object: h and size describe the latest build, best_z
// and best_h the closest result so far, lo and hi the nearest results on either side of the
// target. Later stages run only while the target is not met, and a failed build in them ends the
// fit with 0. Since the design area holds just the latest build, the best zoom may have to be
// built again at the end.
constexpr float ZOOM_MIN = 0.25f;
constexpr float ZOOM_MAX = 4;
constexpr int ESTIMATES = 3;
constexpr int BISECTIONS = 9;
constexpr int FINE_STEPS = 10;
constexpr int PREVIEW_STEPS = 40;

float clamp_zoom(float z)
{
    return z < ZOOM_MIN ? ZOOM_MIN : (z > ZOOM_MAX ? ZOOM_MAX : z);
}

// zooms are logged as x 10000
int zl(float z)
{
    return (int)(z * 10000);
}

// A build on one side of the target. Zoom 0 can stand for unset because the zooms recorded here
// are above zero.
struct bracket {
    float z = 0;  // 0: unset
    int h = 0;
};

struct search {
    const _ZMK_PARAM& p;
    _ZMK_EMB* emb;
    int axis, target, dir, entry;
    uint32_t size = 0;  // of the last build
    int h = 0;          // last measured size
    float zoom = 1;     // current estimate
    float best_z = 1;
    int best_h = 0;
    bracket lo, hi;

    search(const _ZMK_PARAM& param, _ZMK_EMB* e, int ax, int t, int d, int en)
        : p(param), emb(e), axis(ax), target(t), dir(d), entry(en)
    {
    }
    // Updates size alone. h still belongs to the build before until measure is called, so consider
    // and note_bracket must come after both.
    bool run(float z)
    {
        size = BuildFontFlower_new(p, emb, z);
        return size != 0;
    }
    int measure()
    {
        h = axis == 0 ? emb->yn + emb->yp : emb->xn + emb->xp;
        return h;
    }
    void consider(float z)
    {
        // On a tie dir decides: with target 200, best 198 and a new 202, dir 1 takes 202, while
        // dir 0 keeps 198.
        const int d = abs(h - target), bd = abs(best_h - target);
        if (d < bd || (d == bd && h != best_h && ((dir > 0 && h > best_h) || (dir < 0 && h < best_h))))
            best_z = z, best_h = h;
    }
    // Narrows the enclosure from both sides: lo only rises and hi only falls in size. An exact hit
    // changes neither.
    void note_bracket(float z)
    {
        if (h < target && (lo.z == 0 || h > lo.h))
            lo = bracket{z, h};
        if (h > target && (hi.z == 0 || h < hi.h))
            hi = bracket{z, h};
    }
};

// Tries zooms near target / height on the last character's y extremes.
void preview(search& s)
{
    const int h1 = s.emb->yn + s.emb->yp;
    float fmaxy, fminy;
    zmk_fit_get(&fmaxy, &fminy);
    if (h1 <= 0 || !(fmaxy > fminy))
        return;
    // The height is taken as proportional to zoom: 180 built and 200 wanted gives 1.111. The loop
    // then tries 2 percent to either side in steps of 0.05 percent.
    const float center = (float)s.target / h1;
    for (int k = -PREVIEW_STEPS; k <= PREVIEW_STEPS; k++) {
        const float d = (1 + k * 0.0005f) * center;
        // Predicts the height from the two extremes by arithmetic alone, so up to 81 candidates
        // cost no build; the first match gets the only one.
        if (zmk_fit_round(fmaxy * d) - zmk_fit_round(fminy * d) == s.target) {
            s.run(d);
            s.zoom = d;
            log::d("[fit] preview hit k=%d d=%d", k, zl(d));
            return;
        }
    }
    log::d("[fit] preview miss center=%d", zl(center));
}

// Proportional estimates; false when a build fails.
bool estimate(search& s)
{
    for (int e = 1; e <= ESTIMATES; e++) {
        // With target 200, zoom 1 and height 160 the next zoom is 1.25.
        const float next = clamp_zoom(s.target * s.zoom / s.h);
        // The same zoom would only repeat the same build, for instance when the clamp holds it at
        // a limit.
        if (next == s.zoom)
            break;
        if (!s.run(next))
            return false;
        s.measure();
        s.zoom = next;
        log::d("[fit] e%d z=%d h=%d", e, zl(next), s.h);
        s.consider(next);
        s.note_bracket(next);
        if (s.h == s.target) {
            s.best_z = next, s.best_h = s.h;
            break;
        }
        // With the target enclosed from both sides, bisect can take over.
        if (s.lo.z != 0 && s.hi.z != 0)
            break;
    }
    return true;
}

bool bisect(search& s)
{
    // Needs both ends of the bracket and does nothing otherwise. Each round replaces the end on
    // the result's own side, so the target stays enclosed while the zoom range halves; nine rounds
    // shrink it 512 times.
    for (int r = 1; r <= BISECTIONS && s.lo.z != 0 && s.hi.z != 0 && s.best_h != s.target; r++) {
        const float z = (s.lo.z + s.hi.z) * 0.5f;
        if (!s.run(z))
            return false;
        s.measure();
        log::d("[fit] b%d z=%d h=%d", r, zl(z), s.h);
        s.consider(z);
        if (s.h == s.target) {
            s.best_z = z, s.best_h = s.h;
            break;
        }
        (s.h < s.target ? s.lo : s.hi) = bracket{z, s.h};
    }
    return true;
}

// Fine steps up, then down, each from the zoom of the build before.
bool fine_steps(search& s)
{
    for (int sign = 1; sign >= -1 && s.best_h != s.target; sign -= 2) {
        for (int k = 1; k <= FINE_STEPS && s.best_h != s.target; k++) {
            // The factors compound, as each step starts from the last build: 1.001, 1.002 and
            // 1.003 multiply to about 1.006. The downward pass therefore starts where the upward
            // one ended.
            const float z = clamp_zoom((1 + sign * k * 0.001f) * zmk_fit_last_zoom());
            if (!s.run(z))
                return false;
            s.measure();
            log::d(sign > 0 ? "[fit] m+%d z=%d h=%d" : "[fit] m-%d z=%d h=%d", k, zl(z), s.h);
            // Only an exact hit is recorded. Near misses leave the best alone, so h and best_h can
            // differ afterwards.
            if (s.h == s.target)
                s.best_z = z, s.best_h = s.h;
        }
    }
    return true;
}

// One more build away from the starting size when the search ended on it.
bool step_away(search& s)
{
    if (s.dir == 0 || s.entry <= 0 || s.best_h != s.entry)
        return true;
    // Prefers the known result on the wanted side, else moves 2 percent from the current estimate.
    // The outcome becomes the best even if it lies further from the target, so that the size
    // leaves entry.
    float z = s.dir > 0 ? (s.hi.z != 0 ? s.hi.z : s.zoom * 1.02f) : (s.lo.z != 0 ? s.lo.z : s.zoom * 0.98f);
    z = clamp_zoom(z);
    if (!s.run(z))
        return false;
    s.measure();
    s.best_z = z, s.best_h = s.h;
    log::d("[fit] jump z=%d h=%d", zl(z), s.h);
    return true;
}

uint32_t finish(search& s)
{
    log::d("[fit] out h=%d size=%u", s.h, s.size);
    return s.size;
}

}  // namespace

uint32_t BuildFontFlower_height_fixed(const _ZMK_PARAM& zmk_param, _ZMK_EMB* zmk_emb, int axis, int target,
                                      int dir, int entry)
{
    search s(zmk_param, zmk_emb, axis, target > 0 ? target : zmk_param.height, dir, entry);
    log::d("[fit] in axis=%d target=%d", axis, s.target);
    if (!s.run(1.0f))
        return 0;
    log::d("[fit] p1 h=%d", s.measure());
    if (axis == 0)
        preview(s);
    s.measure();
    // estimate divides by h, so zero must stop here. Above eight times the target even the
    // smallest zoom, 0.25, would leave about twice the target, so the build is returned as it is.
    if (s.h <= 0 || s.h > 8 * s.target)
        return finish(s);
    s.best_z = s.zoom, s.best_h = s.h;
    log::d("[fit] s1 z=%d h=%d", zl(s.zoom), s.h);
    s.note_bracket(s.zoom);
    if (s.h == s.target)
        return finish(s);
    if (!estimate(s) || !bisect(s) || !fine_steps(s) || !step_away(s))
        return 0;
    // Sizes are compared, not zooms: a last build that measures the same as the best is kept
    // without a rebuild.
    if (s.best_h != s.h) {
        if (!s.run(s.best_z))
            return 0;
        s.measure();
        log::d("[fit] back z=%d h=%d", zl(s.best_z), s.h);
    }
    return finish(s);
}
